// Every built-in help page opens with its style sheets and pictures, and every
// link in it leads to a page (and an anchor) that exists, followed the way a
// click follows it.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>

#include "ZefoVersion.h"
#include "foundation/UResourceMan.h"
#include "platform/Questions.h"
#include "platform/ShellServices.h"
#include "help/HTML_Form.h"
#include "help/HTML_Frame.h"
#include "help/UHTAFile.h"
#include "help/UHelpFiles.h"
#include "help/UHelpMan.h"
#include "HelpSandbox.h"

using namespace Qt::StringLiterals;

namespace {
// Opens the built-in help through the same windows the program uses and checks that pages load
// whole, links and context numbers lead to real places, and the treaty table and update history
// find their source. membersOf lists an archive's pages, open shows one with a fresh load log,
// trouble reads that log, and linksOf takes links and anchors from the laid-out document. An empty
// archive name stands throughout for a page outside the archives. Questions the help asks are
// recorded in answers, so a test can require that none, or exactly one, came up.
const QStringList kArchives{u"zefo2007.hta"_s, u"pa2007.hta"_s, u"czyWiesz.hta"_s,
                            u"teksty.hta"_s, u"zpd2007.hta"_s, u"pdof2007.hta"_s};
// Form help pages stand alone, named by the definitions' help lines.
const QStringList kFormPages{
    u"PIT37_12.htm"_s, u"PIT36_12.htm"_s, u"PIT36L_4.htm"_s, u"PIT38_4.htm"_s, u"PIT28_13.htm"_s, u"P28A_11.htm"_s,
    u"P28B_10.htm"_s,  u"PITO_15.htm"_s,  u"PITD_19.htm"_s,  u"PIT2K_4.htm"_s, u"PITB_10.htm"_s,  u"PITM_4.htm"_s,
    u"PITZ_2.htm"_s,   u"PITZG_2.htm"_s,  u"SSER_2.htm"_s,   u"SSEA_1A.htm"_s, u"SERA_2.htm"_s,   u"NIP1_4.htm"_s,
    u"NIP3_4.htm"_s,   u"NIPB_4.htm"_s,   u"NIPC_4.htm"_s,   u"USPW.htm"_s,    u"BPW.htm"_s};

// Archives also hold members that are not pages, so the tests pick pages by suffix, in either
// letter case.
bool isPage(const QString& Name)
{
    const QString lower = Name.toLower();
    return lower.endsWith(u".htm"_s) || lower.endsWith(u".html"_s);
}

// Reads the directory of an archive held in the resources. One that can't be loaded gives an empty
// list, which EveryPageOpensWhole asserts against, so it doesn't pass as an archive with nothing
// to check.
QStringList membersOf(const QString& Archive)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!LoadResourceToStream(Archive, buffer))
        return {};
    tHTAFile file;
    file.LoadFromBytes(buffer.data());
    return file.MemberNames();
}

// The hrefs keep document order without repeats, so each target is followed once per page. Anchors
// are only looked up, hence a set.
struct Links {
    QStringList hrefs;
    QSet<QString> anchors;
};

// Walks the blocks of the laid-out document and the fragments in each, so it sees what the viewer
// made of the HTML, not its source text. Anchor names are gathered from both the block's own
// character format and its fragments, as a name may stand where there is no text to make a
// fragment.
Links linksOf(const QTextDocument* Doc)
{
    Links links;
    for (QTextBlock b = Doc->begin(); b.isValid(); b = b.next()) {
        for (const QString& n : b.charFormat().anchorNames())
            links.anchors.insert(n);
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            for (const QString& n : f.anchorNames())
                links.anchors.insert(n);
            // One link becomes several fragments when its text changes format midway, so a
            // repeated href is dropped here.
            if (f.isAnchor() && !f.anchorHref().isEmpty() && !links.hrefs.contains(f.anchorHref()))
                links.hrefs.append(f.anchorHref());
        }
    }
    return links;
}

struct HelpContentTest : HelpSandbox {
    void SetUp() override
    {
        HelpSandbox::SetUp();
        answers->setFallback(Questions::Button::Ok);
    }

