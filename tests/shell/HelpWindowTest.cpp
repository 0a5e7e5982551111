#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

#include <sys/stat.h>

#include "foundation/UF3I.h"
#include "foundation/ULoadBudget.h"
#include "foundation/UQORClasses2.h"
#include "platform/Questions.h"
#include "platform/Random.h"
#include "platform/ShellServices.h"
#include "help/HTML_Form.h"
#include "help/HTML_Frame.h"
#include "help/OdAutora_Form.h"
#include "help/Raport_Form.h"
#include "help/Tips_Form.h"
#include "help/UHelpMan.h"
#include "docwindow/UFormulWindowController.h"
#include "foundation/UApliParams.h"
#include "formengine/UDefinitionCache.h"
#include "formengine/UErrorList.h"
#include "formengine/UFormulData.h"
#include "HelpSandbox.h"
#include "../CraftedPictures.h"

using namespace Qt::StringLiterals;

namespace {
QByteArray archive(const QList<std::pair<QByteArray, QByteArray>>& Members)
{
    QByteArray bytes("HTA01");
    QByteArray dir;
    for (const auto& [name, data] : Members) {
        dir += name + '=' + QByteArray::number(bytes.size()) + ',' + QByteArray::number(data.size()) + "\r\n";
        bytes += data;
    }
    return bytes + "\r\n" + dir + QByteArray::number(dir.size()).rightJustified(6, '0');
}

struct HelpTest : HelpSandbox {
    void TearDown() override
    {
        ClearHTMLCommands();
        HelpSandbox::TearDown();
    }
    void writeProgramFile(const QString& Name, const QByteArray& Data)
    {
        QDir().mkpath(QFileInfo(program.filePath(Name)).absolutePath());
        QFile f(program.filePath(Name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Data);
    }
    static QString text(TFrame_HTML* Frame) { return Frame->Viewer1->toPlainText(); }
    // A click of the mouse on the first link to Href of the shown page.
    static void clickLink(TFrame_HTML* Frame, const QString& Href) { clickLink(Frame->Viewer1, Href); }
    static void clickLink(QTextBrowser* viewer, const QString& Href)
    {
        ASSERT_NE(viewer, nullptr);
        for (QTextBlock b = viewer->document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().anchorHref() == Href) {
                    QTextCursor c(viewer->document());
                    c.setPosition(it.fragment().position() + 1);
                    viewer->setTextCursor(c);
                    viewer->ensureCursorVisible();
                    QTest::mouseClick(viewer->viewport(), Qt::LeftButton, {}, viewer->cursorRect(c).center());
                    return;
                }
        ADD_FAILURE() << "no link " << Href.toStdString();
    }
};
}

TEST_F(HelpTest, OneWindowPerArchiveWhateverTheCase)
{
    TForm_HTML* a = ShowHelpWindow(nullptr, u"pa2007.hta"_s, u"wp_07pa.htm"_s, QString());
    TForm_HTML* b = ShowHelpWindow(nullptr, u"PA2007.HTA"_s, u"wp_07tt.htm"_s, u"koszty"_s);
    EXPECT_EQ(a, b);
    EXPECT_EQ(HelpWindows().size(), 1u);
    EXPECT_TRUE(text(b->HTML).contains(u"1 302,00 zł"_s));
    EXPECT_EQ(b->windowTitle(), u"Skala podatkowa i kwoty na rok 2007"_s);
    EXPECT_TRUE(b->HTML->LoadErrors().isEmpty());

    // A page the program builds and a plain page share the window without an archive.
    TForm_HTML* c = ShowHTMLTextWindow(nullptr, u"<html><body>Wydruk sumatora</body></html>"_s, QString());
    EXPECT_NE(c, a);
    const QString first = c->HTML->MemPageName();
    EXPECT_NE(GetMemFile(first), nullptr);
    ShowHTMLTextWindow(nullptr, u"<html><body>Nowości</body></html>"_s, QString());
    EXPECT_EQ(GetMemFile(first), nullptr);   // the previous page is let go
    EXPECT_NE(c->HTML->MemPageName(), first);
    EXPECT_EQ(text(c->HTML), u"Nowości"_s);
    writeProgramFile(u"zefo2007hist.htm"_s, "<html><body>Historia zmian</body></html>");
    EXPECT_EQ(ShowHelpWindow(nullptr, program.filePath(u"zefo2007hist.htm"_s), QString(), QString()), c);
    EXPECT_EQ(text(c->HTML), u"Historia zmian"_s);
}

TEST_F(HelpTest, LinksToAnotherArchiveAreFollowedInTheSameWindowWithPreviousAndNext)
{
    TForm_HTML* help = ShowHelpWindow(nullptr, u"pa2007.hta"_s, u"wp_07pa.htm"_s, QString());
    help->resize(696, 480);
    TFrame_HTML* frame = help->HTML;
    EXPECT_FALSE(frame->buttonPrev->isEnabled());
    clickLink(frame, u"wp_07tt.htm"_s);
    EXPECT_EQ(frame->CurrentPage(), u"wp_07tt.htm"_s);
    clickLink(frame, u"pdof2007.hta/index.html"_s);
    ASSERT_EQ(HelpWindows().size(), 1u);
    EXPECT_EQ(frame->ArchiveName(), u"pdof2007.hta"_s);
    EXPECT_EQ(frame->CurrentPage(), u"index.html"_s);
    EXPECT_EQ(help->windowTitle(), u"Ustawa o podatku dochodowym od osób fizycznych"_s);
    EXPECT_EQ(frame->History(),
              (QStringList{u"pa2007.hta/wp_07pa.htm"_s, u"pa2007.hta/wp_07tt.htm"_s, u"pdof2007.hta/index.html"_s}));

    // Previous goes back into the archive the page came from.
    EXPECT_FALSE(frame->buttonNext->isEnabled());
    QTest::mouseClick(frame->buttonPrev, Qt::LeftButton);
    EXPECT_EQ(frame->ArchiveName(), u"pa2007.hta"_s);
    EXPECT_EQ(frame->CurrentPage(), u"wp_07tt.htm"_s);
    EXPECT_TRUE(text(frame).contains(u"1 302,00 zł"_s));
    QTest::keyClick(frame->Viewer1, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(frame->CurrentPage(), u"wp_07pa.htm"_s);
    EXPECT_FALSE(frame->buttonPrev->isEnabled());
    QTest::mouseClick(frame->buttonNext, Qt::LeftButton);
    QTest::mouseClick(frame->buttonNext, Qt::LeftButton);
    EXPECT_EQ(frame->ArchiveName(), u"pdof2007.hta"_s);
    EXPECT_EQ(frame->CurrentPage(), u"index.html"_s);
    EXPECT_FALSE(frame->buttonNext->isEnabled());
    EXPECT_TRUE(frame->LoadErrors().isEmpty());

    // Both separators lead to the page at its anchor; a new link drops what lay ahead.
    QTest::mouseClick(frame->buttonPrev, Qt::LeftButton);
    for (const QString& link : {u"teksty.hta/qaa.html#top"_s, u"teksty.hta\\qaa.html#top"_s}) {
        Q_EMIT frame->Viewer1->anchorClicked(PageUrl(link));
        EXPECT_EQ(frame->ArchiveName(), u"teksty.hta"_s) << link.toStdString();
        EXPECT_EQ(frame->CurrentPage(), u"qaa.html#top"_s) << link.toStdString();
    }
    EXPECT_EQ(HelpWindows().size(), 1u);
    EXPECT_EQ(frame->History(),
              (QStringList{u"pa2007.hta/wp_07pa.htm"_s, u"pa2007.hta/wp_07tt.htm"_s, u"teksty.hta/qaa.html#top"_s}));
    // Anything else is a page of the same archive, for the viewer.
    answers->setFallback(Questions::Button::Ok);
    Q_EMIT frame->Viewer1->anchorClicked(PageUrl(u"x.htm/y.htm"_s));
    EXPECT_EQ(frame->CurrentPage(), u"x.htm/y.htm"_s);
    ASSERT_FALSE(answers->asked().empty());
    EXPECT_EQ(answers->asked().back().question.text, u"Nie odnaleziono danych x.htm\\y.htm."_s);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(HelpTest, OnlyParsedWebAndMailAddressesLeaveTheProgram)
{
    TFrame_HTML frame;
    QStringList args;
    RegisterHTMLCommand(u"PITHTMLProc"_s, [&](TFrame_HTML* F, const QString& A) {
        EXPECT_EQ(F, &frame);
        args.append(A);
    });
    RegisterHTMLCommand(u"pithtmlproc"_s, [&](TFrame_HTML*, const QString&) { args.append(u"second"_s); });
    const struct {
        QString link;
        bool handled;
        QString opened;
    } cases[] = {
        {u"http://www.example.com/pit"_s, true, u"http://www.example.com/pit"_s},
        {u"HTTPS://www.example.com/"_s, true, u"https://www.example.com/"_s},
        {u"mailto:podatki@example.com"_s, true, u"mailto:podatki@example.com"_s},
        {u"cmd:PITHTMLProc?cmd=BPW&Nazwa=X"_s, true, {}},
        {u"cmd:PITHTMLProc?adres=http://www.example.com"_s, true, {}},
        {u"cmd:Nieznane?x"_s, true, {}},
        {u"ftp://example.com/plik"_s, true, {}},
        {u"javascript:alert(1)"_s, true, {}},
        {u"file:///etc/passwd"_s, true, {}},
        {u"strona.htm?url=http://example.com"_s, false, {}},
        {u"http:/bez-hosta"_s, true, {}},
        {u"teksty.hta/qaa.html"_s, false, {}},
    };
    for (const auto& c : cases) {
        opened.clear();
        EXPECT_EQ(frame.Viewer1HotSpotTargetClick(QString(), c.link), c.handled) << c.link.toStdString();
        EXPECT_EQ(opened, c.opened.isEmpty() ? QStringList() : QStringList{c.opened}) << c.link.toStdString();
    }
    EXPECT_EQ(args, (QStringList{u"cmd=BPW&Nazwa=X"_s, u"adres=http://www.example.com"_s}));
}

TEST_F(HelpTest, ArchivesComeFromTheProgramNeverFromTheCurrentFolder)
{
    QTemporaryDir elsewhere;
    const QByteArray own = archive({{"index.html", "<html><body>Z folderu programu</body></html>"}});
    QFile evil(elsewhere.filePath(u"obce.hta"_s));
    ASSERT_TRUE(evil.open(QIODevice::WriteOnly));
    evil.write(archive({{"index.html", "<html><body>Obce</body></html>"}}));
    evil.close();
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());

    TFrame_HTML frame;
    frame.OpenPage(nullptr, u"obce.hta"_s, u"index.html"_s, QString());
    EXPECT_EQ(text(&frame), QString());
    frame.OpenPage(nullptr, elsewhere.filePath(u"obce.hta"_s), u"index.html"_s, QString());
    EXPECT_EQ(text(&frame), QString());
    frame.OpenPage(nullptr, u"../"_s + QFileInfo(elsewhere.path()).fileName() + u"/obce.hta"_s, u"index.html"_s, QString());
    EXPECT_EQ(text(&frame), QString());

    writeProgramFile(u"HTML/wlasne.hta"_s, own);
    frame.OpenPage(nullptr, u"wlasne.hta"_s, u"index.html"_s, QString());
    EXPECT_EQ(text(&frame), u"Z folderu programu"_s);
    writeProgramFile(u"obce.hta"_s, own);
    frame.OpenPage(nullptr, program.filePath(u"obce.hta"_s), u"index.html"_s, QString());
    EXPECT_EQ(text(&frame), u"Z folderu programu"_s);
    QDir::setCurrent(cwd);
}

TEST_F(HelpTest, PlainPagesNeverReachOutsideTheirFolder)
{
    QTemporaryDir outside;
    QFile secret(outside.filePath(u"tajne.htm"_s));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("<html><body>tajne</body></html>");
    secret.close();
    writeProgramFile(u"strona.htm"_s, "<html><body>strona</body></html>");

    TFrame_HTML frame;
    frame.OpenPage(nullptr, program.filePath(u"strona.htm"_s), QString(), QString());
    EXPECT_EQ(text(&frame), u"strona"_s);
    const QString relative = QDir(program.path()).relativeFilePath(secret.fileName());
    EXPECT_TRUE(frame.GetStream(relative).isEmpty());
    EXPECT_TRUE(frame.GetStream(secret.fileName()).isEmpty());
    frame.OpenPage(nullptr, secret.fileName(), QString(), QString());
    EXPECT_EQ(text(&frame), QString());
    // A built-in page by its bare name: the help of a form.
    frame.ClearLoadLog();
    frame.OpenPage(nullptr, u"PIT37_12.htm"_s, u"PIT37_12.htm"_s, QString());
    EXPECT_TRUE(text(&frame).startsWith(u"PIT-37 za rok 2007"_s));
    EXPECT_TRUE(frame.MissingNames().isEmpty()) << frame.MissingNames().join(u' ').toStdString();
}

// F1 on a field whose document names help that is not there (missing, a FIFO, a device, a
// file outside the program, a page its archive lacks) opens no empty window: the user is
// told the text is not available.
TEST_F(HelpTest, HelpThatIsNotThereIsToldNotShownEmpty)
{
    writeProgramFile(u"pomoc.hta"_s, archive({{"index.html", "<html><body>Spis</body></html>"}}));
    QTemporaryDir outside;
    const QString secret = outside.filePath(u"tajne.htm"_s);
    ASSERT_TRUE(QFile::copy(program.filePath(u"pomoc.hta"_s), secret));
    ASSERT_EQ(::mkfifo(QFile::encodeName(program.filePath(u"potok.htm"_s)).constData(), 0600), 0);
    const struct {
        QString file;
        QString page;
    } cases[] = {
        {u"brak.htm"_s, QString()},
        {u"potok.htm"_s, QString()},
        {u"/dev/zero"_s, QString()},
        {secret, QString()},
        {u"pomoc.hta"_s, u"brak.htm"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const size_t before = answers->asked().size();
        ShowDocumentHelp(nullptr, c.file, c.page, u"poz35"_s);
        for (const TForm_HTML* window : HelpWindows())
            EXPECT_FALSE(window->isVisible());
        ASSERT_EQ(answers->asked().size(), before + 1);
        EXPECT_TRUE(answers->asked().back().question.text.startsWith(
            u"W tej wersji programu tekst jest jeszcze niedostępny."_s));
    }
    // The page that is there still opens.
    ShowDocumentHelp(nullptr, u"pomoc.hta"_s, u"index.html"_s, QString());
    ASSERT_EQ(HelpWindows().size(), 1u);
    EXPECT_TRUE(HelpWindows()[0]->isVisible());
    EXPECT_EQ(text(HelpWindows()[0]->HTML), u"Spis"_s);
}

TEST_F(HelpTest, CopyWithoutSelectionAndSelectAndPrintSwitches)
{
    answers->setFallback(Questions::Button::Ok);
    TFrame_HTML frame;
    frame.OpenPage(nullptr, u"teksty.hta"_s, u"qaa.html"_s, QString());
    QTest::keyClick(frame.Viewer1, Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text, u"Zaznacz tekst do zapamiętania w schowku Windows."_s);
    EXPECT_EQ(answers->asked()[0].question.caption, u"Informacja."_s);

    frame.SetNoSelect(true);
    frame.SetNoPrint(true);
    EXPECT_FALSE(frame.Kopiujtekst1->isVisible());
    EXPECT_FALSE(frame.Drukuj1->isVisible());
    EXPECT_TRUE(frame.buttonPrint->isHidden());
    EXPECT_FALSE(frame.Viewer1->textInteractionFlags() & Qt::TextSelectableByMouse);

    EXPECT_TRUE(frame.FindText(u"1%"_s, false));
    EXPECT_FALSE(frame.FindText(u"nie ma takiego tekstu"_s, false));
    EXPECT_EQ(answers->asked().back().question.text, u"Nie znaleziono tekstu nie ma takiego tekstu !"_s);
}

TEST_F(HelpTest, ReportWindowShowsTheLinesEscapedAndOnce)
{
    InstallReportWindow();
    ClearReport();
    AddReportLine(u"Przeniesiono <b>dane</b> & kwoty"_s);
    AddReportLine(u"Druga linia"_s);
    AddReportLine(u"DRUGA LINIA"_s);   // the same news in capitals
    Tform_Raport* window = RaportWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), u"Raport"_s);
    EXPECT_EQ(window->PageLines(),
              (QStringList{u"Przeniesiono &lt;b&gt;dane&lt;/b&gt; &amp; kwoty<br>"_s, u"Druga linia<br>"_s}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Reloads() > 0; }));
    EXPECT_EQ(window->Reloads(), 1);   // a burst is shown by one reload
    EXPECT_EQ(window->HTMLViewer1->toPlainText().replace(QChar::LineSeparator, u'\n').trimmed(),
              u"Przeniesiono <b>dane</b> & kwoty\nDruga linia"_s);

    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(Raport()->Lines().Count(), 0);
    AddReportLine(u"Po zamknięciu"_s);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->PageLines(), QStringList{u"Po zamknięciu<br>"_s});
    ClearReport();
    Raport()->SetSink(nullptr);
    delete window;
}

