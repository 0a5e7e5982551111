// Data in and out of the document window: the set through the clipboard, one
// document's values through the clipboard, *.PIT transfer files, the open dialog
// and the recent files, the Edit menu, the page view's pop-up menu and the window list.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "formengine/UFormUtils.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UPITUnitManager.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulEditor.h"
#include "foundation/TStringList.h"
#include "foundation/ULoadBudget.h"
#include "platform/TempDir.h"
#include "foundation/UApliParams.h"
#include "../ScopedHook.h"
#include "foundation/controls/PasteData_Form.h"
#include "foundation/controls/UMenuHistory.h"
#include "platform/Questions.h"
#include "platform/ShellServices.h"
#include "docwindow/FormWindows_Form.h"
#include "docwindow/FormulWindow_Frame.h"
#include "help/HTML_Form.h"
#include "docwindow/UDataExchange.h"
#include "docwindow/UFormulWindowController.h"
#include "docwindow/USaveSet.h"
#include "pitwindow/PITWindow_Form.h"
#include "WindowTestFixture.h"
#include "WindowSteps.h"

using namespace Qt::StringLiterals;

namespace {

// A missing document or field gives a text of its own, so it cannot be taken for an empty value.
// Two missing fields do compare equal, so a test that compares two calls needs to know that one of
// them exists.
QString value(TFormulData* Doc, const QString& Symbol)
{
    TFormulField* f = Doc ? Doc->FindField(Symbol) : nullptr;
    return f ? f->GetValueText() : u"<no field>"_s;
}

// Every value of every document of a window: form symbol, then symbol=value.
QStringList valuesOf(TFrame_FormulWindow& Frame)
{
    // The list keeps the order of documents and fields, so comparing two lists also compares the
    // number and order of both. Notes, read-only marks and links between documents are not in it
    // and need checks of their own.
    QStringList all;
    for (TFormulData* d : Frame.DocumentList()) {
        all << d->FormSymbol();
        for (int i = 0; i < d->Fields().Count(); ++i) {
            const TFormulField* f = d->Fields().GetField(i);
            all << f->Symbol() + u'=' + f->GetValueText();
        }
    }
    return all;
}

// A set exchange file of 300 sets, each with a form of its own: past a load of 1 MiB once read.
bool writeSetsPastTheLoad(const QString& File)
{
    // Set k names its form by form_1, so [Zest_7] leads to the section [F7]. A set takes about 68
    // bytes in the file, some 20 KB in all: it is what the forms take once read, not the size on
    // disk, that passes the limit.
    QByteArray text = "[Zestawy]\r\nCount=300\r\n";
    for (int k = 1; k <= 300; ++k)
        text += "[Zest_" + QByteArray::number(k) + "]\r\nFormCount=1\r\nform_1=F" + QByteArray::number(k) + "\r\n";
    for (int k = 1; k <= 300; ++k)
        text += "[F" + QByteArray::number(k) + "]\r\nSymbol=PITO_15\r\np1=x\r\n";
    QFile f(File);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// Compares the whole text and looks through everything asked since the answerer was made. A
// message from an earlier step still counts, so a test that repeats a command has to compare the
// number of questions or mind the order of its steps.
bool wasAsked(const Questions::ScriptedAnswerer& Answers, const QString& Text)
{
    for (const auto& a : Answers.asked())
        if (a.question.text == Text)
            return true;
    return false;
}

struct DataExchangeTest : WindowTest {
    // Windows a test opened besides the fixture's own. A window that is already gone reads as null
    // here, and deleting null does nothing.
    QList<QPointer<TForm_FormWindow>> extra;

    void TearDown() override
    {
        // The added windows go before the base fixture takes down what they share with the first
        // one.
        for (const auto& w : std::as_const(extra))
            delete w.data();
        // The clipboard belongs to the whole process, so a text left in it would be seen by the
        // next test.
        QGuiApplication::clipboard()->clear();
        WindowTest::TearDown();
    }

    // A main form with values and its attachment: a set of two documents.
    void fillSet()
    {
        // An ASSERT in this helper returns from the helper alone and the calling test goes on.
        // When a test fails, a failure reported from here is the one to look at first.
        TFormulData* main = load(u"MAIN_1"_s, false);
        ASSERT_NE(main, nullptr);
        // The values cover a decimal comma and a text with a comma and quotation marks, so a
        // transfer that mishandles separators or quoting changes the list valuesOf gives.
        main->SetFieldValue(u"10"_s, QString(), u"1234,56"_s);
        main->SetFieldValue(u"11"_s, QString(), u"Kowalski, \"Jan\""_s);
        main->SetFieldValue(u"20"_s, QString(), u"7,5"_s);
        // Answers the choice of a main document in place of the user: the document is returned and
        // the alias goes out through the parameter. The handler stays set after this helper ends
        // and holds a plain pointer to main.
        frame().OnSelectMainData = [main](const std::vector<TFormulData*>&, QString& Alias) {
            Alias = u"ZAL_1"_s;
            return main;
        };
        TFormulData* zal = load(u"ZAL_1"_s);
        ASSERT_NE(zal, nullptr);
        zal->SetFieldValue(u"1"_s, QString(), u"99"_s);
        // Values as the fields show them.
        for (TFormulData* d : {main, zal})
            for (int i = 0; i < d->Fields().Count(); ++i)
                d->Fields().GetField(i)->Reformat();
        // The connect command acts on the document in front, so the attachment must be shown
        // first; it is the one that gains a main document.
        frame().ShowDocument(zal);
        frame().menu_ConnectToMainFormClick();
        ASSERT_EQ(zal->MainDataCount(), 1);
    }

    TForm_FormWindow* newWindow()
    {
        // The new window is taken from the end of the window list, so nothing else may open a
        // window between the command and this read.
        frame().Command(u"menu_NewWindow"_s)->trigger();
        TForm_FormWindow* w = FormWindowList().back();
        extra << w;
        return w;
    }
};

// --- Texts -----------------------------------------------------------------------------------

TEST(DataExchangeText, PasteLinesWithoutNumbersGoToTheFieldsFromTheChosenOne)
{
    const QStringList fields{u"10"_s, u"11"_s, u"20"_s};
    // The start is an index into the list of fields, counted from 0. It has no effect while the
    // lines keep their own keys, as the first case shows with start 2.
    struct Case {
        QStringList selected;
        bool withoutNumbers;
        int start;
        QStringList expected;
    };
    // In the second case start 1 gives field 11 to the first line and field 20 to the second. The
    // value begins after the first "=", so "2=b=c" becomes "20=b=c". The third line comes back as
    // an empty string, which keeps the result as long as the selection.
    const QList<Case> cases{
        // Own keys stay.
        {{u"10=5"_s, u"20=6"_s}, false, 2, {u"10=5"_s, u"20=6"_s}},
        // Three lines from the last but one field: the third has no field left.
        {{u"1=a"_s, u"2=b=c"_s, u"3=d"_s}, true, 1, {u"11=a"_s, u"20=b=c"_s, QString()}},
        // A line without "=" gives an empty value.
        {{u"tekst"_s}, true, 0, {u"10="_s}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PasteLines(c.selected, c.withoutNumbers, fields, c.start), c.expected)
            << qPrintable(c.selected.join(u'|'));
}

TEST(DataExchangeText, ClipboardKindsAreToldApart)
{
    TStringList lines;
    EXPECT_EQ(ClipboardTextToSet(QString(), lines), TClipboardSet::Empty);
    // The signature in the first line is compared with its case: the lower-case form makes the
    // text foreign although the rest looks right. In the accepted text the signature line is taken
    // off and the markers stay.
    EXPECT_EQ(ClipboardTextToSet(u"zefo2006ng_1_1\r\n[BEGINDATA]"_s, lines), TClipboardSet::Foreign);
    ASSERT_EQ(ClipboardTextToSet(u"ZEFO2006NG_1_1\r\n[BEGINDATA]\r\n[ENDDATA]"_s, lines), TClipboardSet::Ok);
    EXPECT_EQ(lines.ToStringList(), (QStringList{u"[BEGINDATA]"_s, u"[ENDDATA]"_s}));

    // Section names are matched without regard to case, unlike the signature. The signature alone
    // is not data, nor is a key=value line without the [FormulData] heading.
    EXPECT_EQ(CheckPasteText({u"[formuldata]"_s, u"10=1"_s}), TPasteText::Ok);
    EXPECT_EQ(CheckPasteText({u"ZEFO2006NG_1_1"_s, u"[BeginData]"_s}), TPasteText::SetText);
    EXPECT_EQ(CheckPasteText({u"ZEFO2006NG_1_1"_s}), TPasteText::NotData);
    EXPECT_EQ(CheckPasteText({u"10=1"_s}), TPasteText::NotData);
}

// --- Set through the clipboard ----------------------------------------------------------------

TEST_F(DataExchangeTest, SetCopiedToTheClipboardIsPastedIntoANewWindowWithTheSameValues)
{
    fillSet();
    const QStringList before = valuesOf(frame());
    // The handler shows whether the export passed for a save. It must stay false, and the set must
    // still count as changed, since no file holds it yet.
    bool afterSave = false;
    frame().OnAfterSave = [&](TFrame_FormulWindow*) { afterSave = true; };
    frame().Command(u"menu_ExportClipboard"_s)->trigger();
    EXPECT_FALSE(afterSave);
    EXPECT_TRUE(frame().SetChanged());
    EXPECT_TRUE(wasAsked(*answers, u"Export do schowka został wykonany !"_s));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(u"ZEFO2006NG_1_1\r\n[BEGINDATA]"_s));
    // A copy is no save: the documents stay as they were.
    EXPECT_TRUE(frame().DataFileName().isEmpty());

    TForm_FormWindow* second = newWindow();
    ASSERT_NE(second, form.data());
    second->Frame().Command(u"menu_ImportClipboard"_s)->trigger();
    EXPECT_EQ(valuesOf(second->Frame()), before);
    // The values alone would not show a lost link, so the attachment's main document is checked
    // too. It has to be the document of the second window, not the one in the window the set was
    // copied from.
    TFormulData* zal = second->Frame().DocumentList().at(1);
    ASSERT_EQ(zal->MainDataCount(), 1);
    EXPECT_EQ(zal->GetMainData(0), second->Frame().DocumentList().at(0));
    EXPECT_EQ(second->Frame().TabCount(), 2);
}

TEST_F(DataExchangeTest, ImportFromAClipboardWithoutASetChangesNothing)
{
    fillSet();
    // An unchanged set brings no save question, so the import goes straight to the check of the
    // clipboard.
    frame().SetSetChanged(false);
    const QStringList before = valuesOf(frame());
    // The markers of a set are there but the signature line before them is not, and that is enough
    // for the refusal.
    QGuiApplication::clipboard()->setText(u"[BEGINDATA]\r\nProjectSymbol=MAIN_1\r\n[ENDDATA]"_s);
    frame().Command(u"menu_ImportClipboard"_s)->trigger();
    EXPECT_TRUE(wasAsked(*answers, u"Dane w schowku nie są przeznaczone dla tego programu !"_s));
    EXPECT_EQ(valuesOf(frame()), before);
}

// A set of a form this program does not know gives no document: it is refused as a foreign
// text is, and the set open stays as it was, its changes unsaved.
TEST_F(DataExchangeTest, AClipboardSetOfAnUnknownFormIsRefusedAndTheSetStays)
{
    fillSet();
    frame().SetSetChanged(true);
    const QStringList before = valuesOf(frame());
    const int tabs = frame().TabCount();
    // The signature and the markers are right here, so the text passes as a set and the refusal
    // comes from its form, which has no definition.
    QGuiApplication::clipboard()->setText(
        u"ZEFO2006NG_1_1\r\n[BEGINDATA]\r\n[Files]\r\nProjectSymbol=NIEZNANY_1\r\n"
        u"ProjectFileName=NIEZNANY_1.AFDef\r\n[PARAM]\r\nID=obcy\r\n[FormulData]\r\n10=5\r\n[ENDDATA]"_s);
    answers->enqueue(Questions::Button::No);   // the changed set need not be saved
    frame().Command(u"menu_ImportClipboard"_s)->trigger();
    EXPECT_TRUE(wasAsked(*answers, u"Dane w schowku nie są przeznaczone dla tego programu !"_s));
    EXPECT_EQ(valuesOf(frame()), before);
    EXPECT_EQ(frame().TabCount(), tabs);
    // The user answered that the changes need not be saved, but the set was not replaced after
    // all, so it must still count as changed.
    EXPECT_TRUE(IsSetChanged(frame()));
}

// --- One document's values ------------------------------------------------------------------

TEST_F(DataExchangeTest, CopiedDataPastedIntoAnotherDocumentOfTheFormCarryEveryValue)
{
    TFormulData* a = load(u"MAIN_1"_s, false);
    a->SetFieldValue(u"10"_s, QString(), u"150"_s);
    a->SetFieldValue(u"11"_s, QString(), u"Nowak"_s);
    frame().Command(u"menu_CopyData"_s)->trigger();
    EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith(u"[FormulData]"_s, Qt::CaseInsensitive));

    TFormulData* b = load(u"MAIN_1"_s);
    b->SetFieldValue(u"20"_s, QString(), u"3"_s);
    frame().ShowDocument(b);
    ASSERT_EQ(frame().ActiveDocument(), b);
    // However many fields a paste fills, it adds a single undo step; the count is compared at the
    // end of the test.
    const int undoBefore = frame().Controller().UndoCount();
    // Takes the place of the user at the dialog: it works the dialog's controls and returns true
    // to accept, or false to cancel.
    frame().OnPasteDialog = [](TForm_PasteData& Dialog) {
        Dialog.b_All->click();
        return true;
    };
    frame().Command(u"menu_PasteData"_s)->trigger();
    // The value went in as "150" and is read as the field formats it, with two decimals.
    EXPECT_EQ(value(b, u"10"_s), u"150,00"_s);
    EXPECT_EQ(value(b, u"11"_s), u"Nowak"_s);
    // The copy held field 20 empty, and an empty value is a value.
    EXPECT_EQ(value(b, u"20"_s), value(a, u"20"_s));
    EXPECT_EQ(frame().Controller().UndoCount(), undoBefore + 1);
}

TEST_F(DataExchangeTest, LinesPastedWithoutNumbersFillTheFieldsFromTheChosenOne)
{
    TFormulData* doc = load(u"MAIN_1"_s, false);
    doc->SetFieldValue(u"10"_s, QString(), u"5,00"_s);
    QGuiApplication::clipboard()->setText(u"[FormulData]\r\nx=Kowalska\r\ny=12\r\nz=77"_s);
    frame().OnPasteDialog = [](TForm_PasteData& Dialog) {
        Dialog.b_All->click();
        // Done after the button that selects everything, which would select the line again. Left
        // in, the heading would count as the first line without a number: it would take field 11
        // with an empty value and push Kowalska on to field 20.
        Dialog.lb_Text->item(0)->setSelected(false);   // not the heading line
        Dialog.cb_WithoutNumbers->setChecked(true);
        // The first selected line goes to field 11 and the next one to field 20, where "12" shows
        // as "12,00". Field 10 lies before the starting field and keeps its value.
        Dialog.SelectField(u"11"_s);
        return true;
    };
    frame().Command(u"menu_PasteData"_s)->trigger();
    EXPECT_EQ(value(doc, u"10"_s), u"5,00"_s);
    EXPECT_EQ(value(doc, u"11"_s), u"Kowalska"_s);
    EXPECT_EQ(value(doc, u"20"_s), u"12,00"_s);
}

TEST_F(DataExchangeTest, PastedKeysOfNoFieldMakeNoFieldAndCancelPastesNothing)
{
    TFormulData* doc = load(u"MAIN_1"_s, false);
    // Counted before the paste, because key 999 belongs to no field and must not add one.
    const int fields = doc->Fields().Count();
    // Keys as the copy writes them for fields without a number text.
    QGuiApplication::clipboard()->setText(u"[FormulData]\r\n10\\=4\r\n999=zły\r\n"_s);
    // The lines are selected and the dialog is then cancelled, so the empty field 10 after it
    // comes from the cancelling and not from an empty selection.
    frame().OnPasteDialog = [](TForm_PasteData& Dialog) {
        Dialog.b_All->click();
        return false;
    };
    frame().Command(u"menu_PasteData"_s)->trigger();
    EXPECT_EQ(value(doc, u"10"_s), QString());

    frame().OnPasteDialog = [](TForm_PasteData& Dialog) {
        Dialog.b_All->click();
        return true;
    };
    frame().Command(u"menu_PasteData"_s)->trigger();
    // The key in the clipboard is "10" and a backslash with nothing after it. It still finds field
    // 10, and "4" shows as "4,00".
    EXPECT_EQ(value(doc, u"10"_s), u"4,00"_s);
    EXPECT_EQ(doc->Fields().Count(), fields);
    // Keeping key 999 out must not leave the document with this setting switched off after the
    // paste.
    EXPECT_TRUE(doc->AcceptUndefinedField());
}

TEST_F(DataExchangeTest, PastingACopiedSetPointsToTheImport)
{
    fillSet();
    frame().Command(u"menu_ExportClipboard"_s)->trigger();
    bool shown = false;
    // The handler would set the flag and accept. That the flag stays false proves the dialog was
    // not opened for a whole set.
    frame().OnPasteDialog = [&](TForm_PasteData&) { return shown = true; };
    frame().Command(u"menu_PasteData"_s)->trigger();
    EXPECT_FALSE(shown);
    EXPECT_TRUE(wasAsked(*answers, PasteTextMessage(TPasteText::SetText)));
}

// --- *.PIT transfer ---------------------------------------------------------------------------

TEST_F(DataExchangeTest, ExportedTransferFileIsImportedWithTheSameValues)
{
    fillSet();
    const QStringList before = valuesOf(frame());
    const QString file = root.filePath(u"zestaw.PIT"_s);
    QList<TFrameFileRequest> requests;
    // Both windows use this one handler and share its list, so requests[0] is the export from the
    // first window and requests[1] the import into the second.
    auto chooser = [&](const TFrameFileRequest& R) -> std::optional<QString> {
        requests << R;
        return file;
    };
    // Exported from the attachment: the whole set goes, from its main document.
    frame().OnChooseFile = chooser;
    frame().Command(u"menu_ExpFormulQOR"_s)->trigger();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_TRUE(requests[0].Save);
    EXPECT_EQ(requests[0].Title, u"Export do formularzy QOR"_s);
    EXPECT_TRUE(wasAsked(*answers, u"Eksport do: \"%1\" został wykonany!"_s.arg(file)));
    TStringList text;
    text.LoadFromFile(file);
    // The two documents are linked, so they travel as one set and not as two.
    EXPECT_EQ(text.Values(u"Count"_s), u"1"_s);

    TForm_FormWindow* second = newWindow();
    second->Frame().OnChooseFile = chooser;
    second->Frame().Command(u"menu_ImpFormulQOR"_s)->trigger();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_FALSE(requests[1].Save);
    EXPECT_EQ(valuesOf(second->Frame()), before);
    EXPECT_TRUE(wasAsked(*answers, u"Import został zakończony !"_s));

    // Imported in place of a set: that set's undo steps go with it.
    frame().Controller().ClearUndo();
    // The value is changed so that the set differs from the file; otherwise the comparison after
    // the import would hold even if nothing had been read.
    frame().DocumentList().at(0)->SetFieldValue(u"20"_s, QString(), u"1,00"_s);
    frame().Controller().AddUndo(u"Zmiana"_s);
    ASSERT_TRUE(frame().Controller().CanUndo());
    // With the set marked unchanged, the import runs without the save question coming first.
    frame().SetSetChanged(false);
    frame().Command(u"menu_ImpFormulQOR"_s)->trigger();
    EXPECT_EQ(valuesOf(frame()), before);
    EXPECT_FALSE(frame().Controller().CanUndo());
}

// The exchange file carries values alone: its closing message says what of the set it does
// not carry (a field's note, the adder's items, a field made read-only, a document's note),
// and names the characters it wrote as "?"; a text's own "˙" goes as the other writers keep it.
TEST_F(DataExchangeTest, ExportSaysWhatTheFileDoesNotCarry)
{
    fillSet();
    TFormulData* main = frame().DocumentList().at(0);
    TFormulData* zal = frame().DocumentList().at(1);
    const QString file = root.filePath(u"zestaw.PIT"_s);
    frame().OnChooseFile = [&](const TFrameFileRequest&) -> std::optional<QString> { return file; };
    // Runs one export, checks that it gave exactly one message and returns its text. The EXPECT
    // does not stop the lambda, hence the test for an empty list before back().
    const auto exportMessage = [&] {
        const size_t before = answers->asked().size();
        frame().Command(u"menu_ExpFormulQOR"_s)->trigger();
        EXPECT_EQ(answers->asked().size(), before + 1);
        return answers->asked().empty() ? QString() : answers->asked().back().question.text;
    };
    const QString done = u"Eksport do: \"%1\" został wykonany!"_s.arg(file);
    // With nothing in the set that the file cannot carry, the message ends after its first
    // sentence.
    EXPECT_EQ(exportMessage(), done);

    // "˙" is a character of Windows-1250 and goes through unchanged. Ñ and 中 are not, so each is
    // written as "?" and named in the message.
    main->SetFieldValue(u"11"_s, QString(), u"KOWAL˙SKI MUÑOZ 中"_s);
    zal->FindField(u"1"_s)->SetNote(u"sprawdzić"_s);
    // Turned to the opposite of what it was, so the field differs from its definition whichever
    // way that sets it.
    main->FindField(u"20"_s)->SetReadOnly(!main->FindField(u"20"_s)->ReadOnly());
    // Compared as std::string, so that a failure prints the two messages as text.
    EXPECT_EQ(exportMessage().toStdString(),
              (done + u"\nPlik dla Formularzy QOR nie przenosi notatek pól, oznaczeń pól tylko do odczytu, które zestaw "
                     u"zawiera.\nW poz. 11 formularza MAIN_1 (Zest1Form_1) znaki spoza strony kodowej Windows-1250 (Ñ, "
                     u"中) zapisano jako \"?\"."_s).toStdString());
    // The export succeeded but something was left out, so the message is a warning and not an
    // error.
    EXPECT_EQ(answers->asked().back().question.kind, Questions::Kind::Warning);

    zal->SetNote(u"Do wysłania"_s);
    // The note and the read-only mark set earlier are still there, so the message now names four
    // kinds of things. They come in the message's own order, not in the order they were set.
    zal->FindField(u"1"_s)->SetAdderData(u"1\t2"_s);
    EXPECT_TRUE(exportMessage().contains(u"nie przenosi notatek pól, notatek dokumentów, pozycji sumatora, oznaczeń pól "
                                         u"tylko do odczytu, które"_s));

    // Read back, the text's own "˙" is the text's, not a line break.
    TForm_FormWindow* second = newWindow();
    second->Frame().OnChooseFile = frame().OnChooseFile;
    second->Frame().Command(u"menu_ImpFormulQOR"_s)->trigger();
    ASSERT_FALSE(second->Frame().DocumentList().empty());
    // The replaced characters are lost for good: what was written as "?" is read back as "?".
    EXPECT_EQ(value(second->Frame().DocumentList().at(0), u"11"_s), u"KOWAL˙SKI MU?OZ ?"_s);
}

TEST_F(DataExchangeTest, TransferDialogsStartInTheDocumentsFolderAndExportProposesTheSetsName)
{
    fillSet();
    frame().SetDataFileName(root.filePath(u"Davareda.ZEFO2007NG"_s));
    QList<TFrameFileRequest> requests;
    frame().OnChooseFile = [&](const TFrameFileRequest& R) -> std::optional<QString> {
        requests << R;
        // No file is chosen, so nothing is written or read; the test needs only what each dialog
        // was asked to show.
        return std::nullopt;
    };
    frame().Command(u"menu_ExpFormulQOR"_s)->trigger();
    // A changed set would bring the save question before the import's file dialog.
    frame().SetSetChanged(false);
    frame().Command(u"menu_ImpFormulQOR"_s)->trigger();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].Folder, GetDocumentsDir(false));
    // The name comes from the set's data file with the ending replaced: Davareda.ZEFO2007NG gives
    // Davareda.PIT. The import proposes no name.
    EXPECT_EQ(requests[0].FileName, u"Davareda.PIT"_s);
    EXPECT_EQ(requests[1].Folder, GetDocumentsDir(false));
    EXPECT_TRUE(requests[1].FileName.isEmpty());
}

