// The options dialog "Właściwości programu" and its pages: each page loads its settings,
// takes changes by clicks, stores them and the open document windows take them.
#include <gtest/gtest.h>
#include <QApplication>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include "WindowTestFixture.h"
#include "formengine/UFormulData.h"
#include "formview/UFormulPanel.h"
#include "formview/UFormulScrollBox.h"
#include "foundation/UApliParams.h"
#include "foundation/UFolders.h"
#include "foundation/UMemIniFile.h"
#include "foundation/controls/UAutoComplement.h"
#include "foundation/controls/UPlacement.h"
#include "foundation/controls/USpinFloatEdit.h"
#include "platform/QORError.h"
#include "options/ApliParams_Form.h"
#include "options/DictParams_Frame.h"
#include "options/DocParams_Frame.h"
#include "options/FoldersParams_Frame.h"
#include "options/GraphParams_Frame.h"
#include "options/InternetParams_Frame.h"
#include "options/ScaleParams_Frame.h"
#include "docwindow/Scale_Form.h"
#include "docwindow/UFormFontManager.h"
#include "options/UParamsPages.h"
#include "options/UniversalParams_Frame.h"
#include "../ScopedHook.h"

namespace {

// A section another subsystem adds to the "Internet" page.
class TTestSection : public TParamsFrame {
public:
    explicit TTestSection(QWidget* Owner) : TParamsFrame(Owner)
    {
        // The object name is the handle by which the test finds this section inside the dialog, so
        // the two spellings must agree.
        setObjectName(u"TestSection"_s);
        box = new QCheckBox(u"Sekcja"_s, this);
    }
    // Writes the tick as a bool, which the fixture's param() later reads back as the text "true"
    // or "false". Returning true reports the section as stored.
    bool OnUse() override
    {
        ApliParams()->SetParam(u"TestSection"_s, box->isChecked());
        return true;
    }
    // Owned by the section through its Qt parent; the pointer is for the tests to tick the box
    // directly.
    QCheckBox* box = nullptr;
};

// A page that cannot store.
class TFailingPage : public TParamsFrame {
public:
    // Adds itself as a tab only when its owner is the options dialog. With another owner the cast
    // gives null, and the page exists without a tab.
    explicit TFailingPage(QWidget* Owner) : TParamsFrame(Owner)
    {
        if (auto* d = qobject_cast<TForm_ApliParams*>(Owner))
            AddParamsPage(d, this, u"Zepsuta"_s);
    }
    // Throws instead of returning false, so the test exercises the path on which the dialog turns
    // an exception from a page into an error question.
    bool OnUse() override { throw EQORError(u"Nie można zapisać ustawień strony."_s); }
};

// Gives each test two open document windows on one small definition, with settings, special
// folders and questions redirected. Two windows are needed because many tests check that a change
// made in the dialog opened from the first also reaches the second. Registered pages, dialog hooks
// and the hint switch are process-wide, so TearDown puts them back.
struct OptionsDialog : ::testing::Test {
    QTemporaryDir root;
    QTemporaryDir defs;
    // Declared before the scope that is built from it, because members are initialised in order of
    // declaration. Tests read the recorded questions through asked().
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope{answers};
    // Guarded pointers: a window already destroyed reads as null here, and deleting null in
    // TearDown does nothing.
    QPointer<TForm_FormWindow> first;
    QPointer<TForm_FormWindow> second;

    // The order matters: settings and folders are redirected before a window is made, since a new
    // window takes its font from the settings. The definition must be written before
    // LoadDefinition() opens it.
    void SetUp() override
    {
        shelltest::EnterSettingsSandbox(root.filePath(u"reg"_s));
        RedirectSpecialFolders(root.filePath(u"folders"_s));
        WriteDefinition(defs.path(), u"MAIN_1"_s);
        SetDefinitionsDir(defs.path());
        // The list of pages is process-wide, so it is emptied before the standard ones are
        // registered. One test compares the complete row of tabs and would notice any left over.
        ClearParamsPages();
        RegisterParamsPages();
        for (QPointer<TForm_FormWindow>* w : {&first, &second}) {
            *w = new TForm_FormWindow;
            (*w)->resize(800, 600);
            (*w)->show();
            // A fatal failure here leaves SetUp at once, and googletest then skips the test body
            // but still runs TearDown. That is why TearDown must cope with a second window that
            // was not made.
            ASSERT_NE((*w)->Frame().Controller().LoadDefinition(QDir(defs.path()).filePath(u"MAIN_1.AFDef"_s),
                                                                nullptr, true, true, true),
                      nullptr);
            (*w)->Frame().DoChangeFormuls();
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(second));
    }
    // Takes things down in the reverse direction: the dialog first, since it was opened for the
    // first window's frame, then the windows, then the process-wide state. The settings sandbox is
    // left last, when the windows that read from it are gone.
    void TearDown() override
    {
        // A test that closed the dialog with OK or Cancel leaves none open; deleting the null
        // pointer is then harmless.
        delete ApliParamsDialog();
        delete first.data();
        delete second.data();
        FreeFormFontManager();
        // One test turns hints off for the whole application, and a later test expects the hint
        // box ticked when its dialog opens.
        SetApplicationShowHint(true);
        ClearParamsPages();
        // Clears hooks that tests set directly. Their lambdas may capture locals of the test by
        // reference, so they must not outlive it.
        ParamsPagesDialogs() = {};
        SetDefinitionsDir(QString());
        RedirectSpecialFolders({});
        shelltest::LeaveSettingsSandbox();
    }

