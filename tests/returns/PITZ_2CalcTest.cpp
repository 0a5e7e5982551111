// The PIT/Z attachment in a PIT-36 set: amounts taken from the person's first
// PIT/B, the income and loss of each row, the year of the exemption from the
// return, the messages word for word, and the return's count of PIT/Z.
#include "PIT36_12Fixture.h"
#include "formengine/UPITUnitManager.h"
#include "returns/PITZ_2.h"

namespace {

using namespace pit36test;

struct PitZSet : Pit36Set {
    TFormulData* ret = nullptr;

    // A PIT-36 of 2007 filed as Variant (box of field 6) with the exemption box Box of Switch.
    void makeReturn(int Variant, int Switch, int Box)
    {
        ret = open(u"PIT36_12"_s);
        setDate(ret, 5, 2007, 1, 1);
        check(ret, 6, Variant);
        check(ret, Switch, Box);
    }
    TFormulData* pitB(const QString& Alias, const QString& Revenue, const QString& Costs)
    {
        TFormulData* b = attach(u"PITB_10"_s, Alias, ret);
        set(b, 11, Revenue);
        set(b, 12, Costs);
        recalc(b);
        return b;
    }
    TPolaFormulPITZ_2* pitZ(TFormulData* Doc) { return dynamic_cast<TPolaFormulPITZ_2*>(manager->CalcOfData(Doc)); }
    void settle(TFormulData* Z)
    {
        for (int i = 0; i < 2; ++i) {
            recalc(ret);
            recalc(Z);
        }
    }
    static QString joined(const QStringList& L) { return L.join(u'|'); }
};

struct TExpect {
    int field;
    const char16_t* value;   // empty: the field is left empty
};

void expectValues(TFormulData* Doc, std::initializer_list<TExpect> List)
{
    for (const TExpect& e : List) {
        const QString want = QString::fromUtf16(e.value);
        if (want.isEmpty())
            EXPECT_EQ(PitZSet::text(Doc, e.field), QString()) << e.field;
        else
            EXPECT_EQ(PitZSet::amount(Doc, e.field), *Currency::parse(want)) << e.field;
    }
}

// Part B (box 37 of the taxpayer): revenue and costs from the PIT/B totals.
// By hand: PIT/B 53 = 80 000,00, 54 = 50 000,50; 9 = 29 999,50, 10 = 0 (revenue
// given, so written); 13 = 30 000 - 10 000 = 20 000, 17 = 50 000 - 40 000,50 =
// 9 999,50; 19 = 80 000, 20 = 50 000,50, 21 = 13, 22 = 14 + 18 = 0 (left
// empty), 23 = 17. Part C is not the taxpayer's here: 24 and 25 are zero, left empty.
TEST_F(PitZSet, PartBTakesThePitBTotals)
{
    makeReturn(1, 37, 1);
    pitB(u"PITB_Z1"_s, u"80000"_s, u"50000,50"_s);
    TFormulData* z = attach(u"PITZ_2"_s, u"PITZ"_s, ret);
    set(z, 11, u"30000"_s);
    set(z, 12, u"10000"_s);
    set(z, 15, u"50000"_s);
    set(z, 16, u"40000,50"_s);
    settle(z);

    TPolaFormulPITZ_2* C = pitZ(z);
    ASSERT_NE(C, nullptr) << "the registered module computes the document";
    EXPECT_TRUE(C->IsTaxpayerZ);
    EXPECT_EQ(C->ParentAlias, u"PIT36_12"_s);
    EXPECT_EQ(C->BAlias, u"PITB_Z1"_s);
    EXPECT_TRUE(C->BPresent);
    EXPECT_EQ(C->BNumber, 1);
    EXPECT_FALSE(C->SpouseOnJoint);
    expectValues(z, {{7, u"80000"}, {8, u"50000,50"}, {9, u"29999,50"}, {10, u"0"}, {13, u"20000"},
                     {14, u"0"}, {17, u"9999,50"}, {18, u"0"}, {19, u"80000"}, {20, u"50000,50"},
                     {21, u"20000"}, {22, u""}, {23, u"9999,50"}, {24, u""}, {25, u""}, {26, u""}, {27, u""}});
    EXPECT_EQ(field(z, 2)->GetQDate().year(), 2007) << "the year of the return";
    finalCheck(ret);
    EXPECT_EQ(field(ret, 303)->GetInteger(), 1) << "the return counts its PIT/Z";
}

// Part C (box 38 of the taxpayer, year 2006 in 39): revenue 40 000, costs 45 000
// from the PIT/B give 26 = 0 and a loss 27 = 5 000; the amount added in 29 is
// set against it. 28 takes 2006 from the return; part B stays empty.
TEST_F(PitZSet, PartCSetsTheAddedAmountAgainstTheLoss)
{
    makeReturn(1, 38, 1);
    set(ret, 39, u"2006"_s);
    pitB(u"PITB_Z1"_s, u"40000"_s, u"45000"_s);
    TFormulData* z = attach(u"PITZ_2"_s, u"PITZ"_s, ret);
    const struct {
        const char16_t* added;
        std::initializer_list<TExpect> results;
    } cases[] = {
        // 30 = 5 000 - 3 000 = 2 000; 31 = 0; 32 = 26 + 31 = 0.
        {u"3000", {{30, u"2000"}, {31, u"0"}, {32, u"0"}, {35, u"0"}, {36, u"2000"}}},
        // 30 = 0; 31 = 8 000 - 5 000 = 3 000; 32 = 0 + 3 000.
        {u"8000", {{30, u"0"}, {31, u"3000"}, {32, u"3000"}, {35, u"3000"}, {36, u"0"}}},
        // Nothing added: the whole loss stays.
        {u"", {{30, u"5000"}, {31, u"0"}, {32, u"0"}, {35, u"0"}, {36, u"5000"}}},
    };
    for (const auto& c : cases) {
        set(z, 29, QString::fromUtf16(c.added));
        settle(z);
        SCOPED_TRACE(QString::fromUtf16(c.added).toStdString());
        expectValues(z, {{7, u""}, {8, u""}, {24, u"40000"}, {25, u"45000"}, {26, u"0"}, {27, u"5000"},
                         {33, u"40000"}, {34, u"45000"}});
        expectValues(z, c.results);
        EXPECT_EQ(text(z, 28), u"2006"_s) << "digits only, to fit the form's four boxes";
    }
}

// An amount typed into 7 that differs from the PIT/B is replaced and said; the
// same amount is not.
TEST_F(PitZSet, ATypedRevenueGivesWayToThePitB)
{
    makeReturn(1, 37, 1);
    pitB(u"PITB_Z1"_s, u"12000"_s, u"2000"_s);
    TFormulData* z = attach(u"PITZ_2"_s, u"PITZ"_s, ret);
    settle(z);
    const QString said = u"Do poz."_s + label(z, 7)
                         + u" zostanie przeniesiona kwota przychodu z załącznika PIT/B. Proszę wypełnić załącznik PIT/B."_s;
    for (const auto& [typed, message] : {std::pair{u"10000"_s, true}, std::pair{u"12000"_s, false}}) {
        set(z, 7, typed);
        finalCheck(z);
        EXPECT_EQ(messages(z, 7).contains(said), message) << typed.toStdString() << ": " << joined(messages(z, 7)).toStdString();
        recalc(z);
        EXPECT_EQ(amount(z, 7), zl(12000)) << typed.toStdString();
    }
}

// Without the person's first PIT/B: asked for at every pass, and 7, 8, 24, 25
// keep what was typed.
TEST_F(PitZSet, WithoutPitBTheAmountsStayAsTyped)
{
    makeReturn(1, 37, 1);
    TFormulData* z = attach(u"PITZ_2"_s, u"PITZ"_s, ret);
    set(z, 7, u"1000"_s);
    set(z, 8, u"1500"_s);
    set(z, 24, u"700"_s);
    settle(z);
    finalCheck(z);
    EXPECT_FALSE(pitZ(z)->BPresent);
    EXPECT_TRUE(messages(z, 0).contains(u"Do zestawu należy załączyć także PIT/B."_s)) << joined(messages(z, 0)).toStdString();
    // Costs above revenue: no income (written, the revenue is there) and a loss of 500.
    expectValues(z, {{7, u"1000"}, {8, u"1500"}, {9, u"0"}, {10, u"500"}, {24, u"700"}, {26, u"700"}});
}

// The spouse's PIT/Z: on the joint return it reads the spouse's boxes and PIT/B;
// on a return filed alone it is said to be out of place, naming field 6.
TEST_F(PitZSet, TheSpousesPitZ)
{
    makeReturn(2, 37, 2);
    pitB(u"PITB_M_Z1"_s, u"9000"_s, u"4000"_s);
    TFormulData* z = attach(u"PITZ_2"_s, u"PITZ_M"_s, ret);
    settle(z);
    TPolaFormulPITZ_2* C = pitZ(z);
    ASSERT_NE(C, nullptr);
    EXPECT_TRUE(C->IsSpouseZ);
    EXPECT_TRUE(C->SpouseOnJoint);
    EXPECT_EQ(C->BAlias, u"PITB_M_Z1"_s);
    expectValues(z, {{7, u"9000"}, {8, u"4000"}, {9, u"5000"}});
    finalCheck(z);
    const QString outOfPlace = u"Załączono PIT/Z małżonka a zeznanie wypełnia tylko podatnik, lub źle zaznaczono "
                               u"kwadrat w poz.6 zeznania."_s;
    EXPECT_FALSE(messages(z, 0).contains(outOfPlace));
    finalCheck(ret);
    EXPECT_EQ(field(ret, 303)->GetInteger(), 1) << joined(messages(ret, 303)).toStdString();

    check(ret, 6, 2, false);
    check(ret, 6, 1);
    recalc(ret);
    finalCheck(z);
    EXPECT_TRUE(messages(z, 0).contains(outOfPlace)) << joined(messages(z, 0)).toStdString();
}

// The spouse's PIT/Z on the spouse's own PIT-36: that return is its parent, its
// first box counts and nothing is said about field 6.
TEST_F(PitZSet, OnTheSpousesOwnReturn)
{
    ret = open(u"PIT36_12"_s, u"PIT36_12_M"_s);
    setDate(ret, 5, 2007, 1, 1);
    check(ret, 6, 1);
    check(ret, 37, 1);
    pitB(u"PITB_M_Z1"_s, u"7000"_s, u"1000"_s);
    TFormulData* z = attach(u"PITZ_2"_s, u"PITZ_M"_s, ret);
    settle(z);
    TPolaFormulPITZ_2* C = pitZ(z);
    ASSERT_NE(C, nullptr);
    EXPECT_EQ(C->ParentAlias, u"PIT36_12_M"_s);
    EXPECT_TRUE(C->ParentIsSpouse36);
    EXPECT_TRUE(C->ParentIs36);
    EXPECT_FALSE(C->SpouseOnJoint);
    expectValues(z, {{7, u"7000"}, {8, u"1000"}, {9, u"6000"}, {19, u"7000"}});
    finalCheck(z);
    EXPECT_TRUE(messages(z, 0).filter(u"PIT/Z małżonka"_s).isEmpty()) << joined(messages(z, 0)).toStdString();
}

// Every message of the check, word for word, on its field.
TEST_F(PitZSet, MessagesOfTheCheck)
{
    TFormulData* z = open(u"PITZ_2"_s, u"PITZ"_s);
    set(z, 1, u"1111111112"_s);
    set(z, 6, u"12345678901"_s);
    set(z, 29, u"100"_s);
    recalc(z);
    finalCheck(z);
    EXPECT_EQ(messages(z, 1), QStringList{u"Numer NIP w poz.1 jest nieprawidłowy."_s});
    EXPECT_EQ(messages(z, 2), QStringList{u"Brak roku w poz.2."_s});
    for (int n : {3, 4, 5})
        EXPECT_EQ(messages(z, n), QStringList{u"W poz."_s + QString::number(n) + u" nie wpisano danych identyfikacyjnych."_s});
    EXPECT_TRUE(hasMessage(z, 6, u"PESEL"_s)) << joined(messages(z, 6)).toStdString();
    EXPECT_EQ(messages(z, 28), QStringList{u"W poz.28 nie wpisano roku, w którym podatnik korzystał ze zwolnienia."_s});
    EXPECT_TRUE(messages(z, 0).contains(u"Do zestawu należy załączyć także PIT/B."_s));
}

TEST_F(PitZSet, DescriptorAnswers)
{
    TFormulData* z = open(u"PITZ_2"_s, u"PITZ"_s);
    auto* calc = dynamic_cast<TPITFormulCalc*>(manager->CalcOfData(z));
    ASSERT_NE(calc, nullptr);
    ASSERT_NE(calc->Module(), nullptr);
    const auto ask = [&](int Code) { return calc->Module()->DescriptorProc(std::uint8_t(Code), calc, 0); };
    EXPECT_EQ(ask(0).AsText(), u"01"_s);
    EXPECT_EQ(ask(1).AsText(), u"PITZ_2"_s);
    EXPECT_EQ(ask(201).AsText(), u"PITZ_2"_s);
    EXPECT_EQ(ask(2).AsText(), u"PITZ"_s);
    EXPECT_EQ(ask(3).AsText(), u"PIT/Z(2)(za 2007)"_s);
    EXPECT_EQ(ask(4).AsText(), u"PIT/Z(2)(za 2007) Informacja o wysokości dochodu (straty) z pozarolniczej działalności "
                               u"gospodarczej, prowadzonej przez podatników korzystających ze zwolnienia na podstawie "
                               u"art.44 ust.7a  ustawy"_s);
    EXPECT_EQ(ask(9).AsText(), u"01. US - Urząd skarbowy"_s);
    EXPECT_EQ(ask(13).AsText(), u"Podatek dochodowy - PIT\\Załączniki"_s);
    EXPECT_EQ(ask(14).AsNumber(), -20);
    EXPECT_EQ(ask(28).AsNumber(), 3);
    EXPECT_EQ(ask(53).AsNumber(), 1);
    EXPECT_TRUE(ask(202).IsNil());
    EXPECT_EQ(calc->Module()->FlagA, 0);
    set(z, 3, u"NOWAK"_s);
    set(z, 4, u"JAN"_s);
    setDate(z, 2, 2007, 1, 1);
    EXPECT_EQ(ask(11).AsText(), u"PIT/Z NOWAK JAN"_s);
    EXPECT_EQ(ask(10).AsNumber(), 2007);
}

}   // namespace