TEST_F(DataExchangeTest, ExportIntoAFolderThatIsNotThereIsReportedNotAnnounced)
{
    fillSet();
    // The folder "brak" is never made, so the file cannot be created in it.
    const QString file = root.filePath(u"brak/zestaw.PIT"_s);
    frame().OnChooseFile = [&](const TFrameFileRequest&) -> std::optional<QString> { return file; };
    frame().Command(u"menu_ExpFormulQOR"_s)->trigger();
    EXPECT_FALSE(wasAsked(*answers, u"Eksport do: \"%1\" został wykonany!"_s.arg(file)));
    ASSERT_FALSE(answers->asked().empty());
    // The last thing the user is told must be the error; the check above it makes sure that
    // success was not announced as well.
    EXPECT_EQ(answers->asked().back().question.kind, Questions::Kind::Error);
    EXPECT_FALSE(QFileInfo::exists(file));
}

// A failed import says only why it failed, and the set stays as it was.
TEST_F(DataExchangeTest, ATransferFileOfNoKnownFormatOrUnreadableIsReportedAloneAndTheSetStays)
{
    fillSet();
    frame().SetSetChanged(false);
    const QStringList before = valuesOf(frame());
    const QString unknown = root.filePath(u"inny.PIT"_s);
    QFile f(unknown);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Cos]\r\nA=1\r\n");
    // Closed before the import, so that the bytes have left the buffer and are in the file when it
    // is read.
    f.close();
    const QString missing = root.filePath(u"brak.PIT"_s);
    // Small on disk, its one form named by three thousand sets: each set's copy of it is
    // paid from what the file may take, and the file is refused once that is spent.
    const TScopedLoadFloor floor(1 << 20);
    // While the floor is in scope the limit is 1 MiB, which keeps the file needed to pass it
    // small. It covers the other two cases as well, and they fail before size matters.
    const QString shared = root.filePath(u"wspolny.PIT"_s);
    QByteArray text = "[Zestawy]\r\nCount=3000\r\n";
    for (int k = 1; k <= 3000; ++k)
        text += "[Zest_" + QByteArray::number(k) + "]\r\nFormCount=1\r\nform_1=F\r\n";
    text += "[F]\r\nSymbol=PITO_15\r\n";
    // The form's 200 values of 40 characters make 8000 characters. A copy for each of 3000 sets
    // would make 24 million, far beyond the 1 MiB, while the file itself stays at a little over
    // 100 KB.
    for (int i = 1; i <= 200; ++i)
        text += "p" + QByteArray::number(i) + '=' + QByteArray(40, 'x') + "\r\n";
    QFile sharedFile(shared);
    ASSERT_TRUE(sharedFile.open(QIODevice::WriteOnly));
    sharedFile.write(text);
    sharedFile.close();
    // Each file with the full text expected for it. The three failures have to be told apart: an
    // unknown format, a file that cannot be opened, and one whose contents ask for too much.
    const std::pair<QString, QString> cases[] = {
        {unknown, u"Plik %1 ma nieznany format lub jest uszkodzony"_s.arg(unknown)},
        {missing, u"Nie można otworzyć pliku \"%1\"."_s.arg(missing)},
        {shared, u"Dane w pliku \"%1\" są uszkodzone !"_s.arg(shared)},
    };
    for (const auto& [file, told] : cases) {
        SCOPED_TRACE(file.toStdString());
        const size_t asked = answers->asked().size();
        frame().OnChooseFile = [&](const TFrameFileRequest&) -> std::optional<QString> { return file; };
        frame().Command(u"menu_ImpFormulQOR"_s)->trigger();
        // Exactly one message more: the reason must not be followed by a second, general one or by
        // the message that the import is done.
        ASSERT_EQ(answers->asked().size(), asked + 1);
        EXPECT_EQ(answers->asked().back().question.text, told);
        EXPECT_EQ(valuesOf(frame()), before);
    }
}