    // The dialog as "Właściwości programu" of the first window opens it.
    TForm_ApliParams* open()
    {
        // Opens the dialog without blocking, so the test goes on and drives it by clicks. The
        // dialog is then fetched through ApliParamsDialog(), which tracks the open one.
        ShowParamsDialogFor(&first->Frame());
        TForm_ApliParams* d = ApliParamsDialog();
        EXPECT_NE(d, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
        return d;
    }
    template <class T>
    T* page(TForm_ApliParams* D)
    {
        // Finds the page by its type, whichever tab holds it. A missing page is recorded as a
        // failure and gives null, and both steps below are then skipped.
        T* p = D->findChild<T*>();
        EXPECT_NE(p, nullptr);
        // Goes to the last tab first, so that choosing a page elsewhere is a real change of tab
        // even when that page was already showing.
        if (p)
            D->PageControl->setCurrentWidget(D->PageControl->widget(D->PageControl->count() - 1));
        // The tab is recognised by containing the page, so a page wrapped in another widget is
        // found too. Bringing it to the front is what makes its controls visible and clickable.
        for (int i = 0; p && i < D->PageControl->count(); ++i)
            if (D->PageControl->widget(i)->isAncestorOf(p))
                D->PageControl->setCurrentIndex(i);
        return p;
    }
    void ok(TForm_ApliParams* D)
    {
        // The guarded pointer turns null when the dialog is destroyed, which may come after the
        // click returns. After ok() the dialog and every page pointer taken from it are dead; a
        // test that goes on must call open() and page() again.
        QPointer<TForm_ApliParams> d = D;
        QTest::mouseClick(D->b_OK, Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return d.isNull(); }));
    }
    // Clicks four pixels from the left edge at mid-height. Check boxes and radio buttons react
    // only on their mark and text, so the centre of one stretched wide by its layout could miss.
    static void click(QAbstractButton* B) { QTest::mouseClick(B, Qt::LeftButton, {}, QPoint(4, B->height() / 2)); }
    // Reads a setting as text: bools come out as "true" or "false", numbers in digits, and a
    // setting that was not stored as an empty string. Tests that must tell empty from not stored
    // ask isValid() instead.
    QString param(const QString& Name) { return ApliParams()->GetParam(Name).toString(); }
};

// The settings' default font is smaller than the desktop's: the bars of a new window
// take the new font's height instead of collapsing to none.
TEST_F(OptionsDialog, ANewWindowShowsItsMenuAndBarsInTheSettingsFont)
{
    // Eight points is the default of the settings, the same size the general page shows before any
    // change.
    EXPECT_EQ(first->Frame().font().pointSize(), 8);
    for (const QString& band : {u"tb_Menu"_s, u"tb_GoToField"_s}) {
        auto* w = first->findChild<QWidget*>(band);
        ASSERT_NE(w, nullptr) << band.toStdString();
        // A bar must be at least one text line high, measured in the bar's own font, so the check
        // holds whatever font the machine substitutes.
        EXPECT_GE(w->height(), w->fontMetrics().height()) << band.toStdString();
    }
}

// OK lays the frame's bars out again: each box's label keeps its text level with the box.
TEST_F(OptionsDialog, AfterOkTheBoxLabelsOfTheBarsStayLevelWithTheirBoxes)
{
    // Nothing is changed in the dialog: OK alone must be enough to set off the new layout.
    ok(open());
    // Layout requests are posted as events; without this turn of the event loop the positions
    // below could still be the old ones.
    QCoreApplication::processEvents();
    for (const QString& name : {u"l_Pages"_s, u"l_Scale"_s, u"l_Fields"_s}) {
        auto* box = first->findChild<QComboBox*>(name);
        ASSERT_NE(box, nullptr) << name.toStdString();
        QLabel* label = nullptr;
        // The label is picked out by its buddy, the box it belongs to, because several labels
        // share the bar and their texts or order may change.
        for (QLabel* each : box->parentWidget()->findChildren<QLabel*>())
            if (each->buddy() == box)
                label = each;
        ASSERT_NE(label, nullptr) << name.toStdString();
        const QWidget* bar = box->parentWidget();
        // Both middles are mapped into the bar's coordinates, so they can be compared. One pixel
        // of difference is allowed because halving an odd and an even height rounds differently.
        const int labelMiddle = label->mapTo(bar, label->contentsRect().center()).y();
        const int boxMiddle = box->mapTo(bar, box->rect().center()).y();
        EXPECT_LE(std::abs(labelMiddle - boxMiddle), 1) << name.toStdString();
        // Being level is not enough: a label squeezed below its size hint would cut its text and
        // still pass the check above.
        EXPECT_GE(label->height(), label->sizeHint().height()) << name.toStdString();
    }
}

