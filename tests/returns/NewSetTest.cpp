// Building and changing a set of the built-in forms in the tax-return window, with a
// stand-in for the wizard that chooses as the wizard does.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <vector>

#include "formengine/UCalcQueue.h"
#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UFolders.h"
#include "platform/Questions.h"
#include "platform/SettingsStore.h"
#include "returns/UAttachmentModule.h"
#include "returns/UReturnModule.h"
#include "docwindow/FormWindows_Form.h"
#include "docwindow/FormulWindow_Frame.h"
#include "pitwindow/PITWindow_Form.h"
#include "pitwindow/UDocumentList.h"
#include "docwindow/UFormulWindowController.h"
#include "SetInWindow.h"
#include "UndoStepCheck.h"
#include "pitwindow/UShortCaption.h"
#include "../OwnSavedSet.h"
#include "../shell/WindowSteps.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulEditor.h"

using namespace Qt::StringLiterals;

namespace {

struct Entry {
    QString Symbol;
    QString Project;
    QVector<int> Links;
};

// The filing choice as the wizard reports it.
struct Flags {
    bool Alone = false, Jointly = false, Jointly6a = false, SingleParent = false, Separately = false,
         Separation = false;
    bool operator==(const Flags&) const = default;
};

const QString kNip = u"1234563218"_s;

struct NewSetWindow : ::testing::Test {
    QTemporaryDir root;
    std::shared_ptr<Questions::ScriptedAnswerer> answers = std::make_shared<Questions::ScriptedAnswerer>();
    Questions::ScopedAnswerer scope{answers};
    TPITWindowServices savedServices;
    QPointer<TForm_PITWindow> window;

    // What the stand-in wizard answers next, and what it was given last.
    bool accept = true;
    std::vector<Entry> choice;
    Flags chosen;
    QStringList payer;
    int runs = 0;
    bool givenModify = false;
    std::vector<Entry> given;
    Flags givenFlags;