// A set too large for its file's load, which the user declines to read at the question, is
// not announced as imported.
TEST_F(DataExchangeTest, AnImportDeclinedAtTheQuestionOfItsSizeIsNotAnnouncedDone)
{
    const TScopedLoadFloor floor(1 << 20);
    const QString file = root.filePath(u"duzy.PIT"_s);
    ASSERT_TRUE(writeSetsPastTheLoad(file));
    frame().OnChooseFile = [&](const TFrameFileRequest&) -> std::optional<QString> { return file; };
    // The refusal has to come first. wasAsked looks at the whole record, so a success message from
    // the accepted import would still be found when the declined one is checked.
    for (const Questions::Button answer : {Questions::Button::No, Questions::Button::Yes}) {
        const size_t asked = answers->asked().size();
        answers->enqueue(answer);
        frame().Command(u"menu_ImpFormulQOR"_s)->trigger();
        ASSERT_GT(answers->asked().size(), asked);
        // The index of the first question after the command, whatever follows it. For the accepted
        // import the closing message comes later in the list.
        EXPECT_TRUE(answers->asked()[asked].question.text.startsWith(u"Dokumenty z pliku"_s))
            << answers->asked()[asked].question.text.toStdString();
        EXPECT_EQ(wasAsked(*answers, u"Import został zakończony !"_s), answer == Questions::Button::Yes);
        EXPECT_EQ(frame().TabCount() > 0, answer == Questions::Button::Yes);
        // Leaves no unsaved changes, so that a next import would begin with the question of size
        // and not with the save question.
        frame().SetSetChanged(false);
    }
}