TEST_F(OptionsDialog, PagesInTheirOrderAndASectionRegisteredFromOutside)
{
    // Registered before the dialog opens, because a dialog takes its pages and sections from the
    // lists when it is made.
    RegisterParamsSection<TFrame_InternetParams, TTestSection>();
    TForm_ApliParams* d = open();
    EXPECT_EQ(d->windowTitle(), u"Właściwości programu"_s);
    QStringList tabs;
    for (int i = 0; i < d->PageControl->count(); ++i)
        tabs << d->PageControl->tabText(i);
    // The whole list is compared, so an extra, missing, renamed or moved tab fails. The added
    // section must not appear as a tab of its own.
    EXPECT_EQ(tabs, (QStringList{u"Ogólne"_s, u"Jakość grafiki"_s, u"Skalowanie"_s, u"Słownik"_s, u"Foldery"_s,
                                 u"Internet"_s, u"Dokumenty"_s}));
    // The section class has no Q_OBJECT macro, so the lookup asks for the base type and the name,
    // and the result is cast down by hand.
    auto* section = static_cast<TTestSection*>(d->findChild<TParamsFrame*>(u"TestSection"_s));
    ASSERT_NE(section, nullptr);
    EXPECT_TRUE(page<TFrame_InternetParams>(d)->isAncestorOf(section));
    // The page is named by its meta-object, so a caller can choose it without holding the page
    // itself.
    d->SelectPage(&TFrame_FoldersParams::staticMetaObject);
    EXPECT_EQ(d->PageControl->tabText(d->PageControl->currentIndex()), u"Foldery"_s);

    section->box->setChecked(true);
    // b_Use stores like OK but keeps the dialog open. It must also reach the section, which sits
    // inside a page and not in the row of tabs.
    click(d->b_Use);
    EXPECT_EQ(param(u"TestSection"_s), u"true"_s);
    EXPECT_TRUE(d->isVisible());

    // With no page at all the dialog stands with an empty page control.
    delete d;
    // The old dialog had to be deleted first, since it keeps the pages it was built with. The
    // dialog opened next finds an empty list, and TearDown deletes it.
    ClearParamsPages();
    EXPECT_EQ(open()->PageControl->count(), 0);
}

TEST_F(OptionsDialog, OkReportsAPageThatCannotStoreAndStaysOpen)
{
    // Registered after the standard pages, so it comes last and they have already stored when it
    // throws. The font name checked below relies on that order.
    RegisterParamsPage<TFailingPage>();
    TForm_ApliParams* d = open();
    // Clicked directly and not through ok(), which would wait for the dialog to go away and fail
    // here.
    QTest::mouseClick(d->b_OK, Qt::LeftButton);
    // Lets queued events run before the checks, so a close or a second question that was merely
    // posted would be noticed.
    QCoreApplication::processEvents();
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text, u"Nie można zapisać ustawień strony."_s);
    EXPECT_EQ(answers->asked()[0].question.kind, Questions::Kind::Error);
    EXPECT_EQ(ApliParamsDialog(), d);
    EXPECT_TRUE(d->isVisible());
    // The pages before it stored all the same; "Anuluj" closes.
    EXPECT_EQ(param(u"FontName"_s), u"Sans Serif"_s);
    QPointer<TForm_ApliParams> gone = d;
    QTest::mouseClick(d->b_Cancel, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }));
}

TEST_F(OptionsDialog, GeneralFontsReachEveryWindowAtOnce)
{
    // Stands for the windows that follow the second font. Document frames follow the first one,
    // and the checks below tell the two apart.
    TForm_Scale other;   // an ordinary window of the program
    other.show();
    TForm_ApliParams* d = open();
    auto* p = page<TFrame_UniversalParams>(d);
    EXPECT_TRUE(p->c_ShowHint->isChecked());
    EXPECT_EQ(p->c_Fonts->text(), u"Sans Serif"_s);
    EXPECT_EQ(p->l_FontsSize->text(), u"8"_s);

    // Answers in place of the font dialog: the chosen font goes out through the reference and true
    // means accepted. Thirty points is deliberately above what the page offers, so the size must
    // come back as 12.
    ParamsPagesDialogs().AskFont = [](QWidget*, QFont& Font) {
        Font = QFont(u"DejaVu Serif"_s, 30);
        return true;
    };
    // The font is stored and both frames are redrawn before OK is clicked: on this page a change
    // of font takes effect at once.
    click(p->c_FontsButton);
    EXPECT_EQ(p->c_Fonts->text(), u"DejaVu Serif"_s);
    EXPECT_EQ(p->l_FontsSize->text(), u"12"_s);   // the largest size offered
    EXPECT_EQ(param(u"FontName"_s), u"DejaVu Serif"_s);
    EXPECT_EQ(first->Frame().font().family(), u"DejaVu Serif"_s);
    EXPECT_EQ(second->Frame().font().family(), u"DejaVu Serif"_s);

    // Bold in the second font is stored as style 1. It must change the ordinary window and the
    // dialog itself, and leave the document windows and their frames alone.
    click(p->b_FontsB2);
    EXPECT_EQ(param(u"FontStyle2"_s), u"1"_s);
    EXPECT_TRUE(other.font().bold());
    EXPECT_TRUE(d->font().bold());
    EXPECT_FALSE(first->font().bold());
    EXPECT_FALSE(second->Frame().font().bold());

    click(p->c_ShowHint);
    ok(d);
    EXPECT_FALSE(ApplicationShowHint());
    EXPECT_EQ(param(u"ShowHint"_s), u"false"_s);
}

