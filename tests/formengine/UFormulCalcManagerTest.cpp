/*
 * Tests how TFormulCalcManager makes, files, finds and drops calculation objects, and how its
 * recalculation cycles travel through joined forms. The modules registered here do almost no
 * arithmetic: most of them only count their calls in a log shared by the whole program, keyed by
 * form, field, entry pass and check mode. The fixture parents the manager, the documents and the
 * objects to one QObject, so a test deletes by hand only what it wants to see disappear. A typical
 * test makes a document, adds fields, opens an object for it, joins the documents, runs a cycle
 * and then compares the log or the field values.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <tuple>

#include "formengine/UCalcQueue.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UPITUnitManager.h"

using namespace Qt::StringLiterals;

namespace {

// Counts resets instead of doing them, since the override does not call the base. The inherited
// constructors let FormulCalcClassOf build it like any other calculation object.
class CountingCalc : public TPITFormulCalc {
public:
    using TPITFormulCalc::TPITFormulCalc;
    void ResetState() override { ++Resets; }
    int Resets = 0;
};

// (form symbol, field number, entry pass, check mode) -> calls
using CallLog = std::map<std::tuple<QString, int, bool, bool>, int>;

CallLog& calls()
{
    // Created at the first call and shared by all tests in the program, so SetUp has to empty it.
    // Reading a missing key through operator[] inserts a zero, which is why a test can expect 0
    // for a call that did not happen.
    static CallLog log;
    return log;
}

// What the main form read of its attachment, in order.
QList<long double>& reads()
{
    // SetUp does not empty this list; a test that judges its contents clears it first.
    static QList<long double> log;
    return log;
}

// Entry is fixed when the module is registered, so one body serves as calculation and as entry
// procedure. Check mode is asked of the object at each call, because the same procedure runs in
// both modes.
TFormulCalcProc logging(bool Entry)
{
    return [Entry](int FieldNo, int, TPITFormulCalc* Calc) {
        ++calls()[{Calc->FormulData()->FormSymbol(), FieldNo, Entry, Calc->IsCheckMode()}];
    };
}

// Registered once for the whole program: the registry lives until it ends.
void registerModules()
{
    // The lambda runs only while the static is initialised, so the SetUp of later tests finds the
    // modules already registered.
    static const bool done = [] {
        // Must be set directly before the registration it is meant for: the first test expects
        // ExpandLinkedFields on the C3_COUNTING object and not on the C3_PLAIN one registered
        // next.
        PendingFlagA = 1;
        // The last argument names the class to create. C3_PLAIN leaves it empty and so gets a bare
        // TPITFormulCalc that still has a module.
        RegisterFormulUnitNamed(u"C3_COUNTING"_s, logging(false), {}, {}, {}, FormulCalcClassOf<CountingCalc>());
        RegisterFormulUnitNamed(u"C3_PLAIN"_s, logging(false), {}, {}, {}, {});
        // These forms log their entry procedure too, which lets the RecalcAll test count all four
        // pairings of entry and check.
        for (const QString& name : {u"C3_PIT"_s, u"C3_ZAL_A"_s, u"C3_ZAL_B"_s, u"C3_ATT"_s})
            RegisterFormulUnitNamed(name, logging(false), logging(true), {}, {}, {});
        // Field 2 of the main form totals field 1 of the attachment "ATT".
        RegisterFormulUnitNamed(u"C3_MAIN"_s, [](int FieldNo, int, TPITFormulCalc* Calc) {
            if (FieldNo == 2) {
                // Each read is kept, not just the last, so the detach test can also see values
                // that were used for a moment and then overwritten.
                reads() << Calc->GetAmountOf(u"ATT"_s, 1);
                SetResultAmount(Calc, reads().last());
            }
        }, {}, {}, {}, {});
        return true;
    }();
    (void)done;
}

TFormulData* makeDoc(QObject* owner, const QString& formSymbol)
{
    auto* doc = new TFormulData(owner);
    doc->SetFormSymbol(formSymbol);
    return doc;
}

// The document's field list takes the new field. A symbol list and a section are needed only where
// fields of different forms are to be linked.
TFormulField* addField(TFormulData& doc, const QString& symbol, const QString& symbolList = {},
                       const QString& section = {})
{
    auto* f = new TFormulField;
    f->SetFormulData(&doc);
    f->SetSymbol(symbol);
    f->SetSymbolList(symbolList);
    f->SetSection(section);
    // Passes a change of value on to the document. The handler holds the document by reference, so
    // the field must not change once its document is gone.
    f->SetOnChange([&doc](TFormulField* sender) { doc.FieldChanged(sender); });
    doc.Fields().Add(f);
    return f;
}

// A document window: owns the documents, the objects and the manager.
struct Window : ::testing::Test {
    QObject window;
    // Freed as a child of window, hence no delete in the fixture.
    TFormulCalcManager* manager = new TFormulCalcManager(&window);

    void SetUp() override
    {
        registerModules();
        calls().clear();
    }
    // With true an object the document already has is returned; with false a further one is made.
    TCustomFormulCalc* open(TFormulData* doc) { return manager->CreateCalc(&window, doc, true); }
    // What the window does after a field was typed.
    void typed(TFormulField* field, const QString& text)
    {
        // The value is stored before the cycle starts, so the calculation already reads the new
        // text.
        field->SetValue(text);
        TCustomFormulCalc* calc = manager->CalcOfField(field);
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_NE(calc, nullptr);
        manager->BeginRecalc();
        // A second reset on top of the one BeginRecalc makes, so one call of typed adds two to
        // CountingCalc::Resets.
        calc->ResetState();
        calc->Calculate(field, false, false, true, false);
        manager->EndRecalc();
    }
};

}   // namespace

TEST_F(Window, MakesTheRegisteredClassAPlainModuleObjectOrTheDefault)
{
    // Written in small letters on purpose: the module registered as C3_COUNTING must still be
    // found.
    TFormulData* counting = makeDoc(&window, u"c3_counting"_s);
    TFormulData* plain = makeDoc(&window, u"C3_PLAIN"_s);
    TFormulData* unknown = makeDoc(&window, u"C3_NOBODY"_s);

    TPITFormulCalc* a = manager->CreateCalc(&window, counting, false);
    EXPECT_NE(dynamic_cast<CountingCalc*>(a), nullptr);
    EXPECT_TRUE(a->ExpandLinkedFields) << "flag A of the registration";
    EXPECT_EQ(a->parent(), &window);
    EXPECT_EQ(a->CalcManager(), manager);
    EXPECT_EQ(a->FormulData(), counting);
    // Creating an object raises this flag even outside a cycle, and it stays up until the
    // EndRecalc at the end of the test.
    EXPECT_EQ(manager->State() & msCreating, msCreating);

    TPITFormulCalc* b = manager->CreateCalc(&window, plain, false);
    EXPECT_EQ(dynamic_cast<CountingCalc*>(b), nullptr);
    EXPECT_EQ(dynamic_cast<TFormulCalc*>(b), nullptr);
    EXPECT_FALSE(b->ExpandLinkedFields);
    EXPECT_NE(b->Module(), nullptr);

    // A form without a registration gets the default class TFormulCalc and no module, where a
    // registered form without a class gets a module but not that class.
    TPITFormulCalc* c = manager->CreateCalc(&window, unknown, false);
    EXPECT_NE(dynamic_cast<TFormulCalc*>(c), nullptr);
    EXPECT_EQ(c->Module(), nullptr);

    EXPECT_EQ(manager->CreateCalc(&window, plain, true), b);
    // A second object for the same document counts as well, giving a, b, c and second, but lookups
    // by document and by alias keep answering b.
    TPITFormulCalc* second = manager->CreateCalc(&window, plain, false);
    EXPECT_NE(second, b);
    EXPECT_EQ(manager->CalcCount(), 4);
    EXPECT_EQ(manager->CalcOfData(plain), b) << "the document keeps its first object";
    EXPECT_EQ(manager->FindCalc(u"C3_PLAIN"_s), b);

    manager->EndRecalc();
    EXPECT_EQ(manager->State() & msCreating, 0);
}

TEST_F(Window, LookupsByAliasDocumentAndField)
{
    TFormulData* pit = makeDoc(&window, u"C3_PIT"_s);
    TFormulData* zal = makeDoc(&window, u"C3_ZAL_A"_s);
    TFormulField* field = addField(*zal, u"1"_s);
    TCustomFormulCalc* pitCalc = open(pit);
    TCustomFormulCalc* zalCalc = open(zal);

    // No alias was set, so the form symbol serves as one, and letter case does not matter.
    EXPECT_EQ(manager->FindCalc(u"c3_pit"_s), pitCalc);
    EXPECT_EQ(manager->CalcOfData(zal), zalCalc);
    EXPECT_EQ(manager->CalcOfField(field), zalCalc);
    EXPECT_EQ(manager->CalcOfField(nullptr), nullptr);
    EXPECT_EQ(manager->FindCalc(u"ZALB"_s), nullptr);
    // Positions follow the alias order, C3_PIT before C3_ZAL_A; an index past the end gives null.
    EXPECT_EQ(manager->GetCalc(0), pitCalc);
    EXPECT_EQ(manager->GetCalc(1), zalCalc);
    EXPECT_EQ(manager->GetCalc(2), nullptr);

    zal->SetAlias(u"A_ZAL"_s);
    // The object is told of the new alias as well as the document. A_ZAL sorts before C3_PIT, so
    // it moves from position 1 to 0.
    zalCalc->SetAliasSymbol(u"A_ZAL"_s);
    EXPECT_EQ(manager->FindCalc(u"A_ZAL"_s), zalCalc);
    EXPECT_EQ(manager->GetCalc(0), zalCalc) << "sorted again under the new alias";

    // Deleting the object takes it out of the manager, while its document lives on without one.
    delete zalCalc;
    EXPECT_EQ(manager->CalcCount(), 1);
    EXPECT_EQ(manager->CalcOfData(zal), nullptr);
}

// A chain of documents of one alias, among others: each object is found wherever it stands
// in its alias's run, whether the set lets its documents go from the front, the back, the
// middle or in turn from both ends, and one filed again under another alias and back; an
// alias in small letters is the same alias.
TEST_F(Window, ObjectsOfOneAliasGoInAnyOrderAndTheRestKeepTheirOrder)
{
    const int count = 9;
    const struct {
        const char* order;
        std::vector<int> gone;
    } orders[] = {
        {"front first", {0, 1, 2, 3}},
        {"back first", {8, 7, 6, 5}},
        {"middle", {4, 3, 5, 2}},
        {"both ends in turn", {0, 8, 1, 7, 4}},
        {"all", {3, 8, 0, 5, 1, 7, 2, 6, 4}},
    };
    for (const auto& o : orders) {
        SCOPED_TRACE(o.order);
        // Each row gets its own owner and manager, both gone at the end of the iteration, so no
        // row sees leftovers of another.
        QObject set;
        TFormulCalcManager* own = new TFormulCalcManager(&set);
        TFormulData* before = makeDoc(&set, u"C3_PIT"_s);
        own->CreateCalc(&set, before, true);
        QList<TFormulData*> docs;
        QList<TCustomFormulCalc*> calcs;
        for (int i = 0; i < count; ++i) {
            TFormulData* d = makeDoc(&set, u"C3_ATT"_s);
            // One written in small letters is of the same run.
            d->SetAlias(i == 6 ? u"c3_zal_m"_s : u"C3_ZAL_M"_s);
            docs << d;
            calcs << own->CreateCalc(&set, d, true);
        }
        // Created after the run but filed before it, because C3_ZAL_B sorts ahead of C3_ZAL_M.
        // With C3_PIT it takes positions 0 and 1, and the run starts at 2.
        TFormulData* after = makeDoc(&set, u"C3_ZAL_B"_s);
        own->CreateCalc(&set, after, true);
        // Out of the run and back: last of it now.
        docs[4]->SetAlias(u"C3_ZAL_X"_s);
        calcs[4]->SetAliasSymbol(u"C3_ZAL_X"_s);
        docs[4]->SetAlias(u"C3_ZAL_M"_s);
        calcs[4]->SetAliasSymbol(u"C3_ZAL_M"_s);
        // The expected order of the run by creation index: 4 stands last because it left and came
        // back, while 6 keeps its place despite its small letters.
        QList<int> left{0, 1, 2, 3, 5, 6, 7, 8, 4};
        for (const int g : o.gone) {
            delete docs[g];
            left.removeOne(g);
            // The 2 stands for the objects outside the run. In the first row, deleting document 0
            // leaves eight in the run, so the count is 10 and position 2 holds calcs[1].
            EXPECT_EQ(own->CalcCount(), int(left.size()) + 2);
            for (qsizetype k = 0; k < left.size(); ++k) {
                EXPECT_EQ(own->GetCalc(int(k) + 2), calcs[left[k]]) << "at " << k;
                EXPECT_EQ(own->CalcOfData(docs[left[k]]), calcs[left[k]]);
            }
        }
        EXPECT_EQ(own->GetCalc(0), own->CalcOfData(before));
        EXPECT_EQ(own->GetCalc(1), own->CalcOfData(after));
        // A search by alias gives the first object of the run, or null once the last row has
        // emptied it.
        EXPECT_EQ(own->FindCalc(u"c3_zal_m"_s), left.isEmpty() ? nullptr : calcs[left[0]]);
    }
}

TEST_F(Window, ObjectOfAFreedDocumentGoes)
{
    TFormulData* doc = makeDoc(&window, u"C3_PIT"_s);
    QPointer<TCustomFormulCalc> calc = open(doc);
    delete doc;
    EXPECT_EQ(manager->CalcCount(), 0);
    EXPECT_EQ(manager->CalcOfData(doc), nullptr);
    // The object may be gone or still alive here; if alive, it must have let go of its document.
    if (calc) {
        EXPECT_EQ(calc->FormulData(), nullptr);
    }
}

// The manager only knows the objects: one whose document is freed stays with whoever
// asked for it, who frees it once.
TEST_F(Window, ObjectOfAFreedDocumentStaysWithItsOwner)
{
    TFormulData* doc = makeDoc(&window, u"C3_PIT"_s);
    // Without a parent nobody else frees the object, so the unique_ptr is its only owner. The
    // QPointer beside it turns null if the object is deleted by other hands.
    std::unique_ptr<TPITFormulCalc> owned(manager->CreateCalc(nullptr, doc, false));
    const QPointer<TCustomFormulCalc> calc = owned.get();
    delete doc;
    if (calc.isNull()) {
        (void)owned.release();   // freed by the manager: not freed again here
        FAIL() << "the manager freed an object it does not own";
    }
    EXPECT_EQ(manager->CalcCount(), 0);
    EXPECT_EQ(manager->CalcOfData(doc), nullptr);
    EXPECT_EQ(calc->FormulData(), nullptr);
    owned.reset();
    EXPECT_TRUE(calc.isNull());
}

// Outside a cycle (a batch run that computes nothing) the answers of the alias search are
// kept too: they must follow the set as it is joined, and go with the object that asked or
// was found, or a later set's object standing where it stood takes them as its own.
TEST_F(Window, AnAnswerOfTheAliasSearchHoldsOnlyForTheSetItWasFoundIn)
{
    TFormulData* pit = makeDoc(&window, u"C3_PIT"_s);
    TFormulData* att = makeDoc(&window, u"C3_ATT"_s);
    TCustomFormulCalc* pitCalc = open(pit);
    auto* attCalc = static_cast<TPITFormulCalc*>(open(att));

    // This null answer may be kept too, so joining the documents has to make it invalid, just as
    // parting them must drop the object found in between.
    EXPECT_EQ(attCalc->FindCalcByAlias(u"C3_PIT"_s), nullptr) << "not joined yet";
    att->AddMainData(pit);
    EXPECT_EQ(attCalc->FindCalcByAlias(u"C3_PIT"_s), pitCalc) << "joined since";
    att->UnlinkMainData(pit);
    EXPECT_EQ(attCalc->FindCalcByAlias(u"C3_PIT"_s), nullptr) << "let go since";

    TFormulData* late = makeDoc(&window, u"C3_ZAL_A"_s);
    // Here att is the main document, so the search must also reach from a main document down to
    // what is attached to it.
    late->AddMainData(att);
    EXPECT_EQ(attCalc->FindCalcByAlias(u"C3_ZAL_A"_s), nullptr) << "its document has no object yet";
    TCustomFormulCalc* lateCalc = open(late);
    EXPECT_EQ(attCalc->FindCalcByAlias(u"C3_ZAL_A"_s), lateCalc) << "it has one now";

    // Every answer kept for the object or naming it goes with it, though it leaves the
    // manager itself, before its destroyed signal.
    att->AddMainData(pit);
    ASSERT_EQ(attCalc->FindCalcByAlias(u"C3_PIT"_s), pitCalc);
    ASSERT_EQ(attCalc->FindCalcByAlias(u"C3_ZAL_A"_s), lateCalc);
    const TCustomFormulCalc* goneLate = lateCalc;
    delete lateCalc;
    TCustomFormulCalc* cached = nullptr;
    // Two outcomes pass: no answer is kept, or one that does not name the deleted object.
    EXPECT_FALSE(manager->FindCachedAlias(attCalc, u"C3_ZAL_A"_s, cached) && cached == goneLate);
    // Leaves two more traces of the object, the active mark and a finished pass, which must go
    // with it as its alias answers do.
    manager->SetActiveCalc(attCalc);
    manager->SetPassDone(TCalcPass::EntryCheck, attCalc);
    const TCustomFormulCalc* gone = attCalc;
    delete attCalc;
    EXPECT_FALSE(manager->FindCachedAlias(gone, u"C3_PIT"_s, cached));
    EXPECT_FALSE(manager->IsPassDone(TCalcPass::EntryCheck, gone));
    EXPECT_EQ(manager->ActiveCalc(), nullptr);
}

TEST_F(Window, CycleResetsObjectsAndEmptiesItsLists)
{
    TFormulData* doc = makeDoc(&window, u"C3_COUNTING"_s);
    TFormulField* field = addField(*doc, u"1"_s);
    auto* calc = static_cast<CountingCalc*>(open(doc));

    manager->BeginRecalc();
    EXPECT_EQ(calc->Resets, 1);
    manager->SetPassDone(TCalcPass::EntryCheck, calc);
    manager->AddPropagated(field);
    // Caches a search that found nothing. The variable below starts as calc, so reading null from
    // it proves that FindCachedAlias wrote the answer, and asking for X after storing x shows that
    // case is ignored.
    manager->CacheAlias(calc, u"x"_s, nullptr);
    TCustomFormulCalc* cached = calc;
    EXPECT_TRUE(manager->IsPassDone(CalcPassOf(true, true), calc));
    EXPECT_FALSE(manager->IsPassDone(TCalcPass::EntryWrite, calc));
    EXPECT_TRUE(manager->IsPropagated(field));
    EXPECT_TRUE(manager->FindCachedAlias(calc, u"X"_s, cached));
    EXPECT_EQ(cached, nullptr);
    EXPECT_FALSE(manager->FindCachedAlias(nullptr, u"X"_s, cached)) << "kept for the object that searched";
    manager->EndRecalc();
    EXPECT_FALSE(manager->IsPassDone(TCalcPass::EntryCheck, calc));
    EXPECT_FALSE(manager->IsPropagated(field));
    EXPECT_FALSE(manager->FindCachedAlias(calc, u"X"_s, cached));

    // One cycle around Calculate, as after typing: the module sees every field
    // once writing and once checking; the shared flags are down afterwards.
    typed(field, u"5"_s);
    // One reset from the cycle above and two from typed, by BeginRecalc and by its own call.
    EXPECT_EQ(calc->Resets, 3);
    // The extra parentheses keep the commas inside the braces from being taken as separators of
    // macro arguments.
    EXPECT_EQ((calls()[{u"C3_COUNTING"_s, 1, false, false}]), 1);
    EXPECT_EQ((calls()[{u"C3_COUNTING"_s, 1, false, true}]), 1);
    EXPECT_FALSE(manager->Calculating());
    EXPECT_FALSE(manager->CheckMode());
}

TEST_F(Window, RecalcAllStartsAtTheMainFormAndReachesEachAttachmentOncePerPass)
{
    TFormulData* pit = makeDoc(&window, u"C3_PIT"_s);
    TFormulData* zalA = makeDoc(&window, u"C3_ZAL_A"_s);
    TFormulData* zalB = makeDoc(&window, u"C3_ZAL_B"_s);
    for (TFormulData* d : {pit, zalA, zalB}) {
        addField(*d, u"1"_s);
        open(d);
    }
    // The log is not cleared after this, so the counts of exactly 1 below also show that attaching
    // with false calculates nothing.
    manager->AttachForm(zalA, u"ZAL_A"_s, false, pit);
    manager->AttachForm(zalB, u"ZAL_B"_s, false, pit);
    EXPECT_EQ(manager->FindCalc(u"ZAL_A"_s), manager->CalcOfData(zalA));

    manager->RecalcAll(nullptr, false, false, nullptr, true, false);
    for (const QString& form : {u"C3_PIT"_s, u"C3_ZAL_A"_s, u"C3_ZAL_B"_s})
        for (bool entry : {false, true})
            for (bool check : {false, true})
                EXPECT_EQ((calls()[{form, 1, entry, check}]), 1) << qPrintable(form) << entry << check;
    EXPECT_EQ(manager->Nesting(), 0);
    EXPECT_FALSE(manager->CheckMode());

    calls().clear();
    manager->CheckAll(false);
    EXPECT_EQ((calls()[{u"C3_ZAL_B"_s, 1, false, true}]), 1);
    EXPECT_EQ((calls()[{u"C3_ZAL_B"_s, 1, false, false}]), 0) << "a check writes nothing";

    calls().clear();
    manager->DetachForm(zalB, nullptr);
    EXPECT_EQ(zalB->MainDataCount(), 0);
    EXPECT_EQ((calls()[{u"C3_PIT"_s, 1, false, false}]), 2) << "with and then without the attachment";
    EXPECT_EQ((calls()[{u"C3_ZAL_B"_s, 1, false, false}]), 2) << "reached from the main form, then on its own";
    EXPECT_EQ((calls()[{u"C3_ZAL_A"_s, 1, false, false}]), 2) << "the other attachment stays with the main form";
    EXPECT_EQ(manager->State() & msDetaching, 0);
    EXPECT_FALSE(manager->CalcOfData(zalB)->Detaching());
}

TEST_F(Window, DetachedAttachmentLeavesTheMainFormsTotal)
{
    TFormulData* main = makeDoc(&window, u"C3_MAIN"_s);
    TFormulData* att = makeDoc(&window, u"C3_ATT"_s);
    TFormulField* total = addField(*main, u"2"_s);
    total->SetKind(fkAmount);
    TFormulField* amount = addField(*att, u"1"_s);
    amount->SetKind(fkAmount);
    open(main);
    open(att);
    amount->SetValue(u"150,00"_s);
    // With true the set is calculated at once, so the total takes over the 150,00 without a
    // separate recalculation.
    manager->AttachForm(att, u"ATT"_s, true, main);
    EXPECT_EQ(total->GetAmount(), amount->GetAmount());
    EXPECT_EQ(manager->State() & msAttaching, 0);

    // Drops the 150 read while attaching, so only what the main form reads during the detachment
    // is judged.
    reads().clear();
    manager->DetachForm(att, main);
    EXPECT_EQ(att->MainDataCount(), 0);
    // Without this check an empty list would pass the next comparison, 0 equal to 0.
    EXPECT_FALSE(reads().isEmpty());
    EXPECT_EQ(reads().count(0.0L), reads().size()) << "not even while still attached";
    EXPECT_TRUE(total->GetAmount().isZero()) << qPrintable(total->GetValueText());
    EXPECT_EQ(amount->GetValueText(), u"150,00"_s);
}

TEST_F(Window, LinkedValueReachesTheOtherFormWithoutBouncingBack)
{
    TFormulData* pit = makeDoc(&window, u"C3_PIT"_s);
    TFormulData* zal = makeDoc(&window, u"C3_ZAL_A"_s);
    // The fields are linked by the symbol nazwisko, not by number: 7 in one form meets 3 in the
    // other. Field 4 carries another symbol and must stay empty.
    TFormulField* pitName = addField(*pit, u"7"_s, u"nazwisko"_s, u"1"_s);
    TFormulField* zalName = addField(*zal, u"3"_s, u"nazwisko"_s, u"1"_s);
    TFormulField* zalOther = addField(*zal, u"4"_s, u"imie1"_s, u"1"_s);
    open(pit);
    open(zal);
    manager->AttachForm(zal, u"ZAL"_s, false, pit);

    typed(pitName, u"KOWALSKI"_s);
    EXPECT_EQ(zalName->GetValueText(), u"KOWALSKI"_s);
    EXPECT_EQ(zalOther->GetValueText(), QString());

    // Typed in the attachment this time, while the main form still holds KOWALSKI; that older
    // value must lose.
    typed(zalName, u"NOWAK"_s);
    EXPECT_EQ(pitName->GetValueText(), u"NOWAK"_s);
    EXPECT_EQ(zalName->GetValueText(), u"NOWAK"_s) << "the typed value is not pulled back";

    manager->RecalcAll(nullptr, false, false, nullptr, true, false);
    EXPECT_EQ(pitName->GetValueText(), u"NOWAK"_s);
    EXPECT_EQ(zalName->GetValueText(), u"NOWAK"_s);
}

TEST_F(Window, WindowQueryGoesToTheHandler)
{
    TCustomFormulCalc* calc = open(makeDoc(&window, u"C3_PIT"_s));
    EXPECT_EQ(manager->GetFormulWindowOf(calc), nullptr);
    QObject view;
    // Compares addresses only, so a null object simply gets a null window.
    manager->SetOnGetFormulWindow([&](TFormulCalcManager& sender, TCustomFormulCalc* asked) -> QObject* {
        EXPECT_EQ(&sender, manager);
        return asked == calc ? &view : nullptr;
    });
    EXPECT_EQ(manager->GetFormulWindowOf(calc), &view);
    EXPECT_EQ(manager->GetFormulWindowOf(nullptr), nullptr);
}
