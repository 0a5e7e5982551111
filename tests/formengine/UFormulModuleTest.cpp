/*
 * Checks how form modules are found and called, and how their number lists and tables become
 * fields, queues and choice lists. A module registers a descriptor callback and a map of
 * procedures. A lookup asks the callback for a procedure name by field number, takes that name
 * from the same module's map, and the procedure then asks the host for objects through a handler.
 * The remaining tests fill a TFormulData with bare fields, apply an order or a table to it and
 * read back what was built. Registration is global to the process, so module names must be unique
 * among the tests.
 */
#include <gtest/gtest.h>

#include <QObject>

#include <vector>

#include "formengine/UFormUtils.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UFormulModule.h"
#include "formengine/UPITUnitManager.h"

using namespace Qt::StringLiterals;

namespace {

// Only compared, never used as an object.
TPITFormulCalc* fakeCalc()
{
    // Static, so each call returns the same address and results from different calls can be
    // compared with each other.
    alignas(16) static char storage[16];
    return reinterpret_cast<TPITFormulCalc*>(storage);
}

// Creates the field on the heap and adds it to the document's list; the returned pointer is for
// further set-up, and callers do not delete it. An empty sub-symbol converts to switch number 0,
// so plain fields and groups get 0.
TFormulField* addField(TFormulData& doc, const QString& symbol, const QString& subSymbol = QString(),
                       std::uint8_t kind = fkText)
{
    auto* f = new TFormulField;
    f->SetFormulData(&doc);
    f->SetSymbol(symbol);
    f->SetSubSymbol(subSymbol);
    f->SetKind(kind);
    f->SetSwitchNumber(subSymbol.toInt());
    doc.Fields().Add(f);
    return f;
}

// Writes each queue entry as symbol, "!" and sub-symbol: "30!1" is a switch, "42!" an entry
// without a sub-symbol.
QStringList tabPairs(const TFormulData& doc)
{
    QStringList pairs;
    for (const TTabsQueueItem& item : doc.TabsQueue())
        pairs += item.Symbol + u'!' + item.SubSymbol;
    return pairs;
}

// A module whose descriptor names the field procedure "Kopiuj" for field 5 and
// "Brak" (which it does not publish) for field 6.
struct FakeModule {
    QString name;
    QList<int> askedWith;   // descriptor 27 arguments
    QString ran;            // what its procedure saw

    // Both callbacks capture this, so the object must live as long as the registry may call them;
    // a local variable in a test would not do.
    void registerIt()
    {
        TFormulFieldProcMap procs;
        procs[u"Kopiuj"_s] = [this](THostQueryProc query, void* reserved, int fieldNo,
                                    const THostQueryHandler& handler, int reserved2) {
            const THostAnswer a = query(nullptr, u"gpf"_s, handler);
            // Puts what the procedure received into one string, so a single comparison checks the
            // module, the field number, the answer to "gpf" and the unused arguments. A good run
            // for field 5 gives "MODTEST_A:5:calc"; a stray argument would add ":reserved".
            ran = name + u':' + QString::number(fieldNo) + (a.AsCalc() == fakeCalc() ? u":calc"_s : u":nil"_s) +
                  (reserved == nullptr && reserved2 == 0 ? u""_s : u":reserved"_s);
        };
        RegisterFormulUnit(
            nullptr, nullptr,
            [this](std::uint8_t code, TPITFormulCalc*, int arg) {
                // This answer gives the module the name by which FindUnit finds it later.
                if (code == FormulDescriptor::dcName)
                    return TDescriptorAnswer::Text(name);
                if (code != FormulDescriptor::dcFieldProcName)
                    return TDescriptorAnswer::Nil();
                // Recorded after the two checks above, so the list holds the questions for a field
                // procedure and no others.
                askedWith += arg;
                if (arg == 5)
                    return TDescriptorAnswer::Text(u"Kopiuj"_s);
                if (arg == 6)
                    return TDescriptorAnswer::Text(u"Brak"_s);
                return TDescriptorAnswer::Nil();
            },
            nullptr, nullptr, std::move(procs));
    }
};

// Gives the procedures a host that has a calculation object but no way to find a window.
THostQueryHandler answerAsCalc()
{
    return [](int, const QString& text, THostAnswer& answer) {
        answer = AnswerHostQuery(fakeCalc(), text, nullptr);
    };
}

}   // namespace