// The default fonts are the desktop's own sans serif, recorded under its generic name; a
// setting that still holds the old "MS Sans Serif", which no Linux desktop has, reads as it.
TEST_F(OptionsDialog, DefaultFontsAreTheDesktopsSansSerifAndOldSettingsReadAsIt)
{
    // Stored is what the settings hold, Family what the font must be. The empty row is a setting
    // not yet made, the lower-case row shows that the old name is recognised in any case, and the
    // last that another name is kept.
    const struct {
        QString Stored, Family;
    } cases[] = {
        {QString(), u"Sans Serif"_s},
        {u"MS Sans Serif"_s, u"Sans Serif"_s},
        {u"ms sans serif"_s, u"Sans Serif"_s},
        {u"DejaVu Serif"_s, u"DejaVu Serif"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsFont(c.Stored, 8, 0).family(), c.Family) << c.Stored.toStdString();

    // Writes the old name straight into the settings, past the page, as settings from earlier use
    // would hold it.
    ApliParams()->SetParam(u"FontName"_s, u"MS Sans Serif"_s);
    ApliParams()->SetParam(u"FontName2"_s, u"MS Sans Serif"_s);
    // The frame took its font when it was made, so it has to be told to read the settings again.
    first->Frame().ApplyFontParams();
    EXPECT_EQ(first->Frame().font().family(), u"Sans Serif"_s);
    auto* p = page<TFrame_UniversalParams>(open());
    EXPECT_EQ(p->c_Fonts->text(), u"Sans Serif"_s);
    EXPECT_EQ(p->c_Fonts2->text(), u"Sans Serif"_s);
}

TEST_F(OptionsDialog, GraphicsLevelIsStoredAndDrawnWith)
{
    TForm_ApliParams* d = open();
    auto* p = page<TFrame_GraphParams>(d);
    EXPECT_EQ(p->tb_AliasLevel->value(), 1);
    EXPECT_FALSE(p->c_AliasPrint->isChecked());
    // Key events go to the slider, and End moves it to its maximum. Starting from 1, that gives
    // level 4 without the test setting the value itself.
    p->tb_AliasLevel->setFocus();
    QTest::keyClick(p->tb_AliasLevel, Qt::Key_End);
    ok(d);
    EXPECT_EQ(param(u"AALevel"_s), u"4"_s);
    // Reads the level from a drawn panel in each window, which proves that it went past the
    // settings and into the views.
    for (TForm_FormWindow* w : {first.data(), second.data()})
        EXPECT_EQ(w->Frame().ActiveView()->GetPanel(0)->GetAALevel(), 4);
}

TEST_F(OptionsDialog, ZoomListAndZoomsAreStoredAndListedInEveryWindow)
{
    TForm_ApliParams* d = open();
    auto* p = page<TFrame_ScaleParams>(d);
    QStringList items;
    for (int i = 0; i < p->l_Scale->count(); ++i)
        items << p->l_Scale->item(i)->text();
    // The default list joined into one string, so that order and count are checked together. The
    // row numbers 7 and 8 used further down depend on these eight entries.
    EXPECT_EQ(items.join(u','), u"30,50,100,125,150,200,300,400"_s);
    EXPECT_TRUE(p->sd_Adjust->isChecked());
    EXPECT_FALSE(p->p_BeginScale->isEnabled());

    // "&Usuń" without a choice says so and deletes nothing.
    click(p->b_Del);
    ASSERT_EQ(answers->asked().size(), 1u);
    EXPECT_EQ(answers->asked()[0].question.text, u"Wskaż w spisie skalę do usunięcia !"_s);
    EXPECT_EQ(p->l_Scale->count(), 8);

    // Captured by reference below, so one hook can give 150 at the first click and 87.5 at the
    // second.
    double next = 150;
    const ScopedHook dialogs(ParamsPagesDialogs());
    ParamsPagesDialogs().AskNewScale = [&](double& Scale, QAbstractButton*) {
        Scale = next;
        return true;
    };
    // 150 is already in the list: the count stays at eight and the existing row becomes the
    // current one.
    click(p->b_Add);
    EXPECT_EQ(p->l_Scale->count(), 8);
    EXPECT_EQ(p->l_Scale->currentItem()->text(), u"150"_s);
    next = 87.5;
    // A new scale goes to the end, row 8, behind 400: the list is not sorted by itself. It is
    // shown with a decimal comma.
    click(p->b_Add);
    EXPECT_EQ(p->l_Scale->item(8)->text(), u"87,5"_s);
    // Swaps 87,5 with 400 above it, from row 8 to row 7. The list stored below must keep this
    // hand-made order.
    click(p->b_up);
    EXPECT_EQ(p->l_Scale->item(7)->text(), u"87,5"_s);

    // The starting scale matters only when a new window does not simply adjust, so its panel opens
    // up with this choice.
    click(p->sd_LastUse);
    EXPECT_TRUE(p->p_BeginScale->isEnabled());
    click(p->bs_other);
    // Below the lowest scale allowed: 5 is stored as 10, just as the 2000 entered next is stored
    // as 1000.
    p->bs_eOther->SetValue(5);
    click(p->sd_other);
    p->sd_eOther->SetValue(2000);
    ok(d);
    // Commas separate the entries, so the one that contains a comma is put in quotes. Without them
    // 87,5 would read back as two scales, 87 and 5.
    EXPECT_EQ(param(u"ScaleDefs"_s), u"30,50,100,125,150,200,300,\"87,5\",400"_s);
    EXPECT_EQ(param(u"BeginScale"_s).toDouble(), 10);
    EXPECT_EQ(param(u"BeginScaleId"_s), u"1"_s);
    EXPECT_EQ(param(u"BeginDocScale"_s).toDouble(), 1000);
    EXPECT_EQ(param(u"BeginDocScaleId"_s), u"1"_s);
    // findText() gives -1 when the text is absent, so any index from 0 up means the new scale is
    // listed. The window's box adds the percent sign.
    for (TForm_FormWindow* w : {first.data(), second.data()})
        EXPECT_GE(w->Frame().ScaleBox()->findText(u"87,5 %"_s), 0);

    // Reopened, the stored values show; "Anuluj" after a change leaves the list stored.
    d = open();
    // The page of the closed dialog is gone, so the pointer must be fetched anew from the one just
    // opened.
    p = page<TFrame_ScaleParams>(d);
    EXPECT_TRUE(p->sd_other->isChecked());
    EXPECT_EQ(double(p->sd_eOther->Value()), 1000);
    p->l_Scale->setCurrentRow(0);
    click(p->b_Del);
    QPointer<TForm_ApliParams> gone = d;
    click(d->b_Cancel);
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }));
    EXPECT_EQ(param(u"ScaleDefs"_s), u"30,50,100,125,150,200,300,\"87,5\",400"_s);
}