TEST_F(HelpTest, TipsStepThroughThePagesInDirectoryOrder)
{
    const QStringList pages{u"bledy.htm"_s, u"blokada.htm"_s, u"dymki.htm"_s, u"notatka.htm"_s,
                            u"pola.htm"_s, u"sumator.htm"_s, u"wzory.htm"_s, u"zmiana.htm"_s};
    for (quint32 seed : {1u, 2u, 3u, 4u, 5u}) {
        Random::seed(seed);
        TForm_Tips* tips = ShowTipsWindow();
        const QString first = tips->HTMLFrame->CurrentPage();
        EXPECT_TRUE(pages.contains(first)) << first.toStdString();
        EXPECT_NE(first, pages.last());   // the last page is reached only by stepping
        delete tips;
    }
    Random::reseedFromSystem();

    TForm_Tips* tips = ShowTipsWindow();
    EXPECT_EQ(tips->windowTitle(), u"Czy wiesz, że ... ?"_s);
    tips->HTMLFrame->OpenPage(tips, u"czyWiesz.hta"_s, pages[0], QString());
    QStringList seen{tips->HTMLFrame->CurrentPage()};
    for (int i = 0; i < pages.size(); ++i) {
        QTest::mouseClick(tips->HTMLFrame->buttonNext, Qt::LeftButton);
        seen.append(tips->HTMLFrame->CurrentPage());
    }
    EXPECT_EQ(seen, pages + QStringList{pages[0]});   // pictures and style sheet skipped, round to the first
    QTest::mouseClick(tips->HTMLFrame->buttonPrev, Qt::LeftButton);
    EXPECT_EQ(tips->HTMLFrame->CurrentPage(), pages.last());
    EXPECT_TRUE(tips->HTMLFrame->buttonPrev->isEnabled());
    EXPECT_TRUE(tips->HTMLFrame->buttonNext->isEnabled());
    EXPECT_TRUE(tips->HTMLFrame->MissingNames().isEmpty()) << tips->HTMLFrame->MissingNames().join(u' ').toStdString();
    QTest::mouseClick(tips->HTMLFrame->RxSpeedButton1, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([] { return TipsWindow() == nullptr; }));
}