// A changed set that the user let go at the save question ("Nie") but that an import or an
// open then keeps (a file refused as damaged, one declined at the question of its size, a
// dialog cancelled) is still unsaved: the next one asks again, and the set comes through
// whole, with its history.
TEST_F(DataExchangeTest, AChangedSetIsNeverClosedWithoutTheSaveQuestion)
{
    fillSet();
    // Gives the set a history, so that a set thrown away and loaded again would show in the number
    // of steps even if its values were the same.
    frame().Controller().AddUndo(u"Wpisanie"_s);
    ASSERT_TRUE(IsSetChanged(frame()));
    const QStringList before = valuesOf(frame());
    const int steps = frame().Controller().UndoCount();

    const QString damaged = root.filePath(u"inny.PIT"_s);
    QFile d(damaged);
    ASSERT_TRUE(d.open(QIODevice::WriteOnly));
    d.write("[Cos]\r\nA=1\r\n");
    d.close();
    const TScopedLoadFloor floor(1 << 20);
    const QString large = root.filePath(u"duzy.PIT"_s);
    ASSERT_TRUE(writeSetsPastTheLoad(large));

    const QString saveQuestion = u"Czy zapisać zmienione dane w formularzach ?"_s;
    // One row for each way of keeping the set after the user let it go. An empty Then means that
    // nothing is asked or told after the save question; no chosen file means that the dialog was
    // cancelled.
    const struct {
        const char* Name;
        const char* Command;
        std::optional<QString> Chosen;
        QString Then;   // the start of what is asked or told after the save question
    } steps_[] = {
        {"damaged import", "menu_ImpFormulQOR", damaged, u"Plik "_s},
        {"import declined at its size", "menu_ImpFormulQOR", large, u"Dokumenty z pliku"_s},
        {"import declined again", "menu_ImpFormulQOR", large, u"Dokumenty z pliku"_s},
        {"open cancelled", "menu_Open", std::nullopt, QString()},
    };
    for (const auto& step : steps_) {
        SCOPED_TRACE(step.Name);
        frame().OnChooseFile = [&](const TFrameFileRequest&) -> std::optional<QString> { return step.Chosen; };
        const size_t asked = answers->asked().size();
        // Answers are used in the order they are queued: this one for the save question, the next
        // for the message after it. The damaged file brings a plain message, which uses up an
        // answer as well.
        answers->enqueue(Questions::Button::No);   // not saved now
        if (!step.Then.isEmpty())
            answers->enqueue(Questions::Button::No);   // nor read whole
        frame().Command(QString::fromLatin1(step.Command))->trigger();
        ASSERT_GT(answers->asked().size(), asked);
        // The save question must come first in every pass, also in the third, which repeats the
        // second: the earlier "No" must not have marked the set as saved.
        EXPECT_EQ(answers->asked()[asked].question.text, saveQuestion);
        if (!step.Then.isEmpty()) {
            ASSERT_GT(answers->asked().size(), asked + 1);
            EXPECT_TRUE(answers->asked()[asked + 1].question.text.startsWith(step.Then))
                << answers->asked()[asked + 1].question.text.toStdString();
        }
        // No answer is left over, so every question the row expects was really put. A leftover
        // would also be taken for the first question of the next pass.
        EXPECT_EQ(answers->pending(), 0);
        EXPECT_EQ(valuesOf(frame()), before);
        EXPECT_TRUE(IsSetChanged(frame()));
        EXPECT_EQ(frame().Controller().UndoCount(), steps);
    }
    EXPECT_FALSE(wasAsked(*answers, u"Import został zakończony !"_s));
}

