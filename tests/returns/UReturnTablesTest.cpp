/*
 * Checks the fixed tables of the seven return modules and the functions that read them. A unit
 * name leads ReturnTablesFor to one module's tables; from there the tests read sub-field rows
 * directly, take the tab list through TabOrderForVariant, flatten the calculation queue with
 * ExpandRanges and look up a field's procedure with FieldProcedureName. Expected counts and field
 * numbers are pinned as literals, so a row added to or dropped from a table has to be matched
 * here.
 */
#include "returns/UReturnTables.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <set>

using namespace returns;

namespace {

// Turns a missing module into an exception, which fails the calling test, so callers can use the
// reference without a null check.
const TReturnTables& Tables(const char16_t* Unit)
{
    const TReturnTables* t = ReturnTablesFor(QStringView(Unit));
    if (!t)
        throw std::runtime_error("no tables");
    return *t;
}

bool Contains(const std::vector<std::uint16_t>& List, std::uint16_t No)
{
    return std::find(List.begin(), List.end(), No) != List.end();
}

std::vector<std::uint16_t> NonZero(std::vector<std::uint16_t> List)
{
    // The kept values move forward in their old order and erase cuts the leftover tail: 5, 0, 7
    // becomes 5, 7. The list is taken by value, so the caller's own stays as it was.
    List.erase(std::remove(List.begin(), List.end(), std::uint16_t(0)), List.end());
    return List;
}

// Gives the first row with this number, or null. The pointer leads into T's own rows, so the
// caller frees nothing.
const TRTabPodpol* SubField(const TReturnTables& T, std::uint16_t Sub)
{
    for (const TRTabPodpol& r : T.SubFields)
        if (r.SubNo == Sub)
            return &r;
    return nullptr;
}

} // namespace

TEST(ReturnTables, EverySevenModulesFoundByUnitNameIgnoringCase)
{
    EXPECT_EQ(AllReturnTables().size(), 7u);
    // Pointers are compared: the upper-case name has to lead to the very same table object, not to
    // an equal one.
    for (const TReturnTables* t : AllReturnTables())
        EXPECT_EQ(ReturnTablesFor(QString::fromUtf16(t->UnitName).toUpper()), t);
    EXPECT_EQ(ReturnTablesFor(u"PIT37_12"), ReturnTablesFor(u"pit37_12"));
    EXPECT_EQ(ReturnTablesFor(u"PIT40_1"), nullptr);
    EXPECT_EQ(ReturnTablesFor(u""), nullptr);
}

TEST(ReturnTables, SubFieldRowCounts)
{
    struct Case {
        const char16_t* Unit;
        std::size_t Rows;
    };
    for (const Case& c : {Case{u"PIT36_12", 74}, Case{u"PIT36l_4", 17}, Case{u"PIT37_12", 38},
                          Case{u"PIT38_4", 8}, Case{u"PIT28_13", 42}, Case{u"P28A_11", 12}, Case{u"P28B_10", 60}}) {
        SCOPED_TRACE(QString::fromUtf16(c.Unit).toStdString());
        const TReturnTables& t = Tables(c.Unit);
        EXPECT_EQ(t.SubFields.size(), c.Rows);
        // Every label names its parent's number, and no sub-field is listed twice.
        std::set<std::uint16_t> subs;
        for (const TRTabPodpol& r : t.SubFields) {
            // Row 442 of PIT36_12 shows the chain: parent 42, number text 42a, link name beginning
            // with "42a. ".
            EXPECT_TRUE(r.NumberText.startsWith(QString::number(r.ParentNo))) << r.SubNo;
            EXPECT_TRUE(r.LinkName.startsWith(r.NumberText + QStringLiteral(". "))) << r.SubNo;
            EXPECT_TRUE(subs.insert(r.SubNo).second) << r.SubNo;
        }
    }
}

TEST(ReturnTables, SubFieldCaptionsKeepLineBreakMark)
{
    const TRTabPodpol* r = SubField(Tables(u"PIT36_12"), 442);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->ParentNo, 42);
    EXPECT_EQ(r->NumberText, u"42a");
    // U+02D9 marks the line break inside the caption. The comparison is exact, so a mark that was
    // dropped or turned into a real line break fails here.
    EXPECT_EQ(r->LinkName, QString::fromUtf16(u"42a. Koszty uzyskania przychodu z jednego stosunku pracy (jeden PIT-11) "
                                              u"max 1302 zł\u02D9(wybierz właściwe podpole!)"));

    // A row may put the parent itself among its sub-fields.
    for (std::uint16_t n : {89, 90, 104, 105, 126}) {
        const TRTabPodpol* self = SubField(Tables(u"PIT37_12"), n);
        ASSERT_NE(self, nullptr) << n;
        EXPECT_EQ(self->ParentNo, n);
        EXPECT_EQ(self->NumberText, QString::number(n));
    }

    const TRTabPodpol* b = SubField(Tables(u"P28B_10"), 397);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->ParentNo, 97);
    EXPECT_EQ(b->NumberText, u"97b");
    EXPECT_EQ(b->LinkName.count(QChar(0x02D9)), 1);
}

