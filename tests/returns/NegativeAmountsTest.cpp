// A minus sign typed where the form takes none: every return computes as with that
// position empty, the position keeps what was typed and says "Kwota nie może być ujemna.".
#include <string>
#include <string_view>

#include "PIT37_12Fixture.h"
#include "formengine/UTypedSign.h"

using namespace pit37test;

namespace {

struct Typed {
    int field;
    QString text;
};

struct NegativeAmounts : Pit37Set {
    // The form Symbol with the switches Checks (field, box) on and Values typed, settled.
    // Fixed: computed positions kept as given, as the earlier steps would have left them.
    TFormulData* build(const QString& Symbol, const QList<std::pair<int, int>>& Checks, const QList<Typed>& Values,
                       const QList<Typed>& Fixed = {})
    {
        TFormulData* doc = open(Symbol);
        for (const auto& [n, box] : Checks)
            check(doc, n, box);
        for (const Typed& t : Fixed) {
            field(doc, t.field)->SetCalcBlocked(true);
            set(doc, t.field, t.text);
        }
        for (const Typed& t : Values)
            set(doc, t.field, t.text);
        settle({doc});
        return doc;
    }
    void settle(const QList<TFormulData*>& Docs)
    {
        for (int i = 0; i < 2; ++i)
            for (TFormulData* d : Docs)
                recalc(d);
    }
    // The number a field holds, whatever its kind.
    static Currency number(const TFormulField* F)
    {
        switch (F->Kind()) {
        case fkAmount: return F->GetAmount();
        case fkNumber: return Currency::fromLongDouble(F->GetNumber());
        case fkInteger: return Currency::fromInteger(F->GetInteger());
        default: return Currency();
        }
    }
    // Every number of Doc but the one at Skip, by its full symbol.
    static QMap<QString, Currency> numbers(TFormulData* Doc, int Skip)
    {
        QMap<QString, Currency> m;
        for (const TFormulField* f : Doc->Fields())
            if (!(f->FieldNo() == Skip && f->SubSymbol().isEmpty()))
                m.insert(f->GetFullSymbol(), number(f));
        return m;
    }
    // The typed position keeps its value and says why it counts for nothing.
    void expectMarked(TFormulData* Doc, int N, const QString& Negative, const char* What)
    {
        EXPECT_TRUE(TypedBelowZero(*field(Doc, N))) << What;
        EXPECT_EQ(number(field(Doc, N)), Currency::parse(Negative).value_or(Currency())) << What;
        finalCheck(Doc);
        EXPECT_TRUE(messages(Doc, N).contains(u"Kwota nie może być ujemna."_s))
            << What << ": " << messages(Doc, N).join(u'|').toStdString();
    }
};

struct Case {
    const char* what;
    const char* form;
    QList<std::pair<int, int>> checks;
    QList<Typed> base;
    Typed negative;
    QList<std::pair<int, double>> expected;   // worked out with the position empty
    QList<Typed> fixed = {};
};

// One return each time, by hand with the 2007 rules (scale: 19% less 572,54 up to 43 405;
// 7 674,41 + 30% above it).
// PIT-37 base: 35 = 50 000, costs 436 = 2 000 cut to 1 302 -> 37 = 60 = 48 698; 89 = 5 000
// (89a) -> 100 = 43 698; 101 = 7 674,41 + 30% x 293 = 7 762,31; 104 = 3 000 (104a) ->
// 112 = 4 762; 39 = 113 = 4 000 -> 114 = 762.
// PIT-38 base: 20 = 50 000, 21 = 30 000, 19% -> 26 = 29 = 20 000, 31 = 34 = 3 800.
// PIT-36L base: 323 = 50 000, 424 = 30 000, abroad 325 = 10 000, 524 = 4 000, paid 2 000
// -> 25 = 26 000, 44 = 4 940, credit 4 940 x 6 000 / 26 000 = 1 140, 47 = 3 800.
// PIT-28 base: 221 = 100 000 at 3% -> 104 = 3 000; box 3 of 107, paid 108 = 1 000 -> 109 = 2 000.
// PIT-36 base: the tax 169 = 5 000 kept, 370 = 1 000 -> 170 = 1 000, 177 = 4 000; 178 = 100
// -> 180 = 4 100.
const QList<std::pair<int, int>> kIndividual{{6, 1}};
const QList<Typed> kPit37{{35, u"50000"_s}, {436, u"2000"_s}, {39, u"4000"_s}, {299, u"5000"_s}, {314, u"3000"_s}};
const QList<Typed> kPit38{{20, u"50000"_s}, {21, u"30000"_s}, {30, u"19"_s}};
const QList<Typed> kPit36L{{323, u"50000"_s}, {424, u"30000"_s}, {325, u"10000"_s}, {524, u"4000"_s}, {346, u"2000"_s}};
const QList<Typed> kPit28{{221, u"100000"_s}, {108, u"1000"_s}};
const QList<Typed> kPit36{{370, u"1000"_s}, {178, u"100"_s}};
const QList<Typed> kPit36Tax{{169, u"5000"_s}};

const Case kCases[] = {
    // 104 = 0: 108 = 7 762,31, 112 = 7 762, 114 = 3 762.
    {"PIT-37 health contribution", "PIT37_12", kIndividual, kPit37, {314, u"-3300,00"_s},
     {{104, 0}, {108, 7762.31}, {112, 7762}, {114, 3762}}},
    // 89 = 0: 100 = 48 698, 101 = 7 674,41 + 30% x 5 293 = 9 262,31, 112 = 6 262, 114 = 2 262.
    {"PIT-37 social contribution", "PIT37_12", kIndividual, kPit37, {299, u"-6580,80"_s},
     {{89, 0}, {91, 48698}, {100, 48698}, {101, 9262.31}, {112, 6262}, {114, 2262}}},
    {"PIT-37 advance", "PIT37_12", kIndividual, kPit37, {39, u"-5100"_s}, {{113, 0}, {112, 4762}, {114, 4762}}},
    {"PIT-37 other costs", "PIT37_12", kIndividual, kPit37, {441, u"-500"_s},
     {{36, 1302}, {37, 48698}, {112, 4762}, {114, 762}}},
    {"PIT-37 deduction from income", "PIT37_12", kIndividual, kPit37, {93, u"-1000"_s}, {{99, 43698}, {112, 4762}}},
    {"PIT-37 amount added to the tax", "PIT37_12", kIndividual, kPit37, {102, u"-500"_s},
     {{103, 7762.31}, {112, 4762}}},
    {"PIT-37 deduction from tax", "PIT37_12", kIndividual, kPit37, {106, u"-700"_s}, {{108, 4762.31}, {112, 4762}}},
    {"PIT-38 loss of earlier years", "PIT38_4", {}, kPit38, {28, u"-5000"_s}, {{29, 20000}, {31, 3800}, {34, 3800}}},
    // 26 = 29 = 50 000, 31 = 34 = 9 500.
    {"PIT-38 costs", "PIT38_4", {}, kPit38, {21, u"-30000"_s}, {{26, 50000}, {29, 50000}, {31, 9500}, {34, 9500}}},
    {"PIT-38 amount deducted from the tax", "PIT38_4", {}, kPit38, {33, u"-1000"_s}, {{34, 3800}}},
    // 26 = 18 000, 31 = 3 420; credit 10 000 x 3 420 / 18 000 = 1 900 of the 2 000 paid; 34 = 1 520.
    {"PIT-38 foreign costs", "PIT38_4", {},
     {{20, u"8000"_s}, {323, u"10000"_s}, {332, u"2000"_s}, {30, u"19"_s}}, {424, u"-10000"_s},
     {{26, 18000}, {31, 3420}, {32, 1900}, {34, 1520}}},
    // 24 = 25 = 30 000, 44 = 5 700; credit 5 700 x 10 000 / 30 000 = 1 900; 47 = 3 800.
    {"PIT-36L foreign costs", "PIT36L_4", {}, kPit36L, {524, u"-4000"_s},
     {{24, 30000}, {25, 30000}, {44, 5700}, {46, 1900}, {47, 3800}}},
    {"PIT-36L social contribution", "PIT36L_4", {}, kPit36L, {334, u"-1000"_s}, {{34, 0}, {35, 26000}, {44, 4940}}},
    {"PIT-36L amount added to the tax", "PIT36L_4", {}, kPit36L, {45, u"-400"_s}, {{47, 3800}}},
    {"PIT-36L health contribution", "PIT36L_4", {}, kPit36L, {348, u"-500"_s}, {{48, 0}, {49, 3800}}},
    {"PIT-36L amount added to the tax due", "PIT36L_4", {}, kPit36L, {50, u"-300"_s}, {{51, 3800}}},
    {"PIT-36L advances", "PIT36L_4", {}, kPit36L, {55, u"-25104"_s}, {{51, 3800}, {63, 3800}}},
    {"PIT-28 amount paid", "PIT28_13", {{107, 3}}, kPit28, {108, u"-6000"_s}, {{104, 3000}, {109, 3000}}},
    {"PIT-28 health contribution", "PIT28_13", {{107, 3}}, kPit28, {199, u"-600"_s},
     {{99, 0}, {104, 3000}, {109, 2000}}},
    {"PIT-28 deduction from the lump sum", "PIT28_13", {{107, 3}}, kPit28, {100, u"-500"_s},
     {{104, 3000}, {109, 2000}}},
    {"PIT-28 lump sum of the exemption", "PIT28_13", {{107, 3}}, kPit28, {106, u"-700"_s}, {{109, 2000}}},
    // 170 = 0: 177 = 5 000, 180 = 5 100.
    {"PIT-36 health contribution", "PIT36_12", kIndividual, kPit36, {370, u"-2500"_s},
     {{170, 0}, {177, 5000}, {180, 5100}}, kPit36Tax},
    {"PIT-36 deduction from tax", "PIT36_12", kIndividual, kPit36, {172, u"-400"_s}, {{177, 4000}, {180, 4100}},
     kPit36Tax},
    {"PIT-36 amount added to the tax", "PIT36_12", kIndividual, kPit36, {178, u"-100"_s}, {{180, 4000}}, kPit36Tax},
    {"PIT-36 interest added to the tax", "PIT36_12", kIndividual, kPit36, {179, u"-50"_s}, {{180, 4100}}, kPit36Tax},
};

TEST_F(NegativeAmounts, EachReturnComputesAsWithThePositionEmpty)
{
    for (const Case& c : kCases) {
        const QString form = QString::fromLatin1(c.form);
        QList<Typed> others = c.base;
        others.removeIf([&](const Typed& t) { return t.field == c.negative.field; });
        TFormulData* empty = build(form, c.checks, others, c.fixed);
        TFormulData* doc = build(form, c.checks, others + QList<Typed>{c.negative}, c.fixed);
        for (const auto& [n, v] : c.expected)
            EXPECT_EQ(amount(doc, n), zl(v)) << c.what << ", field " << n;
        EXPECT_EQ(numbers(doc, c.negative.field), numbers(empty, c.negative.field)) << c.what;
        expectMarked(doc, c.negative.field, c.negative.text, c.what);
    }
}

// Typed over a computed amount, a minus sign is not taken either: the return computes as
// with nothing typed there, and the position keeps what was typed and says why. By hand
// (the PIT-37 base above): 108 = 4 762,31, 112 = 4 762, 114 = 762, 115 = 0.
TEST_F(NegativeAmounts, AMinusTypedOverAComputedAmountMovesNothing)
{
    const Typed cases[] = {{112, u"-5000"_s}, {108, u"-5000"_s}, {112, u"-4762"_s}};
    for (const Typed& c : cases) {
        const std::string what = std::to_string(c.field) + " = " + c.text.toStdString();
        TFormulData* plain = build(u"PIT37_12"_s, kIndividual, kPit37);
        TFormulData* doc = build(u"PIT37_12"_s, kIndividual, kPit37);
        TFormulField* typedOver = field(doc, c.field);
        typedOver->SetValue(c.text);
        typedOver->SetFormula(c.text);
        recalc(doc, c.field);
        settle({doc});
        EXPECT_EQ(amount(doc, 114), zl(762)) << what;
        EXPECT_TRUE(amount(doc, 115).isZero()) << what;
        EXPECT_EQ(numbers(doc, c.field), numbers(plain, c.field)) << what;
        EXPECT_EQ(typedOver->GetFormula(), c.text) << what;
        expectMarked(doc, c.field, c.text, what.c_str());
    }
}

// Attachments: a PIT/O beside a PIT-37 filed individually and a PIT/ZG beside a PIT-38.
// PIT/O donation 251 = -700 with 35 = 10 000: nothing reaches 13 nor 93 (600 is the cap).
// PIT/O children 34 = -2 with 35 = 40 000 and 104a = 2 027,46: 101 = 7 027,46, 108 = 5 000,
// no relief (two would give 2 290,16), 112 = 5 000.
// PIT/ZG costs 232 = -10 000 with revenue 132 = 10 000 and tax 33 = 2 000, 20 = 8 000 at
// 19%: 424 = 0, 26 = 18 000, 31 = 3 420, credit 1 900, 34 = 1 520.
TEST_F(NegativeAmounts, AttachmentsComputeAsWithThePositionEmpty)
{
    const struct {
        const char* what;
        const char* form;
        const char* attachment;
        const char* alias;
        QList<Typed> main;
        QList<Typed> other;
        Typed negative;
        QList<std::pair<int, double>> mainExpected;
    } cases[] = {
        {"PIT/O donation", "PIT37_12", "PITO_15", "PITO_Z1", {{35, u"10000"_s}}, {{42, u"FUNDACJA"_s}},
         {251, u"-700"_s}, {{93, 0}, {99, 10000}}},
        {"PIT/O children", "PIT37_12", "PITO_15", "PITO_Z1", {{35, u"40000"_s}, {314, u"2027,46"_s}},
         {{235, u"3000"_s}}, {34, u"-2"_s}, {{101, 7027.46}, {106, 0}, {108, 5000}, {112, 5000}}},
        {"PIT/ZG costs", "PIT38_4", "PITZG_2", "PITZG38_Z1", {{20, u"8000"_s}, {30, u"19"_s}},
         {{132, u"10000"_s}, {33, u"2000"_s}}, {232, u"-10000"_s},
         {{424, 0}, {26, 18000}, {31, 3420}, {32, 1900}, {34, 1520}}},
    };
    for (const auto& c : cases) {
        const auto make = [&](bool Negative) {
            TFormulData* ret = open(QString::fromLatin1(c.form));
            if (c.form == std::string_view("PIT37_12"))
                check(ret, 6, 1);
            TFormulData* att = attach(QString::fromLatin1(c.attachment), QString::fromLatin1(c.alias), ret);
            for (const Typed& t : c.main)
                set(ret, t.field, t.text);
            for (const Typed& t : c.other)
                set(att, t.field, t.text);
            if (Negative)
                set(att, c.negative.field, c.negative.text);
            settle({att, ret});
            return std::pair{ret, att};
        };
        const auto [emptyRet, emptyAtt] = make(false);
        const auto [ret, att] = make(true);
        for (const auto& [n, v] : c.mainExpected)
            EXPECT_EQ(amount(ret, n), zl(v)) << c.what << ", field " << n;
        EXPECT_EQ(numbers(ret, 0), numbers(emptyRet, 0)) << c.what;
        EXPECT_EQ(numbers(att, c.negative.field), numbers(emptyAtt, c.negative.field)) << c.what;
        expectMarked(att, c.negative.field, c.negative.text, c.what);
    }
}

}   // namespace