    // Opens Page of Archive ("" for a stand-alone page) and says what went missing.
    TForm_HTML* open(const QString& Archive, const QString& Page, const QString& Anchor = QString())
    {
        // A stand-alone page is passed as its own archive name, the convention anchorsOf follows
        // too.
        TForm_HTML* w = ShowHelpWindow(nullptr, Archive.isEmpty() ? Page : Archive, Page, Anchor);
        // The log is emptied and the page read again, so trouble() tells of this page's loading
        // and nothing logged earlier.
        w->HTML->ClearLoadLog();
        w->HTML->Viewer1->reload();
        return w;
    }
    // An empty string means the page opened with nothing missing; otherwise the names go into the
    // failure message.
    static QString trouble(const TFrame_HTML* Frame)
    {
        return (Frame->MissingNames() + Frame->LoadErrors()).join(u", "_s);
    }
    // The anchors of a page, read in a frame of its own.
    QSet<QString> anchorsOf(const QString& Archive, const QString& Page)
    {
        // Reading the target here leaves the window under test on its own page, from which the
        // link is still to be clicked.
        TFrame_HTML frame;
        frame.OpenPage(nullptr, Archive.isEmpty() ? Page : Archive, Page, QString());
        return linksOf(frame.Viewer1->document()).anchors;
    }
};
}

TEST_F(HelpContentTest, EveryPageOpensWhole)
{
    // Counted so that the test can't pass by looping over nothing.
    int pages = 0;
    for (const QString& archive : kArchives) {
        const QStringList members = membersOf(archive);
        ASSERT_FALSE(members.isEmpty()) << archive.toStdString();
        for (const QString& page : members) {
            if (!isPage(page))
                continue;
            TForm_HTML* w = open(archive, page);
            const QString where = archive + u'/' + page;
            EXPECT_TRUE(trouble(w->HTML).isEmpty()) << where.toStdString() << ": " << trouble(w->HTML).toStdString();
            EXPECT_FALSE(w->HTML->GetDocumentTitle().isEmpty()) << where.toStdString();
            // Catches a page that loads without complaint but shows next to no text.
            EXPECT_GT(w->HTML->Viewer1->toPlainText().size(), 100) << where.toStdString();
            ++pages;
        }
    }
    for (const QString& page : kFormPages) {
        TForm_HTML* w = open(QString(), page);
        EXPECT_TRUE(trouble(w->HTML).isEmpty()) << page.toStdString() << ": " << trouble(w->HTML).toStdString();
        ++pages;
    }
    // The 23 stand-alone pages alone don't reach this bound: the archives must give at least 18
    // more.
    EXPECT_GT(pages, 40);
    EXPECT_TRUE(answers->asked().empty());
}

