// The donation transfer, the HTML command that makes a payment form and the update
// address, in the tax-return window over the built-in definitions.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "formengine/UFieldBuilder.h"
#include "formengine/UFormUtils.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UProduct.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "returns/UAttachmentModule.h"
#include "returns/UReturnModule.h"
#include "docwindow/FormulWindow_Frame.h"
#include "pitwindow/PITWindow_Form.h"
#include "pitwindow/PITWindow_OPP.h"
#include "foundation/UQORClasses2.h"
#include "formengine/UErrorList.h"
#include "help/HTML_Frame.h"
#include "help/UHelpFiles.h"
#include "docwindow/UFormulWindowController.h"
#include "../ScopedHook.h"

using namespace Qt::StringLiterals;

namespace {

// A PIT-37 whose 1% goes to an organisation: its KRS number (124) and the amount (125).
const QStringList kPit37{u"[BEGINDATA]"_s, u"[Files]"_s, u"ProjectSymbol=PIT37_12"_s,
                         u"ProjectFileName=PIT37_12.AFDef"_s, u"[PARAM]"_s, u"ID=opp1"_s, u"[FormulData]"_s,
                         u"6=01"_s, u"8=01"_s, u"35=52340.00"_s, u"124=\"0000054321\""_s, u"125=120.00"_s};

// Each test starts with the PIT-37 above open in its own window, with settings in a temporary
// folder and unexpected questions answered No. SetUp checks that positions 124 and 125 arrived,
// since the donation tests build on them.
struct PitWindowOpp : ::testing::Test {
    QTemporaryDir root;
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope{answers};
    TFormWindowClass savedClass = nullptr;
    // Turns null by itself when the window is deleted, which TearDown does through the list of
    // windows and not through this pointer.
    QPointer<TForm_PITWindow> window;

    void SetUp() override
    {
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        FreeApliParams();
        RegisterReturnModules();
        RegisterAttachmentModules();
        savedClass = FormWindowClass;
        RegisterPITWindowClass();
        answers->setFallback(Questions::Button::No);
        TStringList lines;
        lines.AddStrings(kPit37);
        window = OpenBeginDataInPITWindow(lines);
        ASSERT_TRUE(window);
        TFormulData* pit = document(u"PIT37_12"_s);
        ASSERT_NE(pit, nullptr);
        // The quotes of the transfer text are gone and the leading zeros kept, so the number was
        // read as text.
        ASSERT_EQ(text(pit, 124), u"0000054321"_s);
        ASSERT_FALSE(text(pit, 125).isEmpty());
    }
    void TearDown() override
    {
        // A copy of the list, so a window that leaves the list while it is deleted cannot upset
        // the loop.
        const std::vector<TForm_FormWindow*> windows = FormWindowList();
        for (TForm_FormWindow* w : windows)
            delete w;
        FormWindowClass = savedClass;
        FreeApliParams();
        SettingsStore::setRootFolder({});
    }
    // Looks in the window that PITWindow() gives now and returns the first form with the symbol.
    // Null means no window or no such form, which the tests use to show that a form was not made
    // or was replaced.
    TFormulData* document(const QString& Symbol)
    {
        TForm_PITWindow* w = PITWindow();
        if (!w)
            return nullptr;
        TFormulWindowController& c = w->Frame().Controller();
        for (int i = 0; i < c.DocumentCount(); ++i)
            if (c.GetDocument(i)->FormSymbol() == Symbol)
                return c.GetDocument(i);
        return nullptr;
    }
    static QString text(TFormulData* Doc, int N)
    {
        TFormulField* f = Doc->Fields().FindByFullSymbol(MakeFullSymbol(QString::number(N), QString()));
        return f ? f->GetValueText() : u"<none>"_s;
    }
};

TEST_F(PitWindowOpp, DonationTransferMakesThePaymentFormFromTheReturnsWindow)
{
    // The dialog: the second choice, then "&Twórz".
    auto* timer = new QTimer;
    // The timer is started before the command because the dialog holds the command until it is
    // closed. The dialog's own event loop runs the timer, which looks every 20 ms until the dialog
    // is visible.
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == u"Form_PrzelewDlaOPP"_s && w->isVisible()) {
                // Stopped before the clicks, so that no later tick presses the buttons again. The
                // timer is inside its own signal here, hence deleteLater and not delete.
                timer->stop();
                timer->deleteLater();
                w->findChild<QRadioButton*>(u"rb_Blankiet"_s)->click();
                w->findChild<QPushButton*>(u"b_OK"_s)->click();
            }
    });
    timer->start();
    // Marks the set as changed, so that replacing it has to ask first.
    window->Frame().SetSetChanged(true);
    l_DzieloPomocy_przelewClick(window);

    // The return's changes were asked about before the set was replaced.
    ASSERT_FALSE(answers->asked().empty());
    EXPECT_EQ(document(u"PIT37_12"_s), nullptr);
    TFormulData* bpw = document(u"BPW5_1"_s);
    ASSERT_NE(bpw, nullptr);
    // The expected values come from the program's own payee, so a change of payee needs no change
    // here.
    const TDonationPayee& payee = DonationPayee();
    EXPECT_EQ(text(bpw, 1), payee.NameAndAddress);
    EXPECT_EQ(text(bpw, 4), payee.Account);
    EXPECT_EQ(text(bpw, 11), payee.Title);
    EXPECT_EQ(text(bpw, 12), u"KRS:"_s + payee.KRS);
}