TEST(ReturnTables, FixedTabOrderLengths)
{
    struct Case {
        const char16_t* Unit;
        std::size_t Length;
    };
    // 1-32, 133, 33-112 | 1-64
    for (const Case& c : {Case{u"PIT36l_4", 113}, Case{u"PIT38_4", 64}}) {
        const auto order = TabOrderForVariant(Tables(c.Unit), 1);
        // For PIT36l_4 the ranges add up to 32 + 1 + 80 = 113 fields.
        EXPECT_EQ(order.size(), c.Length);
        // A set drops repeats, so equal sizes mean that no field is visited twice.
        EXPECT_EQ(std::set<std::uint16_t>(order.begin(), order.end()).size(), order.size());
    }
    for (const char16_t* unit : {u"PIT28_13", u"P28A_11", u"P28B_10"}) {
        const auto order = TabOrderForVariant(Tables(unit), 0);
        EXPECT_FALSE(order.empty());
        EXPECT_EQ(std::set<std::uint16_t>(order.begin(), order.end()).size(), order.size());
    }
}

TEST(ReturnTables, Pit36TabListsByFilingVariant)
{
    const TReturnTables& t = Tables(u"PIT36_12");
    EXPECT_EQ(t.TabOrder.size(), 322u);
    EXPECT_EQ(t.TabOrderSingle.size(), 188u);

    for (int box : {0, 2})
        EXPECT_EQ(TabOrderForVariant(t, box).size(), 322u) << box;
    const auto joint3 = TabOrderForVariant(t, 3);
    // Variant 3 leaves out field 316 alone: 322 - 1 = 321.
    EXPECT_EQ(joint3.size(), 321u);
    EXPECT_FALSE(Contains(joint3, 316));

    const auto single = TabOrderForVariant(t, 1);
    EXPECT_EQ(single.size(), 188u);
    const auto alone = TabOrderForVariant(t, 4);
    // Variant 4 is the list of variant 1 without the three fields checked below: 188 - 3 = 185.
    EXPECT_EQ(alone.size(), 185u);
    for (std::uint16_t n : {310, 359, 369}) {
        EXPECT_TRUE(Contains(single, n)) << n;
        EXPECT_FALSE(Contains(alone, n)) << n;
    }
    // Order of the remaining fields is kept.
    std::vector<std::uint16_t> expected = single;
    std::erase_if(expected, [](std::uint16_t n) { return n == 310 || n == 359 || n == 369; });
    EXPECT_EQ(alone, expected);
}

TEST(ReturnTables, Pit37TabBufferByFilingVariant)
{
    const TReturnTables& t = Tables(u"PIT37_12");
    EXPECT_EQ(t.TabOrder.size(), 153u);

    const auto joint = TabOrderForVariant(t, 2);
    // Unlike the PIT-36 lists, this one comes back as a buffer of 154 places, here 153 fields and
    // a closing zero. Code that walks it has to skip zeros, as NonZero does.
    EXPECT_EQ(joint.size(), 154u);
    EXPECT_EQ(joint.back(), 0);
    EXPECT_EQ(NonZero(joint).size(), 153u);

    const auto joint3 = NonZero(TabOrderForVariant(t, 3));
    EXPECT_EQ(joint3.size(), 152u);
    EXPECT_FALSE(Contains(joint3, 128));

    // 61 field numbers in all: 7 listed singly, then runs of 13, 27, 6 and 8.
    const std::vector<std::uint16_t> spouse = [] {
        std::vector<std::uint16_t> v{2, 90, 92, 94, 105, 107, 128};
        for (int n = 22; n <= 34; ++n) v.push_back(std::uint16_t(n));
        for (int n = 62; n <= 88; ++n) v.push_back(std::uint16_t(n));
        for (int n = 463; n <= 468; ++n) v.push_back(std::uint16_t(n));
        for (int n = 471; n <= 478; ++n) v.push_back(std::uint16_t(n));
        return v;
    }();
    const auto single = TabOrderForVariant(t, 1);
    // Leaving fields out does not shorten the buffer; the freed places are filled with zeros.
    EXPECT_EQ(single.size(), 154u);
    const auto alone = TabOrderForVariant(t, 4);
    EXPECT_EQ(alone.size(), 154u);
    for (std::uint16_t n : spouse) {
        EXPECT_FALSE(Contains(single, n)) << n;
        EXPECT_FALSE(Contains(alone, n)) << n;
    }
    for (std::uint16_t n : {122, 222, 322}) {
        EXPECT_TRUE(Contains(single, n)) << n;
        EXPECT_FALSE(Contains(alone, n)) << n;
    }
    // Kept fields come first, in base order, then the zero tail.
    const auto kept = NonZero(single);
    // A zero standing between two kept fields would break this match, so all zeros must lie behind
    // the last field.
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), single.begin()));
    EXPECT_EQ(NonZero(alone).size() + 3, kept.size());
    // Fields are compared by their place in the base list, not by number, because the tab order
    // need not rise with the field numbers.
    EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end(), [&](std::uint16_t a, std::uint16_t b) {
        const auto pos = [&](std::uint16_t n) { return std::find(t.TabOrder.begin(), t.TabOrder.end(), n); };
        return pos(a) < pos(b);
    }));
}