TEST_F(HelpContentTest, EveryInternalLinkReachesItsTarget)
{
    // Archive and page pairs; the form pages carry an empty archive, which later sends their
    // targets to the resource check.
    QList<std::pair<QString, QString>> sources;
    for (const QString& archive : kArchives)
        for (const QString& page : membersOf(archive))
            if (isPage(page))
                sources.append({archive, page});
    for (const QString& page : kFormPages)
        sources.append({QString(), page});

    int followed = 0;
    for (const auto& [archive, page] : sources) {
        const QString where = (archive.isEmpty() ? page : archive + u'/' + page);
        TForm_HTML* w = open(archive, page);
        // The links are copied out before the first click, since following one replaces the
        // document they were read from.
        const Links links = linksOf(w->HTML->Viewer1->document());
        for (const QString& href : links.hrefs) {
            const QString what = where + u" -> "_s + href;
            // Strict parsing leaves a badly written web address invalid, where the tolerant mode
            // would mend it and hide the mistake. Such links are checked for form only and never
            // followed.
            const QUrl web(href, QUrl::StrictMode);
            if (web.scheme() == u"http"_s || web.scheme() == u"https"_s || web.scheme() == u"mailto"_s) {
                EXPECT_TRUE(web.isValid()) << what.toStdString();
                continue;
            }
            // Past the web schemes a link must be relative; any other scheme ends the test here.
            ASSERT_TRUE(QUrl(href).scheme().isEmpty()) << what.toStdString();
            // Where the link leads, as the viewer resolves it against the page.
            const QUrl resolved = PageUrl(page).resolved(QUrl(href));
            const QString address = AddressOfUrl(resolved);
            QString targetArchive = archive;
            QString target = address;
            // An address may name another archive before a slash: "pa2007.hta/wp_07in.htm#wykpa"
            // has its slash at 10, giving archive "pa2007.hta" and target "wp_07in.htm#wykpa".
            // Without such a prefix the link stays in the page's own archive.
            const qsizetype slash = address.indexOf(u'/');
            if (slash > 0 && address.left(slash).endsWith(u".hta"_s, Qt::CaseInsensitive)) {
                targetArchive = address.left(slash);
                target = address.mid(slash + 1);
                EXPECT_TRUE(kArchives.contains(targetArchive, Qt::CaseInsensitive)) << what.toStdString();
            }
            // Splits "wp_07in.htm#wykpa" at 11 into page and anchor. The target itself stays
            // whole, because CurrentPage() is compared with the anchor included.
            const qsizetype hash = target.indexOf(u'#');
            const QString targetPage = hash < 0 ? target : target.left(hash);
            const QString anchor = hash < 0 ? QString() : target.mid(hash + 1);
            if (targetArchive.isEmpty()) {
                EXPECT_TRUE(ResourceExistsForFile(targetPage)) << what.toStdString();
            } else {
                EXPECT_TRUE(membersOf(targetArchive).contains(targetPage, Qt::CaseInsensitive)) << what.toStdString();
            }
            if (!anchor.isEmpty()) {
                EXPECT_TRUE(anchorsOf(targetArchive, targetPage).contains(anchor)) << what.toStdString();
            }

            // Followed as a click: the page shows in its window with nothing missing.
            Q_EMIT w->HTML->Viewer1->anchorClicked(resolved);
            // Followed in the same window, whatever archive it leads to.
            TForm_HTML* shown = w;
            // Archive names are compared in lower case, as a link may write them in either.
            EXPECT_EQ(shown->HTML->ArchiveName().toLower(), targetArchive.toLower()) << what.toStdString();
            EXPECT_EQ(shown->HTML->CurrentPage(), target) << what.toStdString();
            EXPECT_TRUE(trouble(shown->HTML).isEmpty()) << what.toStdString() << ": " << trouble(shown->HTML).toStdString();
            ++followed;
            // The click has moved the window to the target, so the source page is opened again,
            // with a clean log, before the next link.
            w = open(archive, page);
        }
    }
    EXPECT_GT(followed, 60);
    // Not one of the followed links was handed to the outside opener.
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(answers->asked().empty());
}

TEST_F(HelpContentTest, EveryContextNumberHasItsPage)
{
    // 1021 and 1036 are absent from this list, so nothing is required of them.
    const QList<int> contexts{1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011,
                              1012, 1013, 1014, 1015, 1016, 1017, 1018, 1019, 1020, 1022, 1023, 1024,
                              1025, 1026, 1027, 1028, 1029, 1030, 1031, 1032, 1033, 1034, 1035, 1037,
                              1038, 1039, 1040, 1041, 1042, 1043, 1044, 1045, 1046, 1047};
    const QStringList members = membersOf(u"zefo2007.hta"_s);
    for (int context : contexts) {
        const QString target = ContextHelpPage(context);
        ASSERT_FALSE(target.isEmpty()) << context;
        // "okno.htm#pola" gives page "okno.htm" and anchor "pola"; a target without '#' gives an
        // empty anchor, and only the page is checked.
        const QString page = target.section(u'#', 0, 0);
        const QString anchor = target.section(u'#', 1);
        EXPECT_TRUE(members.contains(page)) << context;
        if (!anchor.isEmpty()) {
            EXPECT_TRUE(anchorsOf(u"zefo2007.hta"_s, page).contains(anchor)) << context << " " << target.toStdString();
        }
    }
    // The number just below the first one has no page, and says so with an empty string.
    EXPECT_TRUE(ContextHelpPage(999).isEmpty());
}