TEST_F(PitWindowOpp, HTMLCommandMakesAPaymentFormOfThePayeeNamed)
{
    // The quotes enclose the whole Nazwa item, so the & of each &nbsp; does not split it. Both
    // spellings of the entity become a space, giving "Fundacja Pomocy Zwierzętom".
    PITHTMLProc(window->InfoFrame(),
                u"cmd=BPW&\"Nazwa=Fundacja&nbsp;Pomocy&NBSP;Zwierzętom\"&Konto=61109010140000071219812874&Tytul=Darowizna"_s);
    TFormulData* bpw = document(u"BPW5_1"_s);
    ASSERT_NE(bpw, nullptr);
    EXPECT_EQ(text(bpw, 1), u"Fundacja Pomocy Zwierzętom"_s);
    EXPECT_EQ(text(bpw, 4), u"61109010140000071219812874"_s);
    EXPECT_EQ(text(bpw, 11), u"Darowizna"_s);
    EXPECT_TRUE(text(bpw, 2).isEmpty());
    EXPECT_TRUE(text(bpw, 12).isEmpty());
}

TEST_F(PitWindowOpp, APaymentFormThatAFilesPageMakesSaysWhereItsPayeeCameFrom)
{
    const QByteArray page = "<html><body>Wpłać</body></html>";
    // The directory gives the page's offset and its size in bytes: 5 is the length of the "HTA01"
    // before it, and the page takes 33 bytes, as ł and ć take two each in UTF-8.
    const QByteArray dir = "index.html=5," + QByteArray::number(page.size()) + "\r\n";
    const QString origin = root.filePath(u"oferta.ZEFO2007NG"_s);
    // The directory follows the page, and its own length closes the file as six digits:
    // "index.html=5,33" with its line end is 17 bytes, so "000017".
    PutFileHelp(u"oferta.hta"_s, "HTA01" + page + dir + QByteArray::number(dir.size()).rightJustified(6, '0'), origin);
    RegisterPITHTMLCommand();
    TFrame_HTML* frame = window->InfoFrame();
    frame->OpenPage(nullptr, u"oferta.hta"_s, u"index.html"_s, QString());
    const QString link = u"cmd:PITHTMLProc?cmd=BPW&Nazwa=Odbiorca&Konto=11112222333344445555666677&Tytul=PIT"_s;

    // Refused: nothing is made.
    answers->enqueue(Questions::Button::No);
    // The answer is queued before the click because the question is asked and answered within this
    // call.
    frame->Viewer1HotSpotTargetClick(QString(), link);
    EXPECT_EQ(document(u"BPW5_1"_s), nullptr);

    answers->enqueue(Questions::Button::Yes);
    frame->Viewer1HotSpotTargetClick(QString(), link);
    TFormulData* bpw = document(u"BPW5_1"_s);
    ASSERT_NE(bpw, nullptr);
    EXPECT_EQ(text(bpw, 4), u"11112222333344445555666677"_s);
    const QString note = u"Odbiorcę i numer rachunku tego blankietu podała strona pomocy dołączona do pliku \"%1\", "
                         u"nie program. Sprawdź je przed wpłatą."_s.arg(origin);
    bool noted = false;
    // The form may carry other messages as well, so the note is looked for among all of them.
    for (int i = 0; i < bpw->Errors().Count(); ++i)
        noted = noted || bpw->Errors().GetText(i) == note;
    EXPECT_TRUE(noted);

    // The registered commands and the help file in memory are not part of the window, so they are
    // released here for the tests that follow.
    ClearHTMLCommands();
    ReleaseMemFile(u"oferta.hta"_s);
}

