/*
 * Checks income tax computed from yearly scales, through the free function Tax and through
 * TTaxManager objects whose Scale a test may alter. Amounts enter as text with a decimal comma;
 * the computed long double is turned into Currency where an exact match is wanted. Status is
 * tested beside the tax: 0 for a computed tax, 1 for a year without a scale, 2 for an empty scale.
 * The closing tests cover the helpers that compare amounts and read numbers.
 */
#include <gtest/gtest.h>

#include "formengine/UTaxManager.h"
#include "platform/QORError.h"

using namespace Qt::StringLiterals;

namespace {
// Dereferences the parse result unchecked, so pass only text that parses.
Currency money(const char16_t* text) { return *Currency::parse(QStringView(text)); }
// The tax to four decimals, the precision of every figure below, and the status of the call.
struct Taxed {
    Currency tax;
    // Starts at a value no test expects, so a call that leaves the status alone is noticed.
    int status = -1;
};
Taxed taxed(int year, const char16_t* income)
{
    Taxed t;
    t.tax = Currency::fromLongDouble(Tax(year, money(income), t.status));
    return t;
}
}

// Figures of the published scales: 2003-2006 19 % less 530,08 / 6 504,48 + 30 % over
// 37 024 / 17 611,68 + 40 % over 74 048; 2007 19 % less 572,54 / 7 674,41 + 30 % over
// 43 405 / 20 311,31 + 40 % over 85 528.
TEST(TaxManager, ScaleOfTheYear)
{
    struct Case { int year; const char16_t* income; const char16_t* tax; };
    // For 2006, 50 000 lies 12 976 above 37 024: 6 504,48 + 30 % of 12 976 (3 892,80) = 10 397,28.
    const Case cases[] = {
        {2007, u"43 404,99", u"7 674,4081"},   // not rounded
        {2007, u"43 405", u"7 674,41"},        // a limit falls into the next bracket, same tax
        {2007, u"85 528", u"20 311,31"},
        {2007, u"100 000", u"26 100,11"},
        {2007, u"3 013,36", u"0"},             // below the tax-free amount
        {2007, u"0", u"0"},
        {2007, u"-500", u"0"},
        {2006, u"50 000", u"10 397,28"},
        {2003, u"74 048", u"17 611,68"},
        {2005, u"80 000", u"19 992,48"},
    };
    for (const auto& c : cases) {
        const QString what = QString::number(c.year) + u' ' + QString::fromUtf16(c.income);
        const Taxed t = taxed(c.year, c.income);
        EXPECT_EQ(t.tax, money(c.tax)) << what.toStdString();
        EXPECT_EQ(t.status, 0) << what.toStdString();
    }
}

TEST(TaxManager, FirstGroszAboveTheTaxFreeAmountIsTaxed)
{
    int status = -1;
    // 19 % of 3 013,37 is 572,5403; less 572,54 that leaves 0,0003, hence bounds instead of a
    // grosz figure.
    const long double tax = Tax(2007, money(u"3 013,37"), status);
    EXPECT_GT(tax, 0.0L);
    EXPECT_LT(tax, 0.001L);
}

TEST(TaxManager, HugeIncomeStaysInTheOpenLastBracket)
{
    struct Case { const char16_t* income; const char16_t* tax; };
    // One grosz less income lowers the tax by 0,004, which gives the ,706 beside the ,71.
    const Case cases[] = {
        {u"999 999 998,99", u"399 986 099,706"},
        {u"999 999 999", u"399 986 099,71"},
        {u"5 000 000 000", u"1 999 986 100,11"},
    };
    for (const auto& c : cases) {
        const Taxed t = taxed(2007, c.income);
        EXPECT_EQ(t.tax, money(c.tax)) << QString::fromUtf16(c.income).toStdString();
        EXPECT_EQ(t.status, 0);
    }
}

TEST(TaxManager, YearWithoutScaleGivesStatusOne)
{
    // The years just outside 2003-2007.
    for (const int year : {2002, 2008}) {
        const Taxed t = taxed(year, u"50 000");
        EXPECT_EQ(t.tax, Currency()) << year;
        EXPECT_EQ(t.status, 1) << year;
    }
    EXPECT_EQ(taxed(2007, u"50 000").status, 0);
}

TEST(TaxManager, EmptyScaleGivesStatusTwo)
{
    TTaxManager manager;
    // The year stays 2007, so status 2 can come only from the missing scale.
    manager.Scale.Clear();
    int status = -1;
    EXPECT_EQ(manager.CalcTax(2007, status, money(u"50 000")), 0.0L);
    EXPECT_EQ(status, 2);
}

// A scale changed after a tax was computed gives the new tax at once.
TEST(TaxManager, AChangedScaleTakesEffect)
{
    TTaxManager manager;
    int status = -1;
    // 7 674,41 + 30 % of the 6 595 above 43 405; at 20 % that part falls from 1 978,50 to 1 319.
    EXPECT_EQ(Currency::fromLongDouble(manager.CalcTax(2007, status, money(u"50 000"))), money(u"9 652,91"));
    manager.Scale.SetValue(u"proc_2_2007"_s, u"20.00"_s);
    EXPECT_EQ(Currency::fromLongDouble(manager.CalcTax(2007, status, money(u"50 000"))), money(u"8 993,41"));
    // The new amount must count even before EndUpdate: 7 000 + 1 319 = 8 319.
    manager.Scale.BeginUpdate();
    manager.Scale.SetValue(u"kwota_2_2007"_s, u"7000.00"_s);
    EXPECT_EQ(Currency::fromLongDouble(manager.CalcTax(2007, status, money(u"50 000"))), money(u"8 319,00"));
    manager.Scale.EndUpdate();
    // Replaces the whole list: one bracket from 0 at 10 % remains.
    manager.Scale.SetCommaText(u"doKwoty_1_2007=0,kwota_1_2007=0,proc_1_2007=10.00"_s);
    EXPECT_EQ(Currency::fromLongDouble(manager.CalcTax(2007, status, money(u"50 000"))), money(u"5 000"));
    EXPECT_EQ(status, 0);
}

TEST(TaxManager, CompareCurrency)
{
    struct Case { Currency a; Currency b; int expected; };
    // The extremes catch a comparison by subtraction, whose difference would overflow.
    const Case cases[] = {
        {money(u"1,0001"), money(u"1,0001"), 0},
        {money(u"1,0001"), money(u"1,0002"), -1},
        {money(u"-1"), money(u"-1,0001"), 1},
        {Currency::min(), Currency::max(), -1},
        {Currency::max(), Currency::min(), 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareCurrency(c.a, c.b), c.expected) << c.a.raw() << " " << c.b.raw();
}

TEST(TaxManager, ShortStrToExtended)
{
    EXPECT_EQ(ShortStrToExtended(QString()), 0.0L);
    // 572.54 has no exact binary form, so it is compared as Currency; 19 is exact and needs no
    // conversion.
    EXPECT_EQ(Currency::fromLongDouble(ShortStrToExtended(QStringLiteral("-572.54"))), money(u"-572,54"));
    EXPECT_EQ(ShortStrToExtended(QStringLiteral("+19.00")), 19.0L);
    // Here the decimal sign is a point, unlike in money, and at most one sign may lead.
    for (const auto* bad : {u"abc", u"12,5", u"1.2.3", u"+-1"})
        EXPECT_THROW(ShortStrToExtended(QString::fromUtf16(bad)), EQORError) << QString::fromUtf16(bad).toStdString();
}