    void SetUp() override
    {
        SettingsStore::setRootFolder(root.filePath(u"reg"_s));
        RedirectSpecialFolders(root.filePath(u"folders"_s));
        FreeApliParams();
        RegisterReturnModules();
        RegisterAttachmentModules();
        // "Nie" to every save question unless a test says otherwise.
        answers->setFallback(Questions::Button::No);
        savedServices = PITWindowServices();
        PITWindowServices().SetShortCaptionByAlias = &SetShortCaptionByAlias;
        PITWindowServices().RunNewReturnWizard = [this](TForm_PITWindow*, TDocumentList* Documents, bool Modify,
                                                        bool& Alone, bool& Jointly, bool& Jointly6a,
                                                        bool& SingleParent, bool& Separately, bool& Separation,
                                                        TStringList* PayerData) {
            ++runs;
            givenModify = Modify;
            given.clear();
            for (int i = 0; i < Documents->Count(); ++i)
                given.push_back({Documents->GetSymbol(i), Documents->GetProjectSymbol(i), Documents->GetItem(i)->Links});
            givenFlags = {Alone, Jointly, Jointly6a, SingleParent, Separately, Separation};
            if (PayerData) {
                PayerData->Clear();
                for (const QString& l : payer)
                    PayerData->Add(l);
            }
            if (!accept)
                return false;
            Documents->Clear();
            for (const Entry& e : choice)
                Documents->Add(e.Symbol, e.Project, e.Links);
            Alone = chosen.Alone;
            Jointly = chosen.Jointly;
            Jointly6a = chosen.Jointly6a;
            SingleParent = chosen.SingleParent;
            Separately = chosen.Separately;
            Separation = chosen.Separation;
            return true;
        };
        window = new TForm_PITWindow;
        window->resize(1000, 760);
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    void TearDown() override
    {
        const std::vector<TForm_FormWindow*> windows = FormWindowList();
        for (TForm_FormWindow* w : windows)
            delete w;
        PITWindowServices() = savedServices;
        FreeApliParams();
        RedirectSpecialFolders({});
        SettingsStore::setRootFolder({});
    }

    TFrame_FormulWindow& frame() { return window->Frame(); }
    // The messages shown from question From on, the save question left out.
    QStringList said(size_t From)
    {
        QStringList texts;
        for (size_t i = From; i < answers->asked().size(); ++i)
            if (answers->asked()[i].question.text != u"Czy zapisać zmienione dane w formularzach ?"_s)
                texts << answers->asked()[i].question.text;
        return texts;
    }
    TFormulWindowController& set() { return frame().Controller(); }
    TFormulData* doc(const QString& Alias) { return setinwindow::DocumentByAlias(frame(), Alias); }
    QStringList aliases() { return setinwindow::DocumentAliases(frame()); }
    QStringList tabs() { return setinwindow::TabCaptions(frame()); }
    static QString text(TFormulData* D, const QString& Symbol) { return setinwindow::FieldText(D, Symbol); }
    static void type(TFormulData* D, const QString& Symbol, const QString& Text)
    {
        setinwindow::TypeField(D, Symbol, Text);
    }
    bool newSet(std::vector<Entry> Choice, Flags Mode = {true})
    {
        choice = std::move(Choice);
        chosen = Mode;
        return window->NewReturnSet();
    }
    bool modify(std::vector<Entry> Choice, Flags Mode = {true})
    {
        choice = std::move(Choice);
        chosen = Mode;
        return window->FormulWindowmenu_AddClick();
    }
    // PIT-37 with NIP and names typed, and three PIT/O with a donee typed in each.
    void pit37WithThreePitO()
    {
        ASSERT_TRUE(newSet({{u"PIT37_12"_s, u"PIT37_12"_s, {}},
                            {u"PITO_Z1"_s, u"PITO_15"_s, {0}},
                            {u"PITO_Z2"_s, u"PITO_15"_s, {0}},
                            {u"PITO_Z3"_s, u"PITO_15"_s, {0}}}));
        ASSERT_EQ(aliases(), QStringList({u"PIT37_12"_s, u"PITO_Z1"_s, u"PITO_Z2"_s, u"PITO_Z3"_s}));
        type(doc(u"PIT37_12"_s), u"1"_s, kNip);
        type(doc(u"PIT37_12"_s), u"9"_s, u"Kowalski"_s);
        type(doc(u"PIT37_12"_s), u"10"_s, u"Jan"_s);
        for (const QString& a : {u"PITO_Z1"_s, u"PITO_Z2"_s, u"PITO_Z3"_s})
            type(doc(a), u"42"_s, u"Obdarowany "_s + a);
        set().AddUndo(QString());
    }
};

} // namespace

// Field "1005" of every form takes the mode code and field "6" of the return its boxes.
TEST_F(NewSetWindow, TheFilingModeGoesIntoEveryFormAndTheReturnsBoxes)
{
    const std::vector<Entry> alone{{u"PIT37_12"_s, u"PIT37_12"_s, {}}, {u"PITO_Z1"_s, u"PITO_15"_s, {0}}};
    const std::vector<Entry> joint{{u"PIT36_12"_s, u"PIT36_12"_s, {}},
                                   {u"PITO_Z1"_s, u"PITO_15"_s, {0}},
                                   {u"PITB_Z1"_s, u"PITB_10"_s, {0}},
                                   {u"PITB_M_Z1"_s, u"PITB_10"_s, {0}}};
    const std::vector<Entry> separate{{u"PIT37_12"_s, u"PIT37_12"_s, {}},
                                      {u"PIT37_12_M"_s, u"PIT37_12"_s, {}},
                                      {u"PITO_Z1"_s, u"PITO_15"_s, {0}},
                                      {u"PITO_M_Z1"_s, u"PITO_15"_s, {1}}};
    struct Case {
        Flags Mode;
        const std::vector<Entry>& Set;
        QString Code;
        QString Boxes;
        QStringList Tabs;
    };
    const std::vector<Case> cases{
        {{true}, alone, u"1"_s, u"01"_s, {u"PIT-37"_s, u"PIT/O"_s}},
        {{false, false, false, true}, alone, u"2"_s, u"00001"_s, {u"PIT-37"_s, u"PIT/O"_s}},
        {{false, true}, joint, u"3"_s, u"001"_s, {u"PIT-36"_s, u"PIT/B podatnika"_s, u"PIT/B małżonka"_s, u"PIT/O"_s}},
        {{false, true, true}, joint, u"6"_s, u"0001"_s,
         {u"PIT-36"_s, u"PIT/B podatnika"_s, u"PIT/B małżonka"_s, u"PIT/O"_s}},
        {{false, false, false, false, true}, separate, u"4"_s, u"01"_s,
         {u"PIT-37 męża"_s, u"PIT/O do: PIT-37 męża"_s, u"PIT-37 żony"_s, u"PIT/O do: PIT-37 żony"_s}},
        {{false, false, false, false, true, true}, separate, u"5"_s, u"01"_s,
         {u"PIT-37 męża"_s, u"PIT/O do: PIT-37 męża"_s, u"PIT-37 żony"_s, u"PIT/O do: PIT-37 żony"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Code.toStdString());
        ASSERT_TRUE(newSet(c.Set, c.Mode));
        EXPECT_FALSE(givenModify);
        EXPECT_EQ(givenFlags, Flags{});   // a new set starts from nothing
        EXPECT_TRUE(given.empty());
        QStringList chosenAliases;
        for (const Entry& e : c.Set)
            chosenAliases << e.Symbol;
        ASSERT_EQ(aliases(), chosenAliases);
        const QString ret = c.Set[0].Symbol;
        for (int i = 0; i < set().DocumentCount(); ++i)
            EXPECT_EQ(text(set().GetDocument(i), u"1005"_s), c.Code) << i;
        EXPECT_EQ(text(doc(ret), u"6"_s), c.Boxes);
        if (TFormulData* spouse = doc(ret + u"_M"_s)) {
            EXPECT_EQ(text(spouse, u"6"_s), c.Boxes);
            EXPECT_EQ(doc(ret)->FindLinkedDataByAlias(ret + u"_M"_s), spouse);
        }
        EXPECT_EQ(doc(u"PITO_Z1"_s)->GetMainData(0), doc(ret));
        // Attachments follow their return.
        QStringList captions = tabs();
        ASSERT_FALSE(captions.isEmpty());
        EXPECT_EQ(captions[0], c.Tabs[0]);
        captions.sort();
        QStringList expected = c.Tabs;
        expected.sort();
        EXPECT_EQ(captions, expected);
        // One fresh undo entry for the new set, which counts as unchanged.
        EXPECT_EQ(set().UndoCount(), 1);
        EXPECT_FALSE(set().IsSetChanged());
        EXPECT_EQ(frame().FormulData1().Title(), u"Nowe zeznanie(a) podatkowe"_s);
        EXPECT_TRUE(window->isEnabled());
    }
}

// The rental PIT-28 is the business form with "N" in field "1006", and the modify command
// offers it to the wizard as the rental form again.
TEST_F(NewSetWindow, TheRentalPit28IsThePit28MarkedN)
{
    ASSERT_TRUE(newSet({{u"PIT28N_13"_s, u"PIT28_13"_s, {}}, {u"PITO_28_Z1"_s, u"PITO_15"_s, {0}}}));
    ASSERT_EQ(aliases(), QStringList({u"PIT28_13"_s, u"PITO_28_Z1"_s}));
    TFormulData* pit28 = doc(u"PIT28_13"_s);
    EXPECT_EQ(pit28->FormSymbol(), u"PIT28_13"_s);
    EXPECT_EQ(text(pit28, u"1006"_s), u"N"_s);
    EXPECT_EQ(tabs(), QStringList({u"PIT-28"_s, u"PIT/O"_s}));
    type(pit28, u"1"_s, kNip);

    ASSERT_TRUE(modify({{u"PIT28N_13"_s, u"PIT28_13"_s, {}}, {u"PITO_28_Z1"_s, u"PITO_15"_s, {0}}}));
    EXPECT_TRUE(givenModify);
    ASSERT_EQ(given.size(), 2u);
    EXPECT_EQ(given[0].Symbol, u"PIT28N_13"_s);
    EXPECT_EQ(given[0].Project, u"PIT28_13"_s);
    EXPECT_EQ(given[1].Symbol, u"PITO_28_Z1"_s);
    EXPECT_TRUE(given[1].Links.isEmpty());
    EXPECT_EQ(givenFlags, Flags{true});
    // The same document, still the rental form, with what was typed.
    EXPECT_EQ(doc(u"PIT28_13"_s), pit28);
    EXPECT_EQ(text(pit28, u"1006"_s), u"N"_s);
    EXPECT_EQ(text(pit28, u"1"_s), kNip);

    // Chosen as the business form it loses the mark.
    ASSERT_TRUE(modify({{u"PIT28_13"_s, u"PIT28_13"_s, {}}}));
    EXPECT_EQ(given[0].Symbol, u"PIT28N_13"_s);
    EXPECT_EQ(doc(u"PIT28_13"_s), pit28);
    EXPECT_TRUE(text(pit28, u"1006"_s).isEmpty());
    EXPECT_EQ(aliases(), QStringList({u"PIT28_13"_s}));
}

// Dropping the third of three PIT/O: it goes, the others and the return keep what was typed,
// and one undo brings the three back.
TEST_F(NewSetWindow, ModifyDropsOnePitOAndTheRestKeepTheirData)
{
    pit37WithThreePitO();
    TFormulData* first = doc(u"PITO_Z1"_s);
    ASSERT_TRUE(modify({{u"PIT37_12"_s, u"PIT37_12"_s, {}},
                        {u"PITO_Z1"_s, u"PITO_15"_s, {0}},
                        {u"PITO_Z2"_s, u"PITO_15"_s, {0}}}));
    ASSERT_EQ(given.size(), 4u);
    EXPECT_EQ(given[3].Symbol, u"PITO_Z3"_s);
    EXPECT_EQ(given[3].Project, u"PITO_15"_s);
    EXPECT_EQ(aliases(), QStringList({u"PIT37_12"_s, u"PITO_Z1"_s, u"PITO_Z2"_s}));
    EXPECT_EQ(doc(u"PITO_Z1"_s), first);
    EXPECT_EQ(text(doc(u"PITO_Z1"_s), u"42"_s), u"Obdarowany PITO_Z1"_s);
    EXPECT_EQ(text(doc(u"PITO_Z2"_s), u"42"_s), u"Obdarowany PITO_Z2"_s);
    EXPECT_EQ(text(doc(u"PIT37_12"_s), u"9"_s), u"Kowalski"_s);
    EXPECT_EQ(doc(u"PIT37_12"_s)->SubDataCount(), 2);
    EXPECT_EQ(tabs(), QStringList({u"PIT-37"_s, u"PIT/O"_s, u"drugi PIT/O"_s}));
    // Changed, so the save question will come.
    EXPECT_TRUE(set().IsSetChanged());
    EXPECT_EQ(set().UndoLabel(), u"Zmień zeznanie i załączniki"_s);

    set().Undo();
    EXPECT_EQ(aliases(), QStringList({u"PIT37_12"_s, u"PITO_Z1"_s, u"PITO_Z2"_s, u"PITO_Z3"_s}));
    EXPECT_EQ(tabs(), QStringList({u"PIT-37"_s, u"PIT/O"_s, u"drugi PIT/O"_s, u"trzeci PIT/O"_s}));
    EXPECT_EQ(text(doc(u"PITO_Z3"_s), u"42"_s), u"Obdarowany PITO_Z3"_s);
    EXPECT_EQ(doc(u"PITO_Z3"_s)->GetMainData(0), doc(u"PIT37_12"_s));
}

// Detaching a document, attaching it, adding one through the change of the set and deleting
// one are steps of the set's structure: each undone and redone puts back the documents with
// their links, and the set saved then reads back so.
TEST_F(NewSetWindow, StructuralStepsUndoneAndRedoneKeepTheLinksThroughTheSavedSet)
{
    ASSERT_TRUE(newSet({{u"PIT37_12"_s, u"PIT37_12"_s, {}}, {u"PITO_Z1"_s, u"PITO_15"_s, {0}}}));
    set().AddUndo(QString());
    frame().OnSelectMainData = [this](const std::vector<TFormulData*>&, QString& Alias) {
        Alias = u"PITO_Z1"_s;
        return doc(u"PIT37_12"_s);
    };
    // Each document as its form and the forms it is attached to, in form order.
    const auto linksOf = [](const std::vector<TFormulData*>& Docs) {
        QStringList list;
        for (TFormulData* d : Docs) {
            QString line = d->FormSymbol() + u" do:"_s;
            for (int i = 0; i < d->MainDataCount(); ++i)
                line += u' ' + d->GetMainData(i)->FormSymbol();
            list << line;
        }
        list.sort();
        return list;
    };
    const auto links = [&] { return linksOf(frame().DocumentList()); };
    const QString file = root.filePath(u"zestaw.ZEFO2007NG"_s);
    const auto savedLinks = [&] {
        set().SetDataFileName(file);
        QAction* save = frame().Command(u"menu_Save"_s);
        if (!QTest::qWaitFor([&] { return save->isEnabled(); }))
            return QStringList{u"<no save>"_s};
        save->trigger();
        TFormulWindowController reopened;
        if (!reopened.LoadDataFile(file, false, nullptr, true, false, true))
            return QStringList{u"<not read>"_s};
        std::vector<TFormulData*> docs;
        for (int i = 0; i < reopened.DocumentCount(); ++i)
            docs.push_back(reopened.GetDocument(i));
        return linksOf(docs);
    };
    const auto onPitO = [&](const QString& Command, bool Confirmed = false) {
        return [&, Command, Confirmed] {
            for (TFormulData* d : frame().DocumentList())
                if (d->FormSymbol() == u"PITO_15"_s)
                    frame().ShowDocument(d);
            if (Confirmed)
                answers->enqueue(Questions::Button::Yes);
            frame().Command(Command)->trigger();
        };
    };
    const struct {
        QString label;
        std::function<void()> run;
        QStringList after;
    } steps[] = {
        {u"Odłącz od głównego"_s, onPitO(u"menu_DisconnectSubForm"_s), {u"PIT37_12 do:"_s, u"PITO_15 do:"_s}},
        {u"Załącz do głównego"_s, onPitO(u"menu_ConnectToMainForm"_s), {u"PIT37_12 do:"_s, u"PITO_15 do: PIT37_12"_s}},
        {u"Zmień zeznanie i załączniki"_s,
         [&] {
             ASSERT_TRUE(modify({{u"PIT37_12"_s, u"PIT37_12"_s, {}},
                                 {u"PITO_Z1"_s, u"PITO_15"_s, {0}},
                                 {u"PITD"_s, u"PITD_19"_s, {0}}}));
         },
         {u"PIT37_12 do:"_s, u"PITD_19 do: PIT37_12"_s, u"PITO_15 do: PIT37_12"_s}},
        {u"Odłącz od głównego"_s, onPitO(u"menu_DisconnectSubForm"_s),
         {u"PIT37_12 do:"_s, u"PITD_19 do: PIT37_12"_s, u"PITO_15 do:"_s}},
        {u"Usuń"_s, onPitO(u"menu_DocDelete"_s, true), {u"PIT37_12 do:"_s, u"PITD_19 do: PIT37_12"_s}},
    };
    QString lastLabel;
    for (const auto& step : steps) {
        SCOPED_TRACE(qPrintable(step.label));
        const QStringList before = links();
        step.run();
        EXPECT_EQ(links(), step.after);
        EXPECT_EQ(set().UndoLabel(), step.label);
        EXPECT_EQ(savedLinks(), step.after);

        set().Undo();
        EXPECT_EQ(links(), before);
        EXPECT_EQ(set().UndoLabel(), lastLabel);
        EXPECT_TRUE(set().CanRedo());
        EXPECT_EQ(savedLinks(), before);

        set().Redo();
        EXPECT_EQ(links(), step.after);
        EXPECT_EQ(set().UndoLabel(), step.label);
        EXPECT_EQ(savedLinks(), step.after);
        lastLabel = step.label;
    }
}

// A PIT/D added to the open return is attached to it and takes its identification.
TEST_F(NewSetWindow, ModifyAddsAnAttachmentAndKeepsWhatWasTyped)
{
    pit37WithThreePitO();
    TFormulData* ret = doc(u"PIT37_12"_s);
    const QList<undocheck::TSeen> seen = undocheck::See(set());
    ASSERT_TRUE(modify({{u"PIT37_12"_s, u"PIT37_12"_s, {}},
                        {u"PITO_Z1"_s, u"PITO_15"_s, {0}},
                        {u"PITO_Z2"_s, u"PITO_15"_s, {0}},
                        {u"PITO_Z3"_s, u"PITO_15"_s, {0}},
                        {u"PITD"_s, u"PITD_19"_s, {0}}}));
    // Each document the wizard changed is taken again by the steps after it.
    undocheck::ExpectChangesMarked(seen);
    undocheck::ExpectLastStepHoldsSet(set());
    EXPECT_EQ(aliases(), QStringList({u"PIT37_12"_s, u"PITO_Z1"_s, u"PITO_Z2"_s, u"PITO_Z3"_s, u"PITD"_s}));
    EXPECT_EQ(doc(u"PIT37_12"_s), ret);
    EXPECT_EQ(text(ret, u"9"_s), u"Kowalski"_s);
    EXPECT_EQ(text(doc(u"PITO_Z3"_s), u"42"_s), u"Obdarowany PITO_Z3"_s);
    TFormulData* pitd = doc(u"PITD"_s);
    ASSERT_EQ(pitd->MainDataCount(), 1);
    EXPECT_EQ(pitd->GetMainData(0), ret);
    EXPECT_EQ(text(pitd, u"1"_s), kNip);
    EXPECT_EQ(text(pitd, u"4"_s), u"Kowalski"_s);
    EXPECT_EQ(text(pitd, u"1005"_s), u"1"_s);
    EXPECT_EQ(tabs(), QStringList({u"PIT-37"_s, u"PIT/D"_s, u"PIT/O"_s, u"drugi PIT/O"_s, u"trzeci PIT/O"_s}));
}

// Two taxpayers' sets read into one window, each a PIT-37: a change of the set is that of
// the return on show. The wizard is shown its taxpayer's forms alone, a PIT/O chosen goes to
// that return, and the other taxpayer's forms stay as they are. Adding asks nothing; a change
// that closes a document asks the save question first.
TEST_F(NewSetWindow, AChangeOfTheSetIsThatOfTheReturnOnShow)
{
    ASSERT_TRUE(newSet({{u"PIT37_12"_s, u"PIT37_12"_s, {}}, {u"PITO_Z1"_s, u"PITO_15"_s, {0}}}));
    type(doc(u"PIT37_12"_s), u"1"_s, kNip);
    type(doc(u"PIT37_12"_s), u"9"_s, u"Kowalski"_s);
    type(doc(u"PITO_Z1"_s), u"42"_s, u"Obdarowany Jana"_s);
    TStringList jan;
    set().SaveAllToLines(jan);
    ASSERT_TRUE(newSet({{u"PIT37_12"_s, u"PIT37_12"_s, {}}}));
    type(doc(u"PIT37_12"_s), u"1"_s, u"9876543210"_s);
    type(doc(u"PIT37_12"_s), u"9"_s, u"Nowak"_s);
    TStringList anna;
    set().SaveAllToLines(anna);
    set().ReloadSet(jan.ToStringList());
    ASSERT_TRUE(set().LoadDataFile(QString(), true, &anna, false, true, true));
    frame().DoChangeFormuls();
    ASSERT_EQ(aliases(), QStringList({u"PIT37_12"_s, u"PITO_Z1"_s, u"PIT37_12"_s}));
    TFormulData* janReturn = set().GetDocument(0);
    TFormulData* janPitO = set().GetDocument(1);
    TFormulData* annaReturn = set().GetDocument(2);
    ASSERT_EQ(text(annaReturn, u"9"_s), u"Nowak"_s);
    type(annaReturn, u"10"_s, u"Anna"_s);
    ASSERT_TRUE(set().IsSetChanged());

    // On Jan's PIT/O the wizard sees Jan's forms.
    accept = false;
    ASSERT_TRUE(frame().ShowDocument(janPitO));
    EXPECT_FALSE(modify({}));
    ASSERT_EQ(given.size(), 2u);
    EXPECT_EQ(given[1].Symbol, u"PITO_Z1"_s);

    accept = true;
    ASSERT_TRUE(frame().ShowDocument(annaReturn));
    size_t mark = answers->asked().size();
    ASSERT_TRUE(modify({{u"PIT37_12"_s, u"PIT37_12"_s, {}}, {u"PITO_Z1"_s, u"PITO_15"_s, {0}}}, Flags{false, true}));
    EXPECT_EQ(answers->asked().size(), mark);
    ASSERT_EQ(given.size(), 1u);
    EXPECT_EQ(given[0].Symbol, u"PIT37_12"_s);
    ASSERT_EQ(set().DocumentCount(), 4);
    TFormulData* annaPitO = annaReturn->FindSubDataByAlias(u"PITO_Z1"_s, false);
    ASSERT_NE(annaPitO, nullptr);
    EXPECT_NE(annaPitO, janPitO);
    ASSERT_EQ(annaPitO->MainDataCount(), 1);
    EXPECT_EQ(text(annaPitO, u"1"_s), u"9876543210"_s);
    EXPECT_EQ(text(annaReturn, u"10"_s), u"Anna"_s);
    EXPECT_EQ(text(annaReturn, u"6"_s), u"001"_s);
    // Jan's forms as they were: his PIT/O his alone, his filing mode his own.
    ASSERT_EQ(janPitO->MainDataCount(), 1);
    EXPECT_EQ(janPitO->GetMainData(0), janReturn);
    EXPECT_EQ(text(janPitO, u"42"_s), u"Obdarowany Jana"_s);
    EXPECT_EQ(text(janReturn, u"9"_s), u"Kowalski"_s);
    EXPECT_EQ(text(janReturn, u"1005"_s), u"1"_s);
    EXPECT_EQ(text(janReturn, u"6"_s), u"01"_s);

    // Anna's PIT/O dropped: asked first; "Anuluj" keeps it, "Nie" lets it go and Jan's stays.
    for (const Questions::Button answer : {Questions::Button::Cancel, Questions::Button::No}) {
        mark = answers->asked().size();
        answers->enqueue(answer);
        EXPECT_EQ(modify({{u"PIT37_12"_s, u"PIT37_12"_s, {}}}, Flags{false, true}), answer == Questions::Button::No);
        ASSERT_EQ(answers->asked().size(), mark + 1);
        EXPECT_EQ(answers->asked().back().question.text, u"Czy zapisać zmienione dane w formularzach ?"_s);
        EXPECT_EQ(set().DocumentCount(), answer == Questions::Button::No ? 3 : 4);
    }
    EXPECT_EQ(annaReturn->SubDataCount(), 0);
    EXPECT_EQ(set().IndexOfDocument(janPitO), 1);
    EXPECT_EQ(text(janPitO, u"42"_s), u"Obdarowany Jana"_s);
}

// PIT-36 in place of PIT-37: the return is replaced, its identification reaches the new
// one through the linked values, and the PIT/O kept moves over with what was typed in it.
TEST_F(NewSetWindow, ReplacingTheReturnCarriesTheIdentificationAndKeepsTheAttachments)
{
    pit37WithThreePitO();
    TFormulData* kept = doc(u"PITO_Z2"_s);
    ASSERT_TRUE(modify({{u"PIT36_12"_s, u"PIT36_12"_s, {}},
                        {u"PITO_Z1"_s, u"PITO_15"_s, {0}},
                        {u"PITO_Z2"_s, u"PITO_15"_s, {0}}}));
    EXPECT_EQ(doc(u"PIT37_12"_s), nullptr);
    TFormulData* pit36 = doc(u"PIT36_12"_s);
    ASSERT_NE(pit36, nullptr);
    EXPECT_EQ(text(pit36, u"1"_s), kNip);
    EXPECT_EQ(text(pit36, u"9"_s), u"Kowalski"_s);
    EXPECT_EQ(text(pit36, u"10"_s), u"Jan"_s);
    EXPECT_EQ(text(pit36, u"1005"_s), u"1"_s);
    EXPECT_EQ(text(pit36, u"6"_s), u"01"_s);
    EXPECT_EQ(doc(u"PITO_Z2"_s), kept);
    EXPECT_EQ(text(kept, u"42"_s), u"Obdarowany PITO_Z2"_s);
    ASSERT_EQ(kept->MainDataCount(), 1);
    EXPECT_EQ(kept->GetMainData(0), pit36);
    EXPECT_EQ(pit36->SubDataCount(), 2);
    EXPECT_EQ(tabs(), QStringList({u"PIT-36"_s, u"PIT/O"_s, u"drugi PIT/O"_s}));
}

// One PIT/D for two returns: loaded once, attached to both, and its caption names both.
// The taxpayer chosen in the wizard reaches every form.
TEST_F(NewSetWindow, APitDOfTwoReturnsIsLoadedOnceAndAttachedToBoth)
{
    payer = {u"1_nazwisko=Nowak"_s, u"1_imie1=Anna"_s};
    ASSERT_TRUE(newSet({{u"PIT37_12"_s, u"PIT37_12"_s, {}},
                        {u"PIT28_13"_s, u"PIT28_13"_s, {}},
                        {u"PITD"_s, u"PITD_19"_s, {0, 1}},
                        {u"PITO_Z1"_s, u"PITO_15"_s, {0}}}));
    ASSERT_EQ(aliases(), QStringList({u"PIT37_12"_s, u"PIT28_13"_s, u"PITD"_s, u"PITO_Z1"_s}));
    TFormulData* pitd = doc(u"PITD"_s);
    ASSERT_EQ(pitd->MainDataCount(), 2);
    EXPECT_EQ(pitd->GetMainData(0), doc(u"PIT37_12"_s));
    EXPECT_EQ(pitd->GetMainData(1), doc(u"PIT28_13"_s));
    EXPECT_TRUE(text(doc(u"PIT28_13"_s), u"1006"_s).isEmpty());
    EXPECT_EQ(text(doc(u"PIT37_12"_s), u"9"_s), u"Nowak"_s);
    EXPECT_EQ(text(doc(u"PIT37_12"_s), u"10"_s), u"Anna"_s);
    EXPECT_EQ(text(pitd, u"4"_s), u"Nowak"_s);
    QStringList captions = tabs();
    captions.sort();
    EXPECT_EQ(captions, QStringList({u"PIT-28"_s, u"PIT-37"_s, u"PIT/D do: PIT-37, PIT-28"_s, u"PIT/O do: PIT-37"_s}));
}

// A single return made in a second window, beside a return changed to joint in the first,
// has nothing of the spouse: neither the spouse's links the joint return was given nor the
// spouse's data the wizard brings.
TEST_F(NewSetWindow, ASingleReturnBesideOneChangedToJointHasNoSpouse)
{
    const auto spouseLinks = [this] {
        const auto links = set().CalcManager().CalcOfData(doc(u"PIT37_12"_s))->FieldLinks();
        QStringList spouse;
        for (int i = 0; i < links->Count(); ++i)
            if (links->GetLinksAt(i).startsWith(u"2@"_s))
                spouse << links->Strings(i);
        return spouse;
    };
    ASSERT_TRUE(newSet({{u"PIT37_12"_s, u"PIT37_12"_s, {}}}));
    ASSERT_TRUE(modify({{u"PIT37_12"_s, u"PIT37_12"_s, {}}}, Flags{false, true}));
    ASSERT_EQ(text(doc(u"PIT37_12"_s), u"6"_s), u"001"_s);
    ASSERT_FALSE(spouseLinks().isEmpty());

    window = new TForm_PITWindow;
    window->resize(1000, 760);
    window->show();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    payer = {u"1_nazwisko=KOWALSKI"_s, u"1_imie1=JAN"_s, u"2_nazwisko=KOWALSKA"_s, u"2_imie1=EWA"_s};
    ASSERT_TRUE(newSet({{u"PIT37_12"_s, u"PIT37_12"_s, {}}}));
    TFormulData* single = doc(u"PIT37_12"_s);
    EXPECT_EQ(text(single, u"9"_s), u"KOWALSKI"_s);
    EXPECT_EQ(text(single, u"10"_s), u"JAN"_s);
    EXPECT_EQ(text(single, u"22"_s), QString());
    EXPECT_EQ(text(single, u"23"_s), QString());
    EXPECT_EQ(spouseLinks(), QStringList());
}

// A main form whose definition cannot be read: reported, and the window holds the set it
// had, neither half of the new one nor nothing.
TEST_F(NewSetWindow, AMainFormThatCannotBeReadLeavesTheSetAsItWas)
{
    pit37WithThreePitO();
    set().SetDataFileName(root.filePath(u"Kowalski.ZEFO2007NG"_s));
    for (const QString& project : {u"BRAK_1"_s, u"../PIT36_12"_s}) {
        SCOPED_TRACE(project.toStdString());
        const int undoCount = set().UndoCount();
        size_t mark = answers->asked().size();
        EXPECT_FALSE(newSet({{u"PIT36_12"_s, u"PIT36_12"_s, {}},
                             {u"PITO_Z1"_s, u"PITO_15"_s, {0}},
                             {u"PIT38_4"_s, project, {}}}));
        EXPECT_EQ(said(mark), QStringList{u"Nie znalazłem projektu dla: PIT38_4 !"_s});
        EXPECT_EQ(answers->asked().back().question.caption, u"UWAGA !"_s);
        EXPECT_EQ(aliases(), QStringList({u"PIT37_12"_s, u"PITO_Z1"_s, u"PITO_Z2"_s, u"PITO_Z3"_s}));
        EXPECT_EQ(text(doc(u"PIT37_12"_s), u"9"_s), u"Kowalski"_s);
        EXPECT_EQ(text(doc(u"PITO_Z3"_s), u"42"_s), u"Obdarowany PITO_Z3"_s);
        EXPECT_EQ(doc(u"PITO_Z3"_s)->GetMainData(0), doc(u"PIT37_12"_s));
        EXPECT_EQ(set().DataFileName(), root.filePath(u"Kowalski.ZEFO2007NG"_s));
        EXPECT_EQ(tabs().size(), 4);
        EXPECT_TRUE(window->isEnabled());
        EXPECT_EQ(set().UndoCount(), undoCount);

        // The same in a change of the set, which leaves no step to undo.
        const int undoIndex = set().UndoIndex();
        mark = answers->asked().size();
        EXPECT_FALSE(modify({{u"PIT37_12"_s, u"PIT37_12"_s, {}},
                             {u"PITO_Z1"_s, u"PITO_15"_s, {0}},
                             {u"PIT38_4"_s, project, {}}}));
        EXPECT_EQ(said(mark), QStringList{u"Nie znalazłem projektu dla: PIT38_4 !"_s});
        EXPECT_EQ(aliases(), QStringList({u"PIT37_12"_s, u"PITO_Z1"_s, u"PITO_Z2"_s, u"PITO_Z3"_s}));
        EXPECT_EQ(text(doc(u"PITO_Z3"_s), u"42"_s), u"Obdarowany PITO_Z3"_s);
        EXPECT_EQ(set().DataFileName(), root.filePath(u"Kowalski.ZEFO2007NG"_s));
        EXPECT_TRUE(window->isEnabled());
        EXPECT_EQ(set().UndoCount(), undoCount);
        EXPECT_EQ(set().UndoIndex(), undoIndex);
        EXPECT_NE(set().UndoLabel(), u"Zmień zeznanie i załączniki"_s);
        EXPECT_EQ(tabs(), QStringList({u"PIT-37"_s, u"PIT/O"_s, u"drugi PIT/O"_s, u"trzeci PIT/O"_s}));
    }
}

// An attachment whose definition cannot be read is reported by its description and left
// out; one without a definition of its own takes the one its return names.
TEST_F(NewSetWindow, AnAttachmentThatCannotBeReadIsLeftOut)
{
    ASSERT_TRUE(newSet({{u"PIT37_12"_s, u"PIT37_12"_s, {}},
                        {u"PITD"_s, u"BRAK_9"_s, {0}},
                        {u"PITQ_Z1"_s, QString(), {0}},
                        {u"PITO_Z1"_s, QString(), {0}}}));
    EXPECT_EQ(said(0), QStringList({u"Nie znalazłem formularza: PIT/D !"_s, u"Nie znalazłem formularza: PITQ_Z1 !"_s}));
    EXPECT_EQ(aliases(), QStringList({u"PIT37_12"_s, u"PITO_Z1"_s}));
    EXPECT_EQ(doc(u"PITO_Z1"_s)->FormSymbol(), u"PITO_15"_s);
    EXPECT_EQ(doc(u"PITO_Z1"_s)->GetMainData(0), doc(u"PIT37_12"_s));
}

// The mode the set holds goes to the wizard; field "6" of the return tells the deceased
// spouse's joint return from the plain joint one, also when an attachment follows it.
// Changing to separate filing re-captions the forms.
TEST_F(NewSetWindow, TheWizardStartsFromTheSetsModeAndAChangedModeRecaptions)
{
    ASSERT_TRUE(newSet({{u"PIT37_12"_s, u"PIT37_12"_s, {}}, {u"PITO_Z1"_s, u"PITO_15"_s, {0}}}, {false, true}));
    EXPECT_EQ(tabs(), QStringList({u"PIT-37"_s, u"PIT/O"_s}));
    accept = false;
    EXPECT_FALSE(modify({}));
    EXPECT_EQ(givenFlags, (Flags{false, true}));
    type(doc(u"PIT37_12"_s), u"6"_s, u"0001"_s);
    EXPECT_EQ(text(doc(u"PIT37_12"_s), u"6"_s), u"0001"_s);
    EXPECT_EQ(text(doc(u"PIT37_12"_s), u"1005"_s), u"3"_s);
    EXPECT_FALSE(modify({}));
    EXPECT_EQ(givenFlags, (Flags{false, false, true}));
    // A mode that cannot be read is passed over.
    type(doc(u"PIT37_12"_s), u"1005"_s, u"4"_s);
    type(doc(u"PITO_Z1"_s), u"1005"_s, QString());
    EXPECT_FALSE(modify({}));
    EXPECT_EQ(givenFlags, (Flags{false, false, false, false, true}));
    EXPECT_EQ(aliases(), QStringList({u"PIT37_12"_s, u"PITO_Z1"_s}));

    accept = true;
    ASSERT_TRUE(modify({{u"PIT37_12"_s, u"PIT37_12"_s, {}},
                        {u"PIT37_12_M"_s, u"PIT37_12"_s, {}},
                        {u"PITO_Z1"_s, u"PITO_15"_s, {0}}},
                       {false, false, false, false, true}));
    EXPECT_EQ(text(doc(u"PIT37_12"_s), u"1005"_s), u"4"_s);
    EXPECT_EQ(text(doc(u"PIT37_12_M"_s), u"1005"_s), u"4"_s);
    EXPECT_EQ(text(doc(u"PIT37_12"_s), u"6"_s), u"01"_s);
    EXPECT_EQ(tabs(), QStringList({u"PIT-37 męża"_s, u"PIT/O do: PIT-37 męża"_s, u"PIT-37 żony"_s}));
}

// A window showing a set for reading only takes a new set for typing into; when the new
// set cannot be built the old one is shown for reading only again.
TEST_F(NewSetWindow, ANewSetInAWindowShowingASetForReadingIsEditable)
{
    pit37WithThreePitO();
    window->SetReadOnly(true);
    ASSERT_TRUE(doc(u"PIT37_12"_s)->ReadOnly());
    EXPECT_FALSE(newSet({{u"PIT37_12"_s, u"PIT37_12"_s, {}}, {u"PIT38_4"_s, u"BRAK_1"_s, {}}}));
    EXPECT_TRUE(window->ReadOnly());
    EXPECT_EQ(aliases().size(), 4);
    EXPECT_TRUE(doc(u"PIT37_12"_s)->ReadOnly());

    ASSERT_TRUE(newSet({{u"PIT37_12"_s, u"PIT37_12"_s, {}}}));
    EXPECT_FALSE(window->ReadOnly());
    EXPECT_FALSE(doc(u"PIT37_12"_s)->ReadOnly());
    EXPECT_TRUE(frame().Command(u"menu_Save"_s)->isEnabled() || QTest::qWaitFor([&] {
        return frame().Command(u"menu_Save"_s)->isEnabled();
    }));
}

// Cancelling changes nothing; "Nie" to the save question leaves the set unsaved; without
// a wizard the commands do nothing at all.
TEST_F(NewSetWindow, CancelledOrWithoutAWizardNothingChanges)
{
    pit37WithThreePitO();
    frame().SetSetChanged(true);
    accept = false;
    answers->enqueue(Questions::Button::No);
    EXPECT_FALSE(newSet({{u"PIT36_12"_s, u"PIT36_12"_s, {}}}));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(aliases(), QStringList({u"PIT37_12"_s, u"PITO_Z1"_s, u"PITO_Z2"_s, u"PITO_Z3"_s}));
    EXPECT_TRUE(set().IsSetChanged());
    // A change that closes a document asks after the wizard; "Anuluj" stops it.
    accept = true;
    answers->enqueue(Questions::Button::Cancel);
    EXPECT_FALSE(modify({{u"PIT37_12"_s, u"PIT37_12"_s, {}}}));
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(aliases(), QStringList({u"PIT37_12"_s, u"PITO_Z1"_s, u"PITO_Z2"_s, u"PITO_Z3"_s}));
    EXPECT_TRUE(set().IsSetChanged());

    PITWindowServices().RunNewReturnWizard = {};
    const size_t mark = answers->asked().size();
    EXPECT_FALSE(window->NewReturnSet());
    EXPECT_FALSE(window->FormulWindowmenu_AddClick());
    EXPECT_EQ(answers->asked().size(), mark);
    EXPECT_EQ(aliases().size(), 4);
}

// By mouse: the start panel's link builds the set, the tool button changes it; the other
// tax-return window and its set stay as they are.
TEST_F(NewSetWindow, ByMouseFromTheStartPanelAndTheToolButtonLeavingOtherWindowsAlone)
{
    TForm_PITWindow* other = ShowPITWindow(nullptr, false);
    ASSERT_NE(other, nullptr);
    {
        choice = {{u"PIT38_4"_s, u"PIT38_4"_s, {}}};
        QPointer<TForm_PITWindow> keep = window;
        window = other;
        ASSERT_TRUE(window->NewReturnSet());
        type(doc(u"PIT38_4"_s), u"1"_s, kNip);
        window = keep;
    }
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    choice = {{u"PIT37_12"_s, u"PIT37_12"_s, {}}, {u"PITO_Z1"_s, u"PITO_15"_s, {0}}};
    chosen = {true};
    auto* link = window->findChild<QLabel*>(u"Label2"_s);
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(link->isVisible() && link->isEnabled());
    QTest::mouseClick(link, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return set().DocumentCount() == 2; }));
    EXPECT_FALSE(window->StartPanel()->isVisible());

