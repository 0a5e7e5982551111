// The start panel's links and boxes, the "O.P.P." menu and the items offered without an
// effect, driven with the mouse in the tax-return window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "../shell/WindowSteps.h"
#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "foundation/UApliParams.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "platform/ShellServices.h"
#include "returns/BPW_KOD.h"
#include "returns/UAttachmentModule.h"
#include "returns/UOPPChooser.h"
#include "returns/UReturnModule.h"
#include "docwindow/FormulWindow_Frame.h"
#include "help/HTML_Form.h"
#include "help/HTML_Frame.h"
#include "help/Info_Form.h"
#include "pitwindow/PITWindow_Form.h"
#include "pitwindow/PITWindow_OPP.h"
#include "docwindow/UFormulWindowController.h"

using namespace Qt::StringLiterals;

namespace {

// Fixture for one tax-return window per test, with settings in a temporary folder, questions
// answered by script and web addresses recorded instead of opened. It changes process-wide state
// (settings root, opener, window class, payee list), so whatever SetUp or a test sets there has to
// be undone in TearDown.
struct PITWindowPanel : ::testing::Test {
    QTemporaryDir root;
    QTemporaryDir program;
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    // Built from answers, so it must stay declared after it; members are initialised in
    // declaration order.
    Questions::ScopedAnswerer scope{answers};
    TFormWindowClass savedClass = nullptr;
    // Addresses passed to the opener, in order. Tests clear it before a click, so comparing it
    // with a one-element list also proves that the click opened nothing else.
    QStringList opened;
    // Created without a parent. TearDown has no delete for it and leaves it to
    // DeleteAllFormWindows(); a test that deletes it itself must call newWindow() straight after.
    TForm_PITWindow* window = nullptr;