TEST_F(OptionsDialog, DictionaryTextsSwitchesAndLocks)
{
    TForm_ApliParams* d = open();
    auto* p = page<TFrame_DictParams>(d);
    EXPECT_EQ(p->cbSymbole->currentText(), u"Nazwiska"_s);
    EXPECT_EQ(p->cbSymbole->count(), 23);
    // Switching the dictionary off locks everything that depends on it. The character count needs
    // two switches: with the dictionary on again but saving off, it stays locked while filling is
    // free.
    click(p->c_AutoDict);
    EXPECT_FALSE(p->c_AutoFill->isEnabled());
    EXPECT_FALSE(p->c_AutoSave->isEnabled());
    EXPECT_FALSE(p->e_CharCount->isEnabled());
    click(p->c_AutoDict);
    click(p->c_AutoSave);
    EXPECT_TRUE(p->c_AutoFill->isEnabled());
    EXPECT_FALSE(p->e_CharCount->isEnabled());

    // A surname added and "Anuluj": offered in this run, not stored.
    ParamsPagesDialogs().InputQuery = [](const QString& Caption, const QString& Prompt, QString& Value) {
        EXPECT_EQ(Caption, u"Dodawanie tekstu dla \"Nazwiska\""_s);
        EXPECT_EQ(Prompt, u"Wpisz nowy tekst:"_s);
        Value = u"Wiśniewska"_s;
        return true;
    };
    // The count of one relies on no surname having been in the dictionary before. The hook also
    // checks that the caption names the kind of text chosen in the box.
    click(p->bAdd);
    EXPECT_EQ(p->lb_Texts->count(), 1);
    QPointer<TForm_ApliParams> gone = d;
    click(d->b_Cancel);
    EXPECT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }));
    // The dictionary lives in memory apart from the settings: the cancelled dialog has changed the
    // first but not the second. Its key is "nazwisko", while the box shows "Nazwiska".
    EXPECT_TRUE(AutoComplementDictionary().ValueExists(u"nazwisko"_s, u"Wiśniewska"_s));
    EXPECT_FALSE(ApliParams()->ReadSectionValue(u"Dict"_s, u"1"_s).toString().contains(u"Wiśniewska"_s));

    // "PESEL" switched off and applied: the stored dictionary holds the lock.
    d = open();
    p = page<TFrame_DictParams>(d);
    p->cbSymbole->setCurrentIndex(p->cbSymbole->findText(u"PESEL"_s));
    EXPECT_FALSE(p->c_KeyLock->isChecked());
    click(p->c_KeyLock);
    click(p->c_AutoFill);
    ok(d);
    TStringList stored;
    // The dictionary is stored as one comma-separated text. Split into lines it has section
    // headers in brackets, locks as key=1 and texts as the text followed by an equals sign.
    stored.SetCommaText(ApliParams()->ReadSectionValue(u"Dict"_s, u"1"_s).toString());
    EXPECT_GE(stored.IndexOf(u"[KeyLock]"_s), 0);
    EXPECT_GE(stored.IndexOf(u"pesel=1"_s), 0);
    // The surname added in the cancelled dialog is stored now, because OK writes the whole
    // dictionary as it stands in memory.
    EXPECT_GE(stored.IndexOf(u"Wiśniewska="_s), 0);
    EXPECT_TRUE(IsAutoComplementKeyLocked(u"pesel"_s));
    EXPECT_FALSE(AutoComplementFillSwitch());
    EXPECT_EQ(param(u"AutoFill"_s), u"false"_s);
}