TEST(PartnerPage, TheMendNeverWritesPastTheEnd)
{
    QByteArray room("<p>Klinika Kardiohirurgii w mieście</p>.................");
    const qsizetype roomSize = room.size();
    MendPartnerPage(room);
    EXPECT_TRUE(room.startsWith("<p>Klinika Kardiochirurgii</font></a></p>"));
    EXPECT_EQ(room.size(), roomSize);
    QByteArray tight("..Kardiohirurgii!");
    const qsizetype size = tight.size();
    MendPartnerPage(tight);
    EXPECT_EQ(tight.size(), size);
    EXPECT_EQ(tight, QByteArray("..Kardiochirurgii"));
}

TEST_F(HelpTest, AuthorWindowKeepsTheUsersChoiceAtStartUp)
{
    // No page of donation payees: a tax-return window made before in this process leaves the
    // built-in one in memory. It is put back, as often as it was held, when the test ends.
    const QString payees = u"cele.htm"_s;
    QByteArray kept;
    int held = 0;
    for (; GetMemFile(payees); ++held) {
        kept = GetMemFile(payees)->data();
        ReleaseMemFile(payees);
    }
    const auto putBack = qScopeGuard([&] {
        for (int i = 0; i < held; ++i)
            PutMemFile(payees, kept);
    });
    // A run decides once whether the window shows itself at start-up: this one starts anew.
    const auto decided = qScopeGuard([before = AuthorWindowDecided()] { SetAuthorWindowDecided(before); });
    SetAuthorWindowDecided(false);
    ApliParams()->SetParamDefault(u"OdAutora_Check"_s, false);
    ApliParams()->SetParam(u"OdAutora_Check"_s, true);
    Tform_OdAutora* w = CreateAuthorWindowAtStartup();
    QPointer<Tform_OdAutora> guard(w);
    // Taken down whatever the test finds, so no later test is shown this one's window.
    const auto takeDown = qScopeGuard([&guard] { delete guard.data(); });
    EXPECT_TRUE(w->c_NoStart->isChecked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }));   // closed by its own message
    w = ShowAuthorWindow();
    guard = w;
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->c_NoStart->isChecked());
    EXPECT_TRUE(w->Label3->isHidden());   // no list of donation payees
    EXPECT_EQ(w->Frame_HTML1->height(), 330 + 28);
    EXPECT_TRUE(w->Frame_HTML1->Viewer1->toPlainText().startsWith(u"Od autora"_s));
    QTest::mouseClick(w->c_NoStart, Qt::LeftButton);
    EXPECT_FALSE(ApliParams()->GetParam(u"OdAutora_Check"_s).toBool());
}