TEST(FormulModule, TwoModulesPublishingOneNameRunTheirOwnProcedure)
{
    // The registry keeps the modules for the rest of the run.
    static FakeModule a{u"MODTEST_A"_s, {}, {}};
    static FakeModule b{u"MODTEST_B"_s, {}, {}};
    a.registerIt();
    b.registerIt();
    const TRPITUnitManager* ma = PITUnitManager()->FindUnit(a.name);
    const TRPITUnitManager* mb = PITUnitManager()->FindUnit(b.name);
    ASSERT_TRUE(ma && mb);

    // Both modules answer "Kopiuj" for field 5. A search by name over all modules would run one
    // procedure twice, and one of the two ran strings would be wrong.
    EXPECT_TRUE(RunModuleFieldProc(GetModuleFieldProc(ma, nullptr, u"5"_s), u"5"_s, answerAsCalc()));
    EXPECT_TRUE(RunModuleFieldProc(GetModuleFieldProc(mb, nullptr, u"5"_s), u"5"_s, answerAsCalc()));
    EXPECT_EQ(a.ran, u"MODTEST_A:5:calc"_s);
    EXPECT_EQ(b.ran, u"MODTEST_B:5:calc"_s);

    // A name the module does not publish, a field without a name, no module.
    EXPECT_FALSE(GetModuleFieldProc(ma, nullptr, u"6"_s));
    EXPECT_FALSE(GetModuleFieldProc(ma, nullptr, u"7"_s));
    EXPECT_FALSE(GetModuleFieldProc(nullptr, nullptr, u"5"_s));
    EXPECT_FALSE(FindFieldProc(ma, u"kopiuj"_s)) << "export names keep their case";
    // An empty procedure is accepted and reported as not run, so a lookup result can be passed on
    // without a check.
    EXPECT_FALSE(RunModuleFieldProc(GetModuleFieldProc(ma, nullptr, u"6"_s), u"6"_s, answerAsCalc()));

    // A symbol that is no number asks with 0.
    a.askedWith.clear();
    EXPECT_FALSE(GetModuleFieldProc(ma, nullptr, u"x5"_s));
    EXPECT_EQ(a.askedWith, QList<int>{0});
}

// The return value tells whether there is a procedure, not whether it was called. "abc" and "0"
// both come to number 0, for which the call is skipped, yet the result is true. The handler may be
// null here because this procedure never queries the host.
TEST(FormulModule, FieldProcedureOfANonNumericSymbolIsFoundButNotRun)
{
    int calls = 0;
    const TFormulFieldProc proc = [&calls](THostQueryProc, void*, int, const THostQueryHandler&, int) { ++calls; };
    EXPECT_TRUE(RunModuleFieldProc(proc, u"abc"_s, nullptr));
    EXPECT_TRUE(RunModuleFieldProc(proc, u"0"_s, nullptr));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(RunModuleFieldProc(proc, u"12"_s, nullptr));
    EXPECT_EQ(calls, 1);
}