// The box that adds a text shows its whole title (beside the window's icon and buttons) and
// room for a text of a few words.
TEST_F(OptionsDialog, TheAddBoxShowsItsWholeTitleAndRoomForTheText)
{
    TForm_ApliParams* d = open();
    auto* p = page<TFrame_DictParams>(d);
    // Looks for the kind with the longest name, since it makes the longest title and so the
    // hardest case for the width of the box.
    int longest = 0;
    for (int i = 0; i < p->cbSymbole->count(); ++i)
        if (p->cbSymbole->itemText(i).size() > p->cbSymbole->itemText(longest).size())
            longest = i;
    p->cbSymbole->setCurrentIndex(longest);
    const QString caption = u"Dodawanie tekstu dla \""_s + p->cbSymbole->currentText() + u'"';
    const ScopedHook dialogs(ParamsPagesDialogs());
    // With no hook set the page opens its real input box, which is what this test measures.
    ParamsPagesDialogs().InputQuery = {};
    const int before = p->lb_Texts->count();
    bool seen = false;
    // Must be armed before the click: the box is modal and the click does not return until it
    // closes. The zero timer fires inside the box's own event loop, and the locals captured by
    // reference are still alive there.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        if (!box) {
            ADD_FAILURE() << "the box is not open";
            return;
        }
        // Shows that the checks really ran. If no box opened, the lambda would leave early and the
        // expectation after the click would fail.
        seen = true;
        EXPECT_EQ(box->windowTitle(), caption);
        const QFontMetrics m(box->font());
        // Four line heights beyond the title's text leave room for the window's icon and buttons,
        // and grow with the font.
        EXPECT_GE(box->width(), m.horizontalAdvance(caption) + 4 * m.height());
        const auto* edit = box->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        EXPECT_GE(edit->width(), 40 * m.averageCharWidth());
        // Closes the box and so lets the blocked click return. A cancelled box must add nothing,
        // as the unchanged count confirms.
        box->reject();
    });
    click(p->bAdd);
    EXPECT_TRUE(seen);
    EXPECT_EQ(p->lb_Texts->count(), before);
}

TEST_F(OptionsDialog, ADictionaryTextEditedToNothingIsTakenOff)
{
    TForm_ApliParams* d = open();
    auto* p = page<TFrame_DictParams>(d);
    // A dictionary no other test fills: the dictionary lives as long as the process.
    p->cbSymbole->setCurrentIndex(p->cbSymbole->findText(u"Urzędy pocztowe"_s));
    ASSERT_EQ(p->lb_Texts->count(), 0);
    QString answer;
    const ScopedHook dialogs(ParamsPagesDialogs());
    ParamsPagesDialogs().InputQuery = [&](const QString&, const QString&, QString& Value) {
        Value = answer;
        return true;
    };
    for (const QString& name : {u"Bolesławiec"_s, u"Kraków"_s, u"Zgorzelec"_s}) {
        answer = name;
        click(p->bAdd);
    }
    // Row 1 is the second of the three texts. An empty answer accepted for it means removal, not
    // an entry without text.
    p->lb_Texts->setCurrentRow(1);
    answer.clear();
    click(p->bEdit);
    QStringList listed;
    for (int i = 0; i < p->lb_Texts->count(); ++i)
        listed << p->lb_Texts->item(i)->text();
    EXPECT_EQ(listed, (QStringList{u"Bolesławiec"_s, u"Zgorzelec"_s}));
    // The selection stays on row 1, which now holds the text that followed the removed one.
    EXPECT_EQ(p->lb_Texts->currentRow(), 1);
    TStringList texts;
    AutoComplementDictionary().ReadSection(u"poczta"_s, texts);
    EXPECT_EQ(texts.ToStringList(), (QStringList{u"Bolesławiec"_s, u"Zgorzelec"_s}));
    ok(d);
    TStringList stored;
    stored.SetCommaText(ApliParams()->ReadSectionValue(u"Dict"_s, u"1"_s).toString());
    // An entry with empty text would be stored as a bare equals sign, so its absence is checked as
    // well as that of the old text.
    EXPECT_LT(stored.IndexOf(u"="_s), 0);
    EXPECT_LT(stored.IndexOf(u"Kraków="_s), 0);
}

