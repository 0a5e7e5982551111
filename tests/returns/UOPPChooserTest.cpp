/*
 * Drives the dialog for choosing an organisation from a list, both as a form built directly and
 * through ChooseOPP, which blocks until the dialog closes and is therefore worked from a zero
 * timer queued beforehand. The fixture points the program file name into an empty folder, so the
 * built-in list is used; two tests write a list file of their own there before they build the
 * form. Links to be opened are caught by a replaced opener and collected in a list instead of
 * reaching the desktop.
 */
#include "returns/UOPPChooser.h"

#include "foundation/UF3I.h"
#include "platform/Codec1250.h"
#include "platform/Random.h"
#include "platform/ShellServices.h"

#include <gtest/gtest.h>

#include "../WatchedFifo.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

// Built-in list only: the program file lies in an empty private folder.
class OPPChooser : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        SetOPPProgramFileName(dir.filePath(u"ZEFO2007NG"_s));
        FeaturedOPPOnly = false;
        ShellServices::setOpener([this](const QUrl& url) {
            opened << url.toString();
            return true;
        });
    }
    void TearDown() override
    {
        // The opener captures this fixture, so it must not outlive the test.
        ShellServices::setOpener({});
        SetOPPProgramFileName(QString());
        FeaturedOPPOnly = false;
    }
    QTemporaryDir dir;
    QStringList opened;
};

} // namespace

