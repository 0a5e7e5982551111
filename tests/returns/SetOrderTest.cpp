// A set read into the tax-return window after other sets holds and shows what it holds read
// alone, whichever set came before it and whatever was done to that one (a value typed and
// taken back, a change of tab, a recalculation): nothing of the set it replaced stays behind.
#include "ReturnsSandbox.h"

#include <QAction>
#include <QFile>
#include <QTabBar>
#include <QTest>

#include "../shell/WindowSteps.h"
#include "docwindow/FormulWindow_Frame.h"
#include "docwindow/UFormulWindowController.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "pitwindow/PITWindow_Form.h"
#include "platform/Codec1250.h"

using namespace Qt::StringLiterals;

namespace {

QStringList fixtureSet(const QString& Name)
{
    QFile f(QStringLiteral(ZEFO_FIXTURES "/batch/") + Name + u".txt"_s);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return Codec1250::toUnicode(f.readAll()).remove(u'\r').split(u'\n');
}

struct SetOrder : TReturnsSandbox {
    QPointer<TForm_PITWindow> window;

    void SetUp() override
    {
        TReturnsSandbox::SetUp();
        RegisterPITWindowClass();
        answers->setFallback(Questions::Button::No);
    }
    void TearDown() override
    {
        DeleteAllFormWindows();
        TReturnsSandbox::TearDown();
    }
    void newWindow()
    {
        DeleteAllFormWindows();
        window = new TForm_PITWindow;
        window->resize(1000, 800);
        ASSERT_TRUE(ShowActive(window));
    }
    TFrame_FormulWindow& frame() { return window->Frame(); }
    void read(const QString& Name)
    {
        TStringList lines;
        lines.AddStrings(fixtureSet(Name));
        ASSERT_TRUE(frame().Controller().LoadDataFile(QString(), false, &lines, false, true, true)) << qPrintable(Name);
        frame().DoChangeFormuls();
        QCoreApplication::processEvents();
        if (!QApplication::activeWindow())
            window->activateWindow();
    }
    // The set as it would be saved, and its tabs as shown.
    QStringList shown()
    {
        TStringList lines;
        frame().Controller().SaveAllToLines(lines);
        frame().RefreshTabCaptions();
        QStringList all = lines.ToStringList();
        for (int i = 0; i < frame().TabCount(); ++i)
            all << u"tab: "_s + frame().TabControl()->tabText(i);
        return all;
    }
    // NIP typed and taken back with "Cofnij dane", the last tab shown, the set recalculated.
    void work()
    {
        TFrame_FormulWindow& f = frame();
        TFormulWindowController& c = f.Controller();
        TypeInFieldBox(f, u"1"_s);
        TFormulEditManager* m = f.ActiveEditManager();
        ASSERT_TRUE(m && m->GetEditedField() && m->GetEditedField()->Symbol() == u"1"_s);
        QTest::keyClicks(QApplication::focusWidget(), u"5260250995"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.CanUndo(); }));
        QAction* undo = f.Command(u"menu_UndoData"_s);
        ASSERT_TRUE(QTest::qWaitFor([&] { return undo->isEnabled(); }));
        undo->trigger();
        f.TabControl()->setCurrentIndex(f.TabCount() - 1);
        QCoreApplication::processEvents();
        c.CalcManager().RecalcAll(&f, false, true, nullptr, true, false);
        f.DoChangeFormuls();
        QCoreApplication::processEvents();
    }
};

}   // namespace

TEST_F(SetOrder, ASetReadAfterAnotherIsAsReadAlone)
{
    // Returns of every kind with their attachments, a couple filing jointly among them.
    const QStringList kinds{u"pit37_pito_joint"_s, u"pit36_pitb"_s, u"pit38_rate"_s, u"pitzg_joint"_s,
                            u"pit36l_sets"_s,      u"pit37_pitd"_s, u"pit36_pitm"_s};
    QHash<QString, QStringList> alone;
    for (const QString& k : kinds) {
        ASSERT_NO_FATAL_FAILURE(newWindow());
        ASSERT_NO_FATAL_FAILURE(read(k));
        alone.insert(k, shown());
    }
    // Each kind after the one before it in the table and after the one after it.
    QStringList order = kinds;
    for (qsizetype i = kinds.size() - 1; i >= 0; --i)
        order << kinds[i];
    ASSERT_NO_FATAL_FAILURE(newWindow());
    for (qsizetype i = 0; i < order.size(); ++i) {
        SCOPED_TRACE(qPrintable(order[i] + (i > 0 ? u" after "_s + order[i - 1] : QString())));
        ASSERT_NO_FATAL_FAILURE(read(order[i]));
        EXPECT_EQ(shown(), alone[order[i]]);
        ASSERT_NO_FATAL_FAILURE(work());
    }
}