// --- Opening ----------------------------------------------------------------------------------

TEST_F(DataExchangeTest, SavedSetOpensThroughTheDialogAndThroughTheRecentFiles)
{
    fillSet();
    const QStringList before = valuesOf(frame());
    const QString file = root.filePath(u"Kowalski.ZEFO2007NG"_s);
    // With a file name set, the save knows where to write; the same name is then expected back
    // from both ways of opening.
    frame().SetDataFileName(file);
    ASSERT_TRUE(SaveAll(frame(), nullptr, false, false, false, false));
    // The window is emptied, so the values compared later can come only from the file.
    frame().CloseAllDocuments();
    ASSERT_EQ(frame().TabCount(), 0);

    TFrameFileRequest asked;
    frame().OnChooseFile = [&](const TFrameFileRequest& R) -> std::optional<QString> {
        asked = R;
        return file;
    };
    frame().Command(u"menu_Open"_s)->trigger();
    EXPECT_EQ(asked.Title, u"Wybierz dane do wczytania"_s);
    EXPECT_FALSE(asked.Save);
    EXPECT_EQ(valuesOf(frame()), before);
    EXPECT_EQ(frame().DataFileName(), file);
    // The newest file stands at index 0, and opening through the dialog is what put this one
    // there.
    EXPECT_EQ(ApliParams()->GetHistory(0), file);

    // In another window, from the Files menu's recent files.
    TForm_FormWindow* second = newWindow();
    auto* files = second->Frame().findChild<QMenu*>(u"menu_Files"_s);
    ASSERT_NE(files, nullptr);
    // The menu items are made from the stored history here; without the call the second window
    // might not list the file opened in the first.
    second->Frame().RefreshRecentFiles();
    const QList<QAction*> items = second->Frame().MenuHistory()->Items();
    ASSERT_FALSE(items.isEmpty());
    EXPECT_TRUE(items[0]->isVisible());
    EXPECT_TRUE(items[0]->text().contains(u"Kowalski.ZEFO2007NG"_s));
    EXPECT_TRUE(files->actions().contains(items[0]));
    // The set is open in the first window; opening it again there would be refused,
    // in a window of its own it opens.
    items[0]->trigger();
    EXPECT_EQ(valuesOf(second->Frame()), before);
    EXPECT_EQ(second->Frame().DataFileName(), file);
}

