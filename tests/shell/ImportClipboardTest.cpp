// The tax-return window's import of a set from the clipboard.
#include "WindowTestFixture.h"
#include "WindowSteps.h"

#include <QClipboard>
#include <QGuiApplication>

#include "docwindow/USaveSet.h"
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

// The set read from the clipboard is new returns: the window's title says so, as it does for a
// set the window makes or imports, and names no file the window held before.
TEST_F(PITClipboardImport, TheSetReadInIsTitledAsNewReturns)
{
    QPointer<TForm_PITWindow> w = new TForm_PITWindow;
    ASSERT_TRUE(ShowActive(w));
    const QStringList set{u"ZEFO2006NG_1_1"_s, u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol=MAIN_1"_s,
                          u"ProjectFileName="_s, u"[PARAM]"_s, u"ID=M-1"_s, u"[FormulData]"_s, u"10=5"_s,
                          u"[ENDDATA]"_s};
    QGuiApplication::clipboard()->setText(set.join(u"\r\n"_s));
    const auto import = [&] {
        ASSERT_TRUE(ClickImportMenuItem(w->Frame(), u"menu_ImportClipboard"_s, u"Ze schowka"_s));
        ASSERT_TRUE(QTest::qWaitFor([&] { return w->Frame().Controller().DocumentCount() == 1; }));
    };
    import();
    EXPECT_TRUE(w->windowTitle().startsWith(u"Nowe zeznanie(a) podatkowe - "_s)) << qPrintable(w->windowTitle());

    // Saved, the title names its file; read in again, the file's name goes.
    const QString file = root.filePath(u"Kowalski.ZEFO2007NG"_s);
    w->Frame().SetDataFileName(file);
    ASSERT_TRUE(SaveAll(w->Frame(), nullptr, false, false, false, false));
    w->UpdateCaption();
    ASSERT_TRUE(w->windowTitle().contains(u"Kowalski - "_s)) << qPrintable(w->windowTitle());
    import();
    EXPECT_TRUE(w->windowTitle().startsWith(u"Nowe zeznanie(a) podatkowe - "_s)) << qPrintable(w->windowTitle());
    EXPECT_FALSE(w->windowTitle().contains(u"Kowalski"_s));
    EXPECT_TRUE(w->Frame().DataFileName().isEmpty());
    delete w.data();
    QGuiApplication::clipboard()->clear();
}

} // namespace