TEST_F(OptionsDialog, FoldersAndWhereTheParametersAreKept)
{
    TForm_ApliParams* d = open();
    auto* p = page<TFrame_FoldersParams>(d);
    EXPECT_EQ(p->e_DocDir->text(), GetPersonalFolder() + u"Dokumenty ZAv/"_s);
    EXPECT_FALSE(p->e_DefDir->isVisible());
    click(p->b_advenced);
    EXPECT_TRUE(p->p_Advenced->isVisible());
    EXPECT_FALSE(p->c_DefUserAppDataDir->isEnabled());
    // Keeping the parameters in files opens up the choice of folder. The edit itself stays locked
    // until the box for the default folder is unticked, and the local folder's edit is not
    // affected by that.
    click(p->rg_parApp_Files);
    EXPECT_TRUE(p->c_DefUserAppDataDir->isEnabled());
    EXPECT_FALSE(p->e_UserAppDataDir->isEnabled());
    click(p->c_DefUserAppDataDir);
    EXPECT_TRUE(p->e_UserAppDataDir->isEnabled());
    EXPECT_FALSE(p->e_LocalAppDataDir->isEnabled());
    // Back to the registry, so that OK does not move the parameters into files; the last check of
    // the test confirms it.
    click(p->rg_parApp_Registry);

    QTemporaryDir docs;
    QTemporaryDir office;
    // Both folders really exist and can be written, so the page accepts them. They outlive the
    // checks, being locals of the test.
    p->e_DocDir->setText(docs.path());
    p->e_BRDir->setText(office.path());
    ok(d);
    // The documents folder comes back with a slash added at the end, while the office folder is
    // kept as typed.
    EXPECT_EQ(ReadDocumentsDir(false), docs.path() + u'/');
    QString br;
    GetBRDirSetting(br);
    EXPECT_EQ(br, office.path());
    EXPECT_FALSE(ApliParams()->IniFileInUserAppDataFolder());
}

// A folder typed that the program cannot use is told before anything of the page is kept.
TEST_F(OptionsDialog, AFolderThatIsNotThereOrCannotBeWrittenIsToldAndNotKept)
{
    QTemporaryDir docs;
    // A name inside a fresh temporary folder, so it is certain not to exist.
    const QString missing = docs.filePath(u"brak"_s);
    const QString aFile = docs.filePath(u"plik"_s);
    // Makes an empty file: the path then exists but is no folder, and must be refused with the
    // same words as a missing one.
    QFile(aFile).open(QIODevice::WriteOnly);
    // Each row names the edit by its object name, the text typed into it and the message expected.
    const struct {
        const char* edit;
        QString typed, told;
    } cases[] = {
        {"e_DocDir", missing, u"Folder \"%1\" nie istnieje !"_s.arg(missing)},
        {"e_DocDir", aFile, u"Folder \"%1\" nie istnieje !"_s.arg(aFile)},
        // Not even the system's administrator makes files here.
        {"e_DocDir", u"/proc"_s, u"W folderze \"/proc\" nie można zapisywać plików !"_s},
        {"e_BRDataDir", missing, u"Folder \"%1\" nie istnieje !"_s.arg(missing)},
    };
    // Taken before the first case, as the value every refused entry must leave in place.
    const QString documents = ReadDocumentsDir(false);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        TForm_ApliParams* d = open();
        auto* p = page<TFrame_FoldersParams>(d);
        auto* edit = p->findChild<QLineEdit*>(QString::fromLatin1(c.edit));
        ASSERT_NE(edit, nullptr);
        edit->setText(c.typed);
        // The answerer keeps the questions of all cases, so each one checks that exactly one was
        // added and reads the last.
        const size_t asked = answers->asked().size();
        // OK is refused and the dialog stays open; the case closes it with Cancel afterwards and
        // waits, so that the next starts with a new dialog.
        QTest::mouseClick(d->b_OK, Qt::LeftButton);
        ASSERT_EQ(answers->asked().size(), asked + 1);
        EXPECT_EQ(answers->asked().back().question.text, c.told);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(ReadDocumentsDir(false), documents);
        QString brData;
        GetBRDataDirSetting(brData);
        EXPECT_TRUE(brData.isEmpty());
        QPointer<TForm_ApliParams> gone = d;
        QTest::mouseClick(d->b_Cancel, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }));
    }
}