TEST(FormulModule, HostQueryAndTheCalculationObjectsAnswers)
{
    QObject window;
    const auto findWindow = [&window]() -> QObject* { return &window; };
    struct Case {
        QString query;
        bool window;
        bool calc;
    };
    // The query texts are compared without regard to case but as a whole: "gpf" and "GPF" both
    // give the calculation object, while "GP" gives nothing.
    for (const Case& c : {Case{u"WH"_s, true, false}, Case{u"gfwh"_s, true, false}, Case{u"GPF"_s, false, true},
                          Case{u"gpf"_s, false, true}, Case{u"GP"_s, false, false}, Case{u""_s, false, false},
                          Case{QString(), false, false}}) {
        const THostAnswer a = AnswerHostQuery(fakeCalc(), c.query, findWindow);
        EXPECT_EQ(a.AsWindow() == &window, c.window) << qPrintable(c.query);
        EXPECT_EQ(a.AsCalc() == fakeCalc(), c.calc) << qPrintable(c.query);
        EXPECT_EQ(a.IsNil(), !c.window && !c.calc) << qPrintable(c.query);
    }
    EXPECT_TRUE(AnswerHostQuery(fakeCalc(), u"WH"_s, nullptr).IsNil()) << "no window to ask";
    // A finder that returns null counts the same as having no finder.
    EXPECT_TRUE(AnswerHostQuery(fakeCalc(), u"WH"_s, [] { return static_cast<QObject*>(nullptr); }).IsNil());

    // The host query passes the text to the handler and hands back its answer.
    QString seen;
    // The handler fills in the answer it is given by reference. A window answer holding null is
    // still nil, so a caller can test IsNil without looking at the kind.
    const THostAnswer got = HostQuery(nullptr, u"GPF"_s, [&seen](int reserved, const QString& text, THostAnswer& a) {
        EXPECT_EQ(reserved, 0);
        EXPECT_TRUE(a.IsNil()) << "the answer starts as nil";
        seen = text;
        a = THostAnswer::Window(nullptr);
    });
    EXPECT_EQ(seen, u"GPF"_s);
    EXPECT_TRUE(got.IsNil());
    EXPECT_TRUE(HostQuery(nullptr, u"GPF"_s, nullptr).IsNil()) << "no handler";
}

TEST(FormulModule, CalculationOrderRangesRunBothWaysOverExistingFields)
{
    TFormulData doc;
    for (const char* s : {"10", "12", "18", "19", "20", "30"})
        addField(doc, QString::fromLatin1(s));
    // A range with its larger number first runs downwards, so {20, 18} gives 20, 19, 18. Numbers
    // without a field are left out: 11 from the first range and the whole of {40, 41}.
    const std::vector<TFieldRange> ranges{{10, 12}, {20, 18}, {30, 30}, {40, 41}};
    EXPECT_EQ(ExistingFieldNumbers(&doc, ranges), (std::vector<std::uint16_t>{10, 12, 20, 19, 18, 30}));
    EXPECT_TRUE(ExistingFieldNumbers(nullptr, ranges).empty());

    TFormulData top;
    addField(top, u"65535"_s);
    addField(top, u"0"_s);
    // These ranges end at the limits of a 16-bit number. A 16-bit counter stepped past 65535 would
    // become 0, and one stepped below 0 would become 65535, so the loop has to stop before that
    // step.
    const std::vector<TFieldRange> edges{{65534, 65535}, {1, 0}};
    EXPECT_EQ(ExistingFieldNumbers(&top, edges), (std::vector<std::uint16_t>{65535, 0})) << "no wrap at the ends";
}

TEST(FormulModule, TabOrderListsSwitchesAndLinkedCopies)
{
    TFormulData doc;
    addField(doc, u"1"_s);
    // As the builder makes them: the group after its first switch.
    TFormulField* first = addField(doc, u"30"_s, u"1"_s, fkSwitch);
    TFormulField* group = addField(doc, u"30"_s, QString(), fkSwitchGroup);
    first->SetGroupField(group);
    addField(doc, u"30"_s, u"2"_s, fkSwitch)->SetGroupField(group);
    TFormulField* master = addField(doc, u"42"_s);
    addField(doc, u"442"_s)->SetLinkedTo(master);
    addField(doc, u"443"_s)->SetLinkedTo(master);
    addField(doc, u"444"_s)->SetLinkedTo(master);

    // 30 stands for the whole group and is replaced by its switches. 444 is itself a linked copy,
    // listed away from the others, and 99 has no field but keeps its place in the queue.
    const std::vector<std::uint16_t> order{1, 30, 444, 42, 99};
    ApplyTabOrder(&doc, order, false);
    EXPECT_EQ(tabPairs(doc), (QStringList{u"1!"_s, u"30!1"_s, u"30!2"_s, u"444!"_s, u"42!"_s, u"99!"_s}));

    // Makes the queue anew instead of adding to it. 442 and 443 are put in before 42, but 444 is
    // not repeated there, as the order already names it.
    ApplyTabOrder(&doc, order, true);
    EXPECT_EQ(tabPairs(doc),
              (QStringList{u"1!"_s, u"30!1"_s, u"30!2"_s, u"444!"_s, u"442!"_s, u"443!"_s, u"42!"_s, u"99!"_s}))
        << "copies not listed come right before their field, in their own order";
}