    choice.push_back({u"PITO_Z2"_s, u"PITO_15"_s, {0}});
    QAction* change = frame().Command(u"menu_Add"_s);
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->text(), u"Zmień zeznanie i załączniki"_s);
    EXPECT_EQ(change->toolTip(), u"Umożliwia zmianę deklaracji i załączników. Zachowuje wprowadzone dane w "
                                 u"załącznikach. Pomiędzy głównymi formularzami przenosi dane adresowe."_s);
    auto* button = frame().findChild<QToolButton*>(u"btn_Add"_s);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }));
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return set().DocumentCount() == 3; }));
    EXPECT_TRUE(givenModify);
    EXPECT_EQ(tabs(), QStringList({u"PIT-37"_s, u"PIT/O"_s, u"drugi PIT/O"_s}));

    ASSERT_EQ(other->Frame().Controller().DocumentCount(), 1);
    EXPECT_EQ(text(other->Frame().Controller().GetDocument(0), u"1"_s), kNip);
    EXPECT_EQ(other->Frame().TabCount(), 1);
}

// Set after set in one window, in every order of three steps: a new set, two saved sets, one
// from the clipboard, the set closed, changed through the wizard, a value typed and "Cofnij
// dane"; a change of tab after each. Each step meets what the steps before left: documents
// gone whose addresses a later set's documents may take again.
// One test for each first step, so that the orders are taken side by side.
struct NewSetWindowOrders : NewSetWindow, ::testing::WithParamInterface<int> {};

