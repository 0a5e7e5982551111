// The tax-return window's import of a set from the clipboard.
#include "WindowTestFixture.h"

#include <QClipboard>
#include <QGuiApplication>

#include "pitwindow/PITWindow_Form.h"

namespace {

struct PITClipboardImport : WindowTest {};

// A form without a calculation module of its own can be looked at, not filled in.
TEST_F(PITClipboardImport, ASetWithAFormWithoutItsModuleMakesTheWindowReadOnly)
{
    QPointer<TForm_PITWindow> w = new TForm_PITWindow;
    w->show();
    const QStringList set{u"ZEFO2006NG_1_1"_s, u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol=ZAL_1"_s,
                          u"ProjectFileName="_s, u"[PARAM]"_s, u"ID=Z-1"_s, u"[FormulData]"_s, u"[ENDDATA]"_s};
    QGuiApplication::clipboard()->setText(set.join(u"\r\n"_s));
    ASSERT_FALSE(w->ReadOnly());
    w->Frame().Command(u"menu_ImportClipboard"_s)->trigger();
    ASSERT_EQ(w->Frame().Controller().DocumentCount(), 1);
    EXPECT_TRUE(w->ReadOnly());
    delete w.data();
}

} // namespace
