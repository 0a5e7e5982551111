// The SSE-R attachment run through the attachment host: alone, and beside the
// PIT-36 it hangs on with the SSE/A and SSE-R/A of either person.
#include <gtest/gtest.h>

#include <QDate>

#include "formengine/UFormulCalc.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UPITUnitManager.h"
#include "platform/Clock.h"
#include "returns/SSER_2.h"
#include "UAttachmentHost.h"

using namespace Qt::StringLiterals;

namespace {

Currency zl(const QString& V)
{
    return *Currency::parse(V);
}

TPolaFormulSser_2* sser(const TAttachmentHost& Host, TFormulData* Doc = nullptr)
{
    return dynamic_cast<TPolaFormulSser_2*>(Host.Manager().CalcOfData(Doc ? Doc : Host.Data()));
}

// The return the SSE-R hangs on, under Alias (the 2007 definition stands in for earlier versions).
TFormulData* addParent(TAttachmentHost& Host, const QString& Alias)
{
    TFormulData* ret = Host.Add(u"PIT36_12"_s, Alias);
    EXPECT_NE(ret, nullptr);
    if (ret)
        Host.Data()->AddMainData(ret);
    return ret;
}

void setDate(TAttachmentHost& Host, int FieldNo, int Year, int Month, int Day)
{
    TAttachmentHost::Field(Host.Data(), FieldNo)->SetDate(DateTimeSerial::fromDate(QDate(Year, Month, Day)));
}

TEST(Sser, DescriptorAnswers)
{
    TAttachmentHost host(u"SSER_2"_s, u"SSER"_s);
    TPITFormulCalc* calc = host.Calc();
    ASSERT_NE(sser(host), nullptr) << "the registered module computes the document";
    const auto ask = [&](int Code, int Arg = 0) { return calc->Module()->DescriptorProc(std::uint8_t(Code), calc, Arg); };
    const struct {
        int code;
        QString text;
    } texts[] = {
        {0, u"01"_s},
        {1, u"SSER_2"_s},
        {2, u"SSER"_s},
        {3, u"SSE-R(2)"_s},
        {4, u"SSE-R(2) Rozliczenie podatku dochodowego od dochodów osiąganych z tytułu prowadzonej działalności "
            u"na terenie specjalnej strefy ekonomicznej na podstawie zezwolenia"_s},
        {9, u"01. US - Urząd skarbowy"_s},
        {13, u"Podatek dochodowy - PIT\\Załączniki"_s},
    };
    for (const auto& t : texts)
        EXPECT_EQ(ask(t.code).AsText(), t.text) << t.code;
    const struct {
        int code;
        int number;
    } numbers[] = {{6, 1}, {14, 20}, {28, 2}, {50, 1}};
    for (const auto& n : numbers)
        EXPECT_EQ(ask(n.code).AsNumber(), n.number) << n.code;
    for (int code : {17, 53, 60, 65, 201, 202})
        EXPECT_TRUE(ask(code).IsNil()) << code;

    host.Set(6, u"LIS ADAM 01-02-1970"_s);
    setDate(host, 4, 2007, 1, 1);
    EXPECT_EQ(ask(11).AsText(), u"SSE-R - LIS ADAM 01-02-1970"_s);
    EXPECT_EQ(ask(10).AsNumber(), 2007);

    // The choice lists: the zones on 7, 81, 86, the ways of taxation on 446 and 466.
    for (int field : {7, 81, 86}) {
        ASSERT_FALSE(ask(22, field).IsNil()) << field;
        const TTabWyboruDyn& table = calc->ChoiceTable();
        ASSERT_EQ(table.size(), 15u);
        EXPECT_EQ(table[0].Kind, TabWyboruKindTitle);
        EXPECT_EQ(table[0].Description, u"Nazwa Specjalnej Strefy Ekonomicznej"_s);
        EXPECT_EQ(table[10].Code, u"10"_s);
        EXPECT_EQ(table[10].Description, u"Specjalna Strefa Ekonomiczna \"Starachowice\" "_s);
        EXPECT_EQ(table[12].Description, u"Tarnobrzeska Specjalna Strefa Ekonomiczna EURO-PARK-WISŁOSAN "_s);
    }
    for (int field : {446, 466}) {
        ASSERT_FALSE(ask(22, field).IsNil()) << field;
        const TTabWyboruDyn& table = calc->ChoiceTable();
        ASSERT_EQ(table.size(), 4u);
        EXPECT_EQ(table[0].Description, u"Oznaczenie sposobu opodatkowania"_s);
        EXPECT_EQ(table[2].Code, u"2"_s);
        EXPECT_EQ(table[2].Description, u"Podatnik podatku dochodowego od osób fizycznych - stawka 19% \"podatek liniowy\""_s);
    }
    EXPECT_TRUE(ask(22, 8).IsNil());

    // The sub-fields carry their labels.
    QString label;
    calc->GetFieldLabel(446, label);
    EXPECT_EQ(label, u"46a"_s);
    calc->GetFieldLabel(467, label);
    EXPECT_EQ(label, u"66b"_s);
}

// Field 46, the tax on 45 = 43 - 44, by each way of taxation. By hand:
// way 2: 10 000,00 x 19 % = 1 900,00; way 3 at 19 %: the same; way 3 without a
// rate: nothing; way 1, the 2007 scale: 19 % of 10 000,00 less 572,54 = 1 327,46.
TEST(Sser, TaxOnTheZoneIncomeByTheWayOfTaxation)
{
    const struct {
        QString way, rate, tax;
    } cases[] = {
        {u"2"_s, QString(), u"1900"_s},
        {u"3"_s, u"19"_s, u"1900"_s},
        {u"3"_s, QString(), u"0"_s},
        {u"1"_s, QString(), u"1327,46"_s},
        {u"7"_s, QString(), u"0"_s},
    };
    for (const auto& c : cases) {
        TAttachmentHost host(u"SSER_2"_s, u"SSER"_s);
        setDate(host, 5, 2007, 12, 31);
        host.Set(43, u"12000"_s);
        host.Set(44, u"2000"_s);
        host.Set(446, c.way);
        host.Set(447, c.rate);
        host.Recalc();
        EXPECT_EQ(host.Amount(45), zl(u"10000"_s));
        EXPECT_EQ(host.Amount(46), zl(c.tax)) << "way " << c.way.toStdString() << " rate " << c.rate.toStdString();
    }
}

// Field 66, the tax on the base 64 = 10 000,40, rounded as the year of field 5 asks.
TEST(Sser, TaxOnTheBaseRoundedByTheYear)
{
    const struct {
        int year;
        QString way, rate, tax;
    } cases[] = {
        {2007, u"2"_s, QString(), u"1900"_s},        // 1 900,076 to whole zloty
        {2005, u"2"_s, QString(), u"1900,08"_s},     // not rounded: the field's grosze
        {2007, u"3"_s, u"19"_s, u"1900"_s},          // whole zloty
        {2005, u"3"_s, u"19"_s, u"1900,07"_s},       // cut at the grosze
        {2007, u"1"_s, QString(), u"1328"_s},        // 1 900,08 - 572,54 = 1 327,54 to whole zloty
        {2007, QString(), QString(), u"0"_s},        // no way chosen
    };
    for (const auto& c : cases) {
        TAttachmentHost host(u"SSER_2"_s, u"SSER"_s);
        setDate(host, 5, c.year, 12, 31);
        host.Set(58, u"10000,40"_s);
        host.Set(466, c.way);
        host.Set(467, c.rate);
        host.Recalc();
        EXPECT_EQ(host.Amount(64), zl(u"10000,40"_s));
        EXPECT_EQ(host.Amount(66), zl(c.tax)) << c.year << " way " << c.way.toStdString();
    }
}

// The way of taxation by the scale without a year in field 5 cannot be computed.
TEST(Sser, ScaleWithoutAYearSaysSoOnField5)
{
    TAttachmentHost host(u"SSER_2"_s, u"SSER"_s);
    host.Set(43, u"10000"_s);
    host.Set(446, u"1"_s);
    host.Recalc();
    host.FinalCheck();
    EXPECT_EQ(host.Amount(46), Currency());
    EXPECT_TRUE(host.Messages(5).contains(u"Brak daty w poz.5 - nie mogę obliczyć podatku!"_s))
        << host.Messages(5).join(u'|').toStdString();
}

// The aid and the income it frees, worked by hand:
// 21 = 100 + 200 + 300 = 600; 22 = 400; 23 = 50; A = 1 050.
// 36 = 1 000 + 500 = 1 500; 37 = 2 000; 38 = 3 000 + 1 000 = 4 000; B = 7 500.
// 39 = 1 050 x 100 / 7 500 = 14 %; 41 = 50 % x 7 500 = 3 750; 442 = 3 750 - 1 050 = 2 700.
// 42 = 2 000 (typed); 45 = 20 000 - 5 000 = 15 000; 46 = 15 000 x 19 % = 2 850.
// 47: 2 000 - 2 850 is below 0: 0; 48 = 2 850 - 2 000 = 850; 49 = 2 000;
// 50 = 5 000 + 2 000 / 0,19 = 15 526,32; 51 = 20 000 - 15 526,32 = 4 473,68.
// 53 = 40 %: 55 = 40 % x 4 473,68 = 1 789,47; 56 = 2 684,21; 52 = 1 000: 57 = 60 % = 600.
// 58 = 3 000, 59 = 500: 60 = 5 684,21 - 1 100 = 4 584,21; 61 = 0.
// 62 = 84,21, 63 = 0: 64 = 4 500,00; 466 = 2, year 2007: 66 = 855.
// 67 = 55: 69 = 800; 68 = 1 000: 70 = 200; 71 = 50: 72 = 150, 75 stays empty; 73 = 10:
// 76 = 150 + 10 = 160; 77 = 10 - (0 + 0) = 10.
TEST(Sser, AidIncomeAndSettlementByHand)
{
    TAttachmentHost host(u"SSER_2"_s, u"SSER"_s);
    setDate(host, 4, 2007, 1, 1);
    setDate(host, 5, 2007, 12, 31);
    const struct {
        int field;
        QString value;
    } typed[] = {
        {13, u"100"_s}, {15, u"200"_s}, {18, u"300"_s}, {14, u"400"_s}, {20, u"50"_s},
        {24, u"1000"_s}, {27, u"500"_s}, {25, u"2000"_s}, {26, u"3000"_s}, {35, u"1000"_s},
        {40, u"50"_s}, {42, u"2000"_s}, {43, u"20000"_s}, {44, u"5000"_s}, {446, u"2"_s},
        {52, u"1000"_s}, {53, u"40"_s}, {58, u"3000"_s}, {59, u"500"_s}, {62, u"84,21"_s},
        {466, u"2"_s}, {67, u"55"_s}, {68, u"1000"_s}, {71, u"50"_s}, {73, u"10"_s},
    };
    for (const auto& t : typed)
        host.Set(t.field, t.value);
    host.Recalc();
    const struct {
        int field;
        QString value;
    } expected[] = {
        {21, u"600"_s}, {22, u"400"_s}, {23, u"50"_s}, {36, u"1500"_s}, {37, u"2000"_s}, {38, u"4000"_s},
        {41, u"3750"_s}, {442, u"2700"_s}, {45, u"15000"_s}, {46, u"2850"_s}, {47, u"0"_s}, {48, u"850"_s},
        {49, u"2000"_s}, {50, u"15526,32"_s}, {51, u"4473,68"_s}, {55, u"1789,47"_s}, {56, u"2684,21"_s},
        {57, u"600"_s}, {60, u"4584,21"_s}, {61, u"0"_s}, {64, u"4500"_s}, {65, u"0"_s}, {66, u"855"_s},
        {69, u"800"_s}, {70, u"200"_s}, {72, u"150"_s}, {75, u"0"_s}, {76, u"160"_s}, {77, u"10"_s},
    };
    for (const auto& e : expected)
        EXPECT_EQ(host.Amount(e.field), zl(e.value)) << e.field << ": " << host.Text(e.field).toStdString();
    EXPECT_EQ(host.Text(39), u"14,00"_s);
}

// Aid left over frees the whole zone income: 45 = 8 000, 46 = 19 % = 1 520,
// 47 = 5 000 - 1 520 = 3 480, so 50 = 43 = 8 000 and 51 = 0; the share of a
// zero income (55) is left empty rather than written as 0,00.
TEST(Sser, AidLeftOverFreesTheWholeZoneIncome)
{
    TAttachmentHost host(u"SSER_2"_s, u"SSER"_s);
    setDate(host, 5, 2007, 12, 31);
    host.Set(42, u"5000"_s);
    host.Set(43, u"8000"_s);
    host.Set(446, u"2"_s);
    host.Set(53, u"50"_s);
    host.Recalc();
    EXPECT_EQ(host.Amount(46), zl(u"1520"_s));
    EXPECT_EQ(host.Amount(47), zl(u"3480"_s));
    EXPECT_EQ(host.Amount(48), Currency());
    EXPECT_EQ(host.Amount(49), zl(u"1520"_s));
    EXPECT_EQ(host.Amount(50), zl(u"8000"_s));
    EXPECT_EQ(host.Amount(51), Currency());
    EXPECT_EQ(host.Text(55), QString());
    EXPECT_EQ(host.Amount(56), Currency());
}

// Every message of the module, word for word, on the field it belongs to.
TEST(Sser, MessagesOfTheCheck)
{
    TAttachmentHost host(u"SSER_2"_s, u"SSER"_s);
    host.Set(1, u"1111111112"_s);
    setDate(host, 4, 2007, 12, 31);
    setDate(host, 5, 2007, 1, 1);
    host.Set(78, u"1111111112"_s);
    host.Set(79, u"SPÓŁKA"_s);
    host.Set(19, u"10"_s);
    host.Set(53, u"120"_s);
    host.Set(54, u"10"_s);
    host.Set(58, u"100"_s);
    host.Set(62, u"200"_s);
    host.Set(66, QString());
    host.Set(67, u"5"_s);
    host.Set(446, u"3"_s);
    host.Set(43, u"1000"_s);
    host.Set(466, u"2"_s);
    host.Set(467, u"19"_s);
    host.Set(40, u"50"_s);
    host.Set(24, u"1000"_s);
    host.Check(106, 1);
    host.Recalc();
    host.FinalCheck();
    const struct {
        int field;
        QStringList texts;
    } expected[] = {
        {1, {u"W poz.1 wpisano błędny numer NIP."_s}},
        {5, {u"Data w poz. 5 jest wcześniejsza od daty w poz. 4."_s}},
        {6, {u"Nie wypełniono poz.6."_s}},
        {12, {u"Nie zaznaczono żadnego kwadratu w poz.12."_s}},
        {42, {u"Nie wpisano wartości zdyskontowanej pomocy do wykorzystania w poz. 42."_s}},
        {53, {u"W poz.53 wpisany procent udziału przekracza 100."_s}},
        {54, {u"Nie wypełnia się jednocześnie poz. 53 i poz. 54."_s}},
        {62, {u"Kwota w poz. 62 przekracza kwotę z poz. 60. Należy skorygować kwotę do wysokości kwoty z poz. 60."_s}},
        {67, {u"Kwota w poz. 67 przekracza kwotę z poz. 66. Należy skorygować kwotę do wysokości kwoty z poz. 66."_s}},
        {78, {u"W poz.78 wpisano błędny numer NIP."_s}},
        {80, {u"Nie wypełniona poz. 80."_s}},
        {83, {}},
        {118, {u"Nie wymieniono \"Innych form pomocy\" w poz.118."_s}},
        {446, {u"Wybrano sposób opodatkowania dla osoby prawnej pomimo zaznaczenia w poz. 106 kwadratu 1."_s}},
        {447, {u"Nie wpisano stawki podatku CIT w poz. 46b pomimo wybrania \"3 - Podatnik podatku dochodowego od "
               u"osób prawnych\"."_s}},
        {467, {u"Wpisano stawkę podatku CIT w poz. 66b pomimo wybrania innej formy opodatkowania."_s}},
    };
    for (const auto& e : expected)
        EXPECT_EQ(host.Messages(e.field), e.texts) << e.field;

    // The rest of the way-of-taxation checks.
    host.Check(106, 1, false);
    host.Check(106, 2);
    host.Set(446, QString());
    host.Set(466, u"5"_s);
    host.Set(467, QString());
    host.Recalc();
    host.FinalCheck();
    EXPECT_EQ(host.Messages(446),
              QStringList{u"Należy wypełnić poz. 46a w celu poprawnego obliczenia podatku!"_s});
    EXPECT_EQ(host.Messages(466),
              QStringList{u"W poz. 66a wybrano inne oznaczenie sposobu opodatkowania niż podane na liście. Program "
                          u"nie jest w stanie poprawnie obliczyć podatku!"_s});
    host.Set(446, u"2"_s);
    host.Recalc();
    host.FinalCheck();
    EXPECT_EQ(host.Messages(446),
              QStringList{u"Wybrano sposób opodatkowania dla osoby fizycznej pomimo zaznaczenia w poz. 106 kwadratu 2."_s});
    EXPECT_TRUE(host.Messages(106).isEmpty());
}

// Both 72 and 75 typed: the check says they exclude each other.
TEST(Sser, SettlementFieldsThatExcludeEachOther)
{
    TAttachmentHost host(u"SSER_2"_s, u"SSER"_s);
    host.Set(72, u"10"_s);
    host.Set(75, u"20"_s);
    host.FinalCheck();
    EXPECT_EQ(host.Messages(75), QStringList{u"Nie wypełnia się jednocześnie poz. 72 i 75."_s});
}

// The SSE-R of the spouse on the taxpayer's PIT-36 counts and shows the spouse's
// SSE/A and SSE-R/A, takes the spouse's name, and its NIP links in group "2".
// SSE/A 1, 2 and 4 of the spouse (3 missing) count 2.
TEST(Sser, SpousesSserOnTheTaxpayersReturn)
{
    TAttachmentHost host(u"SSER_2"_s, u"SSER_MAL"_s);
    TFormulData* ret = addParent(host, u"PIT36_12"_s);
    host.Set(9, u"LIS"_s, ret);
    host.Set(10, u"ADAM"_s, ret);
    host.Set(22, u"LIS"_s, ret);
    host.Set(23, u"EWA"_s, ret);
    TAttachmentHost::Field(ret, 24)->SetDate(DateTimeSerial::fromDate(QDate(1972, 3, 4)));
    // Any small definition stands in for the SSE/A and SSE-R/A: the count reads only their aliases.
    for (const QString& alias : {u"SSEA_MAL_Z1"_s, u"SSEA_MAL_Z2"_s, u"SSEA_MAL_Z4"_s, u"SERA_MAL_Z1"_s,
                                 u"SSEA_Z1"_s, u"SSEA_Z2"_s, u"SSEA_Z3"_s})
        host.Add(u"PITM_4"_s, alias, ret);
    host.Recalc();
    TPolaFormulSser_2* C = sser(host);
    ASSERT_NE(C, nullptr);
    EXPECT_EQ(C->ParentAlias, u"PIT36_12"_s);
    EXPECT_TRUE(C->AliasIsSpouses);
    EXPECT_TRUE(C->IsSpouses);
    EXPECT_FALSE(C->IsTaxpayers);
    EXPECT_EQ(host.Text(88), u"2"_s);
    EXPECT_EQ(host.Text(89), u"1"_s);
    EXPECT_EQ(host.Text(6), u"LIS EWA 04-03-1972"_s);
    EXPECT_EQ(host.Text(1022), u"LIS"_s);
    EXPECT_EQ(host.Text(1023), u"EWA"_s);

    // The taxpayer's own SSE-R shows the taxpayer's three.
    TAttachmentHost own(u"SSER_2"_s, u"SSER"_s);
    TFormulData* ownReturn = addParent(own, u"PIT36_12"_s);
    own.Set(9, u"LIS"_s, ownReturn);
    own.Set(10, u"ADAM"_s, ownReturn);
    for (const QString& alias : {u"SSEA_Z1"_s, u"SSEA_Z2"_s, u"SSEA_Z3"_s, u"SSEA_MAL_Z1"_s})
        own.Add(u"PITM_4"_s, alias, ownReturn);
    own.Recalc();
    EXPECT_TRUE(sser(own)->IsTaxpayers);
    EXPECT_EQ(own.Text(88), u"3"_s);
    EXPECT_EQ(own.Text(6), u"LIS ADAM "_s) << "no birth date on the return";
}

// A name typed over stays until the return's name fields change again.
TEST(Sser, TypedNameStaysUntilTheReturnChanges)
{
    TAttachmentHost host(u"SSER_2"_s, u"SSER"_s);
    TFormulData* ret = addParent(host, u"PIT36_12"_s);
    host.Set(9, u"LIS"_s, ret);
    host.Set(10, u"ADAM"_s, ret);
    host.Recalc();
    EXPECT_EQ(host.Text(6), u"LIS ADAM "_s);
    host.Set(6, u"LIS ADAM JAN"_s);
    host.Recalc(6);
    EXPECT_EQ(host.Text(6), u"LIS ADAM JAN"_s);
    host.Set(10, u"ADAM PIOTR"_s, ret);
    host.Recalc();
    EXPECT_EQ(host.Text(6), u"LIS ADAM PIOTR "_s);
}

// An earlier year's return: the person is a natural one, taxed by the scale.
TEST(Sser, EarlierYearsReturnFillsTheKindAndTheWay)
{
    TAttachmentHost host(u"SSER_2"_s, u"SSER"_s);
    addParent(host, u"PIT36_10"_s);
    host.Recalc();
    EXPECT_EQ(sser(host)->ParentAlias, u"PIT36_10"_s);
    EXPECT_TRUE(TAttachmentHost::Field(host.Data(), 106, 1)->GetChecked());
    EXPECT_EQ(host.Amount(446), zl(u"1"_s)) << "taxed by the scale";
    EXPECT_EQ(host.Amount(466), zl(u"1"_s));

    // Without a return nothing is filled.
    TAttachmentHost alone(u"SSER_2"_s, u"SSER"_s);
    alone.Recalc();
    EXPECT_FALSE(TAttachmentHost::Field(alone.Data(), 106, 1)->GetChecked());
    EXPECT_EQ(alone.Text(446), QString());
}

// The spouse's SSE-R first on the taxpayer's return, then on the spouse's own:
// the name then comes from the spouse's own return's taxpayer fields.
TEST(Sser, MovingToTheSpousesOwnReturnTakesTheNameFromIt)
{
    TAttachmentHost host(u"SSER_2"_s, u"SSER_MAL"_s);
    TFormulData* joint = addParent(host, u"PIT36_12"_s);
    host.Set(22, u"LIS"_s, joint);
    host.Set(23, u"EWA"_s, joint);
    host.Recalc();
    ASSERT_TRUE(sser(host)->AliasIsSpouses);
    host.Data()->RemoveMainData(joint);
    TFormulData* own = addParent(host, u"PIT36_12_M"_s);
    host.Set(9, u"NOWAK"_s, own);
    host.Set(10, u"EWA"_s, own);
    host.Set(22, u"KOWALSKA"_s, own);
    host.Recalc();
    EXPECT_EQ(sser(host)->ParentAlias, u"PIT36_12_M"_s);
    EXPECT_FALSE(sser(host)->AliasIsSpouses);
    EXPECT_EQ(host.Text(6), u"NOWAK EWA "_s);
}

}   // namespace