TEST_F(OPPChooser, OpensWithTheBuiltInOrganisationAndItsResources)
{
    TForm_SpisOPP form;
    form.show();
    EXPECT_EQ(form.windowTitle(), u"Wybór OPP dla 1% podatku"_s);
    const QString text = form.FrameViewer1->toPlainText();
    EXPECT_TRUE(text.contains(u"Fundacja Przykładowa \"Jeden Procent\""_s));
    EXPECT_TRUE(text.contains(u"KRS: 0000123456"_s));
    EXPECT_FALSE(text.contains(u"Następna"_s));
    const QVariant picture = form.FrameViewer1->loadResource(QTextDocument::ImageResource, QUrl(u"res://OPP_BANER"_s));
    EXPECT_FALSE(picture.value<QImage>().isNull());
    EXPECT_TRUE(form.FrameViewer1StringsRequest(u"SPISOPP.CSS"_s).contains(u"#004080"_s));
    EXPECT_TRUE(form.FrameViewer1ImageRequest(u"file:///etc/passwd"_s).isEmpty());

    // Number 0 stands for no organisation, so this link leaves the dialog open.
    form.FrameViewer1HotSpotTargetClick(u"cmd://idOPP.0"_s);
    EXPECT_TRUE(form.isVisible());
    form.FrameViewer1HotSpotTargetClick(u"CMD://IDOPP.1"_s);
    EXPECT_EQ(form.ChosenOPPNumber(), 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

// An organisation's text is HTML from the list's file: a picture it names that the list does
// not hold is shown as nothing, and no name is opened in its place (a FIFO would wait for ever),
// absolute or relative to the current folder.
TEST_F(OPPChooser, APictureTheListDoesNotHoldIsNeverOpenedByItsName)
{
    // The current folder belongs to the whole process; the guard puts it back even when a fatal
    // check leaves the test early.
    const auto back = qScopeGuard([before = QDir::currentPath()] { QDir::setCurrent(before); });
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    WatchedFifo fifo(dir.filePath(u"baner.png"_s));
    ASSERT_TRUE(fifo.Made());
    TForm_SpisOPP form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    for (const QString& name : {dir.filePath(u"baner.png"_s), u"baner.png"_s, u"res://BRAK"_s}) {
        // Laying out and painting, forced by the grab below, is what makes the viewer ask for the
        // image.
        form.FrameViewer1->setHtml(u"<p>Fundacja</p><img src=\"%1\"><p>koniec</p>"_s.arg(name));
        (void)form.FrameViewer1->viewport()->grab();
        EXPECT_TRUE(form.FrameViewer1->toPlainText().contains(u"koniec"_s));
        EXPECT_EQ(fifo.Opened(), 0) << qPrintable(name);
    }
}

TEST_F(OPPChooser, ChooseOPPReturnsTheClickedOrganisation)
{
    QTimer::singleShot(0, [] {
        if (auto* form = qobject_cast<TForm_SpisOPP*>(QApplication::activeModalWidget()))
            form->FrameViewer1HotSpotTargetClick(u"cmd://idOPP.1"_s);
    });
    // Filled beforehand, so that the results show ChooseOPP overwrote them.
    QString name = u"x"_s, krs = u"y"_s;
    ASSERT_TRUE(ChooseOPP(nullptr, name, krs));
    EXPECT_EQ(name, u"Fundacja Przykładowa \"Jeden Procent\""_s);
    EXPECT_EQ(krs, u"0000123456"_s);

    QTimer::singleShot(0, [] {
        if (QWidget* form = QApplication::activeModalWidget())
            form->close();
    });
    EXPECT_FALSE(ChooseOPP(nullptr, name, krs));
    // Closing without a choice clears the names given before, so callers cannot keep the old ones
    // by ignoring the result.
    EXPECT_TRUE(name.isEmpty() && krs.isEmpty());
}

TEST_F(OPPChooser, OnlyWellFormedWebAndMailLinksAreOpened)
{
    struct Case {
        QString target;
        QString opened;   // empty: nothing may be opened
    } cases[] = {
        {u"http://www.opp.pl/a"_s, u"http://www.opp.pl/a"_s},
        {u"HTTPS://www.opp.pl"_s, u"https://www.opp.pl"_s},
        {u"mailto:biuro@opp.pl"_s, u"mailto:biuro@opp.pl"_s},
        {u"http://https:"_s, QString()},
        {u"http://"_s, QString()},
        {u"http://user:pw@opp.pl"_s, QString()},
        {u"file:///etc/passwd"_s, QString()},
        {u"javascript:alert(1)"_s, QString()},
        {u"/usr/bin/xterm"_s, QString()},
        {u"mailto:a@opp.pl?cc=b@x.pl"_s, QString()},
        {u"mailto:a@opp.pl&body=x"_s, QString()},
        {u"mailto:"_s, QString()},
    };
    TForm_SpisOPP form;
    for (const Case& c : cases) {
        opened.clear();
        form.FrameViewer1HotSpotTargetClick(c.target);
        if (c.opened.isEmpty()) {
            EXPECT_TRUE(opened.isEmpty()) << qPrintable(c.target);
        } else {
            ASSERT_EQ(opened.size(), 1) << qPrintable(c.target);
            // QUrl lower-cases the scheme, so the text handed to the opener may differ from the
            // link; a prefix compared without case allows for that.
            EXPECT_TRUE(opened.first().startsWith(c.opened, Qt::CaseInsensitive)) << qPrintable(opened.first());
        }
    }
}

TEST_F(OPPChooser, RandomChoiceNeverRepeatsAndTogglesBack)
{
    {
        // The list file takes the program file's name with OPP.f3i added. Each line of the record
        // holds number, KRS and name, in Windows-1250.
        TF3IFile f(dir.filePath(u"ZEFO2007NGOPP.f3i"_s), true);
        f.WriteRecord(Codec1250::fromUnicode(u"1,11,Pierwsza\r\n2,22,Druga"_s), true, QString(), false,
                      u"LISTA_OPP"_s);
        ASSERT_TRUE(f.SaveToDisk());
    }
    // A fixed seed makes the draws repeatable; the last line returns the generator to a system
    // seed so that later tests are not tied to it.
    Random::seed(7);
    TForm_SpisOPP form;
    form.e_Szukaj->setText(u"Pierwsza"_s);
    QString previous = u"11"_s;   // the remembered previous choice starts at the first
    // With two organisations, a draw that never equals the previous one must alternate: 22 first,
    // since 11 counts as previous, then 11, 22 and so on. A plain random pick would pass six
    // rounds only once in 64.
    for (int i = 0; i < 6; ++i) {
        form.b_losowoClick();
        const QString drawn = form.SpisOPP().RandomKRS();
        EXPECT_NE(drawn, previous);
        EXPECT_TRUE(form.e_Szukaj->text().isEmpty());
        EXPECT_EQ(form.b_losowo->text(), u"Pokaż &wszystkie"_s);
        previous = drawn;
        // The second click goes back to the whole list and forgets the drawn KRS, but the previous
        // one must still be barred from the next draw.
        form.b_losowoClick();
        EXPECT_TRUE(form.SpisOPP().RandomKRS().isEmpty());
        EXPECT_EQ(form.b_losowo->text(), u"&Wybierz losowo"_s);
    }
    EXPECT_TRUE(form.FrameViewer1->toPlainText().contains(u"Pierwsza"_s));
    EXPECT_TRUE(form.FrameViewer1->toPlainText().contains(u"Druga"_s));
    Random::reseedFromSystem();
}

TEST_F(OPPChooser, SearchBoxFiltersAfterTheTimer)
{
    TForm_SpisOPP form;
    form.show();
    form.e_Szukaj->setText(u"nieistniejąca"_s);
    // Typing only starts the 400 ms timer; the handler is called directly below so the test need
    // not wait.
    EXPECT_TRUE(form.Timer1->isActive());
    EXPECT_EQ(form.Timer1->interval(), 400);
    form.Timer1Timer();
    EXPECT_FALSE(form.FrameViewer1->toPlainText().contains(u"0000123456"_s));
}

TEST_F(OPPChooser, FeaturedOnlyHidesTheTopPanelAndBrowseOnlyHasNoLinks)
{
    FeaturedOPPOnly = true;
    TForm_SpisOPP form;
    form.SetBrowseOnly(true);
    form.show();
    EXPECT_FALSE(form.p_top->isVisible());
    EXPECT_EQ(form.windowTitle(), u"Dane OPP"_s);
    EXPECT_FALSE(form.FrameViewer1StringsRequest(u"spisopp?1"_s).contains(u"cmd://idOPP"_s));
}

// Typed straight through: Enter before the search's pause takes the one organisation it
// leaves; with several left nothing is chosen, and a list for reading chooses nothing.
TEST_F(OPPChooser, EnterTakesTheOnlyOrganisationTheSearchLeaves)
{
    {
        TF3IFile f(dir.filePath(u"ZEFO2007NGOPP.f3i"_s), true);
        f.WriteRecord(Codec1250::fromUnicode(u"1,11,\"Fundacja Pierwsza\"\r\n2,22,\"Fundacja Druga\"\r\n3,33,Stowarzyszenie"_s),
                      true, QString(), false, u"LISTA_OPP"_s);
        ASSERT_TRUE(f.SaveToDisk());
    }
    // ChooseOPP blocks, so the typing is queued first. The inner lambda copies its arguments
    // because it runs after this one has returned.
    const auto typeThenEnter = [](const QString& Text, bool ThenEscape) {
        QTimer::singleShot(0, [=] {
            auto* form = qobject_cast<TForm_SpisOPP*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            QTest::keyClicks(form->e_Szukaj, Text);
            QTest::keyClick(form->e_Szukaj, Qt::Key_Return);
            // When nothing is chosen the dialog stays open, and without Escape ChooseOPP would
            // never return.
            if (ThenEscape) {
                EXPECT_TRUE(form->isVisible());
                EXPECT_EQ(form->ChosenOPPNumber(), 0);
                QTest::keyClick(form->e_Szukaj, Qt::Key_Escape);
            }
        });
    };
    QString name, krs;
    typeThenEnter(u"druga"_s, false);
    ASSERT_TRUE(ChooseOPP(nullptr, name, krs));
    EXPECT_EQ(name, u"Fundacja Druga"_s);
    EXPECT_EQ(krs, u"22"_s);

    // Two of the three names contain the word, so Enter has no single one to take.
    typeThenEnter(u"fundacja"_s, true);
    EXPECT_FALSE(ChooseOPP(nullptr, name, krs));

    // The search leaves one organisation here too, so it is the browse-only setting alone that
    // keeps Enter from choosing.
    TForm_SpisOPP browse;
    browse.SetBrowseOnly(true);
    browse.show();
    QTest::keyClicks(browse.e_Szukaj, u"druga"_s);
    QTest::keyClick(browse.e_Szukaj, Qt::Key_Return);
    EXPECT_TRUE(browse.isVisible());
    EXPECT_EQ(browse.ChosenOPPNumber(), 0);
}