TEST_F(HelpContentTest, TreatyTableOnlyFor2007)
{
    // The count of one question further down covers this call too: 2007 must open the table
    // without asking anything.
    ShowTreatyTable(nullptr, 2007);
    TForm_HTML* w = FindHelpWindow(u"pa2007.hta"_s);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->HTML->CurrentPage(), u"wp_07in.htm#wykpa"_s);
    ShowTreatyTable(nullptr, 2006);
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_TRUE(answers->asked()[0].question.text.startsWith(u"W tej wersji programu tekst jest jeszcze niedostępny."_s));
}

TEST_F(HelpContentTest, UpdateHistoryPrefersTheArchiveBesideTheProgram)
{
    // The history's file names are built from the running program's name, which here is the test
    // binary's.
    const QString base = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    // The program folder is still empty, so there is no history to show: the call returns false
    // and tells the user once.
    EXPECT_FALSE(ShowUpdateHistory(nullptr));
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text, u"Nie ma dostępnej historii aktualizacji."_s);
    EXPECT_EQ(answers->asked()[0].question.caption, u"Informacja"_s);

    QFile page(program.filePath(base + u"hist.htm"_s));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body>Zmiany w pliku</body></html>");
    // Closed before the help looks for it, so that the written bytes are in the file and not in
    // the buffer.
    page.close();
    EXPECT_TRUE(ShowUpdateHistory(nullptr));
    // A page outside an archive is found under an empty archive name.
    TForm_HTML* plain = FindHelpWindow(QString());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->HTML->Viewer1->toPlainText(), u"Zmiany w pliku"_s);

    const QByteArray member = "<html><body>Zmiany w archiwum</body></html>";
    // A directory line is name=offset,length. The member starts at 5, right after the five bytes
    // of "HTA01", and is 43 bytes long, so the line ends in "=5,43".
    const QByteArray dir = base.toLatin1() + "hist.htm=5," + QByteArray::number(member.size()) + "\r\n";
    QFile archive(program.filePath(base + u"hist.hta"_s));
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly));
    // The archive is laid out as signature, members, directory, then the directory's length in six
    // digits. A 13-letter base name makes a directory of 28 bytes, written "000028".
    archive.write("HTA01" + member + dir + QByteArray::number(dir.size()).rightJustified(6, '0'));
    archive.close();
    EXPECT_TRUE(ShowUpdateHistory(nullptr));
    // The plain page still lies in the same folder, so finding this window shows that the archive
    // is preferred to it.
    TForm_HTML* hist = FindHelpWindow(program.filePath(base + u"hist.hta"_s));
    ASSERT_NE(hist, nullptr);
    EXPECT_EQ(hist->HTML->Viewer1->toPlainText(), u"Zmiany w archiwum"_s);
}

TEST_F(HelpContentTest, TheBuiltProgramsUpdateHistoryDescribesItsVersion)
{
    const QFileInfo binary(QStringLiteral(ZEFO_APP_BINARY));
    const QString archive = binary.absolutePath() + u'/' + binary.completeBaseName() + u"hist.hta"_s;
    // The history must lie beside the built program, not among the resources.
    ASSERT_TRUE(QFileInfo(archive).isFile()) << archive.toStdString();
    SetHelpProgramFolder(binary.absolutePath());   // the help reads only the program's own folders
    TForm_HTML* w = open(archive, binary.completeBaseName() + u"hist.htm"_s);
    EXPECT_TRUE(trouble(w->HTML).isEmpty()) << trouble(w->HTML).toStdString();
    EXPECT_EQ(w->HTML->GetDocumentTitle(), u"Zefo 2007 \u2013 historia aktualizacji"_s);
    // Raising the version without adding its entry to the history fails here.
    EXPECT_TRUE(w->HTML->Viewer1->toPlainText().contains(u"Wersja "_s + QStringLiteral(ZEFO_VERSION_TEXT)));
}