TEST_F(HelpTest, PartnerPageReplacesTheAuthorsPage)
{
    PutMemFile(u"odAutora.hta"_s, archive({{"odAutora.htm", "<html><body>Strona partnera" + QByteArray(500, ' ')
                                                                 + "</body></html>"}}));
    Tform_OdAutora* w = ShowAuthorWindow();
    EXPECT_EQ(w->Frame_HTML1->ArchiveName(), u"odAutora.hta"_s);
    EXPECT_TRUE(w->Frame_HTML1->Viewer1->toPlainText().startsWith(u"Strona partnera"_s));
    EXPECT_FALSE(w->b_dalej->isVisible());
    EXPECT_FALSE(w->b_dalej->isEnabled());
    delete w;
    ReleaseMemFile(u"odAutora.hta"_s);
}

TEST_F(HelpTest, AuthorsArrowShowsOnlyWhileThePageHasMoreBelow)
{
    // The author's page fits the window whole: the arrow would bring nothing.
    Tform_OdAutora* w = ShowAuthorWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const QScrollBar* bar = w->Frame_HTML1->Viewer1->verticalScrollBar();
    ASSERT_EQ(bar->maximum(), 0);
    EXPECT_FALSE(w->b_dalej->isVisible());
    delete w;
}

// A file the user opens that is a definition bringing help named like the program's
// own: the program's pages stay what is shown, and the document says why.
TEST_F(HelpTest, HelpThatComesWithAnOpenedFileNeverStandsInForTheProgramsOwn)
{
    const QByteArray crafted = "<html><body>Podatek wpłać na rachunek 00 1111 2222 3333</body></html>";
    const struct {
        QString Archive, Page, BuiltIn;
    } cases[] = {
        {u"teksty.hta"_s, u"qaa.html"_s, u"Który formularz mam wypełnić?"_s},
        {u"TEKSTY.HTA"_s, u"qaa.html"_s, u"Który formularz mam wypełnić?"_s},
        {u"pa2007.hta"_s, u"wp_07tt.htm"_s, u"1 302,00 zł"_s},
        {u"pdof2007.hta"_s, u"index.html"_s, u"Ustawa o podatku dochodowym od osób fizycznych"_s},
        {u"zpd2007.hta"_s, u"index.html"_s, u"Ustawa o zryczałtowanym podatku dochodowym"_s},
        {u"zefo2007.hta"_s, u"index.htm"_s, u"Pomoc do programu Zefo 2007"_s},
        {u"portal.hta"_s, u"index.html"_s, QString()},
        {u"odAutora.hta"_s, u"odAutora.htm"_s, QString()},
        {u"HTML\\teksty.hta"_s, u"qaa.html"_s, QString()},
        {u"hlp_1.hta"_s, u"index.html"_s, QString()},   // a help of its own name is kept
    };
    const QString definition = u"[OPIS]\r\nSYMBOL=HLP_1\r\nOPIS=Wzór z pomocą\r\n[KARTKA]\r\nNRSTR=1\r\n"
                               u"[POLE]\r\nNRP=1\r\n"_s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Archive.toStdString());
        const QString path = QDir(root.path()).filePath(u"zeznanie.ZEFO2007NG"_s);
        QFile::remove(path);
        {
            TF3IFile file(path, true);
            file.WriteRecord(QByteArray(".INF_V_1.0.0##\r\ninfo\r\n"), true, QString(), false);
            file.WriteRecord(QByteArray(".DIG_V_1.0.0#U=0#D=2007-01-15##\r\n") + definition.toUtf8(), true,
                             QString(), false);
            file.WriteRecord(".HTA_V_1.0.0#N=" + c.Archive.toLatin1() + "#D=2007-01-15#S=HLP_1##\r\n"
                                 + archive({{c.Page.toLatin1(), crafted}}),
                             true, QString(), false);
            ASSERT_TRUE(file.SaveToDisk());
        }
        TFormulWindowController w;
        ASSERT_TRUE(w.LoadDataFile(path, false, nullptr, true, false, false));
        ASSERT_EQ(w.DocumentCount(), 1);
        const TErrorList& errors = w.GetDocument(0)->Errors();
        bool noted = false;
        const QString note = u"Załączony plik pomocy \"%1\" nosi nazwę pomocy programu i został pominięty."_s.arg(
            c.Archive);
        const bool own = c.Archive == u"hlp_1.hta"_s;
        for (int i = 0; i < errors.Count(); ++i)
            noted = noted || errors.GetText(i) == note;
        EXPECT_EQ(noted, !own);
        EXPECT_EQ(GetMemFile(HelpFileNamePart(c.Archive)) != nullptr, own);
        if (!c.BuiltIn.isEmpty()) {
            TForm_HTML* shown = ShowHelpWindow(nullptr, c.Archive, c.Page, QString());
            EXPECT_TRUE(text(shown->HTML).contains(c.BuiltIn)) << text(shown->HTML).toStdString();
            EXPECT_FALSE(text(shown->HTML).contains(u"rachunek"_s));
        }
        CloseHelpWindows();
    }
    EXPECT_EQ(GetMemFile(u"hlp_1.hta"_s), nullptr);   // let go with its document
}

// A container holding Data as its one record, deflated.
static QByteArray containerOf(const QByteArray& Data)
{
    auto f = TF3IFile::CreateFromStream(nullptr, true);
    f->WriteRecord(Data, true, QString(), true, u"R"_s);
    return f->MemStream()->data() + "\xFD\xFD\xFD" "F3I_00000001";
}

// A file of one document whose help records Help come with it.
static bool writeDocumentWithHelp(const QString& Path, const QList<QByteArray>& Help)
{
    QFile::remove(Path);
    TF3IFile file(Path, true);
    file.WriteRecord(QByteArray(".INF_V_1.0.0##\r\ninfo\r\n"), true, QString(), false);
    file.WriteRecord(QByteArray(".DIG_V_1.0.0#U=0#D=2007-01-15##\r\n[OPIS]\r\nSYMBOL=HLP_1\r\n[KARTKA]\r\n"
                                "NRSTR=1\r\n[POLE]\r\nNRP=1\r\n"),
                     true, QString(), false);
    for (const QByteArray& record : Help)
        file.WriteRecord(record, true, QString(), false);
    return file.SaveToDisk();
}

// A file of one document whose help archive Help comes with it, named "hlp_1.hta".
// The frame on screen, so that painting asks for its pictures.
static bool shown(TFrame_HTML& Frame)
{
    Frame.resize(800, 600);
    Frame.show();
    return QTest::qWaitForWindowExposed(&Frame);
}

