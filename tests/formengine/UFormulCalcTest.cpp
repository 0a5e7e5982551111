/*
 * Runs TPITFormulCalc on small documents with a fake module in place of a real form, and checks
 * what its passes write, compare, report and repeat. The module's procedures compute field 30 from
 * 10 and 20, and take their settings from, and leave their counts in, one global that each SetUp
 * resets. AddDoc builds a document from the definition text and gives it a calculation object, Set
 * stores values, and Run wraps one Calculate in a cycle of the manager. The last test stands
 * apart: it needs no documents and checks how calculations of one manager share their field links.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "formengine/UCalcQueue.h"
#include "formengine/UDIG.h"
#include "formengine/UDataText.h"
#include "formengine/UErrorList.h"
#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UPITUnitManager.h"
#include "formengine/USourceElements.h"
#include "platform/QORError.h"

using namespace Qt::StringLiterals;

namespace {

// Field 30 := 10 + 20 (whole zloty); a message when it comes out negative.
const QString kDefinition = uR"([OPIS]
SYMBOL=CALCTEST_1
[POLE]
NRP=10
TYPPOLA=1
DOKL=2
[POLE]
NRP=20
TYPPOLA=1
DOKL=2
[POLE]
NRP=30
TYPPOLA=1
DOKL=0
)"_s;

// Compared word for word with the stored message, so the module and the tests use the same
// constant.
const QString kNegative = u"Kwota w poz. 30 jest ujemna."_s;

// The procedures get only a field number and the calculation object, so a test steers them and
// reads them back through this shared state.
struct TFakeModule {
    int Severity = 2;
    // Zero leaves the message on the field that was being calculated.
    int MoveTo = 0;
    // Taken off 30, to make it negative: a typed value below zero counts as none.
    int Less = 0;
    // Adds a growing counter to the result, so no two passes agree and the calculation cannot
    // settle.
    bool Unstable = false;
    bool Throw = false;
    int Counter = 0;
    long double Rounded = 0;
    // Per alias, how often field 30 was calculated in each kind of pass.
    std::map<QString, std::array<int, 4>> Calls;

    // Clears the settings along with the counts, so a test that resets halfway must set its
    // switches afterwards.
    void Reset() { *this = TFakeModule(); }
};
TFakeModule Fake;

void count(TPITFormulCalc* Calc, bool Entry)
{
    // The pass number serves as the index into four counters. A new alias starts with all of them
    // at zero.
    ++Fake.Calls[Calc->AliasSymbol()][int(CalcPassOf(Entry, Calc->IsCheckMode()))];
}

void fakeCalc(int FieldNo, int, TPITFormulCalc* Calc)
{
    if (FieldNo != 30)
        return;
    // Counted before the module can throw, so a failed call is in the log too.
    count(Calc, false);
    if (Fake.Throw)
        throw EQORError(u"Błąd modułu"_s);
    long double v = Calc->GetAmount(10) + Calc->GetAmount(20) - Fake.Less;
    if (Fake.Unstable)
        v += ++Fake.Counter;
    // Asked only after 10 and 20 were read, to show that rounding still follows 30, the field
    // being calculated, and not the field read last.
    Fake.Rounded = RoundAsCurrentField(Calc, v);
    SetResultAmount(Calc, v);
    if (v < 0) {
        // Must come before MoveLastMessage, which moves the message added last.
        Calc->AddMessage(Fake.Severity, kNegative);
        if (Fake.MoveTo)
            Calc->MoveLastMessage(Fake.MoveTo);
    }
}

void fakeEntry(int FieldNo, int, TPITFormulCalc* Calc)
{
    if (FieldNo == 30)
        count(Calc, true);
}

// 30 comes first, so it reads 10 and 20 before they had their turn.
TDescriptorAnswer fakeDescriptor(std::uint8_t Code, TPITFormulCalc* Calc, int)
{
    // The calculation order is given by calling back into the object, so it needs one; the answer
    // itself stays Nil.
    if (Code == FormulDescriptor::dcCalcOrder && Calc) {
        // Puts 30 ahead of the range from 10 to 20.
        const TFieldRange ranges[] = {{30, 30}, {10, 20}};
        Calc->SetFieldOrderRanges(ranges);
    }
    return Code == FormulDescriptor::dcName ? TDescriptorAnswer::Text(u"CALCTEST_1"_s) : TDescriptorAnswer::Nil();
}

void registerFake()
{
    RegisterFormulUnitNamed(u"CALCTEST_1"_s, fakeCalc, fakeEntry, fakeDescriptor, {}, {});
}

class CalcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerFake();
        Fake.Reset();
    }

    TFormulData* AddDoc(const QString& Alias, TFormulData* Main = nullptr)
    {
        auto doc = std::make_unique<TFormulData>();
        TStringList lines;
        lines.SetText(kDefinition);
        // The elements must be parsed first, because the fields are built from them.
        ParseDefinitionText(&lines, &doc->OwnElements(), 1);
        BuildFormulFields(doc.get(), &doc->Fields());
        // The alias and the link to the main document are in place before the object is created,
        // so it is made for a document that already knows its place in the set.
        doc->SetAlias(Alias);
        if (Main)
            doc->AddMainData(Main);
        Manager.CreateCalc(&Window, doc.get(), false);
        // Only the pointer moves into the vector, so addresses returned earlier stay valid when
        // the vector grows.
        Docs.push_back(std::move(doc));
        return Docs.back().get();
    }

    // Null when the document has no object, which the first test checks before it goes on.
    TPITFormulCalc* CalcOf(TFormulData* Doc) { return dynamic_cast<TPITFormulCalc*>(Manager.CalcOfData(Doc)); }

    static TFormulField* Field(TFormulData* Doc, int No) { return Doc->FindField(QString::number(No)); }

    static void Set(TFormulData* Doc, int No, const QString& Value) { Field(Doc, No)->SetValue(Value); }

    // Changed is the field the person typed in, null for none. Check compares without writing, and
    // with Full false the checking pass after the writing one is left out.
    void Run(TFormulData* Doc, bool Check, TFormulField* Changed = nullptr, bool Full = true)
    {
        Manager.BeginRecalc();
        CalcOf(Doc)->Calculate(Changed, Check, false, Full, false);
        Manager.EndRecalc();
    }

    // Members are destroyed in reverse order: the manager, then the window with the calculation
    // objects it parents, and the documents last.
    std::vector<std::unique_ptr<TFormulData>> Docs;   // outlive their objects
    QObject Window;
    TFormulCalcManager Manager{&Window};
};

TEST_F(CalcTest, FullRecalculationWritesThenChecksWithoutReportingRounding)
{
    TFormulData* doc = AddDoc(u"A"_s);
    ASSERT_NE(CalcOf(doc), nullptr);
    ASSERT_NE(CalcOf(doc)->Module(), nullptr);
    // 5,20 and 7,20 make 12,40, while field 30 is defined with no decimals.
    Set(doc, 10, u"5,20"_s);
    Set(doc, 20, u"7,20"_s);
    Run(doc, false);
    // 12.40 lands as 12 in a whole-zloty field, and the check accepts that.
    EXPECT_EQ(Field(doc, 30)->GetAmount(), Currency::fromInteger(12));
    EXPECT_EQ(Field(doc, 30)->ErrorKind(), ekNone);
    EXPECT_EQ(Fake.Calls[u"A"_s][int(TCalcPass::CalcCheck)], 1);
    // Reading the two-decimal fields first does not lend their precision to 30.
    EXPECT_EQ(Fake.Rounded, 12.0L);
}

TEST_F(CalcTest, WritingPassKeepsNoMessagesAndCheckModeOnlyCompares)
{
    TFormulData* doc = AddDoc(u"A"_s);
    Fake.Less = 50;
    // Only the writing pass runs: 0 + 0 - 50 is stored, but the message the module posts for it is
    // not kept.
    Run(doc, false, nullptr, false);
    EXPECT_EQ(Field(doc, 30)->GetAmount(), Currency::fromInteger(-50));
    EXPECT_EQ(Field(doc, 30)->Errors().Count(), 0);

    Fake.Less = 0;
    Set(doc, 10, u"5"_s);
    Set(doc, 20, u"7"_s);
    // Emptied so that the check has something to disagree with: it computes 12, reports the
    // mismatch and leaves the field empty.
    Set(doc, 30, QString());
    Run(doc, true);
    EXPECT_TRUE(Field(doc, 30)->GetValueText().isEmpty());
    EXPECT_EQ(Field(doc, 30)->ErrorKind(), ekMismatch);
    EXPECT_EQ(Field(doc, 30)->ErrorText(), u"Zawartość pola jest niezgodna z obliczoną kwotą !"_s);
    // The single writing call belongs to the first run; the check added none.
    EXPECT_EQ(Fake.Calls[u"A"_s][int(TCalcPass::CalcWrite)], 1);
}

TEST_F(CalcTest, TypedOrBlockedFieldKeepsItsValueAndShowsTheMismatch)
{
    TFormulData* doc = AddDoc(u"A"_s);
    Set(doc, 10, u"5"_s);
    Set(doc, 20, u"7"_s);
    Set(doc, 30, u"99"_s);
    // Field 30 itself is the changed one, so its 99 stands against the computed 12 and the field
    // is named as the source of the mismatch.
    Run(doc, false, Field(doc, 30));
    EXPECT_EQ(Field(doc, 30)->GetAmount(), Currency::fromInteger(99));
    EXPECT_EQ(Field(doc, 30)->ErrorKind(), ekMismatch);
    EXPECT_EQ(Field(doc, 30)->ErrorSender(), Field(doc, 30));

    Field(doc, 30)->SetCalcBlocked(true);
    Run(doc, false, Field(doc, 10));
    EXPECT_EQ(Field(doc, 30)->GetAmount(), Currency::fromInteger(99));
    EXPECT_EQ(Field(doc, 30)->ErrorKind(), ekMismatch);

    // Once the block is lifted, 99 gives way to 12. Only the value was set here, without a
    // formula, so nothing marks it as typed by a person for later passes.
    Field(doc, 30)->SetCalcBlocked(false);
    Run(doc, false, Field(doc, 10));
    EXPECT_EQ(Field(doc, 30)->GetAmount(), Currency::fromInteger(12));
    EXPECT_EQ(Field(doc, 30)->ErrorKind(), ekNone);
}

// An amount the person typed over the computed one (the editor keeps the text typed with
// it) stays through every later pass, the final check before printing among them, and
// through the saved text, showing the mismatch; emptied by the person, the field is the
// calculation's again.
TEST_F(CalcTest, AnAmountTypedOverTheComputedOneStaysUntilThePersonEmptiesIt)
{
    TFormulData* doc = AddDoc(u"A"_s);
    Set(doc, 10, u"5"_s);
    Set(doc, 20, u"7"_s);
    Run(doc, false);
    ASSERT_EQ(Field(doc, 30)->GetAmount(), Currency::fromInteger(12));
    // Storing the typed text as the formula too is what makes the amount last, unlike in the test
    // before, where the value alone was overwritten by a later pass.
    const auto type = [&](TFormulData* Doc, const QString& Text) {
        Field(Doc, 30)->SetValue(Text);
        Field(Doc, 30)->SetFormula(Text);
        Run(Doc, false, Field(Doc, 30));
    };
    type(doc, u"99"_s);

    const auto kept = [&](TFormulData* Doc, const char* After) {
        EXPECT_EQ(Field(Doc, 30)->GetAmount(), Currency::fromInteger(99)) << After;
        EXPECT_EQ(Field(Doc, 30)->ErrorKind(), ekMismatch) << After;
    };
    Set(doc, 10, u"6"_s);
    // The computed amount is now 13, yet 99 must stay.
    Run(doc, false, Field(doc, 10));
    kept(doc, "another field typed");
    Run(doc, false);
    kept(doc, "a full pass");
    Manager.BeginRecalc();
    CalcOf(doc)->Calculate(TCalcSender(&Window), false, true, true, false);
    Manager.EndRecalc();
    kept(doc, "the final check");

    TStringList saved;
    SaveAllDataToStrings(*doc, &saved, false, false, false, true);
    TFormulData* again = AddDoc(u"B"_s);
    LoadDataFromStrings(*again, &saved, false, false, false);
    Run(again, false);
    kept(again, "saved and read again");

    // Empty text clears both the value and the formula, which hands the field back to the
    // calculation.
    type(again, QString());
    Run(again, false, Field(again, 10));
    // 6 + 7: the 6 typed into field 10 before saving came through the saved text.
    EXPECT_EQ(Field(again, 30)->GetAmount(), Currency::fromInteger(13));
    EXPECT_EQ(Field(again, 30)->ErrorKind(), ekNone);
}

TEST_F(CalcTest, SeverityGivesTheErrorKind)
{
    // Pairs of a severity given to AddMessage and the error type expected in the list; -1 means
    // that no message is kept.
    const std::array<std::pair<int, int>, 5> cases{{{0, 7}, {1, 8}, {2, 9}, {3, 6}, {4, -1}}};
    TFormulData* doc = AddDoc(u"A"_s);
    Fake.Less = 5;
    for (const auto& [severity, kind] : cases) {
        Fake.Severity = severity;
        Run(doc, false);
        const TErrorList& errors = Field(doc, 30)->Errors();
        if (kind < 0) {
            EXPECT_EQ(errors.Count(), 0) << severity;
            continue;
        }
        // Exactly one, although the same document runs again for each severity, so each run must
        // clear the message of the run before.
        ASSERT_EQ(errors.Count(), 1) << severity;
        EXPECT_EQ(errors.GetText(0), kNegative);
        EXPECT_EQ(errors.GetErrType(0), kind);
    }
}

TEST_F(CalcTest, MovedMessagesLandOnTheNamedFieldOrTheDocumentAndAreClearedAgain)
{
    TFormulData* doc = AddDoc(u"A"_s);
    Fake.Less = 5;
    Fake.MoveTo = 20;
    Run(doc, false);
    EXPECT_EQ(Field(doc, 30)->Errors().Count(), 0);
    ASSERT_EQ(Field(doc, 20)->Errors().Count(), 1);
    EXPECT_EQ(Field(doc, 20)->Errors().GetErrType(0), 9);

    // No field has this number, so the message goes to the document's own list, and the one left
    // on field 20 by the previous run must disappear.
    Fake.MoveTo = 999;
    Run(doc, false);
    EXPECT_EQ(Field(doc, 20)->Errors().Count(), 0);
    ASSERT_EQ(doc->Errors().Count(), 1);
    EXPECT_EQ(doc->Errors().GetText(0), kNegative);

    // 5 + 0 - 5 is 0 and no longer negative, so no message is posted and the old one has to go.
    Set(doc, 10, u"5"_s);
    Run(doc, false);
    EXPECT_EQ(doc->Errors().Count(), 0);
}

TEST_F(CalcTest, PassesRepeatUntilStableWithinABound)
{
    TFormulData* doc = AddDoc(u"A"_s);
    Set(doc, 10, u"5"_s);
    Run(doc, false);
    // The first pass writes 30, the second finds nothing changed.
    EXPECT_EQ(Fake.Calls[u"A"_s][int(TCalcPass::CalcWrite)], 2);

    Fake.Reset();
    // Set after the reset, which would otherwise switch it off again. From here the result grows
    // by one with each pass: 6, 7, 8 and so on.
    Fake.Unstable = true;
    Run(doc, false);
    const int passes = Fake.Calls[u"A"_s][int(TCalcPass::CalcWrite)];
    EXPECT_GT(passes, 2);
    // A loose limit: it proves that the repetition ends, without fixing after how many passes.
    EXPECT_LE(passes, 100);
}

// Results cut off by the pass bound are not final: the document says so until a
// calculation settles again.
TEST_F(CalcTest, AnUnsettledCalculationLeavesAnErrorOnTheDocument)
{
    const QString unsettled = u"Obliczenia formularza nie ustaliły się po 50 przeliczeniach - wyniki mogą być "
                              u"nieprawidłowe. Sprawdź dane formularza."_s;
    TFormulData* doc = AddDoc(u"A"_s);
    Set(doc, 10, u"5"_s);
    Fake.Unstable = true;
    Run(doc, false);
    ASSERT_EQ(doc->Errors().Count(), 1);
    EXPECT_EQ(doc->Errors().GetText(0), unsettled);
    EXPECT_EQ(doc->Errors().GetErrType(0), 9);

    // Also makes the module stable again; the next calculation settles and takes the document's
    // error away.
    Fake.Reset();
    Run(doc, false);
    EXPECT_EQ(doc->Errors().Count(), 0);
}

// Checking a set as loaded leaves it unchanged; a change made before the check stays a change.
TEST_F(CalcTest, ACheckLeavesUnchangedDocumentsUnchanged)
{
    TFormulData* main = AddDoc(u"M"_s);
    TFormulData* sub = AddDoc(u"Z1"_s, main);
    for (TFormulData* doc : {main, sub}) {
        Set(doc, 10, u"5"_s);
        Set(doc, 20, u"1 234,5"_s);
    }
    Run(main, false);
    // Running the calculation has written field 30, so the marks are cleared to make both
    // documents look freshly loaded.
    main->SetChanged(false);
    sub->SetChanged(false);

    Manager.CheckAll(false);
    EXPECT_FALSE(main->Changed());
    EXPECT_FALSE(sub->Changed());
    Manager.CheckForm(sub, true);
    EXPECT_FALSE(sub->Changed());
    // The check did read every field: a bad text in one is still reported.
    Set(sub, 20, u"12a"_s);
    // Typing the bad text set the mark, so it is cleared before the check; if it were up
    // afterwards, the check would have caused it.
    sub->SetChanged(false);
    Manager.CheckForm(sub, false);
    EXPECT_EQ(Field(sub, 20)->ErrorKind(), ekBadNumber);
    EXPECT_FALSE(sub->Changed());

    Set(main, 10, u"6"_s);
    Manager.CheckAll(false);
    EXPECT_TRUE(main->Changed());
}

TEST_F(CalcTest, RelatedDocumentsAreCalculatedOncePerPassAndMode)
{
    TFormulData* main = AddDoc(u"M"_s);
    TFormulData* sub = AddDoc(u"Z1"_s, main);
    Set(main, 10, u"1"_s);
    Set(sub, 10, u"2"_s);
    Set(sub, 20, u"3"_s);
    // Only the main document is started; the attached one must be reached through their link and
    // gets 2 + 3.
    Run(main, false);
    EXPECT_EQ(Field(sub, 30)->GetAmount(), Currency::fromInteger(5));
    // One call for each pairing of calculation or entry with writing or checking.
    const std::array<int, 4> once{1, 1, 1, 1};
    EXPECT_EQ(Fake.Calls[u"Z1"_s], once);
}

TEST_F(CalcTest, AliasesAreFoundAcrossTheSet)
{
    TFormulData* main = AddDoc(u"M"_s);
    TFormulData* first = AddDoc(u"Z1"_s, main);
    TFormulData* second = AddDoc(u"Z2"_s, main);
    Set(second, 10, u"4"_s);
    Run(main, false);

    TPITFormulCalc* calc = CalcOf(first);
    Manager.BeginRecalc();
    // Z1 and Z2 are not joined directly, only through M, so the search has to pass through the
    // main document to reach a sibling.
    EXPECT_EQ(calc->FindCalcByAlias(u"z2"_s), CalcOf(second));
    EXPECT_EQ(calc->FindCalcByAlias(u"M"_s), CalcOf(main));
    EXPECT_EQ(calc->FindCalcByAlias(u"NIC"_s), nullptr);
    EXPECT_EQ(calc->GetAmountOf(u"Z2"_s, 30), 4.0L);
    // With no field and no options, the question is only whether the alias can be reached.
    EXPECT_TRUE(calc->IsOptionSetOf(u"Z2"_s, 0, {}));
    // While it is being detached, the document counts as absent for readers though it is still
    // linked: its 4 reads as 0.
    CalcOf(second)->SetDetaching(true);
    EXPECT_EQ(calc->GetAmountOf(u"Z2"_s, 30), 0.0L);
    EXPECT_FALSE(calc->IsOptionSetOf(u"Z2"_s, 0, {}));
    CalcOf(second)->SetDetaching(false);
    Manager.EndRecalc();
}

TEST_F(CalcTest, AfterCalcFiresOnceAndNothingRunsWithoutManager)
{
    TFormulData* doc = AddDoc(u"A"_s);
    Set(doc, 10, u"5"_s);
    TPITFormulCalc* calc = CalcOf(doc);
    int after = 0;
    calc->SetOnAfterCalc([&](QObject* Sender) {
        EXPECT_EQ(Sender, calc);
        ++after;
    });
    Run(doc, false);
    // Once for the whole calculation, although writing alone takes more than one pass.
    EXPECT_EQ(after, 1);
    calc->SetCalcManager(nullptr);
    // Without a manager the call returns without calculating, so the handler is not called again.
    calc->Calculate(nullptr, false, false, true, false);
    EXPECT_EQ(after, 1);
}

TEST_F(CalcTest, AModuleErrorReachesTheCallerAfterTheFlagsAreRestored)
{
    TFormulData* doc = AddDoc(u"A"_s);
    Set(doc, 10, u"5"_s);
    TPITFormulCalc* calc = CalcOf(doc);
    int after = 0;
    calc->SetOnAfterCalc([&](QObject*) { ++after; });
    Fake.Throw = true;
    EXPECT_THROW(Run(doc, false), EQORError);
    // The handler is called even though the module threw.
    EXPECT_EQ(after, 1);
    EXPECT_FALSE(calc->InCalculate());
    EXPECT_FALSE(Manager.Calculating());
    EXPECT_FALSE(Manager.CheckMode());
    EXPECT_FALSE(Field(doc, 30)->SnapshotSet());

    Fake.Throw = false;
    // Runs the same object again to show that the failed calculation left nothing behind that
    // would block or distort the next one.
    Run(doc, false);
    EXPECT_EQ(after, 2);
    EXPECT_EQ(Field(doc, 30)->GetAmount(), Currency::fromInteger(5));
}

// Calculations of one window whose links read alike share them; a later one takes them as
// they read when they were shared, whatever another calculation made of its own since.
TEST(FieldLinkFiling, ALaterCalculationTakesTheLinksAsTheyReadWhenShared)
{
    // The links are compared as text, which shows their content whether or not two calculations
    // hold the same list.
    const auto text = [](TCustomFormulCalc& Calc) { return Calc.FieldLinks()->Text(); };
    const struct {
        const char* Change;
        std::function<void(TCustomFormulCalc&)> Apply;
    } rows[] = {
        {"a link added", [](TCustomFormulCalc& C) { C.AddFieldLink(u"11"_s, u"2@imie"_s); }},
        {"cleared and filled again",
         [](TCustomFormulCalc& C) {
             C.ClearFieldLinks();
             C.AddFieldLink(u"22"_s, u"2@nazwisko"_s);
         }},
        {"cleared, read while empty and filled again",
         [&](TCustomFormulCalc& C) {
             C.ClearFieldLinks();
             EXPECT_EQ(text(C), QString());
             C.AddFieldLink(u"22"_s, u"2@nazwisko"_s);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Change);
        // A new manager for each row, so links shared in one row cannot be found in the next. It
        // is declared before the calculations that point to it and so outlives them.
        TFormulCalcManager window;
        TPITFormulCalc changed(nullptr), later(nullptr), cleared(nullptr);
        for (TPITFormulCalc* c : {&changed, &later, &cleared})
            c->SetCalcManager(&window);
        changed.AddFieldLink(u"10"_s, u"1@nazwisko"_s);
        const QString before = text(changed);
        row.Apply(changed);
        const QString after = text(changed);
        // If the row had changed nothing, the comparisons below would prove nothing.
        ASSERT_NE(after, before);

        // Adds the same link that changed began with, so it must read as that one did before its
        // change, not after it.
        later.AddFieldLink(u"10"_s, u"1@nazwisko"_s);
        EXPECT_EQ(text(later), before);
        cleared.ClearFieldLinks();
        EXPECT_EQ(text(cleared), QString());
        // The other two calculations must not have altered the links of the first in turn.
        EXPECT_EQ(text(changed), after);
    }
}

} // namespace
