#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "formengine/UDIG.h"
#include "formengine/UErrList.h"
#include "formengine/UErrorList.h"
#include "formengine/UFieldFaults.h"
#include "formengine/UFieldBuilder.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UPITUnitManager.h"
#include "formengine/USourceElements.h"
#include "formengine/UTypedSign.h"
#include "platform/Clock.h"

using namespace Qt::StringLiterals;

namespace {

// 12 PESEL, 13 birth date, 10 and 20 amounts, 14 a count, 30 and 31 computed amounts,
// 50 a switch group.
const QString kDefinition = uR"([OPIS]
SYMBOL=SRVTEST_1
[POLE]
NRP=10
TYPPOLA=1
DOKL=2
[POLE]
NRP=20
TYPPOLA=1
DOKL=2
[POLE]
NRP=14
TYPPOLA=3
[POLE]
NRP=30
TYPPOLA=1
DOKL=2
[POLE]
NRP=31
TYPPOLA=1
DOKL=2
[POLE]
NRP=12
NRTX=12
[POLE]
NRP=13
TYPPOLA=4
[PRZELACZNIK]
NRP=50
NRPRZEL=1
[PRZELACZNIK]
NRP=50
NRPRZEL=2
)"_s;

// What the procedure of 10 read of its own field.
long double OwnRead = 0;

// 30 = 10 + 20 + 14 - 5, below zero when little is typed; 31 = 30.
void srvCalc(int FieldNo, int, TPITFormulCalc* Calc)
{
    if (FieldNo == 12)
        Calc->CheckPesel(12, 13, true, u"podatnika"_s);
    if (FieldNo == 10)
        OwnRead = Calc->GetAmount(10);
    if (FieldNo == 30)
        Calc->SetResultAmount(Calc->SumAmounts({10, 20}).toLongDouble() + Calc->GetInteger(14) - 5, false);
    if (FieldNo == 31)
        Calc->SetResultAmount(Calc->GetAmount(30), false);
}

class ServicesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterFormulUnitNamed(u"SRVTEST_1"_s, srvCalc, {}, {}, {}, {});
        TStringList lines;
        lines.SetText(kDefinition);
        ParseDefinitionText(&lines, &Doc->OwnElements(), 1);
        BuildFormulFields(Doc.get(), &Doc->Fields());
        Calc = Manager.CreateCalc(&Window, Doc.get(), false);
    }

    TFormulField* Field(int No) { return Doc->FindField(QString::number(No)); }

    void Check(bool Final, bool CheckOnly = true)
    {
        Manager.BeginRecalc();
        Calc->Calculate(nullptr, CheckOnly, Final, true, false);
        Manager.EndRecalc();
    }

    std::unique_ptr<TFormulData> Doc = std::make_unique<TFormulData>();   // outlives its object
    QObject Window;
    TFormulCalcManager Manager{&Window};
    TPITFormulCalc* Calc = nullptr;
};

TEST_F(ServicesTest, WritingByNumberCreatesHiddenFieldsAndNeverWritesInACheck)
{
    ASSERT_NE(Calc, nullptr);
    Calc->SetAmount(77, 12.5L);
    const TFormulField* made = Field(77);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Kind(), fkAmount);
    EXPECT_EQ(Calc->GetAmount(77), 12.5L);

    Manager.SetCheckMode(true);
    Calc->SetAmount(77, 1);
    Calc->SetText(78, u"x"_s);
    Manager.SetCheckMode(false);
    EXPECT_EQ(Calc->GetAmount(77), 12.5L);
    EXPECT_EQ(Field(78), nullptr);

    // A blocked field keeps what it holds and names the object as the one who found the difference.
    Field(10)->SetValue(u"3"_s);
    Field(10)->SetCalcBlocked(true);
    Calc->SetAmount(10, 4);
    EXPECT_EQ(Calc->GetAmount(10), 3.0L);
    EXPECT_EQ(Field(10)->ErrorKind(), ekMismatch);
    EXPECT_EQ(Field(10)->ErrorSender(), Calc);
}