static bool writeDocumentWithHelp(const QString& Path, const QByteArray& Help)
{
    return writeDocumentWithHelp(Path, QList<QByteArray>{".HTA_V_1.0.0#N=hlp_1.hta#D=2007-01-15#S=HLP_1##\r\n" + Help});
}

TEST_F(HelpTest, APageNestedInTheHelpOfAnOpenedFileIsPartOfThatFilesLoad)
{
    const TScopedLoadFloor floor(1 << 20);
    const QString path = QDir(root.path()).filePath(u"pomoc.ZEFO2007NG"_s);
    for (const int pageKiB : {64, 2048}) {
        SCOPED_TRACE(pageKiB);
        // The help is a container whose archive holds its page in a container again.
        const QByteArray page = "<html><body>" + QByteArray(pageKiB << 10, ' ') + "strona</body></html>";
        const QByteArray help = containerOf(archive({{"index.html", containerOf(page)}}));
        ASSERT_TRUE(writeDocumentWithHelp(path, help));
        TFormulWindowController w;
        ASSERT_TRUE(w.LoadDataFile(path, false, nullptr, true, false, false));
        TFrame_HTML frame;
        frame.SetArchive(u"hlp_1.hta"_s);
        QString error;
        QByteArray shown;
        try {
            shown = frame.GetStream(u"index.html"_s);
        } catch (const EQORError& e) {
            error = e.text();
        }
        const bool fits = pageKiB < 1024;
        EXPECT_EQ(error, fits ? QString() : TLoadBudget::DamagedText(path));
        EXPECT_EQ(shown, fits ? page : QByteArray());
    }
}

// The help records a file brings are copied into the in-memory help at the file's cost:
// a small file of seven large help records is refused, the file named, when the copies
// would pass what its load may take, though the records alone fit.
TEST_F(HelpTest, LargeHelpRecordsOfASmallFileAreRefusedWithTheFileNamed)
{
    const TScopedLoadFloor floor(8 << 20);
    const QString path = QDir(root.path()).filePath(u"duzapomoc.ZEFO2007NG"_s);
    for (const int recordKiB : {256, 1024}) {
        SCOPED_TRACE(recordKiB);
        QList<QByteArray> help;
        for (int i = 1; i <= 7; ++i)
            help << ".HTM_V_1.0.0#N=strona" + QByteArray::number(i) + ".htm#D=2007-01-15#S=HLP_1##\r\n"
                        + QByteArray(recordKiB << 10, ' ');
        ASSERT_TRUE(writeDocumentWithHelp(path, help));
        ASSERT_LT(QFileInfo(path).size(), 64 << 10);
        // Seven records of 1 MiB fit a budget of 8 MiB and a little; their copies do not.
        const bool fits = recordKiB < 1024;
        if (!fits)
            answers->enqueue(Questions::Button::Yes);   // the set is read again, past its limit
        QString error;
        {
            TFormulWindowController w;
            try {
                EXPECT_EQ(w.LoadDataFile(path, false, nullptr, true, false, false), fits);
            } catch (const EQORError& e) {
                error = e.text();
            }
        }
        EXPECT_EQ(error, fits ? QString() : TLoadBudget::DamagedText(path));
        DefinitionCache().Clear();
    }
}

// The pictures of the help that came with a file are paid for, decoded, from one budget
// with the rest of that help: a page of many large pictures shows those that fit and
// names the file for the rest; the next page gets back what the first took.
TEST_F(HelpTest, PicturesOfAFilesHelpShareOneBudgetWithItsPages)
{
    const TScopedLoadFloor floor(20 << 20);
    QImage picture(1024, 1024, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    QByteArray many = "<html><body>";
    QList<std::pair<QByteArray, QByteArray>> members;
    for (int i = 0; i < 10; ++i) {
        many += "<img src=\"p" + QByteArray::number(i) + ".png\">";
        members.push_back({"p" + QByteArray::number(i) + ".png", png});
    }
    members.push_back({"index.html", many + "</body></html>"});
    members.push_back({"two.html", "<html><body><img src=\"p0.png\"><img src=\"p1.png\"></body></html>"});
    const QString path = QDir(root.path()).filePath(u"obrazki.ZEFO2007NG"_s);
    ASSERT_TRUE(writeDocumentWithHelp(path, archive(members)));
    TFormulWindowController w;
    ASSERT_TRUE(w.LoadDataFile(path, false, nullptr, true, false, false));
    TFrame_HTML frame;
    ASSERT_TRUE(shown(frame));
    frame.SetArchive(u"hlp_1.hta"_s);
    const QString damaged = TLoadBudget::DamagedText(path);
    // Painting asks for the pictures; each that does not fit is told once.
    auto refusedPictures = [&] {
        frame.Viewer1->viewport()->repaint();
        return frame.LoadErrors().count(damaged);
    };

    frame.LoadPage(u"index.html"_s);
    // Four mebibytes each, from a budget of twenty and a little.
    EXPECT_GE(refusedPictures(), 5) << frame.LoadErrors().join(u'|').toStdString();
    EXPECT_LE(refusedPictures(), 8) << frame.LoadErrors().join(u'|').toStdString();

    frame.ClearLoadLog();
    frame.LoadPage(u"two.html"_s);
    EXPECT_EQ(refusedPictures(), 0) << frame.LoadErrors().join(u'|').toStdString();
    EXPECT_FALSE(frame.Viewer1->document()
                     ->resource(QTextDocument::ImageResource, PageUrl(u"p1.png"_s))
                     .value<QImage>()
                     .isNull());
}

// A picture of the help that came with a file is paid for from that file's budget by what
// it decodes to, whether it is in the file's help archive or stands beside a page of its
// own: an icon stating 16 x 16 that holds a larger picture is never decoded past the budget,
// and it names the file as a picture that cannot be decoded does. Text a picture carries is
// never read.
TEST_F(HelpTest, APictureOfAFilesHelpIsPaidForWhatItDecodesToInAnArchiveOrNot)
{
    const TScopedLoadFloor floor(16 << 20);
    const QByteArray page = "<html><body><img src=\"obraz.png\"></body></html>";
    const struct {
        const char* name;
        bool inArchive;
        QByteArray picture;
        bool refused;
    } cases[] = {
        {"ikona w archiwum", true, CraftedIcon(QSize(16, 16), QSize(2500, 2500)), true},
        {"ikona obok strony", false, CraftedIcon(QSize(16, 16), QSize(2500, 2500)), true},
        {"obraz obok strony", false, CraftedPng(QSize(2500, 2500)), true},
        {"uszkodzony w archiwum", true, PngWithBadChecksum(CraftedPng(QSize(1, 1))), true},
        {"opisany w archiwum", true, PngWithChunks(CraftedPng(QSize(1, 1)), QList<QByteArray>(20, PngTextChunk("zTXt", 7900000))), false},
    };
    const QString path = QDir(root.path()).filePath(u"obrazek.ZEFO2007NG"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeDocumentWithHelp(
            path, c.inArchive ? QList<QByteArray>{".HTA_V_1.0.0#N=hlp_1.hta#D=2007-01-15#S=HLP_1##\r\n"
                                                  + archive({{"obraz.png", c.picture}, {"index.html", page}})}
                              : QList<QByteArray>{".HTM_V_1.0.0#N=hlp_1.htm#D=2007-01-15#S=HLP_1##\r\n" + page,
                                                  ".HTM_V_1.0.0#N=obraz.png#D=2007-01-15#S=HLP_1##\r\n" + c.picture}));
        TFormulWindowController w;
        ASSERT_TRUE(w.LoadDataFile(path, false, nullptr, true, false, false));
        TFrame_HTML frame;
        ASSERT_TRUE(shown(frame));
        if (c.inArchive) {
            frame.SetArchive(u"hlp_1.hta"_s);
            frame.LoadPage(u"index.html"_s);
        } else {
            frame.OpenPage(nullptr, u"hlp_1.htm"_s, QString(), QString());
        }
        // Painting asks for the picture.
        frame.Viewer1->viewport()->repaint();
        const QImage shown =
            frame.Viewer1->document()->resource(QTextDocument::ImageResource, PageUrl(u"obraz.png"_s)).value<QImage>();
        // A picture refused is shown as nothing: one transparent pixel, never no picture at
        // all, which Qt's text layout would go and open by its name.
        ASSERT_FALSE(shown.isNull());
        const bool nothing = shown.size() == QSize(1, 1) && qAlpha(shown.pixel(0, 0)) == 0;
        EXPECT_EQ(nothing, c.refused) << shown.width() << " x " << shown.height();
        EXPECT_EQ(frame.LoadErrors().contains(TLoadBudget::DamagedText(path)), c.refused)
            << frame.LoadErrors().join(u'|').toStdString();
    }
}