TEST_F(OptionsDialog, UpdateCheckBoxKeepsAnUndecidedSetting)
{
    TForm_ApliParams* d = open();
    auto* p = page<TFrame_InternetParams>(d);
    // The middle state stands for a setting the user has not decided. Storing it must write
    // nothing, so that the setting remains invalid and not false or zero.
    EXPECT_EQ(p->c_AutoUpdate->checkState(), Qt::PartiallyChecked);
    click(d->b_Use);
    EXPECT_FALSE(ApliParams()->GetParam(u"AutoUpdate"_s).isValid());
    p->c_AutoUpdate->setCheckState(Qt::Checked);
    click(d->b_Use);
    // The stored numbers are the setting's own, not Qt's check states: ticked gives 2 and unticked
    // 1, whereas Qt::Unchecked is 0.
    EXPECT_EQ(param(u"AutoUpdate"_s), u"2"_s);
    p->c_AutoUpdate->setCheckState(Qt::Unchecked);
    ok(d);
    EXPECT_EQ(param(u"AutoUpdate"_s), u"1"_s);
}

TEST_F(OptionsDialog, DocumentDefaultsReachEveryOpenDocumentThatFollowsThem)
{
    // This document gets a colour of its own before the dialog opens, so the new default colour
    // must pass it by.
    TFormulData* own = second->Frame().Controller().GetDocument(0);
    own->SetOwnFontColor(true);
    own->SetFontColor(0x00FF00);
    TForm_ApliParams* d = open();
    auto* p = page<TFrame_DocParams>(d);
    EXPECT_TRUE(p->c_UpperCaseDef->isChecked());
    EXPECT_EQ(p->e_FontsDoc->Text(), u"Arial"_s);   // named, whether or not the system has it
    EXPECT_FALSE(p->r_Blue->isChecked());
    click(p->r_Blue);
    click(p->b_FontsBDoc);
    click(p->c_UpperCaseDef);
    ok(d);
    EXPECT_EQ(param(u"FontColorDoc"_s), QString::number(DocFontBlue));
    EXPECT_EQ(param(u"FontStyleDoc"_s), u"1"_s);
    EXPECT_EQ(param(u"FontNameDoc"_s), u"Arial"_s);
    EXPECT_EQ(param(u"UpperCaseDef"_s), u"false"_s);
    // The first window's document has nothing of its own and takes both colour and style, and is
    // marked as changed.
    TFormulData* follows = first->Frame().Controller().GetDocument(0);
    EXPECT_EQ(follows->FontColor(), DocFontBlue);
    EXPECT_EQ(follows->FontStyle(), 1);
    EXPECT_TRUE(follows->Changed());
    EXPECT_EQ(own->FontColor(), 0x00FF00);
    // Ownership goes by property: the document with its own colour keeps that, yet still takes the
    // bold style from the defaults.
    EXPECT_EQ(own->FontStyle(), 1);
}

// Blue is kept in the settings: after a restart the open dialog still shows it and new
// documents are drawn in it. A colour the documents do not keep of their own changes no set.
TEST_F(OptionsDialog, BlueHoldsAfterARestartAndOkChangesOnlySetsWhoseStoredValuesChange)
{
    TForm_ApliParams* d = open();
    click(page<TFrame_DocParams>(d)->r_Blue);
    ok(d);
    for (TForm_FormWindow* w : {first.data(), second.data()}) {
        EXPECT_EQ(w->Frame().Controller().GetDocument(0)->FontColor(), DocFontBlue);
        // Both documents now draw in blue, but no set counts as changed, because a colour taken
        // from the defaults is not stored with the document.
        EXPECT_FALSE(w->Frame().SetChanged());
    }

    // The restart: the settings are read again from where they are kept.
    FreeApliParams();
    ClearParamsPages();
    RegisterParamsPages();
    EXPECT_EQ(param(u"FontColorDoc"_s), QString::number(DocFontBlue));
    QPointer<TForm_FormWindow> fresh = new TForm_FormWindow;
    fresh->show();
    TFormulData* made = fresh->Frame().Controller().LoadDefinition(QDir(defs.path()).filePath(u"MAIN_1.AFDef"_s),
                                                                   nullptr, false, true, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->FontColor(), DocFontBlue);
    EXPECT_FALSE(made->OwnFontColor());
    // Loading may leave its own mark on the set. Cleared here, the flag shows only what the
    // dialogs opened below do.
    fresh->Frame().Controller().SetSetChanged(false);

    d = open();
    auto* p = page<TFrame_DocParams>(d);
    EXPECT_TRUE(p->r_Blue->isChecked());
    EXPECT_EQ(p->e_FontsDoc->Text(), u"Arial"_s);
    ok(d);   // nothing touched
    EXPECT_FALSE(fresh->Frame().SetChanged());
    EXPECT_EQ(param(u"FontNameDoc"_s), u"Arial"_s);

    // A font that is stored with the documents does change them.
    d = open();
    // Italic is style 2, as bold was 1. Unlike the colour it is stored with the documents, so this
    // time the set must be marked as changed.
    click(page<TFrame_DocParams>(d)->b_FontsIDoc);
    ok(d);
    EXPECT_TRUE(fresh->Frame().SetChanged());
    EXPECT_EQ(made->FontStyle(), 2);
    delete fresh.data();
}

} // namespace