// Typed 10 = -3, 20 = 2, 14 = -1: the calculation reads 0 + 2 + 0 - 5 = -3 into 30, and 31
// takes the computed -3 as it stands. 10 and 14 keep what was typed and say why it counts
// for nothing; the procedure of 10 itself still sees -3.
TEST_F(ServicesTest, ATypedValueBelowZeroCountsAsNoneAComputedOneAsItStands)
{
    Field(10)->SetValue(u"-3"_s);
    Field(20)->SetValue(u"2"_s);
    Field(14)->SetValue(u"-1"_s);
    Check(false, false);
    EXPECT_EQ(Field(30)->GetAmount(), Currency::fromInteger(-3));
    EXPECT_EQ(Field(31)->GetAmount(), Currency::fromInteger(-3));
    EXPECT_EQ(Field(10)->GetAmount(), Currency::fromInteger(-3));
    EXPECT_EQ(OwnRead, -3.0L);
    for (const int n : {10, 14}) {
        EXPECT_TRUE(TypedBelowZero(*Field(n))) << n;
        ASSERT_EQ(Field(n)->Errors().Count(), 1) << n;
        EXPECT_EQ(Field(n)->Errors().GetText(0), u"Kwota nie może być ujemna."_s) << n;
    }
    for (const int n : {20, 30, 31}) {
        EXPECT_FALSE(TypedBelowZero(*Field(n))) << n;
        EXPECT_EQ(Field(n)->Errors().Count(), 0) << n;
    }

    // Typed over with a plain amount, 10 counts again and its message goes.
    Field(10)->SetValue(u"4"_s);
    Check(false, false);
    EXPECT_EQ(Field(30)->GetAmount(), Currency::fromInteger(1));
    EXPECT_EQ(Field(10)->Errors().Count(), 0);
}

// Typed over the computed 30 (10 = 4, 20 = 2: 30 = 1), -7 is not taken: 31 counts the
// computed 1, and 30 keeps -7 and says why.
TEST_F(ServicesTest, AValueTypedBelowZeroOverAComputedOneLeavesTheComputedToCount)
{
    Field(10)->SetValue(u"4"_s);
    Field(20)->SetValue(u"2"_s);
    Check(false, false);
    ASSERT_EQ(Field(31)->GetAmount(), Currency::fromInteger(1));
    Field(30)->SetValue(u"-7"_s);
    Field(30)->SetFormula(u"-7"_s);
    Check(false, false);
    EXPECT_EQ(Field(30)->GetAmount(), Currency::fromInteger(-7));
    EXPECT_EQ(Field(31)->GetAmount(), Currency::fromInteger(1));
    Check(false);
    EXPECT_TRUE(TypedBelowZero(*Field(30)));
    QStringList told;
    for (int i = 0; i < Field(30)->Errors().Count(); ++i)
        told << Field(30)->Errors().GetText(i);
    EXPECT_TRUE(told.contains(u"Kwota nie może być ujemna."_s)) << told.join(u'|').toStdString();
}

// What a person typed over the computed 30 (10 = 4, 20 = 2: 30 = 1) decides its sign,
// whatever value stands beside it: typed below zero, 31 counts the computed 1, and 30 is
// named once, for its sign, with what was typed and never for its difference from the
// computed value; typed at or above zero, it counts and its difference is named.
TEST_F(ServicesTest, WhatWasTypedOverAComputedPositionDecidesItsSign)
{
    const struct {
        QString value, formula, typed;   // typed: the text named below zero, empty when none
        long double counted;             // what 31 reads of 30
    } cases[] = {
        {u"1"_s, u"-7"_s, u"-7"_s, 1},          {u"-7"_s, u"-7"_s, u"-7"_s, 1},
        {u"7"_s, u"-7,00"_s, u"-7,00"_s, 1},    {u"1"_s, u"2-9"_s, u"2-9"_s, 1},
        {u"-7"_s, u"7"_s, u"-7.00"_s, 1},       {u"7"_s, u"7"_s, {}, 7},
        {u"1"_s, u"1"_s, {}, 1},                {u"1"_s, u"abc-"_s, {}, 1},
    };
    Field(10)->SetValue(u"4"_s);
    Field(20)->SetValue(u"2"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(qPrintable(c.value + u" f="_s + c.formula));
        Check(false, false);
        Field(30)->SetValue(c.value);
        Field(30)->SetFormula(c.formula);
        Check(false, false);
        EXPECT_EQ(TypedBelowZeroText(*Field(30)), c.typed);
        EXPECT_EQ(Calc->GetAmount(31), c.counted);
        int signs = 0;
        for (int i = 0; i < Field(30)->Errors().Count(); ++i)
            signs += Field(30)->Errors().GetSource(i) == TypedSignSource;
        EXPECT_EQ(signs, c.typed.isEmpty() ? 0 : 1);
        EXPECT_EQ(Field(30)->Errors().Count(), signs);
        EXPECT_EQ(Field(30)->ErrorKind() == ekMismatch, c.typed.isEmpty() && c.counted != 1);
        Field(30)->SetFormula(QString());
    }
}