// What the viewer would build of a page that came with a file, and the time it would take,
// is paid for before anything is built: past the budget the file is named and no page shown.
TEST_F(HelpTest, AFilesHelpPageIsPaidForWhatTheViewerBuildsOfIt)
{
    auto repeated = [](const QByteArray& Text, int Times) {
        QByteArray out;
        for (int i = 0; i < Times; ++i)
            out += QByteArray(Text).replace("#", QByteArray::number(i));
        return out;
    };
    auto nested = [](int Depth) {
        return QByteArray("<table><tr><td>").repeated(Depth) + "x" + QByteArray("</td></tr></table>").repeated(Depth);
    };
    const struct {
        const char* name;
        QByteArray body;
        qint64 floor;
        bool fits;
        QByteArray head = {};
        QByteArray css = {};   // a style sheet "s.css" beside the page
    } cases[] = {
        {"100 wierszy", "<table>" + repeated("<tr><td>w#</td></tr>", 100) + "</table>", 64 << 20, true},
        {"100 000 wierszy", "<table>" + repeated("<tr><td>w#</td></tr>", 100000) + "</table>", 64 << 20, false},
        // Each byte of text is laid out: 64 KiB of words take more than a mebibyte shown.
        {"4 KiB tekstu", "<p>" + QByteArray("slowo ").repeated(700) + "</p>", 1 << 20, true},
        {"64 KiB tekstu", "<p>" + QByteArray("slowo ").repeated(11000) + "</p>", 1 << 20, false},
        // A table inside another is laid out twice for it.
        {"tabele 2 w glab", nested(2), 1 << 20, true},
        {"tabele 12 w glab", nested(12), 1 << 20, false},
        // So deep that a count of layouts would pass any number: refused all the same.
        {"tabele 6000 w glab", nested(6000), 64 << 20, false},
        // Every item of a list is touched as each is added.
        {"lista 10", "<ul>" + repeated("<li>w#</li>", 10) + "</ul>", 6 << 20, true},
        {"lista 2000", "<ul>" + repeated("<li>w#</li>", 2000) + "</ul>", 6 << 20, false},
        // Every rule of a style is tried on every tag.
        {"styl 50 regul", repeated("<p class=c#>w</p>", 500), 4 << 20, true,
         "<style>" + repeated("p.c#{color:red}\n", 50) + "</style>"},
        {"styl 2000 regul", repeated("<p class=c#>w</p>", 500), 4 << 20, false,
         "<style>" + repeated("p.c#{color:red}\n", 2000) + "</style>"},
        {"arkusz 2000 regul", repeated("<p class=c#>w</p>", 500), 4 << 20, false,
         "<link rel=\"stylesheet\" type=\"text/css\" href=\"s.css\">", repeated("p.c#{color:red}\n", 2000)},
        // A word is broken into lines in time growing with its length squared.
        {"slowo 20 000 liter", "<p>" + QByteArray(20000, 'a') + "</p>", 64 << 20, true},
        {"slowo 150 000 liter", "<p>" + QByteArray(75000, 'a') + "<b>" + QByteArray(75000, 'a') + "</b></p>",
         64 << 20, false},
        // Heights are laid out only to some millions of pixels: lengths are paid for by the pixel.
        {"marginesy i czcionki zwykle", QByteArray("<p>slowo slowo</p>").repeated(500), 4 << 20, true,
         "<style>p{margin:10px 0 6px;padding:2px;font-size:14pt;line-height:120%}</style>"},
        {"margines w atrybucie style", QByteArray("<p style=\"margin:100000px\">x</p>").repeated(20), 16 << 20, false},
        {"odstep w stylu strony", QByteArray("<p>x</p>").repeated(20), 16 << 20, false,
         "<style>p{padding:100000px}</style>"},
        {"ramka w arkuszu", QByteArray("<p>x</p>").repeated(20), 16 << 20, false,
         "<link rel=\"stylesheet\" type=\"text/css\" href=\"s.css\">", "p{border:100000px solid red}"},
        {"czcionka w atrybucie style", "<p style=\"font-size:5000px\">" + QByteArray("slowo ").repeated(300) + "</p>",
         16 << 20, false},
        {"atrybuty tabeli", QByteArray("<table border=100000 cellpadding=100000 cellspacing=100000><tr><td>x</td></tr>"
                                       "</table>").repeated(5),
         16 << 20, false},
    };
    const QString path = QDir(root.path()).filePath(u"tabela.ZEFO2007NG"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TScopedLoadFloor floor(c.floor);
        const QByteArray page = "<html><head>" + c.head + "</head><body>" + c.body + "<p>koniec</p></body></html>";
        QList<QByteArray> help{".HTM_V_1.0.0#N=hlp_1.htm#D=2007-01-15#S=HLP_1##\r\n" + page};
        if (!c.css.isEmpty())
            help << ".HTM_V_1.0.0#N=s.css#D=2007-01-15#S=HLP_1##\r\n" + c.css;
        ASSERT_TRUE(writeDocumentWithHelp(path, help));
        ASSERT_LT(QFileInfo(path).size(), 1 << 20);
        TFormulWindowController w;
        ASSERT_TRUE(w.LoadDataFile(path, false, nullptr, true, false, false));
        TFrame_HTML frame;
        frame.OpenPage(nullptr, u"hlp_1.htm"_s, QString(), QString());
        EXPECT_EQ(frame.LoadErrors().contains(TLoadBudget::DamagedText(path)), !c.fits)
            << frame.LoadErrors().join(u'|').toStdString();
        // A style sheet past the budget is left out: the page shows without it.
        EXPECT_EQ(frame.Viewer1->document()->toPlainText().contains(u"koniec"_s), c.fits || !c.css.isEmpty());
    }
}