// A recent file that is gone is said so at once: no question about saving the set comes first,
// the set stays as it is, and the list no longer offers the file. In the document window and
// in the tax-return window, each with its own way of opening.
TEST_F(DataExchangeTest, ARecentFileThatIsGoneIsToldAtOnceAndLeavesTheList)
{
    const QString gone = root.filePath(u"Usuniety.ZEFO2007NG"_s);
    // The tax-return window is made by hand and not by a command, so it is put in the list
    // TearDown deletes.
    QPointer<TForm_FormWindow> pit = new TForm_PITWindow;
    extra << pit;
    for (TForm_FormWindow* w : {form.data(), pit.data()}) {
        SCOPED_TRACE(w == form ? "document window" : "tax-return window");
        TFrame_FormulWindow& f = w->Frame();
        // One document gives each window something to lose, so the checks for a kept set and for a
        // save question mean something.
        ASSERT_NE(f.Controller().LoadDefinition(QDir(defs.path()).filePath(u"MAIN_1.AFDef"_s), nullptr, false, true,
                                                true),
                  nullptr);
        // Added again in each pass, because the first window's attempt takes the file off the
        // history that both share.
        ApliParams()->AddHistory(gone);
        ASSERT_TRUE(ShowActive(w));
        f.SetSetChanged(true);
        // Answers anything that is asked without a queued answer. A save question would be
        // answered too and not block the test; the comparison of texts below is what would show
        // it.
        answers->setFallback(Questions::Button::Cancel);
        const qsizetype askedBefore = qsizetype(answers->asked().size());

        auto* bar = f.findChild<QMenuBar*>(u"tb_Menu"_s);
        auto* files = f.findChild<QMenu*>(u"menu_Files"_s);
        ASSERT_TRUE(bar && files);
        // Opened with a real click at the middle of the menu's title, so the list is filled the
        // way it is for a user and not by a call from the test.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(files->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return files->isVisible(); }));
        const QList<QAction*> items = f.MenuHistory()->Items();
        ASSERT_FALSE(items.isEmpty());
        ASSERT_TRUE(items[0]->isVisible());
        ASSERT_TRUE(items[0]->text().contains(u"Usuniety"_s)) << qPrintable(items[0]->text());
        QTest::mouseClick(files, Qt::LeftButton, {}, files->actionGeometry(items[0]).center());
        // The menu closes once the item is chosen; the checks that follow wait for that.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !files->isVisible(); }));

        QStringList asked;
        for (size_t i = size_t(askedBefore); i < answers->asked().size(); ++i)
            asked << answers->asked()[i].question.text;
        // Everything asked since the click is compared as a list, so a save question before the
        // message, or a second message after it, fails the test.
        EXPECT_EQ(asked, QStringList{u"Nie znalazłem pliku: %1 !"_s.arg(gone)});
        EXPECT_FALSE(ApliParams()->History().ToStringList().contains(gone));
        EXPECT_EQ(f.Controller().DocumentCount(), 1);
        EXPECT_TRUE(f.SetChanged());
        f.RefreshRecentFiles();
        // An action may stay in the menu hidden, so the check is on what can be seen: no visible
        // item may name the file.
        for (QAction* item : f.MenuHistory()->Items())
            EXPECT_FALSE(item->isVisible() && item->text().contains(u"Usuniety"_s));
        // The set is marked unchanged and the window hidden, so neither gets in the way of the
        // pass for the other window.
        f.SetSetChanged(false);
        w->hide();
    }
}

TEST_F(DataExchangeTest, CancelledOpenDialogKeepsTheSet)
{
    fillSet();
    const QStringList before = valuesOf(frame());
    frame().OnChooseFile = [](const TFrameFileRequest&) -> std::optional<QString> { return std::nullopt; };
    answers->enqueue(Questions::Button::No);   // the changed set need not be saved
    // False says that nothing was opened. The save question was already answered with "No", and
    // still the set must be there with its values.
    EXPECT_FALSE(frame().OpenDataFileByDialog());
    EXPECT_EQ(valuesOf(frame()), before);
}

// --- E-mail ---------------------------------------------------------------------------------

TEST_F(DataExchangeTest, MailedSetIsACopyAndTheSetKeepsItsFileAndMarks)
{
    fillSet();
    QStringList started;
    // Records the program and its arguments in place of starting a mail program. The handler
    // writes to a local variable, so it is taken out again before the test ends.
    ShellServices::setStarter([&](const QString& Program, const QStringList& Arguments) {
        started = QStringList{Program} + Arguments;
        return ShellServices::StartResult::Started;
    });
    // Makes sure the mark is set beforehand; otherwise the check that mailing keeps it would prove
    // nothing.
    ASSERT_TRUE(frame().SetChanged());
    bool afterSave = false;
    frame().OnAfterSave = [&](TFrame_FormulWindow*) { afterSave = true; };
    frame().Command(u"m_mailWithData"_s)->trigger();
    EXPECT_FALSE(afterSave);
    ShellServices::setStarter({});
    EXPECT_TRUE(frame().DataFileName().isEmpty());
    EXPECT_TRUE(frame().SetChanged());
    const qsizetype attach = started.indexOf(u"--attach"_s);
    ASSERT_GE(attach, 0) << qPrintable(started.join(u' '));
    // The argument after --attach is the path of the file. If there were none, value() would give
    // an empty string and the check of the ending would fail, with no read past the end of the
    // list.
    const QString copy = started.value(attach + 1);
    EXPECT_TRUE(copy.endsWith(u".ZEFO2007NG"_s));
    ASSERT_TRUE(QFileInfo::exists(copy));

    // The copy holds the set.
    TForm_FormWindow* second = newWindow();
    // Opened in a second window, so the first one's set stays as it was for the comparison.
    ASSERT_TRUE(second->Frame().OpenDataFile(copy, true));
    EXPECT_EQ(valuesOf(second->Frame()), valuesOf(frame()));
}

// --- Edit menu, pop-up menu and window list ---------------------------------------------------

TEST_F(DataExchangeTest, EditMenuActsOnTheEditControlWithTheFocus)
{
    showActive();
    load(u"MAIN_1"_s, false);
    auto* editMenu = frame().findChild<QMenu*>(u"menu_Edit"_s);
    ASSERT_NE(editMenu, nullptr);
    // The states of the items are brought up to date when the menu is about to open. The signal
    // does this without a menu on the screen, so it is sent again after each change that should be
    // seen.
    Q_EMIT editMenu->aboutToShow();
    EXPECT_FALSE(command(u"menu_Copy"_s)->isEnabled());

    TFormulEditManager* manager = openField(u"11"_s);
    ASSERT_TRUE(manager->IsEditorVisible());
    auto* edit = qobject_cast<QPlainTextEdit*>(manager->Editor()->Control());
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    // The Edit menu works on the control that has the focus, so the test must wait for the focus
    // before it asks for the states.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == edit; }));
    QTest::keyClicks(edit, u"Nowak"_s);
    Q_EMIT editMenu->aboutToShow();
    EXPECT_TRUE(command(u"menu_SelectAll"_s)->isEnabled());
    // Typing leaves text but no selection, so there is nothing to cut, while selecting everything
    // and undoing are possible.
    EXPECT_FALSE(command(u"menu_Cut"_s)->isEnabled());
    EXPECT_TRUE(command(u"menu_Undo"_s)->isEnabled());

    command(u"menu_SelectAll"_s)->trigger();
    Q_EMIT editMenu->aboutToShow();
    EXPECT_TRUE(command(u"menu_Cut"_s)->isEnabled());
    command(u"menu_Cut"_s)->trigger();
    EXPECT_EQ(edit->toPlainText(), QString());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"Nowak"_s);
    Q_EMIT editMenu->aboutToShow();
    EXPECT_FALSE(command(u"menu_Copy"_s)->isEnabled());
    ASSERT_TRUE(command(u"menu_Paste"_s)->isEnabled());
    // Pasted twice: the second text goes in after the first and does not replace it, so a paste
    // leaves nothing selected.
    command(u"menu_Paste"_s)->trigger();
    command(u"menu_Paste"_s)->trigger();
    EXPECT_EQ(edit->toPlainText(), u"NowakNowak"_s);

    // The page view's pop-up menu offers the same items, and the document's after them.
    QMenu popup;
    frame().FormulMenuPopup(&popup);
    QStringList captions;
    for (QAction* a : popup.actions())
        captions << a->text();
    // The two captions are looked for first, because indexOf gives -1 for a missing one and the
    // comparison of their positions could then hold by chance.
    EXPECT_TRUE(captions.contains(u"Wytnij"_s));
    EXPECT_TRUE(captions.contains(u"Załącz do głównego"_s));
    EXPECT_LT(captions.indexOf(u"Wytnij"_s), captions.indexOf(u"Załącz do głównego"_s));
}