TEST_F(PitWindowOpp, HTMLCommandOfAnotherKindOrOutsideTheWindowDoesNothing)
{
    // The value of cmd is compared with its case, so "bpw" is not the command "BPW". The next call
    // has the right command but no frame.
    PITHTMLProc(window->InfoFrame(), u"cmd=bpw&Nazwa=X&Konto=1&Tytul=T"_s);
    PITHTMLProc(nullptr, u"cmd=BPW&Nazwa=X&Konto=1&Tytul=T"_s);
    EXPECT_EQ(document(u"BPW5_1"_s), nullptr);
    EXPECT_NE(document(u"PIT37_12"_s), nullptr);
}

TEST_F(PitWindowOpp, UpdateCommandHandsTheWindowsAddressToTheUpdate)
{
    QStringList started;
    {
        // Puts the earlier services back at the end of the block, so the lambda, which refers to
        // started, is not left behind in them.
        const ScopedHook services(PITWindowServices());
        PITWindowServices().UpdateProgramNow = [&](QWidget* Window, const QString& InfoURL) {
            started << Window->objectName() + u'|' + InfoURL;
        };
        ApliParams()->SetParam(u"InfoactCount"_s, 1);
        QAction* item = window->Frame().findChild<QAction*>(u"m_ActualApp2"_s);
        ASSERT_NE(item, nullptr);
        item->trigger();
    }
    // Comparing the whole list also proves that the update was started exactly once. The count of
    // 1 set above is what ends the address.
    EXPECT_EQ(started, QStringList{window->objectName() + u'|' + ProductInfoactURL() + u"1"_s});
    // The donation transfer sits in the "O.P.P." menu.
    QAction* transfer = window->Frame().findChild<QAction*>(u"m_DzieloPomocy_przelew"_s);
    ASSERT_NE(transfer, nullptr);
    EXPECT_TRUE(transfer->isVisible());
}

TEST(HTMLCommandArgument, ItemsAndQuotes)
{
    // A space parts items just as & does, so "Kowalski" becomes an item of its own, while the
    // quoted item keeps both its & and its space. Names are looked up in lower case.
    const QHash<QString, QString> items = SplitHTMLCommandArgument(u"cmd=BPW Nazwa=Jan Kowalski&\"Tytul=a&b c\""_s);
    EXPECT_EQ(items.value(u"cmd"_s), u"BPW"_s);
    EXPECT_EQ(items.value(u"nazwa"_s), u"Jan"_s);
    EXPECT_TRUE(items.contains(u"kowalski"_s));
    EXPECT_EQ(items.value(u"tytul"_s), u"a&b c"_s);
}

TEST(UpdateAddress, CounterAppendedOnlyWhileZeroOrOne)
{
    QTemporaryDir root;
    SettingsStore::setRootFolder(root.filePath(u"reg"_s));
    FreeApliParams();
    const QString base = ProductInfoactURL();
    // Nothing is stored in the new folder yet, so a missing counter gives the plain address, just
    // as 5 and -1 do below.
    EXPECT_EQ(DoGetInfoactURL(), base);
    for (const auto& [count, url] : {std::pair{0, base + u"0"_s}, std::pair{1, base + u"1"_s}, std::pair{5, base},
                                     std::pair{-1, base}}) {
        ApliParams()->SetParam(u"InfoactCount"_s, count);
        EXPECT_EQ(DoGetInfoactURL(), url) << count;
    }
    FreeApliParams();
    SettingsStore::setRootFolder({});
}

}