TEST(FormulModule, EntryOrderAskedAgainFollowsWhatChangedSinceItWasMade)
{
    TFormulData doc;
    addField(doc, u"1"_s);
    TFormulField* master = addField(doc, u"42"_s);
    TFormulField* fifty = addField(doc, u"50"_s, u"1"_s);
    TPITFormulCalc calc(nullptr);
    calc.SetFormulData(&doc);
    const std::vector<std::uint16_t> order{1, 42, 50};

    calc.SetTabOrder(order);
    EXPECT_EQ(tabPairs(doc), (QStringList{u"1!"_s, u"42!"_s, u"50!"_s}));
    // This copy shares its data with the document's list. If the queue were made again, even with
    // equal entries, the sharing would end and the next check would fail.
    const TTabsQueue made = doc.TabsQueue();
    calc.SetTabOrder(order);
    EXPECT_TRUE(doc.TabsQueue().isSharedWith(made)) << "nothing changed, nothing made again";

    addField(doc, u"442"_s)->SetLinkedTo(master);
    calc.SetTabOrder(order);
    EXPECT_EQ(tabPairs(doc), (QStringList{u"1!"_s, u"442!"_s, u"42!"_s, u"50!"_s})) << "a new linked copy";

    // No number in the order changed, only the kind of field 50, and the entry gains its
    // sub-symbol. Comparing the numbers alone is therefore not enough to decide that the queue is
    // still good.
    fifty->SetKind(fkSwitch);
    calc.SetTabOrder(order);
    EXPECT_EQ(tabPairs(doc), (QStringList{u"1!"_s, u"442!"_s, u"42!"_s, u"50!1"_s})) << "a field became a switch";

    // Replaces the queue behind the calculation object's back; the same order must then be applied
    // again instead of being taken for done.
    doc.SetTabsQueue({{u"9"_s, {}}});
    calc.SetTabOrder(order);
    EXPECT_EQ(tabPairs(doc), (QStringList{u"1!"_s, u"442!"_s, u"42!"_s, u"50!1"_s})) << "another queue was set";

    calc.SetTabOrder(std::vector<std::uint16_t>{50, 1});
    EXPECT_EQ(tabPairs(doc), (QStringList{u"50!1"_s, u"1!"_s})) << "other numbers";

    calc.ExpandLinkedFields = false;
    calc.SetTabOrder(order);
    EXPECT_EQ(tabPairs(doc), (QStringList{u"1!"_s, u"42!"_s, u"50!1"_s}));
    calc.SetFormulData(nullptr);
}

TEST(FormulModule, ChoiceTableFillsTheSelectList)
{
    TSelectList list;
    // An entry from before, to show that a false result means the list was not touched.
    list.Items.Add(u"stare=1"_s);
    EXPECT_FALSE(FillSelectListFromTable({}, list));
    EXPECT_EQ(list.Items.Count(), 1) << "an empty table leaves the list alone";

    list.Clear();
    // The title row goes into Title and makes no item. A row with a code becomes
    // "description=code", so code 1 with "1 - jeden" gives "1 - jeden=1". The row to which no code
    // is given is left out.
    TTabWyboruDyn table(4);
    table[0].Description = u"Tytuł"_s;
    table[0].Kind = TabWyboruKindTitle;
    table[1].Code = u"1"_s;
    table[1].Description = u"1 - jeden"_s;
    table[2].Description = u"  separator"_s;   // no code
    table[3].Code = u""_s;
    table[3].Description = u"nie wypełniono"_s;
    table[3].Kind = TabWyboruKindMarked;
    EXPECT_TRUE(FillSelectListFromTable(table, list));
    EXPECT_EQ(list.Title, u"Tytuł"_s);
    EXPECT_EQ(list.Items.ToStringList(), (QStringList{u"1 - jeden=1"_s, u"nie wypełniono="_s}));
}