TEST_F(DataExchangeTest, PopupMenuOffersNoCutInAFieldWhoseCalculationIsLocked)
{
    showActive();
    load(u"MAIN_1"_s, false);
    TFormulField* field = frame().ActiveDocument()->FindField(u"11"_s);
    field->SetValue(u"Nowak"_s);
    // The lock follows the value, so the field holds text that could be selected and cut if it
    // were not locked.
    field->SetCalcBlocked(true);
    TFormulEditManager* manager = openField(u"11"_s);
    auto* edit = qobject_cast<QPlainTextEdit*>(manager->Editor()->Control());
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == edit; }));
    // With the text selected, a disabled "Wytnij" comes from the lock and not from an empty
    // selection, and "Kopiuj" has something to copy.
    edit->selectAll();
    ASSERT_TRUE(edit->textCursor().hasSelection());
    // A right click on the page: the pop-up offers the editor's items all the same.
    QWidget* page = frame().ActiveView()->viewport();
    const QPoint at(5, page->height() - 5);
    QTest::mouseClick(page, Qt::RightButton, {}, at);
    // The event that asks for the menu is sent by hand after the click, at the same point, so the
    // test does not depend on how the platform makes it from a right click.
    QContextMenuEvent menuKey(QContextMenuEvent::Mouse, at, page->mapToGlobal(at));
    QApplication::sendEvent(page, &menuKey);
    QMenu* popup = frame().FormulMenu();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }));
    popup->hide();
    // The focus has to come through the pop-up: the editor's items act on the control that holds
    // it.
    EXPECT_EQ(QApplication::focusWidget(), edit);
    QAction* cut = nullptr;
    QAction* copy = nullptr;
    for (QAction* a : popup->actions()) {
        if (a->text() == u"Wytnij"_s)
            cut = a;
        if (a->text() == u"Kopiuj"_s)
            copy = a;
    }
    ASSERT_NE(cut, nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(cut->isEnabled());
    EXPECT_TRUE(copy->isEnabled());
}

TEST_F(DataExchangeTest, WindowListNamesEveryWindowAndThisWindowsTabs)
{
    showActive();
    fillSet();
    TForm_FormWindow* second = newWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second));
    auto* view = second->Frame().findChild<QMenu*>(u"m_View"_s);
    ASSERT_NE(view, nullptr);
    Q_EMIT view->aboutToShow();
    // Items for windows carry 10000 and up, counted in the order of the window list; items for
    // tabs carry numbers below 10000. The second window has no document, so its list holds the two
    // windows alone.
    QList<int> tags;
    for (QAction* a : second->Frame().WindowMenuItems())
        if (!a->isSeparator())
            tags << a->data().toInt();
    EXPECT_EQ(tags, (QList<int>{10000, 10001}));
    // Item 0 is a separator, so the first window's item stands at index 1.
    EXPECT_EQ(second->Frame().WindowMenuItems()[1]->text(), form->windowTitle());

    // Opened again, the list is not doubled; the first window's list has its tabs.
    Q_EMIT view->aboutToShow();
    // Two windows and two separators. If the old items were not removed when the menu opens again,
    // there would be more.
    EXPECT_EQ(second->Frame().WindowMenuItems().size(), 4);
    auto* firstView = frame().findChild<QMenu*>(u"m_View"_s);
    Q_EMIT firstView->aboutToShow();
    QList<QAction*> tabs;
    for (QAction* a : frame().WindowMenuItems())
        if (!a->isSeparator() && a->data().toInt() < 10000)
            tabs << a;
    ASSERT_EQ(tabs.size(), 2);
    EXPECT_TRUE(tabs[1]->isChecked());   // the attachment shown last
    // The attachment is in front now, so choosing the first tab is a real change that the index
    // and the form symbol can show.
    tabs[0]->trigger();
    EXPECT_EQ(frame().TabIndex(), 0);
    EXPECT_EQ(frame().ActiveDocument()->FormSymbol(), u"MAIN_1"_s);

    // Choosing the first window brings it to the front.
    QApplication::setActiveWindow(second);
    for (QAction* a : second->Frame().WindowMenuItems())
        if (a->data().toInt() == 10000)
            a->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == form.data(); }));
}

TEST_F(DataExchangeTest, DefinitionHelpOfAFormNotOpenLeavesNoDocument)
{
    // Compared as a difference, because help windows may have been counted before this test.
    const int before = HelpWindowsOpened();
    frame().ShowDefinitionHelp(u"PIT37_12.AFDef"_s);
    EXPECT_EQ(HelpWindowsOpened(), before + 1);
    // The form has to be looked up for its help, but neither a document nor a tab may remain in
    // the window from it.
    EXPECT_EQ(frame().Controller().DocumentCount(), 0);
    EXPECT_EQ(frame().TabCount(), 0);
    // Help windows are not in the list TearDown deletes, so the test closes them itself.
    CloseHelpWindows();
}

TEST_F(DataExchangeTest, StatusBarHiddenFromItsMenuStaysHidden)
{
    showActive();
    auto* hide = frame().StatusBar()->findChild<QAction*>(u"m_Hide"_s);
    ASSERT_NE(hide, nullptr);
    hide->trigger();
    EXPECT_TRUE(frame().StatusBar()->isHidden());
    // The choice is stored in the program's parameters, and that is what makes it last beyond this
    // window's status bar.
    EXPECT_TRUE(ApliParams()->GetParam(u"StatBarHide"_s).toBool());
    // The commands are refreshed after the change to show that the refresh keeps the bar's hidden
    // state and marks the menu item for it.
    frame().UpdateCommands();
    EXPECT_TRUE(command(u"m_HideStatusbar"_s)->isChecked());
}

} // namespace


namespace {

// The menu item of Bar's menu Menu named Item, chosen with the mouse.
bool clickMenuItem(QWidget* Frame, const QString& MenuName, const QString& ItemName)
{
    // The item is found by its object name, not by its caption. False comes back when the bar, the
    // menu or the item is missing, when the item is disabled, and when the menu does not open or
    // does not close. The caller's ASSERT therefore covers the whole path.
    auto* bar = Frame->findChild<QMenuBar*>(u"tb_Menu"_s);
    auto* menu = Frame->findChild<QMenu*>(MenuName);
    if (!bar || !menu)
        return false;
    // The menu has to be visible before its items are looked at and clicked: their places are
    // known from the open menu.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    if (!QTest::qWaitFor([&] { return menu->isVisible(); }))
        return false;
    QAction* item = nullptr;
    for (QAction* a : menu->actions())
        if (a->objectName() == ItemName)
            item = a;
    if (!item || !item->isEnabled())
        return false;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    return QTest::qWaitFor([&] { return !menu->isVisible(); });
}

TEST_F(DataExchangeTest, ValuesCopiedAndPastedThroughTheEditMenuWithTheMouse)
{
    showActive();
    TFormulData* a = load(u"MAIN_1"_s, false);
    a->SetFieldValue(u"11"_s, QString(), u"Wiśniewska"_s);
    TFormulData* b = load(u"MAIN_1"_s);
    // The copy takes the document in front, so the one with the value is shown first and the empty
    // one only before the paste.
    frame().ShowDocument(a);
    // A disabled item makes clickMenuItem give up, so the states are brought up to date for the
    // document just shown.
    frame().UpdateCommands();
    ASSERT_TRUE(clickMenuItem(&frame(), u"menu_Edit"_s, u"menu_CopyData"_s));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(u"Wiśniewska"_s));