TEST_P(NewSetWindowOrders, EveryOrderOfSetStepsLeavesAWindowThatWorks)
{
    const QString fileA = root.filePath(u"a.ZEFO2007NG"_s);
    const QString fileB = root.filePath(u"b.ZEFO2007NG"_s);
    ASSERT_TRUE(ownset::writeOwnSavedSet(fileA, 2, true, 1));
    ASSERT_TRUE(ownset::writeOwnSavedSet(fileB, 3, false, 2));
    TStringList clip;
    for (int i = 0; i < 2; ++i)
        clip.AddStrings(ownset::returnBlocks(i, true, *QRandomGenerator::global()));
    const QString clipText = u"ZEFO2006NG_1_1\r\n"_s + clip.ToStringList().join(u"\r\n"_s);
    const auto command = [this](const QString& Name) {
        QAction* a = frame().Command(Name);
        ASSERT_NE(a, nullptr);
        if (a->isEnabled())
            a->trigger();
    };
    const std::vector<Entry> pit37WithPitO{{u"PIT37_12"_s, u"PIT37_12"_s, {}}, {u"PITO_Z1"_s, u"PITO_15"_s, {0}}};
    const struct {
        const char* name;
        std::function<void()> run;
    } steps[] = {
        {"new", [&] { newSet(pit37WithPitO); }},
        {"open A", [&] { window->OpenFile(fileA, true); }},
        {"open B", [&] { window->OpenFile(fileB, true); }},
        {"clipboard", [&] {
             QGuiApplication::clipboard()->setText(clipText);
             command(u"menu_ImportClipboard"_s);
         }},
        {"close", [&] { command(u"menu_CloseDoc"_s); }},
        {"change", [&] {
             modify({{u"PIT37_12"_s, u"PIT37_12"_s, {}}, {u"PITD"_s, u"PITD_19"_s, {0}}});
         }},
        {"type", [&] {
             // Into the set's first PIT-37 through its editor, as a person types.
             TFormulData* d = nullptr;
             for (TFormulData* each : frame().DocumentList())
                 if (!d && each->FormSymbol() == u"PIT37_12"_s)
                     d = each;
             if (!d || !frame().ShowDocument(d))
                 return;
             TypeInFieldBox(frame(), u"39"_s);
             TFormulEditManager* m = frame().ActiveEditManager();
             ASSERT_TRUE(m && m->Editor() && m->Editor()->Control());
             QTest::keyClicks(m->Editor()->Control(), u"4321"_s);
             QTest::keyClick(m->Editor()->Control(), Qt::Key_Return);
         }},
        {"undo", [&] {
             // "Cofnij dane" as soon as the history has a step: the menu follows it later.
             QAction* undo = frame().Command(u"menu_UndoData"_s);
             if (set().CanUndo() && QTest::qWaitFor([&] { return undo->isEnabled(); }))
                 undo->trigger();
         }},
    };
    constexpr int kSteps = std::size(steps);
    static_assert(kSteps == 8, "the tests' range names one test for each step");
    constexpr int kDepth = 3;
    int orders = 1;
    for (int i = 0; i < kDepth; ++i)
        orders *= kSteps;
    const int typing = int(std::find_if(std::begin(steps), std::end(steps),
                                        [](const auto& S) { return std::string_view(S.name) == "type"; })
                           - std::begin(steps));
    for (int run = 0; run < 2 * orders; ++run) {
        const bool settle = run % 2 == 0;
        const int order = run / 2;
        std::vector<int> picked;
        for (int i = 0, rest = order; i < kDepth; ++i, rest /= kSteps)
            picked.insert(picked.begin(), rest % kSteps);
        if (picked.front() != GetParam())
            continue;
        // Only typing leaves a timer behind: an order without it runs once.
        if (settle && std::find(picked.begin(), picked.end(), typing) == picked.end())
            continue;
        std::string name = settle ? "settled: " : "at once: ";
        for (const int p : picked)
            name += std::string(steps[p].name) + " / ";
        SCOPED_TRACE(name);
        frame().CloseAllDocuments();
        set().ClearUndo();
        for (const int p : picked) {
            steps[p].run();
            frame().SelectNextTab(true);
            // What the step left for later: deferred deletes and, in every other run, the
            // undo step's timer; in the others the next step comes before it.
            if (settle)
                QTest::qWait(12);
            else
                QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            for (int t = 0; t < frame().TabCount(); ++t)
                ASSERT_EQ(frame().ViewOfDocument(frame().TabDocument(t)), frame().TabView(t));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(FirstStep, NewSetWindowOrders, ::testing::Range(0, 8));
