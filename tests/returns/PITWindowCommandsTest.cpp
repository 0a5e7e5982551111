// Every menu, tool bar and command of the tax-return window, written out as text and compared
// with the window as it stood before its commands were gathered in one table: without a
// document, and with a PIT-37 open and a position being typed.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "../shell/WindowSteps.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "printing/FormulPrint_Form.h"
#include "printing/UExportCommands.h"
#include "returns/UAttachmentModule.h"
#include "returns/UReturnModule.h"
#include "options/ApliParams_Form.h"
#include "docwindow/FormulWindow_Commands.h"
#include "docwindow/FormulWindow_Frame.h"
#include "pitwindow/PITWindow_Form.h"
#include "docwindow/UFormulWindowController.h"

using namespace Qt::StringLiterals;

namespace {

// Line breaks become the two characters \n, so a caption always fills one line of the dump and
// compareWithGolden can compare line by line.
QString quoted(const QString& Text)
{
    QString s = Text;
    s.replace(u'\n', u"\\n"_s);
    return u'"' + s + u'"';
}

// A picture told by a checksum of its pixels: the same image gives the same text.
QString iconText(const QIcon& Icon)
{
    if (Icon.isNull())
        return u"-"_s;
    // The checksum runs over raw bytes, so size and pixel format are fixed first. With four bytes
    // a pixel the rows need no padding, whose content could vary.
    const QImage image = Icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    const QByteArrayView bits(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    return QString::number(qChecksum(bits), 16);
}

// States are written only where they depart from a plain command, which is enabled, visible and
// not checkable. An unnamed action shows as <> so that the columns stay in place.
QString actionLine(const QAction* A)
{
    if (A->isSeparator())
        return u"---"_s + (A->isVisible() ? QString() : u" hidden"_s);
    QString s = u"action "_s + (A->objectName().isEmpty() ? u"<>"_s : A->objectName()) + u' ' + quoted(A->text());
    // PortableText spells the keys the same way in every language and on every platform; the
    // native form would make the golden text depend on the machine.
    if (!A->shortcut().isEmpty())
        s += u" key="_s + A->shortcut().toString(QKeySequence::PortableText);
    if (A->isCheckable())
        s += A->isChecked() ? u" checkable checked"_s : u" checkable"_s;
    if (!A->isEnabled())
        s += u" disabled"_s;
    if (!A->isVisible())
        s += u" hidden"_s;
    if (!A->statusTip().isEmpty())
        s += u" hint="_s + quoted(A->statusTip());
    // Qt makes a tool tip out of the text when none is set, so a tip equal to the text, with or
    // without its &, is left out: "&Plik" with the tip "Plik" adds nothing.
    if (A->toolTip() != A->text() && !A->toolTip().isEmpty() && A->toolTip() != QString(A->text()).remove(u'&'))
        s += u" tip="_s + quoted(A->toolTip());
    s += u" icon="_s + iconText(A->icon());
    return s;
}

struct TDump {
    QStringList Lines;
    // Menus already written. A menu reached by two ways is expanded once, and dumpWindow uses the
    // set to find the menus that the menu bar does not lead to.
    QSet<const QMenu*> Seen;

    void menu(QMenu* Menu, const QString& Indent)
    {
        // Marked before going down into the submenus, so a menu that leads back to itself ends the
        // recursion.
        Seen.insert(Menu);
        // What opening the menu fills in.
        Q_EMIT Menu->aboutToShow();
        Lines << Indent + u"menu "_s + Menu->objectName() + u' ' + quoted(Menu->title());
        // The actions are read after aboutToShow, so items added by its handlers are in the dump.
        for (QAction* a : Menu->actions()) {
            Lines << Indent + u"  "_s + actionLine(a);
            // A submenu seen before leaves only its action line here.
            if (a->menu() && !Seen.contains(a->menu()))
                menu(a->menu(), Indent + u"    "_s);
        }
    }
    // Describes a widget placed on a tool bar. Kinds other than the three told apart here give
    // name, class, state and tip only; a combo box gives the number of its items, not their texts.
    void widget(QWidget* W, const QString& Indent)
    {
        QString s = u"widget "_s + W->objectName() + u' ' + QString::fromLatin1(W->metaObject()->className());
        if (auto* b = qobject_cast<QToolButton*>(W)) {
            s += u' ' + quoted(b->text());
            if (b->isCheckable())
                s += b->isChecked() ? u" checkable checked"_s : u" checkable"_s;
            if (b->defaultAction())
                s += u" action="_s + b->defaultAction()->objectName();
            s += u" icon="_s + iconText(b->icon());
        } else if (auto* l = qobject_cast<QLabel*>(W)) {
            s += u' ' + quoted(l->text());
        } else if (auto* c = qobject_cast<QComboBox*>(W)) {
            s += u" items="_s + QString::number(c->count()) + (c->isEditable() ? u" editable"_s : QString());
        }
        if (!W->isEnabled())
            s += u" disabled"_s;
        if (!W->toolTip().isEmpty())
            s += u" tip="_s + quoted(W->toolTip());
        Lines << Indent + s;
    }
    void toolBar(QToolBar* Bar)
    {
        // isHidden tells whether the bar itself was hidden; isVisible would also be false for a
        // bar whose window is not shown.
        Lines << u"toolbar "_s + Bar->objectName() + u' ' + quoted(Bar->windowTitle())
                     + (Bar->isHidden() ? u" hidden"_s : QString());
        for (QAction* a : Bar->actions()) {
            QWidget* w = Bar->widgetForAction(a);
            // A widget put on the bar has an action with neither name nor text, and only then is
            // the widget itself described. The test for a null widget also keeps widget() from
            // being called without one.
            if (a->isSeparator() || a->objectName().size() || !w || !a->text().isEmpty()) {
                Lines << u"  "_s + actionLine(a);
                if (w && !a->isSeparator())
                    Lines << u"    button "_s + w->objectName();
            } else {
                widget(w, u"  "_s);
            }
        }
    }
};

QStringList dumpWindow(TForm_PITWindow& Window)
{
    TFrame_FormulWindow& frame = Window.Frame();
    // Done before anything is read, since the lines below record whether each command is enabled,
    // checked and visible.
    frame.UpdateCommands();
    TDump dump;
    auto* bar = frame.findChild<QMenuBar*>(u"tb_Menu"_s);
    dump.Lines << u"[menu bar]"_s;
    for (QAction* a : bar->actions()) {
        if (a->menu())
            dump.menu(a->menu(), QString());
        else
            dump.Lines << actionLine(a);
    }
    dump.Lines << u"[other menus]"_s;
    // Pop-up menus and others outside the bar. Seen is asked anew on each turn, because writing
    // one menu also marks its submenus.
    for (QMenu* m : Window.findChildren<QMenu*>())
        if (!dump.Seen.contains(m))
            dump.menu(m, QString());
    dump.Lines << u"[tool bars]"_s;
    // The order is that of the object tree, so creating the bars in another order changes the dump
    // even if each bar stays the same.
    for (QToolBar* b : frame.findChildren<QToolBar*>())
        dump.toolBar(b);
    dump.Lines << u"[commands]"_s;
    // Only the actions owned by the frame itself; those owned by a menu or a tool bar are left to
    // the sections above.
    for (QAction* a : frame.findChildren<QAction*>(Qt::FindDirectChildrenOnly))
        dump.Lines << actionLine(a);
    dump.Lines << u"[window keys]"_s;
    for (QAction* a : Window.actions())
        dump.Lines << actionLine(a);
    return dump.Lines;
}

// SetUp replaces hooks and settings shared by the whole process, so the fixture keeps the earlier
// ones and TearDown puts them back for the tests that follow.
struct PITWindowCommands : ::testing::Test {
    QTemporaryDir root;
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    // Declared after answers, which it is built from; members are destroyed in reverse, so the
    // scope ends first.
    Questions::ScopedAnswerer scope{answers};
    TFormWindowClass savedClass = nullptr;
    TDocumentExports savedExports;
    TPrintWindowHooks savedPrint;
    std::function<void(TFrame_FormulWindow*)> savedOptions;
    TForm_PITWindow* window = nullptr;

    void SetUp() override
    {
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        FreeApliParams();
        RegisterReturnModules();
        RegisterAttachmentModules();
        // The four saved values are read before the registrations below, or TearDown would put
        // back this test's own hooks.
        savedClass = FormWindowClass;
        savedExports = DocumentExportsHook();
        savedPrint = PrintWindowHook();
        savedOptions = OptionsDialogHook();
        // As the program starts: the options dialog, the exports and the print window plugged in.
        OptionsDialogHook() = ShowParamsDialogFor;
        RegisterPITWindowClass();
        RegisterDocumentExports();
        RegisterPrintWindow();
        // A question with no queued answer gets No, so no test stops to wait for a user.
        answers->setFallback(Questions::Button::No);
        // The clipboard outlives a single test, so it is emptied to give each dump the same start.
        QGuiApplication::clipboard()->clear();
        window = new TForm_PITWindow;
        window->resize(1000, 900);
        window->show();
        QApplication::setActiveWindow(window);
        // QApplication::focusWidget() is null while no window of the program is active, and
        // openPit37AndType finds the editor through it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void TearDown() override
    {
        // The windows go first, while the hooks and settings they were made with are still in
        // place.
        DeleteAllFormWindows();
        FormWindowClass = savedClass;
        DocumentExportsHook() = savedExports;
        PrintWindowHook() = savedPrint;
        OptionsDialogHook() = savedOptions;
        FreeApliParams();
        SettingsStore::setRootFolder({});
    }
    // A failed ASSERT leaves only this helper, not the test that called it, so callers check
    // HasFailure() before going on.
    void openPit37AndType()
    {
        TFrame_FormulWindow& frame = window->Frame();
        TStringList lines;
        lines.AddStrings({u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol=PIT37_12"_s,
                          u"ProjectFileName=PIT37_12.AFDef"_s, u"[PARAM]"_s, u"ID=okno"_s, u"[FormulData]"_s,
                          u"6=01"_s, u"8=01"_s});
        ASSERT_TRUE(frame.Controller().LoadDataFile(QString(), false, &lines, false, true, true));
        frame.DoChangeFormuls();
        ASSERT_NE(frame.ActiveDocument(), nullptr);
        QCoreApplication::processEvents();
        // Position 35 chosen in the field box, a sum typed into its editor.
        QComboBox* box = frame.FieldBox();
        box->setFocus();
        // The typed digits must replace the position shown: with 6 in the box, typing 35 without
        // the selection could give 635.
        box->lineEdit()->selectAll();
        QTest::keyClicks(box->lineEdit(), u"35"_s);
        QTest::keyClick(box->lineEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
        // Return in the box moves the focus to the position's editor, so the editor is whatever
        // widget holds the focus now.
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        // The sum is typed but not confirmed, which keeps the editor open for the dump.
        QTest::keyClicks(editor, u"52340"_s);
        QCoreApplication::processEvents();
        ASSERT_TRUE(frame.EditorOpen());
        // The pop-up menu copies the commands as they stand: once the update the typing
        // asked for has run.
        auto* update = frame.findChild<QTimer*>(u"TimerMenuUpdate"_s);
        ASSERT_NE(update, nullptr);
        // Waits with events running until the timer has stopped; a single processEvents could
        // return before it is due.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !update->isActive(); }));
        frame.FormulMenuPopup(frame.FormulMenu());
    }
};

// The golden text lies beside the fixtures; a differing dump is written to the build folder.
void compareWithGolden(const QStringList& Lines, const QString& Name)
{
    // join() puts breaks only between lines, so the last one is added here and the golden file
    // must end with it too.
    const QString text = Lines.join(u'\n') + u'\n';
    QFile golden(QStringLiteral(ZEFO_FIXTURES) + u"/window/"_s + Name);
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
    // The file is opened without text translation and compared exactly, so a golden file saved
    // with \r\n line ends would differ on every line.
    const QString expected = QString::fromUtf8(golden.readAll());
    if (text != expected) {
        QFile actual(QStringLiteral(ZEFO_TEST_BINARY_DIR) + u"/"_s + Name);
        if (actual.open(QIODevice::WriteOnly))
            actual.write(text.toUtf8());
        const QStringList want = expected.split(u'\n');
        const QStringList got = text.split(u'\n');
        for (int i = 0; i < std::max(want.size(), got.size()); ++i)
            if (want.value(i) != got.value(i)) {
                ADD_FAILURE() << "line " << i + 1 << "\n  want: " << want.value(i).toStdString()
                              << "\n  got:  " << got.value(i).toStdString() << "\n  whole dump: "
                              << actual.fileName().toStdString();
                // One added command shifts every line after it, so only the first difference is
                // reported; the written dump shows the rest.
                break;
            }
    }
}

TEST_F(PITWindowCommands, MenusToolBarsAndKeysWithoutADocumentAreAsBefore)
{
    compareWithGolden(dumpWindow(*window), u"pit_window_commands_empty.txt"_s);
}

TEST_F(PITWindowCommands, MenusToolBarsAndKeysWithAPit37BeingTypedAreAsBefore)
{
    openPit37AndType();
    if (HasFailure())
        return;
    compareWithGolden(dumpWindow(*window), u"pit_window_commands_pit37.txt"_s);
}

// "Eksportuj" of the open "Plik" menu answers to its letter, as the items beside it do.
TEST_F(PITWindowCommands, TheExportMenuOpensByItsLetter)
{
    openPit37AndType();
    if (HasFailure())
        return;
    TFrame_FormulWindow& frame = window->Frame();
    auto* bar = frame.findChild<QMenuBar*>(u"tb_Menu"_s);
    auto* files = frame.findChild<QMenu*>(u"menu_Files"_s);
    auto* exports = frame.findChild<QMenu*>(u"menu_ExportMenu"_s);
    ASSERT_TRUE(bar && files && exports);
    // Titles on a menu bar are not widgets of their own, so the click goes to the bar at the place
    // of the title.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(files->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return files->isVisible(); }));
    // With the menu open the letter works alone, without Alt.
    PressKey(Qt::Key_E);
    EXPECT_TRUE(QTest::qWaitFor([&] { return exports->isVisible(); }));
    // One Escape closes the innermost menu only: the first takes the export menu, the second
    // "Plik".
    PressKey(Qt::Key_Escape);
    PressKey(Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !files->isVisible(); }));
}

// Callers find a command by its typed id or by the name tests and the stored tool-bar layout use:
// both reach the same action, for every command of the table.
TEST_F(PITWindowCommands, EveryTypedIdFindsTheCommandItsNameFinds)
{
    TFrame_FormulWindow& frame = window->Frame();
    for (const TCommandInfo& info : CommandTable()) {
        const QString name = CommandText(info.Name);
        QAction* byId = frame.Command(info.Id);
        ASSERT_NE(byId, nullptr) << name.toStdString();
        // Compares the pointers, so a second action bearing the same name would not pass for the
        // command.
        EXPECT_EQ(byId, frame.Command(name)) << name.toStdString();
        EXPECT_EQ(byId->objectName(), name);
    }
}

}   // namespace