// What was computed under a value typed below zero is read for one recalculation: the next
// begins without it, and reads it again once computed anew.
TEST_F(ServicesTest, AValueComputedUnderATypedMinusLastsOneRecalculation)
{
    Field(10)->SetValue(u"4"_s);
    Field(20)->SetValue(u"2"_s);
    Check(false, false);
    Field(30)->SetValue(u"-7"_s);
    Field(30)->SetFormula(u"-7"_s);
    Check(false, false);
    ASSERT_EQ(Calc->GetAmount(31), 1.0L);

    Field(10)->SetValue(u"9"_s);
    Manager.BeginRecalc();
    EXPECT_EQ(Calc->GetAmount(30), 0.0L);
    Calc->Calculate(nullptr, false, false, true, false);
    EXPECT_EQ(Calc->GetAmount(30), 6.0L);
    Manager.EndRecalc();
    EXPECT_EQ(Field(31)->GetAmount(), Currency::fromInteger(6));
}

// Each fault the check before an output counts comes with its field, its kind and where
// it comes from, whatever its text: the field's own error (a value not read), the sign of a
// value typed below zero, the messages a form posts; information is no fault.
TEST_F(ServicesTest, EachFaultCarriesItsFieldKindAndSource)
{
    Field(10)->SetValue(u"-3"_s);
    Field(20)->SetValue(u"12a"_s);
    Check(false, false);
    TFormulField* told = Field(31);
    told->Errors().Add(u"Uwaga"_s, mkInformation, u"calc"_s);
    told->Errors().Add(u"Tekst"_s, mkWarning, u"calc"_s);
    told->Errors().Add(u"Tekst"_s, mkThirdLevel);

    const std::vector<TFieldFault> faults = FieldFaults(*Doc);
    const struct {
        int field;
        std::uint8_t kind;
        QString source;
    } expected[] = {
        {10, mkError, TypedSignSource},
        {20, ekBadNumber, FieldStateSource},
        {31, mkWarning, u"calc"_s},
        {31, mkThirdLevel, QString()},
    };
    ASSERT_EQ(faults.size(), std::size(expected));
    for (std::size_t i = 0; i < faults.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(faults[i].Field, Field(expected[i].field));
        EXPECT_EQ(faults[i].Kind, expected[i].kind);
        EXPECT_EQ(faults[i].Source, expected[i].source);
    }
    EXPECT_EQ(faults[1].Text, Field(20)->GetErrorMessage());
    EXPECT_EQ(faults[2].Text, u"Tekst"_s);
}

TEST_F(ServicesTest, ReadersByNumber)
{
    Field(10)->SetValue(u"1,25"_s);
    Field(20)->SetValue(u"2,50"_s);
    EXPECT_EQ(Calc->SumAmounts({10, 20, 999}), Currency::fromRaw(37500));
    QString text;
    Calc->ConcatTexts({10, 20}, text);
    EXPECT_EQ(text, Field(10)->GetValueText() + Field(20)->GetValueText());
    Calc->GetFieldLabel(12, text);
    EXPECT_EQ(text, u"12"_s);
    Calc->GetFieldLabel(999, text);
    EXPECT_EQ(text, u"999"_s);
    EXPECT_TRUE(Calc->IsFieldEmpty(12));
    EXPECT_TRUE(Calc->IsFieldEmpty(999));

    EXPECT_EQ(Calc->GetDatePart(13, 1), 0);
    Field(13)->SetDate(QDate(1980, 3, 15));
    const int parts[][2] = {{1, 1980}, {2, 3}, {3, 15}, {4, 0}};
    for (const auto& p : parts)
        EXPECT_EQ(Calc->GetDatePart(13, p[0]), p[1]) << p[0];

    TFormulField* group = Calc->FieldByNumber(50);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->Kind(), fkSwitchGroup);
    TSwitchSet set;
    set.set(2);
    group->SetSetValue(set);
    EXPECT_TRUE(Calc->IsOptionSet(50, {1, 2}));
    EXPECT_FALSE(Calc->IsOptionSet(50, {1, 3}));
}