    void SetUp() override
    {
        // Comes first so that settings used by the later steps are looked up under the temporary
        // folder.
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        FreeApliParams();
        RegisterReturnModules();
        RegisterAttachmentModules();
        // Must be read before RegisterPITWindowClass(), otherwise TearDown would put back the
        // class registered here instead of the earlier one.
        savedClass = FormWindowClass;
        RegisterPITWindowClass();
        SetPITProgramFile(program.filePath(u"zefo2007"_s));
        answers->setFallback(Questions::Button::No);
        // Reports success without starting a browser. The lambda holds this, so TearDown has to
        // replace it before the fixture is destroyed.
        ShellServices::setOpener([this](const QUrl& Url) {
            opened << Url.toString();
            return true;
        });
        newWindow();
    }
    void newWindow()
    {
        window = new TForm_PITWindow;
        window->resize(1000, 900);
        window->show();
        QApplication::setActiveWindow(window);
        // A fatal assertion needs a function returning void and leaves only this helper, so SetUp
        // or the test body carries on after a failure here.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    void TearDown() override
    {
        // Windows go first, while the opener, the program file and the settings they were created
        // with are still in place.
        CloseHelpWindows();
        DeleteAllFormWindows();
        ShellServices::setOpener({});
        SetPITProgramFile({});
        FormWindowClass = savedClass;
        // Drops the table a donation test passed to SetPayeeList(), so the next test does not
        // inherit its preselected payee.
        ResetPayeeList();
        FreeApliParams();
        SettingsStore::setRootFolder({});
    }
    // Searches all descendants by object name and gives null when the name is missing or the
    // widget is not a W. The default QWidget lets click() find labels, pictures and buttons alike.
    template <class W = QWidget>
    W* child(const QString& Name) const
    {
        return window->findChild<W*>(Name);
    }
    // A link or button of the start panel, clicked in its middle once it is in view.
    void click(const QString& Name)
    {
        QWidget* w = child(Name);
        ASSERT_NE(w, nullptr) << Name.toStdString();
        // The panel can be taller than the window, so the target is scrolled into view first.
        if (auto* area = window->findChild<QScrollArea*>(u"ScrollBox_QOR"_s))
            area->ensureWidgetVisible(w);
        // Scrolling does not reveal a hidden widget, so clicking something in a closed box fails
        // here instead of passing as a click without effect.
        ASSERT_TRUE(w->isVisible()) << Name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    // The item named Item of the menu named Menu, with the mouse from the menu bar.
    bool clickMenuItem(const QString& Menu, const QString& Item)
    {
        auto* bar = window->Frame().findChild<QMenuBar*>(u"tb_Menu"_s);
        auto* menu = window->Frame().findChild<QMenu*>(Menu);
        QAction* item = window->Frame().findChild<QAction*>(Item);
        if (!bar || !menu || !item)
            return false;
        // menuAction() is the menu's own entry in the bar; its geometry gives the point to press,
        // in the bar's coordinates.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        if (!QTest::qWaitFor([&] { return menu->isVisible(); }))
            return false;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        // True means only that the menu closed again after the click. What the item did is left
        // for the caller to check.
        return QTest::qWaitFor([&] { return !menu->isVisible(); });
    }
    // A field of the window's only document, the payment form.
    QString paymentField(const QString& Symbol) const
    {
        TFormulWindowController& c = window->Frame().Controller();
        // The count is tested first, so GetDocument(0) is not called on a window without
        // documents. The bracketed texts returned here and below let a failed comparison tell a
        // missing form from a missing field.
        if (c.DocumentCount() != 1 || c.GetDocument(0)->FormSymbol() != u"BPW5_1"_s)
            return u"<no payment form>"_s;
        const TFormulField* f = c.GetDocument(0)->FindField(Symbol);
        return f ? f->GetValueText() : u"<none>"_s;
    }
};

// Every web link of the panel and of the "O.P.P." menu opens the program's own address.
TEST_F(PITWindowPanel, LinksAndOrganisationItemsOpenTheProgramsPages)
{
    const struct {
        QString Link;
        QString Address;
    } links[] = {
        {u"l_DzieloPomocy"_s, DonationPayee().WebPage}, {u"i_DzieloPomocy"_s, DonationPayee().WebPage},
        {u"RIRoZ"_s, PITWebPage(u"riroz"_s)},           {u"l_Partner"_s, PITWebPage(u"partner"_s)},
        {u"Label7"_s, PITWebPage(u"homepage"_s)},       {u"Label9"_s, PITWebPage(u"forum"_s)},
    };
    for (const auto& l : links) {
        opened.clear();
        click(l.Link);
        EXPECT_EQ(opened, QStringList{l.Address}) << l.Link.toStdString();
    }
    const struct {
        QString Item, Caption, Address;
    } items[] = {
        {u"m_OPP"_s, u"Strona informacji o O.P.P."_s, PITWebPage(u"opp"_s)},
        {u"m_DzieloPomocyOnLine"_s, u"Fundacja Dzieło Pomocy - strona internetowa"_s, DonationPayee().WebPage},
        {u"m_SwietlicaOnLine"_s, u"Świetlica Środowiskowa \"Promyk\" - strona internetowa"_s,
         PITWebPage(u"swietlica"_s)},
        {u"m_FundacjaNSonline"_s, u"Fundacja \"Nowe Spojrzenie\" - strona internetowa"_s, PITWebPage(u"fns"_s)},
    };
    EXPECT_EQ(window->Frame().findChild<QMenu*>(u"m_FNSMenu"_s)->title(), u"O.P.P."_s);
    for (const auto& i : items) {
        opened.clear();
        EXPECT_EQ(window->Frame().findChild<QAction*>(i.Item)->text(), i.Caption);
        ASSERT_TRUE(clickMenuItem(u"m_FNSMenu"_s, i.Item)) << i.Item.toStdString();
        EXPECT_EQ(opened, QStringList{i.Address}) << i.Item.toStdString();
    }
    // A page name the program does not know gives an empty address.
    EXPECT_TRUE(PITWebPage(u"nieznana"_s).isEmpty());
}

// "Spis różnych Organizacji Pożytku Publicznego >>" shows the OPP list to browse.
TEST_F(PITWindowPanel, TheOPPListOpensToBrowse)
{
    EXPECT_EQ(child<QLabel>(u"l_Opp"_s)->text(), u"Spis różnych Organizacji Pożytku Publicznego >>"_s);
    QString caption;
    bool browseOnly = false;
    QWidget* owner = nullptr;
    // Set up before the click, because a modal dialog holds up click() until it is closed; the
    // callback therefore has to close the list itself. If the list never appears, the three
    // variables keep their initial values and the checks below fail.
    whenModal<TForm_SpisOPP>([&](TForm_SpisOPP* List) {
        caption = List->windowTitle();
        browseOnly = List->BrowseOnly();
        owner = List->parentWidget();
        List->reject();
    });
    click(u"l_Opp"_s);
    EXPECT_EQ(caption, u"Spis niektórych OPP"_s);
    EXPECT_TRUE(browseOnly);
    EXPECT_EQ(owner, window);
}

// "Rekomendacja" and its picture open the recommendation page in the help window.
TEST_F(PITWindowPanel, TheRecommendationOpensItsPage)
{
    EXPECT_EQ(child<QLabel>(u"RekomRIRoZ"_s)->text(), u"Rekomendacja"_s);
    for (const QString& name : {u"RekomRIRoZ"_s, u"i_Rekom"_s}) {
        click(name);
        TForm_HTML* help = FindHelpWindow(u"teksty.hta"_s);
        ASSERT_NE(help, nullptr) << name.toStdString();
        EXPECT_EQ(help->HTML->CurrentPage(), u"rekom_riroz.htm"_s);
        EXPECT_TRUE(help->HTML->Viewer1->toPlainText().contains(u"Regionalnego Instytutu Rachunkowości"_s));
        // Closed inside the loop so that the second pass cannot find the window opened by the
        // first link.
        CloseHelpWindows();
    }
}

// The partner box's button shows and hides the picture box; the picture box's button
// brings it under the partner box and shows or hides its pictures.
TEST_F(PITWindowPanel, PromotionalBoxesShowHideAndMove)
{
    QWidget* pictures = child(u"p_Obrazki"_s);
    QWidget* partner = child(u"p_Partner"_s);
    auto* column = qobject_cast<QVBoxLayout*>(partner->parentWidget()->layout());
    ASSERT_NE(column, nullptr);
    EXPECT_FALSE(pictures->isVisible());
    click(u"sb_Partner"_s);
    EXPECT_TRUE(pictures->isVisible());
    // The picture box starts further down than directly under the partner box, so the equality
    // after the next click proves a real move. A box outside this layout would have index -1 and
    // fail here.
    EXPECT_GT(column->indexOf(pictures), column->indexOf(partner) + 1);
    EXPECT_TRUE(child(u"p_imPictures"_s)->isVisible());
    // The first click does two things: it moves the box up and hides its pictures. The second only
    // has to show them again.
    click(u"b_im"_s);
    EXPECT_EQ(column->indexOf(pictures), column->indexOf(partner) + 1);
    EXPECT_FALSE(child(u"p_imPictures"_s)->isVisible());
    click(u"b_im"_s);
    EXPECT_TRUE(child(u"p_imPictures"_s)->isVisible());
    opened.clear();
    // Possible only now that the pictures are shown again, as click() refuses a hidden widget.
    click(u"im2"_s);
    EXPECT_EQ(opened, QStringList{PITWebPage(u"obrazki"_s)});
    click(u"sb_Partner"_s);
    EXPECT_FALSE(pictures->isVisible());
}

// The items kept for the program's users: present, doing nothing; the hidden ones hidden.
TEST_F(PITWindowPanel, ItemsWithoutAnEffectAreOffered)
{
    QAction* table = window->Frame().Command(u"menu_ZapiszTabZal"_s);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->text(), u"Zapisz tablicę zależności pól"_s);
    EXPECT_TRUE(table->isVisible());
    // The click must work; that it had no effect is shown at the end of the test by no document,
    // no opened address and no question asked.
    ASSERT_TRUE(clickMenuItem(u"menu_Doc"_s, u"menu_ZapiszTabZal"_s));
    QAction* page = window->Frame().Command(u"m_AddPage"_s);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->text(), u"Dołącz stronę"_s);
    EXPECT_FALSE(page->isVisible());
    QAction* script = window->Frame().Command(u"menu_ScriptEdit"_s);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->text(), u"Edycja skryptów"_s);
    QAction* register_ = window->Frame().findChild<QAction*>(u"m_importDoKartotekiPodatnikow"_s);
    ASSERT_NE(register_, nullptr);
    EXPECT_EQ(register_->text(), u"Kartoteka podatników"_s);
    EXPECT_FALSE(register_->isVisible());
    EXPECT_EQ(window->Frame().findChild<QAction*>(u"Wczytanieplikwdanychzapisanychnadysku1"_s)->text(),
              u"Wczytanie plików danych zapisanych na dysku"_s);
    EXPECT_EQ(window->Frame().Controller().DocumentCount(), 0);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(answers->asked().empty());
}