TEST(FormulModule, BindingAsksSubFieldsThenBothOrders)
{
    TRPITUnitManager module;
    QStringList steps;
    // Without a descriptor not even the start step runs, so code that relies on that step must not
    // assume it has happened.
    AskBindingDescriptors(&module, nullptr, [&steps] { steps += u"start"_s; });
    EXPECT_TRUE(steps.isEmpty()) << "no descriptor, no binding";

    module.DescriptorProc = [&steps](std::uint8_t code, TPITFormulCalc* calc, int arg) {
        // A wrong calculation object or a nonzero argument adds "?" to the step, so the comparison
        // of the list below checks the arguments along with the order.
        steps += QString::number(code) + (calc == fakeCalc() && arg == 0 ? u""_s : u"?"_s);
        return TDescriptorAnswer::Nil();
    };
    // The start step must come after 24 and before 15 and 18, so whatever 24 brings is there when
    // the calculation starts and the orders are asked for.
    AskBindingDescriptors(&module, fakeCalc(), [&steps] { steps += u"start"_s; });
    EXPECT_EQ(steps, (QStringList{u"24"_s, u"start"_s, u"15"_s, u"18"_s}));
}

TEST(FormulModule, SubFieldTableMakesLinkedCopiesOfExistingPositions)
{
    TFormulData doc;
    TFormulField* parent = addField(doc, u"42"_s, QString(), fkAmount);
    // A row holds the parent's number, the copy's number, its number text and its link name. The
    // copy 442 does not exist beforehand: it is created here, linked to 42 and given the parent's
    // kind. The second row has no parent in the document and is passed over without an error.
    const std::vector<TRTabPodpol> table{{42, 442, u"42a"_s, u"Poz. 42a"_s}, {43, 443, u"43a"_s, u"Poz. 43a"_s}};
    ApplySubFieldTable(&doc, table);

    TFormulField* copy = doc.FindField(u"442"_s);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->LinkedTo(), parent);
    EXPECT_EQ(copy->NumberText(), u"42a"_s);
    EXPECT_EQ(copy->LinkName(), u"Poz. 42a"_s);
    EXPECT_EQ(copy->Kind(), fkAmount);
    EXPECT_EQ(doc.FindField(u"443"_s), nullptr) << "no position 43, no copy";
}

// A row whose sub-field is its parent puts the parent in its own list, last,
// with the caption its row gives: the sub-field frame shows it as its last row.
TEST(FormulModule, ParentRowOfASubFieldTableListsTheParentLast)
{
    TFormulData doc;
    TFormulField* parent = addField(doc, u"89"_s, QString(), fkAmount);
    // The rows keep their order in the parent's list, so 299 has index 0 and the parent itself
    // index 1. Code that walks the linked fields therefore meets the parent there and must not
    // take it for a copy, nor follow it into its own list again.
    const std::vector<TRTabPodpol> table{{89, 299, u"89a"_s, u"89a. Składki"_s},
                                         {89, 89, u"89"_s, u"89. Składki do wysokości dochodu"_s}};
    ApplySubFieldTable(&doc, table);
    ASSERT_EQ(parent->LinkedFieldCount(), 2);
    EXPECT_EQ(parent->GetLinkedField(0), doc.FindField(u"299"_s));
    EXPECT_EQ(parent->GetLinkedField(1), parent);
    EXPECT_EQ(parent->LinkedTo(), nullptr) << "never its own copy";
    EXPECT_EQ(parent->LinkName(), u"89. Składki do wysokości dochodu"_s);
}