TEST_F(ServicesTest, PeselChecksReportOnThePeselField)
{
    Field(12)->SetValue(u"44051401358"_s);
    Check(false);
    ASSERT_EQ(Field(12)->Errors().Count(), 1);
    EXPECT_EQ(Field(12)->Errors().GetText(0), u"Numer PESEL podatnika w poz.12 jest nieprawidłowy."_s);
    EXPECT_EQ(Field(12)->Errors().GetErrType(0), 7);

    Field(12)->SetValue(u"44051401359"_s);
    Field(13)->SetDate(QDate(1944, 5, 15));
    Check(false);
    ASSERT_EQ(Field(12)->Errors().Count(), 1);
    EXPECT_TRUE(Field(12)->Errors().GetText(0).startsWith(u"Data urodzenia podatnika (poz."_s));

    Field(12)->SetValue(QString());
    Check(false);
    EXPECT_EQ(Field(12)->Errors().Count(), 0);
    Check(true);
    ASSERT_EQ(Field(12)->Errors().Count(), 1);
    EXPECT_EQ(Field(12)->Errors().GetText(0), u"Nie wpisano numeru PESEL podatnika w poz.12."_s);
}

TEST_F(ServicesTest, TaxKeepsTheStatusOfTheLastCall)
{
    struct Case {
        int Year;
        qint64 Income;
        long double Tax;
        int Status;
    };
    const Case cases[] = {
        {2007, 40000, 7027.46L, 0},   // 19% less 572.54
        {2007, 50000, 9652.91L, 0},   // 7674.41 + 30% over 43405
        {2001, 50000, 0, 1},
    };
    for (const Case& c : cases) {
        const long double tax = Calc->CalcTax(c.Year, Currency::fromInteger(c.Income));
        EXPECT_EQ(CompareFloat(tax, c.Tax), 0) << c.Year << ' ' << c.Income;
        EXPECT_EQ(Calc->TaxStatus(), c.Status) << c.Year;
    }
}

TEST_F(ServicesTest, MoneyTexts)
{
    QString text;
    FormatAmount(Calc, text, Currency::fromRaw(12345678000));
    EXPECT_EQ(text, u"1 234 567,80"_s);
    FormatAmount(Calc, text, Currency());
    EXPECT_EQ(text, u"0,00"_s);

    struct Case {
        QString Text;
        qint64 Raw;
        bool Ok;
    };
    const Case cases[] = {
        {u"1 234,50"_s, 12345000, true}, {u"100,-"_s, 1000000, true}, {u"19 %"_s, 190000, true},
        {QString(), 0, true},            {u"-0,00005"_s, -1, true},   {u"12a"_s, 0, false},
    };
    for (const Case& c : cases) {
        int code = -1;
        const Currency v = Calc->ParseAmountText(c.Text, code);
        EXPECT_EQ(code == 0, c.Ok) << c.Text.toStdString();
        EXPECT_EQ(v.raw(), c.Raw) << c.Text.toStdString();
    }
}

TEST_F(ServicesTest, SmallRoutines)
{
    EXPECT_EQ(KeepResultText(Calc, u"Pierwsza\r\nDruga"_s), u"Pierwsza\r"_s);
    EXPECT_EQ(KeepResultText(Calc, u"Jedna\rDruga"_s), u"Jedna"_s);
    EXPECT_EQ(Calc->ResultText, u"Jedna"_s);

    EXPECT_EQ(CompareFloat(1, 1 + 1e-8L), 0);
    EXPECT_EQ(CompareFloat(1, 2), -1);
    EXPECT_EQ(CompareFloat(2, 1), 1);

    const std::uint16_t src[] = {101, 102, 103, 400};
    std::uint16_t dst[5] = {9, 9, 9, 9, 9};
    int count = 0;
    RemoveFieldNumbers(src, 3, {102, 400}, dst, count);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(dst[0], 101);
    EXPECT_EQ(dst[1], 103);

    TSwitchSet excluded;
    excluded.set(1);   // 101 with base 100
    FilterFieldNumbersBySet(Calc, src, 3, dst, 4, excluded, 0);
    EXPECT_EQ(dst[0], 101);   // base 0 does not reach 101 as option 1
    std::fill(std::begin(dst), std::end(dst), std::uint16_t(0));
    FilterFieldNumbersBySet(Calc, src, 3, dst, 4, excluded, 100);
    const std::uint16_t expected[] = {102, 103, 400, 0, 0};
    EXPECT_TRUE(std::equal(std::begin(dst), std::end(dst), std::begin(expected)));
}

} // namespace