// The donation transfer's payment form goes to the payee the table preselects; the
// organisation's KRS number only to the organisation.
TEST_F(PITWindowPanel, TheDonationTransferGoesToThePreselectedPayee)
{
    const QString other = u"Świetlica Środowiskowa Promyk ul. Słoneczna 5, 30-002 Kraków"_s;
    // With an empty table the built-in payee is used and field 12 holds its KRS number. In the
    // second table the flag true marks the second row, so the form takes that name and account,
    // and field 12 must exist but be empty.
    const struct {
        QList<TPayee> Table;
        QString Name, Account, Title2;
    } cases[] = {
        {{}, DonationPayee().NameAndAddress, DonationPayee().Account, u"KRS:"_s + DonationPayee().KRS},
        {{{DonationPayee().Account, DonationPayee().NameAndAddress, false},
          {u"60102010260000042270201111"_s, other, true}},
         other, u"60102010260000042270201111"_s, QString()},
    };
    for (const auto& c : cases) {
        SetPayeeList(c.Table, QString());
        whenModal<TForm_PrzelewDlaOPP>([](TForm_PrzelewDlaOPP* Dialog) {
            QRadioButton* form = Dialog->findChild<QRadioButton*>(u"rb_Blankiet"_s);
            // Aimed near the left edge, at the round indicator, because a radio button reacts only
            // on its indicator and text and the centre of a wide one may miss both.
            QTest::mouseClick(form, Qt::LeftButton, {}, QPoint(8, form->height() / 2));
            QPushButton* ok = Dialog->findChild<QPushButton*>(u"b_OK"_s);
            QTest::mouseClick(ok, Qt::LeftButton, {}, ok->rect().center());
        });
        // The first pass leaves its payment form open. paymentField() accepts exactly one
        // document, so the second pass starts with a fresh window.
        if (window->Frame().Controller().DocumentCount() > 0) {
            delete window;
            newWindow();
        }
        click(u"l_DzieloPomocy_przelew"_s);
        EXPECT_EQ(paymentField(u"1"_s), c.Name);
        EXPECT_EQ(paymentField(u"4"_s), c.Account);
        EXPECT_EQ(paymentField(u"12"_s), c.Title2);
    }
}

// The author's name in "O programie" shows the psalm.
TEST_F(PITWindowPanel, TheAuthorsNameShowsThePsalm)
{
    // Lives on the stack with window as its parent. It is destroyed at the end of the test body,
    // before TearDown removes the window, so the parent never deletes it.
    Tform_info about(window);
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    QString caption, shown;
    whenModal<TPsalm>([&](TPsalm* Psalm) {
        caption = Psalm->windowTitle();
        shown = Psalm->findChild<QPlainTextEdit*>(u"Memo1"_s)->toPlainText();
        QPushButton* close = Psalm->findChild<QPushButton*>(u"Button1"_s);
        EXPECT_EQ(close->text(), u"Zamknij"_s);
        // Closing the psalm lets the click on Label6 below return.
        QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    });
    QTest::mouseClick(about.Label6, Qt::LeftButton, {}, about.Label6->rect().center());
    EXPECT_EQ(caption, u" ..."_s);
    EXPECT_EQ(shown, PsalmText());
    // Checks a known phrase as well, since the comparison with PsalmText() alone would also pass
    // if both texts were empty.
    EXPECT_TRUE(shown.contains(u"Pan jest pasterzem moim"_s));
}

}