    frame().ShowDocument(b);
    frame().UpdateCommands();
    frame().OnPasteDialog = [](TForm_PasteData& Dialog) {
        QTest::mouseClick(Dialog.b_All, Qt::LeftButton);
        return true;
    };
    ASSERT_TRUE(clickMenuItem(&frame(), u"menu_Edit"_s, u"menu_PasteData"_s));
    EXPECT_EQ(value(b, u"11"_s), u"Wiśniewska"_s);
}

} // namespace

namespace {

TEST_F(DataExchangeTest, ARecentFileThatIsGoneIsReportedByName)
{
    const QString gone = root.filePath(u"usuniety.ZEFO2007NG"_s);
    // The file is never made, so the history holds a name with nothing behind it.
    ApliParams()->AddHistory(gone);
    QString reported;
    // The handler gets the full path, while the message checked below is only required to contain
    // the name of the file.
    frame().OnLoadFileError = [&](TFrame_FormulWindow*, const QString& FileName) { reported = FileName; };
    frame().RefreshRecentFiles();
    ASSERT_FALSE(frame().MenuHistory()->Items().isEmpty());
    frame().MenuHistory()->Items()[0]->trigger();
    EXPECT_EQ(reported, gone);
    EXPECT_EQ(frame().TabCount(), 0);
    ASSERT_FALSE(answers->asked().empty());
    EXPECT_TRUE(answers->asked().back().question.text.contains(u"usuniety.ZEFO2007NG"_s));
}

} // namespace

// --- PDF and EMF exports ----------------------------------------------------------------------

TEST_F(DataExchangeTest, ExportCommandsGoToTheExportsWithTheActiveDocumentAndAllTabs)
{
    QTemporaryDir documents;
    SetDocumentsDir(documents.path());
    // Puts the documents folder back however the test ends, an early return from an ASSERT
    // included. Being declared after the temporary folder, it is destroyed first, so the setting
    // is gone before the folder is.
    struct TResetDocuments {
        ~TResetDocuments() { SetDocumentsDir(QString()); }
    } resetDocuments;
    fillSet();
    frame().UpdateCommands();
    for (const QString& name : {u"menu_exportPDF"_s, u"menu_ExportEMF"_s, u"m_mailPDF"_s})
        EXPECT_FALSE(command(name)->isEnabled()) << qPrintable(name);   // nothing plugged in

    // One record for each export that ran, with what it was given, so that the three commands can
    // be checked together afterwards.
    struct TCall {
        QString Export;
        TFormulData* Data;
        std::vector<TFormulData*> Set;
        QString FileName;
    };
    std::vector<TCall> calls;
    const ScopedHook exports(DocumentExportsHook());
    TDocumentExports& hook = DocumentExportsHook();
    // The two exports to a file only note their arguments and report success; the tests on their
    // names need no file to exist.
    hook.ExportToPDF = [&](TFormulData* Data, QWidget*, const std::vector<TFormulData*>& Set, const QString& File) {
        calls.push_back({u"PDF"_s, Data, Set, File});
        return true;
    };
    hook.ExportToEMF = [&](TFormulData* Data, QWidget*, const std::vector<TFormulData*>& Set, const QString& File) {
        calls.push_back({u"EMF"_s, Data, Set, File});
        return true;
    };
    // This one also writes a few bytes, so that there is a real file to attach, and reports
    // success only when they were written. Its name parameter is not const, unlike that of the
    // other two.
    hook.ExportToPDFForMail = [&](TFormulData* Data, QWidget*, const std::vector<TFormulData*>& Set, QString& File) {
        calls.push_back({u"mail"_s, Data, Set, File});
        QFile f(File);
        return f.open(QIODevice::WriteOnly) && f.write("%PDF-1.4\n") > 0;
    };
    QStringList started;
    ShellServices::setStarter([&](const QString& Program, const QStringList& Arguments) {
        started = QStringList{Program} + Arguments;
        return ShellServices::StartResult::Started;
    });
    // The exports were plugged in after the first check, and the commands learn of it at the next
    // refresh.
    frame().UpdateCommands();
    for (const QString& name : {u"menu_exportPDF"_s, u"menu_ExportEMF"_s, u"m_mailPDF"_s})
        EXPECT_TRUE(command(name)->isEnabled()) << qPrintable(name);

    const std::vector<TFormulData*> tabs = frame().TabDocuments();
    ASSERT_EQ(tabs.size(), 2u);
    command(u"menu_exportPDF"_s)->trigger();
    command(u"menu_ExportEMF"_s)->trigger();
    command(u"m_mailPDF"_s)->trigger();
    // Taken out before the ASSERTs, which may leave the test while the handler still refers to a
    // local variable.
    ShellServices::setStarter({});
    ASSERT_EQ(calls.size(), 3u);
    for (const TCall& c : calls) {
        EXPECT_EQ(c.Data, frame().ActiveDocument());
        // Each export gets the whole set in the order of the tabs, whichever document is active.
        EXPECT_EQ(c.Set, tabs);
    }
    EXPECT_EQ(calls[0].Export, u"PDF"_s);
    EXPECT_EQ(calls[1].Export, u"EMF"_s);
    // The exports to a file propose the set's name in the documents folder, as the *.PIT export does.
    const QString set = QFileInfo(calls[0].FileName).completeBaseName();
    EXPECT_FALSE(set.isEmpty());
    // The base name is read from the PDF's own path, so this line checks the folder and the
    // ending. The next line then shows that the EMF shares that name.
    EXPECT_EQ(calls[0].FileName, QDir(documents.path()).filePath(set + u".PDF"_s));
    EXPECT_EQ(calls[1].FileName, QDir(documents.path()).filePath(set + u".EMF"_s));
    // The mailed PDF is named as the set's file would be and sits in the program's private folder.
    EXPECT_EQ(QFileInfo(calls[2].FileName).suffix(), u"PDF"_s);
    EXPECT_FALSE(QFileInfo(calls[2].FileName).completeBaseName().isEmpty());
    EXPECT_TRUE(calls[2].FileName.startsWith(PrivateTempDir::path()));
    const qsizetype attach = started.indexOf(u"--attach"_s);
    ASSERT_GE(attach, 0) << qPrintable(started.join(u' '));
    // The mail must carry the very file the export wrote, so the two paths are compared and not
    // just the ending.
    EXPECT_EQ(started.value(attach + 1), calls[2].FileName);
    EXPECT_TRUE(started.contains(u"Formularz(e) w PDF"_s)) << qPrintable(started.join(u' '));
}