TEST(ReturnTables, FieldOrderCoversEveryTabField)
{
    // A field the user can reach is also queued for calculation.
    for (const TReturnTables* t : AllReturnTables()) {
        SCOPED_TRACE(QString::fromUtf16(t->UnitName).toStdString());
        const auto order = ExpandRanges(t->FieldOrder);
        const std::set<std::uint16_t> queued(order.begin(), order.end());
        // No field may be queued twice, even where ranges meet. The check runs one way only: the
        // queue may hold fields that no tab list or sub-field row names.
        EXPECT_EQ(queued.size(), order.size());
        for (std::uint16_t n : t->TabOrder)
            EXPECT_TRUE(queued.count(n)) << n;
        for (const TRTabPodpol& r : t->SubFields)
            EXPECT_TRUE(queued.count(r.SubNo)) << r.SubNo;
    }
}

TEST(ReturnTables, FieldProcedureConditions)
{
    const TReturnTables& p36 = Tables(u"PIT36_12");
    TFieldProcFacts facts;
    EXPECT_STREQ(FieldProcedureName(p36, 442, facts), "InfoPIT36_KosztySP_pod");
    EXPECT_STREQ(FieldProcedureName(p36, 184, facts), "PytaniePIT36_SumaWplaconychZaliczek");
    EXPECT_EQ(FieldProcedureName(p36, 41, facts), nullptr);
    EXPECT_STREQ(FieldProcedureName(p36, 814, facts), "PytanieOPP");

    facts.PitZGPresent = true;
    // With a PIT/ZG present, InfoZG takes the place of the field's own procedure (442) and also
    // appears on a field that had none (41).
    EXPECT_STREQ(FieldProcedureName(p36, 442, facts), "InfoZG");
    EXPECT_STREQ(FieldProcedureName(p36, 41, facts), "InfoZG");
    // Field 485 follows the partner's PIT/ZG, not the taxpayer's, so the first flag alone leaves
    // its own procedure in force.
    EXPECT_STREQ(FieldProcedureName(p36, 485, facts), "InfoPIT36_KosztySP_mal");
    facts.PartnerPitZGPresent = true;
    EXPECT_STREQ(FieldProcedureName(p36, 485, facts), "InfoZG");

    facts.FeaturedOPPOnly = true;
    for (const TReturnTables* t : AllReturnTables())
        for (std::uint16_t n = 1; n < 1000; ++n) {
            const char* name = FieldProcedureName(*t, n, facts);
            // The null test has to come first, as a string_view must not be built from a null
            // pointer.
            EXPECT_TRUE(!name || std::string_view(name) != "PytanieOPP") << n;
        }

    // Address rows answer what the module's scan decides.
    const TReturnTables& p37 = Tables(u"PIT37_12");
    // Fresh facts, so that the flags set above do not reach the address rows.
    TFieldProcFacts scan;
    EXPECT_EQ(FieldProcedureName(p37, 30, scan), nullptr);
    // The scan's number picks the procedure: on field 30, 2 gives CzyAdresMalzonka and 1 gives
    // CzyAdres37M, while without a scan there is none.
    scan.Scan = [](const TFieldProcRow&, std::uint16_t) { return 2; };
    EXPECT_STREQ(FieldProcedureName(p37, 30, scan), "CzyAdresMalzonka");
    scan.Scan = [](const TFieldProcRow&, std::uint16_t) { return 1; };
    EXPECT_STREQ(FieldProcedureName(p37, 30, scan), "CzyAdres37M");
    EXPECT_STREQ(FieldProcedureName(p37, 13, scan), "CzyAdres37");
    // A scan that answers 1 does not give every field a procedure; field 22 still has none.
    EXPECT_EQ(FieldProcedureName(p37, 22, scan), nullptr);

    for (const char16_t* unit : {u"P28A_11", u"P28B_10"})
        for (std::uint16_t n = 1; n < 1000; ++n)
            EXPECT_EQ(FieldProcedureName(Tables(unit), n, scan), nullptr);
}

TEST(ReturnTables, ChoiceListFields)
{
    EXPECT_EQ(Tables(u"PIT36_12").ChoiceListFields.size(), 2u);
    EXPECT_EQ(Tables(u"PIT37_12").ChoiceListFields.size(), 2u);
    EXPECT_EQ(Tables(u"PIT38_4").ChoiceListFields.size(), 1u);
    EXPECT_TRUE(Tables(u"P28A_11").ChoiceListFields.empty());
}