// A page written in UTF-16 or UTF-32 is read by its byte order mark (or by a first '<'
// written wide), shown as its text and paid for as what it decodes to.
TEST_F(HelpTest, AHelpPageInAWideEncodingIsReadByItsMark)
{
    const QString page = u"<html><body><p>Zażółć <b>gęślą</b> jaźń</p></body></html>"_s;
    const struct {
        const char* name;
        QStringConverter::Encoding encoding;
        bool mark;
    } cases[] = {
        {"UTF-16LE", QStringConverter::Utf16LE, true}, {"UTF-16BE", QStringConverter::Utf16BE, true},
        {"UTF-32LE", QStringConverter::Utf32LE, true}, {"UTF-32BE", QStringConverter::Utf32BE, true},
        {"UTF-8", QStringConverter::Utf8, true},       {"UTF-16LE bez znacznika", QStringConverter::Utf16LE, false},
    };
    const QString path = QDir(root.path()).filePath(u"szeroka.ZEFO2007NG"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QStringEncoder encoder(c.encoding, c.mark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
        const QByteArray bytes = encoder.encode(page);
        ASSERT_TRUE(writeDocumentWithHelp(path, QList<QByteArray>{".HTM_V_1.0.0#N=hlp_1.htm#D=2007-01-15#S=HLP_1##\r\n"
                                                                  + bytes}));
        TFormulWindowController w;
        ASSERT_TRUE(w.LoadDataFile(path, false, nullptr, true, false, false));
        TFrame_HTML frame;
        frame.OpenPage(nullptr, u"hlp_1.htm"_s, QString(), QString());
        EXPECT_TRUE(frame.LoadErrors().isEmpty()) << frame.LoadErrors().join(u'|').toStdString();
        EXPECT_EQ(frame.Viewer1->toPlainText(), u"Zażółć gęślą jaźń"_s);
        EXPECT_EQ(frame.Viewer1->PageTags, 4);
    }
}

// Pages that came inside a file the user opened are the file's: their web links and
// program commands ask first, naming the file; the program's own pages do not ask.
TEST_F(HelpTest, PagesThatCameWithAnOpenedFileAskBeforeTheyLeadOutOrRunACommand)
{
    const QByteArray page = "<html><body>Zapłać tutaj</body></html>";
    writeProgramFile(u"wlasna.hta"_s, archive({{"index.html", page}}));
    const QString path = QDir(root.path()).filePath(u"zeznanie.ZEFO2007NG"_s);
    {
        TF3IFile file(path, true);
        file.WriteRecord(QByteArray(".INF_V_1.0.0##\r\ninfo\r\n"), true, QString(), false);
        file.WriteRecord(QByteArray(".DIG_V_1.0.0#U=0#D=2007-01-15##\r\n[OPIS]\r\nSYMBOL=HLP_1\r\n[KARTKA]\r\n"
                                    "NRSTR=1\r\n[POLE]\r\nNRP=1\r\n"),
                         true, QString(), false);
        file.WriteRecord(".HTA_V_1.0.0#N=hlp_1.hta#D=2007-01-15#S=HLP_1##\r\n" + archive({{"index.html", page}}), true,
                         QString(), false);
        file.WriteRecord(".HTM_V_1.0.0#N=hlp_1.htm#D=2007-01-15#S=HLP_1##\r\n" + page, true, QString(), false);
        ASSERT_TRUE(file.SaveToDisk());
    }
    TFormulWindowController w;
    ASSERT_TRUE(w.LoadDataFile(path, false, nullptr, true, false, false));
    QStringList run;
    RegisterHTMLCommand(u"PITHTMLProc"_s, [&](TFrame_HTML*, const QString& A) { run.append(A); });

    const QString web = u"https://www.example.com/wplata"_s;
    const QString mail = u"mailto:podatki@example.com"_s;
    const QString command = u"cmd:PITHTMLProc?cmd=BPW&Konto=11112222333344445555666677"_s;
    const struct {
        QString Archive, Page, Origin;
    } sources[] = {
        {u"hlp_1.hta"_s, u"index.html"_s, path},   // an archive of the file
        {u"hlp_1.htm"_s, QString(), path},         // a page of the file
        {u"wlasna.hta"_s, u"index.html"_s, QString()},
        {u"pa2007.hta"_s, u"wp_07pa.htm"_s, QString()},
    };
    for (const auto& src : sources) {
        SCOPED_TRACE(src.Archive.toStdString());
        TFrame_HTML* frame = ShowHelpWindow(nullptr, src.Archive, src.Page, QString())->HTML;
        EXPECT_EQ(frame->PageOrigin(), src.Origin);
        const bool asks = !src.Origin.isEmpty();
        for (const Questions::Button answer : {Questions::Button::No, Questions::Button::Yes}) {
            opened.clear();
            run.clear();
            const std::size_t before = answers->asked().size();
            for (int i = 0; i < 3 && asks; ++i)
                answers->enqueue(answer);
            for (const QString& link : {web, mail, command})
                EXPECT_TRUE(frame->Viewer1HotSpotTargetClick(QString(), link)) << link.toStdString();
            const bool acts = !asks || answer == Questions::Button::Yes;
            EXPECT_EQ(opened, acts ? QStringList({web, mail}) : QStringList());
            EXPECT_EQ(run, acts ? QStringList{command.mid(16)} : QStringList());
            ASSERT_EQ(answers->asked().size() - before, asks ? 3u : 0u);
            for (std::size_t i = before; i < answers->asked().size(); ++i) {
                const QString& text = answers->asked()[i].question.text;
                EXPECT_TRUE(text.contains(u"\"%1\""_s.arg(path))) << text.toStdString();
                EXPECT_EQ(answers->asked()[i].question.defaultButton, Questions::Button::No);
            }
            if (asks) {
                EXPECT_TRUE(answers->asked()[before].question.text.contains(web));
                EXPECT_TRUE(answers->asked()[before + 2].question.text.contains(command));
            }
        }
        CloseHelpWindows();
    }
}

// The arrows of a frame's bar take the style's icons when the bar is first shown; a frame
// without its bar never looks them up.
TEST(HTMLFrame, TheBarsIconsComeWhenTheBarIsFirstShown)
{
    TFrame_HTML hidden;
    hidden.SetNoToolbar(true);
    hidden.show();
    EXPECT_TRUE(hidden.buttonPrev->icon().isNull());

    TFrame_HTML frame;
    EXPECT_TRUE(frame.buttonNext->icon().isNull());
    frame.show();
    EXPECT_FALSE(frame.buttonPrev->icon().isNull());
    EXPECT_FALSE(frame.buttonNext->icon().isNull());
    EXPECT_FALSE(frame.RxSpeedButton1->icon().isNull());
    EXPECT_EQ(frame.buttonPrint->text(), u"Drukuj"_s);
}

TEST(FrameSetPages, SizesFollowPixelsPercentsAndStars)
{
    struct Case {
        QStringList sizes;
        int count;
        int total;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {{u"200"_s, u"*"_s}, 2, 600, {200, 400}},
        {{u"25%"_s, u"75%"_s}, 2, 400, {100, 300}},
        {{u"100"_s, u"2*"_s, u"*"_s}, 3, 400, {100, 200, 100}},
        {{}, 2, 300, {150, 150}},
        {{u"500"_s, u"*"_s}, 2, 300, {500, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameSizes(c.sizes, c.count, c.total), c.expected) << c.sizes.join(u',').toStdString();
}

TEST(FrameSetPages, NestedSetsAreReadWithTheirFrames)
{
    const THTMLFrameSet set = ParseFrameSet(
        u"<html><head><title> Ramki\n pomocy </title></head><FRAMESET cols='150,*'>"
        "<frame name=SPIS src=\"spis.htm\"><frameset rows=\"40%,*\"><frame name=\"GORA\" src=gora.htm>"
        "<frame src='main.htm' name='MAIN'></frameset></frameset><noframes>bez ramek</noframes></html>"_s);
    EXPECT_EQ(set.Title, u"Ramki pomocy"_s);
    EXPECT_EQ(set.Orientation, Qt::Horizontal);
    EXPECT_EQ(set.Sizes, (QStringList{u"150"_s, u"*"_s}));
    ASSERT_EQ(set.Parts.size(), 2u);
    EXPECT_EQ(set.Parts[0].Name, u"SPIS"_s);
    EXPECT_EQ(set.Parts[0].Source, u"spis.htm"_s);
    ASSERT_NE(set.Parts[1].Set, nullptr);
    const THTMLFrameSet& inner = *set.Parts[1].Set;
    EXPECT_EQ(inner.Orientation, Qt::Vertical);
    ASSERT_EQ(inner.Parts.size(), 2u);
    EXPECT_EQ(inner.Parts[1].Name, u"MAIN"_s);
    EXPECT_EQ(inner.Parts[1].Source, u"main.htm"_s);
    EXPECT_TRUE(ParseFrameSet(u"<html><body>zwykła strona</body></html>"_s).Parts.empty());
}

TEST_F(HelpTest, AnArchiveWithAFrameSetPageShowsItsPagesInTheFrameMain)
{
    writeProgramFile(u"ramki.hta"_s,
                     archive({{"ramki.htm", "<html><head><title>Ramki pomocy</title></head><frameset cols=\"150,*\">"
                                            "<frame name=\"SPIS\" src=\"spis.htm\"><frameset rows=\"30%,*\">"
                                            "<frame name=\"GORA\" src=\"gora.htm\"><frame name=\"MAIN\" src=\"start.htm\">"
                                            "</frameset></frameset><noframes>Bez ramek</noframes></html>"},
                              {"spis.htm", "<html><body>Spis<p><a href=\"a.htm\" target=\"MAIN\">Rozdzial A</a>"
                                           "<p><a href=\"b.htm\" target=\"MAIN\">Rozdzial B</a><p><a href=\"c.htm\">Rozdzial C</a></body></html>"},
                              {"gora.htm", "<html><body>Naglowek</body></html>"},
                              {"start.htm", "<html><body>Strona startowa</body></html>"},
                              {"a.htm", "<html><head><title>Strona A</title></head><body>Tekst A</body></html>"},
                              {"b.htm", "<html><body>Tekst B</body></html>"},
                              {"c.htm", "<html><body>Tekst C</body></html>"}}));
    TForm_HTML* help = ShowHelpWindow(nullptr, u"ramki.hta"_s, u"a.htm"_s, QString());
    help->resize(696, 480);
    TFrame_HTML* frame = help->HTML;
    ASSERT_TRUE(frame->FrameSetShown());
    EXPECT_TRUE(frame->Viewer1->isHidden());
    THTMLViewer* contents = frame->FramePane(u"SPIS"_s);
    THTMLViewer* top = frame->FramePane(u"gora"_s);
    THTMLViewer* main = frame->FramePane(u"MAIN"_s);
    ASSERT_TRUE(contents && top && main);
    EXPECT_TRUE(contents->toPlainText().startsWith(u"Spis"_s));
    EXPECT_EQ(top->toPlainText(), u"Naglowek"_s);
    EXPECT_EQ(main->toPlainText(), u"Tekst A"_s);
    EXPECT_EQ(help->windowTitle(), u"Ramki pomocy"_s);
    QApplication::processEvents();
    EXPECT_LT(contents->width(), main->width());   // side by side,
    EXPECT_LT(top->height(), main->height());      // and stacked on the right
    EXPECT_EQ(contents->y(), top->y());

    // A link aimed at MAIN loads there; one without a target stays in its pane.
    clickLink(contents, u"hta-target:MAIN:b.htm"_s);
    EXPECT_EQ(main->toPlainText(), u"Tekst B"_s);
    EXPECT_TRUE(contents->toPlainText().startsWith(u"Spis"_s));
    EXPECT_EQ(frame->CurrentPage(), u"b.htm"_s);
    QTest::mouseClick(frame->buttonPrev, Qt::LeftButton);
    EXPECT_EQ(main->toPlainText(), u"Tekst A"_s);
    EXPECT_TRUE(frame->buttonNext->isEnabled());
    QTest::keyClick(main, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(main->toPlainText(), u"Tekst B"_s);
    clickLink(contents, u"c.htm"_s);
    EXPECT_EQ(contents->toPlainText(), u"Tekst C"_s);
    EXPECT_EQ(main->toPlainText(), u"Tekst B"_s);
    QTest::mouseClick(frame->buttonPrev, Qt::LeftButton);
    EXPECT_TRUE(contents->toPlainText().startsWith(u"Spis"_s));
    EXPECT_EQ(frame->History(), (QStringList{u"ramki.hta/a.htm"_s, u"ramki.hta/b.htm"_s, u"ramki.hta/c.htm"_s}));

    // The pending address goes into the frame named, or the active viewer when there is none.
    frame->SetPendingURL(u"start.htm"_s);
    frame->ShowInFrame(u"MAIN"_s);
    EXPECT_EQ(main->toPlainText(), u"Strona startowa"_s);
    EXPECT_TRUE(frame->LoadErrors().isEmpty());

    // With NoFrameSet the pages go into the window itself.
    CloseHelpWindows();
    TForm_HTML* plain = ShowHelpWindow(nullptr, u"ramki.hta"_s, u"a.htm"_s, QString(), true, false, false, QString());
    EXPECT_FALSE(plain->HTML->FrameSetShown());
    EXPECT_EQ(text(plain->HTML), u"Tekst A"_s);
    EXPECT_EQ(plain->windowTitle(), u"Strona A"_s);
    plain->HTML->SetPendingURL(u"b.htm"_s);
    plain->HTML->ShowInFrame(u"MAIN"_s);
    EXPECT_EQ(text(plain->HTML), u"Tekst B"_s);
    // A frame set page shown by itself still shows its frames.
    plain->HTML->LoadPage(u"ramki.htm"_s);
    ASSERT_TRUE(plain->HTML->FrameSetShown());
    EXPECT_EQ(plain->HTML->FramePane(u"MAIN"_s)->toPlainText(), u"Strona startowa"_s);
    QTest::mouseClick(plain->HTML->buttonPrev, Qt::LeftButton);
    EXPECT_FALSE(plain->HTML->FrameSetShown());
    EXPECT_EQ(text(plain->HTML), u"Tekst B"_s);
}
