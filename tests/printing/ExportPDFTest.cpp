/*
 * Writes PDF files from filled forms through WritePDF and through the export dialog, then checks
 * them from outside with the poppler command line tools or by their raw bytes. The tests that stop
 * or break an export look instead at what is left in the folder and at the messages recorded in
 * answers. Dialog tests must queue their steps with WhenShown before they start an export, because
 * the export call blocks while the modal dialog is open. Hooks replace the dialog class, the
 * outline step and the page-by-page progress call, each for the life of its ScopedHook.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include "PrintFixture.h"
#include "../FailingDisk.h"
#include "../ScopedHook.h"
#include "printing/PdfOutline.h"
#include "printing/UExportPDF.h"
#include "printing/UExportProgress.h"

using namespace Qt::StringLiterals;

namespace {

// Runs a poppler tool; nullopt when it is not installed or fails.
std::optional<QString> Poppler(const QString& Tool, const QStringList& Args)
{
    const QString exe = QStandardPaths::findExecutable(Tool);
    if (exe.isEmpty())
        return std::nullopt;
    QProcess p;
    p.start(exe, Args);
    // A tool still running after 60 seconds counts as failed, just like a non-zero exit code.
    // Output is read only after the process has finished, so it is complete.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(p.readAllStandardOutput());
}

// All four tools are required together, so a test never starts and then finds one of them absent
// halfway through.
bool HavePoppler()
{
    for (const QString& tool : {u"pdfinfo"_s, u"pdftotext"_s, u"pdftohtml"_s, u"pdffonts"_s})
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return false;
    return true;
}

// The outline as poppler reads it: titles with their page numbers, in order.
QList<QPair<QString, int>> Outline(const QString& File)
{
    // The list is empty both when the tool fails and when the PDF has no outline. A test that
    // expects no outline must therefore show in another way that the file can be read.
    QList<QPair<QString, int>> items;
    const auto xml = Poppler(u"pdftohtml"_s, {u"-xml"_s, u"-i"_s, u"-stdout"_s, u"-q"_s, File});
    if (!xml)
        return items;
    // Group 1 is the page and group 2 the title, swapped when appended: <item page="3">
    // Strona:3</item> becomes {" Strona:3", 3}. The leading space of the title is kept and is part
    // of what the tests compare.
    static const QRegularExpression item(u"<item page=\"(\\d+)\">([^<]*)</item>"_s);
    auto it = item.globalMatch(*xml);
    while (it.hasNext()) {
        const auto m = it.next();
        items.append({m.captured(2), m.captured(1).toInt()});
    }
    return items;
}

// Fixture for tests that read their PDF back with poppler. A skip raised in SetUp keeps the test
// body from running, so machines without the tools report a skip and not a failure.
struct ExportPDFTest : PrintFixture {
    void SetUp() override
    {
        PrintFixture::SetUp();
        if (!HavePoppler())
            GTEST_SKIP() << "poppler-utils (pdfinfo, pdftotext, pdftohtml, pdffonts) not installed";
    }
    QString File(const QString& Name) const { return root.filePath(Name); }
};

}   // namespace

TEST_F(ExportPDFTest, SetWithOutlineFontsAndPolishText)
{
    doc->SetFieldValue(u"9"_s, QString(), u"Żółkiewska-Łęcka"_s);
    doc->SetShortUserCaption(u"PIT-37 żony"_s);
    TFormulData* second = window->LoadDefinition(u"PIT37_12.AFDef"_s, nullptr, true, false, false);
    ASSERT_NE(second, nullptr);
    second->SetShortUserCaption(u"PIT-37 męża"_s);
    const int pages1 = doc->GetPageCount();
    const int pages2 = second->GetPageCount();
    // With a single page the second document would begin on page 2 whatever happened to the later
    // pages, so the outline check below needs at least two.
    ASSERT_GE(pages1, 2);

    const QString file = File(u"zestaw.pdf"_s);
    // The last argument selects what is written: 2 takes every document in the list, 0 only the
    // visible one, which is the first argument.
    ASSERT_TRUE(WritePDF(doc, nullptr, {doc, second}, file, false, false, 2));

    const auto info = Poppler(u"pdfinfo"_s, {file});
    ASSERT_TRUE(info);
    // The line break at the end of the pattern stops a count of 4 from matching 40.
    EXPECT_TRUE(info->contains(QRegularExpression(u"Pages:\\s+"_s + QString::number(pages1 + pages2) + u"\\n"_s)))
        << info->toStdString();
    EXPECT_TRUE(info->contains(u"(A4)"_s)) << info->toStdString();

    // The final "-" makes pdftotext write to standard output, which is where Poppler() reads. The
    // encoding is named so that the Polish letters do not depend on the locale.
    const auto text = Poppler(u"pdftotext"_s, {u"-enc"_s, u"UTF-8"_s, file, u"-"_s});
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->contains(u"Żółkiewska-Łęcka"_s)) << text->left(2000).toStdString();
    EXPECT_TRUE(text->contains(u"Nazwisko"_s));
    EXPECT_TRUE(text->contains(u"PIT-37"_s));

    const auto fonts = Poppler(u"pdffonts"_s, {file});
    ASSERT_TRUE(fonts);
    // The first two lines of pdffonts are the column headings and a row of dashes, so they are
    // dropped. The check for an empty list matters because the loop below would pass without
    // testing anything.
    const QStringList rows = fonts->split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_FALSE(rows.isEmpty());
    // The word after the type and the encoding is the column that tells whether the font is
    // embedded, so "TrueType", one word and "yes" must follow each other.
    for (const QString& row : rows)
        EXPECT_TRUE(row.contains(QRegularExpression(u"TrueType\\s+\\S+\\s+yes\\s"_s))) << row.toStdString();   // embedded

    // Page labels start again at 1 for each document, while targets count through the whole file.
    // With two pages in the first form, its caption and " Strona:1" point to 1, " Strona:2" to 2,
    // and the second caption and its own " Strona:1" both to 3.
    QList<QPair<QString, int>> expected;
    expected.append({u"PIT-37 żony"_s, 1});
    for (int k = 1; k <= pages1; ++k)
        expected.append({u" Strona:"_s + QString::number(k), k});
    expected.append({u"PIT-37 męża"_s, pages1 + 1});
    for (int k = 1; k <= pages2; ++k)
        expected.append({u" Strona:"_s + QString::number(k), pages1 + k});
    EXPECT_EQ(Outline(file), expected);
}

TEST_F(ExportPDFTest, VisibleDocumentAlone)
{
    TFormulData* second = window->LoadDefinition(u"PIT37_12.AFDef"_s, nullptr, true, false, false);
    const QString file = File(u"jeden.pdf"_s);
    // The visible document stands last in the list here, so it has to be found by the first
    // argument and not by its position.
    ASSERT_TRUE(WritePDF(doc, nullptr, {second, doc}, file, false, false, 0));
    const auto info = Poppler(u"pdfinfo"_s, {file});
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->contains(QRegularExpression(u"Pages:\\s+"_s + QString::number(doc->GetPageCount()) + u"\\n"_s)));
    // One entry for the document's caption and one for each page.
    EXPECT_EQ(Outline(file).size(), doc->GetPageCount() + 1);
    // A tax return is private: the new file is readable by its owner only.
    struct stat st = {};
    // The mask used on the mode below drops the file type bits, leaving the permissions alone to
    // be compared with 0600.
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ExportPDFTest, FolderThatCannotBeWrittenLeavesNoFile)
{
    // A folder closed to the user; for a user whom permissions do not stop, a
    // folder of the kernel's that takes no files.
    const bool privileged = ::geteuid() == 0;
    const QString folder = privileged ? u"/proc"_s : File(u"zamkniety"_s);
    if (!privileged) {
        ASSERT_TRUE(QDir().mkpath(folder));
        // Read and execute still let the test list the folder and look for the file; only creating
        // entries in it is barred.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    const QString file = folder + u"/zeznanie.pdf"_s;
    // Hidden files are listed too, so that a temporary file left behind by the failed export would
    // show up in the comparison afterwards.
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    EXPECT_FALSE(WritePDF(doc, nullptr, {doc}, file, false, false, 0));
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_TRUE(answers->asked()[0].question.text.startsWith(u"Nie można zapisać pliku"_s));
    if (!privileged)
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(ExportPDFTest, MissingFolderGivesMessage)
{
    // The folder "nie-ma" is not created first, and the export is expected to fail rather than
    // create it.
    const QString file = File(u"nie-ma/zeznanie.pdf"_s);
    EXPECT_FALSE(WritePDF(doc, nullptr, {doc}, file, false, false, 0));
    EXPECT_FALSE(QFile::exists(file));
}

TEST(PdfOutline, DamagedFileIsLeftAlone)
{
    QByteArray pdf("%PDF-1.4\nnot really\n");
    const QByteArray before = pdf;
    // The data has a PDF signature but no cross-reference table or trailer to work from.
    // AddPdfOutline changes its argument in place, so a refusal has to leave the bytes exactly as
    // they were.
    EXPECT_FALSE(AddPdfOutline(pdf, {{u"x"_s, 0}}));
    EXPECT_EQ(pdf, before);
}

TEST(ExportFileName, Validity)
{
    // A percent sign is allowed in a name. A path that ends with a slash has no file name and is
    // refused, as is an empty string.
    EXPECT_TRUE(IsValidExportFileName(u"/tmp/a/zeznanie%1.pdf"_s));
    EXPECT_FALSE(IsValidExportFileName(u"/tmp/a/zezn?anie.pdf"_s));
    EXPECT_FALSE(IsValidExportFileName(u"/tmp/a/"_s));
    EXPECT_FALSE(IsValidExportFileName(QString()));
    // Each character is put alone into an otherwise good name, so a refusal can only be due to
    // that character.
    for (const QString& c : {u"<"_s, u">"_s, u"\""_s, u"*"_s, u"|"_s})
        EXPECT_FALSE(IsValidExportFileName(u"/tmp/a"_s + c + u".pdf"_s));
}

// --- The dialog -------------------------------------------------------------------------------

namespace {

struct ExportPDFDialogTest : PrintFixture {
    // As a member, the hook is in force before SetUp and until after TearDown, so every dialog
    // created during a test comes from this factory.
    ScopedHook<std::function<std::unique_ptr<TForm_ExportPDF0>()>> dialogClass{
        ExportPDFDialogClass(), [] { return std::make_unique<TForm_ExportPDF>(); }};

    void SetUp() override
    {
        PrintFixture::SetUp();
        // The dialog is shared between calls and keeps its state, so one left from an earlier test
        // is freed. The next ExportPDFDialog() then builds a new one from the hooked class.
        FreeExportPDFDialog();
    }
    void TearDown() override
    {
        FreeExportPDFDialog();
        PrintFixture::TearDown();
    }
    // Runs Step once the modal dialog stands on the screen.
    static void WhenShown(std::function<void(TForm_ExportPDF0&)> Step)
    {
        // The timer fires only once an event loop runs, which here is the dialog's own loop inside
        // the export call. Step is captured by value because WhenShown has returned by then.
        QTimer::singleShot(0, [Step] {
            if (!QTest::qWaitFor([] { return ExportPDFDialog().isVisible(); }, 5000)) {
                ADD_FAILURE() << "the export dialog did not open";
                return;
            }
            Step(ExportPDFDialog());
        });
    }
};

}   // namespace

TEST_F(ExportPDFDialogTest, NamesAreCheckedBeforeTheDialogCloses)
{
    TForm_ExportPDF0& d = ExportPDFDialog();
    int chooserCalls = 0;
    // An empty answer stands for a chooser closed without picking a file.
    d.OnChooseFile = [&](QWidget*, const QString&) {
        ++chooserCalls;
        return QString();
    };
    d.FilenameEdit->clear();
    // The click handler is called directly on a dialog that was never opened. Its result stays
    // Rejected unless the handler accepts, which is how the test sees that the name was turned
    // down.
    d.Button1Click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(chooserCalls, 1);
    d.FilenameEdit->setText(root.filePath(u"zle?.pdf"_s));
    d.Button1Click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    ASSERT_EQ(answers->asked().size(), 2u);
    EXPECT_EQ(answers->asked()[0].question.text, u"Wprowadź nazwę pliku !"_s);
    EXPECT_EQ(answers->asked()[1].question.text, u"Nazwa pliku jest nieprawidłowa. Proszę poprawić !"_s);
    EXPECT_EQ(answers->asked()[1].question.caption, u"UWAGA !"_s);
    // An empty name gives a message and opens the chooser; an invalid name gives only the message,
    // so the count stays at one.
    EXPECT_EQ(chooserCalls, 1);

    // The program's dialog offers the visible document and all open documents.
    EXPECT_EQ(d.rg_Items->buttons().size(), 2);
    // What() does not return the button's number: button 1 gives 2 and button 0 gives 0, the same
    // values that WritePDF takes as its last argument.
    d.rg_Items->button(1)->setChecked(true);
    EXPECT_EQ(d.What(), 2);
    d.rg_Items->button(0)->setChecked(true);
    EXPECT_EQ(d.What(), 0);
}

TEST_F(ExportPDFDialogTest, ExportThroughTheDialogAfterASend)
{
    TFormulData* second = window->LoadDefinition(u"PIT37_12.AFDef"_s, nullptr, true, false, false);
    const QString sent = root.filePath(u"wyslij.pdf"_s);
    QString file = sent;
    bool sendShown = false;
    WhenShown([&](TForm_ExportPDF0& d) {
        sendShown = d.windowTitle() == u"Wyślij jako *.PDF"_s && !d.p_ToFile->isVisible() && d.b_ShowPDF->isVisible()
                    && !d.c_AutoLaunch->isVisible() && d.Button1->text() == u"Wyślij"_s;
        // Rejecting ends the modal loop, so ExportToPDFForMail returns false and no file is
        // written.
        d.reject();
    });
    EXPECT_FALSE(ExportToPDFForMail(doc, nullptr, {doc, second}, file));
    EXPECT_TRUE(sendShown);
    EXPECT_FALSE(QFile::exists(sent));

    // The next ordinary export shows the file field and the viewer option again, with the
    // file the window proposes.
    const QString exported = root.filePath(u"Zestaw.PDF"_s);
    int chooserOpened = 0;
    // Set on the shared dialog before the export starts, which works because ExportToPDF shows
    // this same object. A proposed name is already filled in, so the chooser must not open by
    // itself.
    ExportPDFDialog().OnChooseFile = [&](QWidget*, const QString&) {
        ++chooserOpened;
        return QString();
    };
    bool exportShown = false;
    WhenShown([&](TForm_ExportPDF0& d) {
        exportShown = d.windowTitle() == u"Eksport do *.PDF"_s && d.p_ToFile->isVisible() && !d.b_ShowPDF->isVisible()
                      && d.c_AutoLaunch->isVisible() && d.FilenameEdit->text() == exported;
        d.rg_Items->button(1)->setChecked(true);
        d.Button1->click();
    });
    EXPECT_TRUE(ExportToPDF(doc, nullptr, {doc, second}, exported));
    EXPECT_TRUE(exportShown);
    EXPECT_EQ(chooserOpened, 0);
    // The export written says so, as the copy to the clipboard does; the send said nothing.
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text, u"Eksport do: \"%1\" został wykonany!"_s.arg(exported));
    EXPECT_EQ(answers->asked()[0].question.kind, Questions::Kind::Information);
    QFile out(exported);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    // The whole file is read to count page objects by their text. The line break in the pattern
    // keeps "/Type /Pages", the page tree, out of the count.
    const QByteArray pdf = out.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF-"));
    EXPECT_EQ(pdf.count("/Type /Page\n"), doc->GetPageCount() + second->GetPageCount());
}

TEST_F(ExportPDFDialogTest, AnExportAfterASendNeverOffersTheMailCopy)
{
    const QString proposed = root.filePath(u"Zeznanie.PDF"_s);
    // Collects the starting name of every chooser call; it has to be still empty at the end, after
    // both exports.
    QStringList chooserStarts;
    ExportPDFDialog().OnChooseFile = [&](QWidget*, const QString& Current) {
        chooserStarts << Current;
        return QString();
    };
    // The second export writes over the first one's file, as the user agrees.
    answers->setFallback(Questions::Button::Yes);
    // The mail's copy goes where the window puts it: a folder of its own, gone at exit.
    QTemporaryDir mailFolder;
    const auto send = [&] {
        QString mailCopy = mailFolder.filePath(u"Zeznanie.PDF"_s);
        WhenShown([](TForm_ExportPDF0& d) { d.Button1->click(); });
        EXPECT_TRUE(ExportToPDFForMail(doc, nullptr, {doc}, mailCopy));
        EXPECT_TRUE(QFile::exists(mailCopy));
    };
    // What the export dialog shows once it stands: its file name, whether the chooser was open.
    const auto exportShows = [&](QString& Shown) {
        // The name is waited for separately, for up to five seconds, so the check does not rely on
        // it being filled in at the moment the dialog becomes visible.
        WhenShown([&](TForm_ExportPDF0& d) {
            (void)QTest::qWaitFor([&] { return !d.FilenameEdit->text().isEmpty(); }, 5000);
            Shown = d.FilenameEdit->text();
            d.Button1->click();
        });
        return ExportToPDF(doc, nullptr, {doc}, proposed);
    };

    // Sent before any export: the export proposes the set's own file.
    send();
    QString shown;
    // The name is stored while the modal dialog runs, so it can be compared only after exportShows
    // has returned.
    EXPECT_TRUE(exportShows(shown));
    EXPECT_EQ(shown, proposed);
    EXPECT_TRUE(QFile::exists(proposed));

    // Sent after an export: the same.
    send();
    EXPECT_TRUE(exportShows(shown));
    EXPECT_EQ(shown, proposed);
    EXPECT_TRUE(chooserStarts.isEmpty());
}

// Each export proposes a file named after the set on show, never one chosen for another set,
// and a file that is there already is written over only when the user says so.
TEST_F(ExportPDFDialogTest, EachExportProposesItsSetsFileAndAsksBeforeReplacingOne)
{
    const QString kowalski = root.filePath(u"PIT-37, JAN KOWALSKI.PDF"_s);
    const QString nowak = root.filePath(u"PIT-37, ANNA NOWAK.PDF"_s);
    ExportPDFDialog().OnChooseFile = [](QWidget*, const QString&) { return QString(); };
    QString shown;
    // Runs one export with Then as the user's actions. A dialog still open afterwards is reported
    // and rejected, because otherwise the modal call would never return and the test would hang.
    const auto exportAs = [&](const QString& Proposed, std::function<void(TForm_ExportPDF0&)> Then) {
        WhenShown([&, Then](TForm_ExportPDF0& d) {
            shown = d.FilenameEdit->text();
            Then(d);
            if (d.isVisible()) {
                ADD_FAILURE() << "the export dialog stayed open";
                d.reject();
            }
        });
        return ExportToPDF(doc, nullptr, {doc}, Proposed);
    };
    const auto click = [](TForm_ExportPDF0& d) { d.Button1->click(); };
    EXPECT_TRUE(exportAs(kowalski, click));
    EXPECT_EQ(shown, kowalski);
    ASSERT_TRUE(QFile::exists(kowalski));
    // The exported PDF is overwritten with a short known text. Later reads can then tell an
    // untouched file, "Kowalski", from a replaced one, which starts with "%PDF-".
    QFile mark(kowalski);
    ASSERT_TRUE(mark.open(QIODevice::WriteOnly | QIODevice::Truncate));
    mark.write("Kowalski");
    mark.close();

    // Another family's set: its own name, Kowalski's file left alone.
    EXPECT_TRUE(exportAs(nowak, click));
    EXPECT_EQ(shown, nowak);
    EXPECT_TRUE(QFile::exists(nowak));

    // A name that is taken: "Nie" keeps the file and the dialog, "Tak" writes over it.
    answers->enqueue(Questions::Button::No);
    // Answers are used in the order they were queued: the first click on the button gets No, the
    // second gets Yes.
    answers->enqueue(Questions::Button::Yes);
    bool stayedOpen = false;
    QByteArray keptAfterNo;
    // The proposed file of this third export exists already as well, but the name is changed
    // before the click, so only the name finally entered is asked about.
    EXPECT_TRUE(exportAs(nowak, [&](TForm_ExportPDF0& d) {
        d.FilenameEdit->setText(kowalski);
        d.Button1->click();
        stayedOpen = d.isVisible();
        QFile kept(kowalski);
        if (kept.open(QIODevice::ReadOnly))
            keptAfterNo = kept.readAll();
        if (d.isVisible())
            d.Button1->click();
    }));
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(keptAfterNo, "Kowalski");
    QFile replaced(kowalski);
    ASSERT_TRUE(replaced.open(QIODevice::ReadOnly));
    EXPECT_TRUE(replaced.readAll().startsWith("%PDF-"));
    // Finished exports also leave information messages in answers, so only real questions are
    // kept. Exactly two equal ones are expected, one for each click.
    QStringList questions;
    for (const auto& a : answers->asked())
        if (a.question.kind == Questions::Kind::Question)
            questions << a.question.text + u'|' + a.question.caption;
    EXPECT_EQ(questions, QStringList(2, kowalski + u" - Ten plik już istnieje. \n\nCzy chcesz go zastąpić ?|UWAGA !"_s));
}

TEST_F(ExportPDFTest, AnOutlineThatCannotBeAddedIsToldAndThePdfStillWritten)
{
    const QString file = File(u"bez-zakladek.pdf"_s);
    // The lambda is called at once, so the hook lasts for this one WritePDF call and the normal
    // outline step is back before the checks.
    const bool written = [&] {
        const ScopedHook failing(PdfOutlineStep(), [](const TPdfParts&, const QList<TPdfOutlineEntry>&) {
            return std::optional<QByteArray>();
        });
        return WritePDF(doc, nullptr, {doc}, file, false, false, 0);
    }();
    EXPECT_TRUE(written);
    const auto info = Poppler(u"pdfinfo"_s, {file});
    ASSERT_TRUE(info.has_value());
    EXPECT_TRUE(info->contains(u"Pages:           %1"_s.arg(doc->GetPageCount())));
    // pdfinfo has read the file just above, so an empty list here means that there is no outline
    // and not that the file is unreadable.
    EXPECT_TRUE(Outline(file).isEmpty());
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text,
              u"Plik PDF został zapisany bez zakładek (spisu dokumentów i stron), ponieważ nie udało się ich dodać."_s);
    EXPECT_EQ(answers->asked()[0].question.kind, Questions::Kind::Warning);
}

// --- Progress, stop and failure -----------------------------------------------------------------

namespace {

QByteArray Bytes(const QString& Name)
{
    // A file that cannot be opened gives the same empty array as an empty one.
    QFile f(Name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The progress window standing while an export runs.
QWidget* ProgressWindow()
{
    // The window is recognised by its object name and must be visible, so one that exists but is
    // hidden counts as absent.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"Form_ExportProgress"_s && w->isVisible())
            return w;
    return nullptr;
}

}   // namespace

TEST_F(ExportPDFTest, TheProgressWindowCountsEveryPageOfTheWhole)
{
    TFormulData* second = window->LoadDefinition(u"PIT37_12.AFDef"_s, nullptr, true, false, false);
    const int pages = doc->GetPageCount() + second->GetPageCount();
    QList<QPair<int, int>> steps;
    QStringList shown;
    // The hook is called once for each page with a number counted from 1 and the total over both
    // documents. It runs while the progress window is open, so the label can be read from inside
    // it.
    const ScopedHook progress(ExportProgressHook(), [&](int Page, int Pages) {
        steps.append({Page, Pages});
        QWidget* w = ProgressWindow();
        shown << (w ? w->findChild<QLabel*>(u"l_Page"_s)->text() : QString());
        return true;
    });
    ASSERT_TRUE(WritePDF(doc, nullptr, {doc, second}, File(u"zestaw.pdf"_s), false, false, 2));
    // This must stop the test on a mismatch, since the loop indexes both lists up to the page
    // total.
    ASSERT_EQ(steps.size(), pages);
    for (int n = 1; n <= pages; ++n) {
        EXPECT_EQ(steps[n - 1], qMakePair(n, pages));
        EXPECT_EQ(shown[n - 1], u"Strona %1 z %2"_s.arg(n).arg(pages));
    }
    EXPECT_EQ(ProgressWindow(), nullptr);
}

// "Przerwij" at any page: the file written before stays byte for byte, or no file appears.
TEST_F(ExportPDFTest, PrzerwijLeavesTheEarlierFileOrNone)
{
    TFormulData* second = window->LoadDefinition(u"PIT37_12.AFDef"_s, nullptr, true, false, false);
    const int pages = doc->GetPageCount() + second->GetPageCount();
    const QString earlierFile = File(u"wczesniejszy.pdf"_s);
    ASSERT_TRUE(WritePDF(doc, nullptr, {doc}, earlierFile, false, false, 0));
    const QByteArray earlier = Bytes(earlierFile);
    ASSERT_TRUE(earlier.startsWith("%PDF-"));
    // The form is changed after the first export, so a file wrongly replaced by the new one could
    // not match the saved bytes.
    doc->SetFieldValue(u"9"_s, QString(), u"Inna"_s);
    struct TCase {
        int StopAt;
        bool Existing;
    };
    // Stops at the first page, at the third and at the last. Stopping at the last shows that a
    // file whose pages have all been reported is still not put in place once the user breaks off.
    for (const TCase& c : {TCase{1, true}, TCase{3, true}, TCase{pages, true}, TCase{1, false}, TCase{pages, false}}) {
        SCOPED_TRACE(c.StopAt);
        const QString file = c.Existing ? earlierFile : File(u"nowy.pdf"_s);
        int reached = 0;
        const ScopedHook progress(ExportProgressHook(), [&](int Page, int) {
            reached = Page;
            // The click is delivered before mouseClick returns, so the stop is already requested
            // when the hook ends. The hook itself returns true throughout, which leaves the button
            // as the only cause of the stop.
            if (Page == c.StopAt)
                QTest::mouseClick(ProgressWindow()->findChild<QPushButton*>(u"b_Break"_s), Qt::LeftButton);
            return true;
        });
        EXPECT_FALSE(WritePDF(doc, nullptr, {doc, second}, file, false, false, 2));
        EXPECT_EQ(reached, c.StopAt);
        if (c.Existing)
            EXPECT_EQ(Bytes(file), earlier);
        else
            EXPECT_FALSE(QFile::exists(file));
        // Hidden files are included, so no partial or temporary file may remain beside the earlier
        // one.
        EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"wczesniejszy.pdf"_s});
    }
    // Breaking off is the user's own choice and brings up no message, unlike a failure.
    EXPECT_TRUE(answers->asked().empty());
}

// A failure while pages are written stops the export there and keeps the earlier file or none.
TEST_F(ExportPDFTest, AFailureMidExportLeavesTheEarlierFileOrNone)
{
    TFormulData* second = window->LoadDefinition(u"PIT37_12.AFDef"_s, nullptr, true, false, false);
    const int pages = doc->GetPageCount() + second->GetPageCount();
    const QString earlierFile = File(u"wczesniejszy.pdf"_s);
    ASSERT_TRUE(WritePDF(doc, nullptr, {doc}, earlierFile, false, false, 0));
    const QByteArray earlier = Bytes(earlierFile);
    struct TCase {
        QString Name;
        bool DiskRefuses;   // else the memory runs out at the third page
    };
    for (const TCase& c : {TCase{u"wczesniejszy.pdf"_s, true}, TCase{u"nowy.pdf"_s, true},
                           TCase{u"wczesniejszy.pdf"_s, false}, TCase{u"nowy.pdf"_s, false}}) {
        SCOPED_TRACE(c.Name.toStdString() + (c.DiskRefuses ? " disk" : " memory"));
        // Messages add up over the cases, so each case compares with the count taken before its
        // own export.
        const size_t asked = answers->asked().size();
        const QString file = File(c.Name);
        int reached = 0;
        const ScopedHook progress(ExportProgressHook(), [&](int Page, int) {
            reached = Page;
            // Thrown from within WritePDF, which must catch it, return false and show a message
            // instead of letting it out.
            if (!c.DiskRefuses && Page == 3)
                throw std::bad_alloc();
            return true;
        });
        {
            // No file grows past what a page or two takes.
            std::optional<ScopedFileSizeLimit> limit;
            // The smaller of half the earlier file and 131072 bytes: a file of 200000 bytes gives
            // 100000. Being optional, the limit applies to the disk cases only, and it is lifted
            // at the end of the block before anything is checked.
            if (c.DiskRefuses)
                limit.emplace(std::min<qsizetype>(earlier.size() / 2, 128 * 1024));
            EXPECT_FALSE(WritePDF(doc, nullptr, {doc, second}, file, false, false, 2));
        }
        // The export has to end before the last page is reported, not run through all pages and
        // fail at the end.
        EXPECT_LT(reached, pages);
        if (c.Name == u"wczesniejszy.pdf"_s)
            EXPECT_EQ(Bytes(file), earlier);
        else
            EXPECT_FALSE(QFile::exists(file));
        EXPECT_EQ(QDir(root.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"wczesniejszy.pdf"_s});
        ASSERT_EQ(answers->asked().size(), asked + 1);
        const QString text = answers->asked().back().question.text;
        EXPECT_TRUE(text.startsWith(u"Nie można zapisać pliku \""_s + file + u"\"."_s)) << text.toStdString();
        if (!c.DiskRefuses) {
            EXPECT_TRUE(text.contains(u"Za mało pamięci"_s)) << text.toStdString();
        }
    }
}

// The outline is made from the file's beginning and end alone, as a streamed file keeps them.
TEST(PdfOutline, MadeFromTheBeginningAndTheEndOfTheFile)
{
    QByteArray pdf = "%PDF-1.4\n";
    // Indexed by object number, with place 0 unused. The helper below notes the position before it
    // appends, so each entry is where "N 0 obj" begins.
    QList<qsizetype> offsets(6);
    auto object = [&](int N, const QByteArray& Body) {
        offsets[N] = pdf.size();
        pdf += QByteArray::number(N) + " 0 obj\n" + Body + "\nendobj\n";
    };
    object(1, "<<\n/Type /Catalog\n/Pages 2 0 R\n>>");
    const qsizetype headEnd = pdf.size();
    // The two page objects lie between headEnd and tailAt, the stretch that PdfOutlineUpdate is
    // not given. The page tree comes after them and so falls into the tail.
    object(3, "<<\n/Type /Page\n/Parent 2 0 R\n>>");
    object(4, "<<\n/Type /Page\n/Parent 2 0 R\n>>");
    const qsizetype tailAt = pdf.size();
    object(2, "<<\n/Type /Pages\n/Kids [3 0 R 4 0 R]\n/Count 2\n>>");
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 5\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, which is why a space precedes the line break. Object 1
    // follows the 9-byte header, so its entry reads "0000000009 00000 n ".
    for (int n = 1; n <= 4; ++n)
        pdf += QByteArray::number(offsets[n]).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<<\n/Size 5\n/Root 1 0 R\n>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";

    // Pages in the entries count from 0, so 1 means the second kid of the tree, object 4, and this
    // is the "/Dest [4 0 R" looked for below.
    const QList<TPdfOutlineEntry> entries{{u"PIT-37"_s, 0}, {u" Strona:2"_s, 1}};
    QByteArray whole = pdf;
    ASSERT_TRUE(AddPdfOutline(whole, entries));
    // Each part is paired with its offset in the file, and the full size is passed as well,
    // because the update is appended at the end and its positions count from the start of the
    // whole file.
    const TPdfParts parts{{{0, pdf.left(headEnd)}, {tailAt, pdf.mid(tailAt)}}, pdf.size()};
    const std::optional<QByteArray> update = PdfOutlineUpdate(parts, entries);
    ASSERT_TRUE(update.has_value());
    // The update holds only the bytes to append, so joined to the untouched file it must equal
    // what AddPdfOutline makes from the complete data.
    EXPECT_EQ(pdf + *update, whole);
    EXPECT_TRUE(update->contains("/Dest [4 0 R"));
    // A tree whose kids may be trees of their own is not guessed at.
    QByteArray nested = pdf;
    // A count of 3 over two kids means that one of them is not a single page. The replacement has
    // the same length, so all offsets stay right and the refusal comes from the count alone.
    nested.replace("/Count 2", "/Count 3");
    EXPECT_FALSE(PdfOutlineUpdate({{{0, nested.left(headEnd)}, {tailAt, nested.mid(tailAt)}}, nested.size()}, entries));
}
