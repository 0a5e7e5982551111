/*
 * Exercises the data fields: numbers with rounding and formulas, dates and times with a text for
 * "no date", and the sets that own them. Most tests set a value as a number or text and read back
 * the value, the shown text and the error state. A formula that fails is recorded in the field,
 * while unreadable text in a field without formulas throws EQORError. Fields in a set can also
 * carry companion fields for their formula and error text, which must follow the field when it
 * moves between sets.
 */
#include <gtest/gtest.h>

#include "foundation/UQORFields.h"
#include "platform/Clock.h"
#include "platform/QORError.h"

using namespace Qt::StringLiterals;

namespace {
// Turns the message of an EQORError into a value that can be compared. Other exceptions pass
// through and fail the test, and the marker returned without an error matches no expected message.
QString errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const EQORError& e) {
        return e.text();
    }
    return u"<no error>"_s;
}

double serialOf(int y, int m, int d) { return DateTimeSerial::fromDate(QDate(y, m, d)); }
}

TEST(QORFields, RoundingModes)
{
    // Negative decimals round left of the point: -1 means tens, so 15 gives 20 and 14.9 gives 10.
    // Halves go away from zero, and so does rt_RoundUp, which takes -2.671 to -2.68. The double
    // for 2.675 lies slightly below it, so rounding the raw binary value would give 2.67 instead
    // of 2.68. In the same way 0.1 + 0.2 is a little above 0.3 and must not be raised to 0.31.
    const struct {
        int decimal;
        TRoundType type;
        double in;
        double out;
    } cases[] = {
        {2, TRoundType::rt_Round, 2.675, 2.68},
        {2, TRoundType::rt_Round, -2.675, -2.68},
        {2, TRoundType::rt_Round, 1.005, 1.01},
        {2, TRoundType::rt_Round, 2.674, 2.67},
        {0, TRoundType::rt_Round, 2.5, 3},
        {0, TRoundType::rt_Round, -2.5, -3},
        {-1, TRoundType::rt_Round, 15, 20},
        {-1, TRoundType::rt_Round, 14.9, 10},
        {-2, TRoundType::rt_Round, -250, -300},
        {2, TRoundType::rt_Trunc, 2.675, 2.67},
        {2, TRoundType::rt_Trunc, -2.679, -2.67},
        {2, TRoundType::rt_Trunc, 0.29, 0.29},   // the double below 0.29 must not lose a grosz
        {2, TRoundType::rt_Trunc, 2.6799999, 2.67},
        {-2, TRoundType::rt_Trunc, 199, 100},
        {2, TRoundType::rt_RoundUp, 2.671, 2.68},
        {2, TRoundType::rt_RoundUp, -2.671, -2.68},
        {2, TRoundType::rt_RoundUp, 2.67, 2.67},
        {2, TRoundType::rt_RoundUp, 0.1 + 0.2, 0.3},
        {0, TRoundType::rt_RoundUp, 2.00000001, 2},   // below the fourth place
        {0, TRoundType::rt_RoundUp, 2.0001, 3},
        {2, TRoundType::rt_None, 2.675, 2.675},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.decimal << " " << int(c.type) << " " << c.in);
        // A new field for each row, so no mode or value carries over from the row before.
        TQORFloatField field(u"X"_s);
        field.SetDecimal(c.decimal);
        field.SetRoundType(c.type);
        field.SetAsFloat(c.in);
        // Compared exactly, without a tolerance: the result must be the same double as the decimal
        // literal.
        EXPECT_EQ(field.GetAsFloat(), c.out);
    }

    TQORFloatField unrounded(u"X"_s);
    unrounded.SetRoundType(TRoundType::rt_Round);
    // Switches rounding off although a mode is set. The float field starts with -1 decimals, so
    // rounding to tens would have turned 2.675 into 0.
    unrounded.SetRoundDec(false);
    unrounded.SetAsFloat(2.675);
    EXPECT_EQ(unrounded.GetAsFloat(), 2.675);

    TQORCurrencyField money(u"K"_s);
    EXPECT_EQ(money.Decimal(), 2);
    EXPECT_EQ(TQORFloatField(u"X"_s).Decimal(), -1);
    money.SetRoundType(TRoundType::rt_Round);
    // An amount too large for a currency value throws when it is set as a number. The same kind of
    // overflow inside a formula is only recorded, as the 10^20 case in the next test shows.
    EXPECT_THROW(money.SetAsFloat(1e300), EQORError);
}

TEST(QORFields, FormulasAreEvaluatedAndKept)
{
    // With AutoCalc the field keeps both sides: GetText(false) gives the formula for editing and
    // GetText(true) the result for display.
    TQORFloatField field(u"X"_s);
    field.SetAutoCalc(true);
    field.SetAsString(u"2*(3+4)"_s);
    EXPECT_EQ(field.GetAsFloat(), 14);
    EXPECT_EQ(field.GetText(false), u"2*(3+4)"_s);
    EXPECT_EQ(field.GetText(true), u"14"_s);
    EXPECT_EQ(field.ErrorState(), 0);

    // A broken formula gives 0, not null, and its text is kept so that the user can correct it.
    field.SetAsString(u"2*("_s);
    EXPECT_EQ(field.GetAsFloat(), 0);
    EXPECT_FALSE(field.IsNull());
    EXPECT_EQ(field.ErrorText(), u"Błędna liczba lub działanie."_s);
    EXPECT_EQ(field.ErrorState(), 1);
    EXPECT_EQ(field.GetText(false), u"2*("_s);

    field.SetAsFloat(5);   // a number replaces the formula
    EXPECT_EQ(field.Formula(), QString());
    EXPECT_EQ(field.GetText(false), u"5"_s);

    // Starts from a failed formula so that clearing has something to clear: value, formula, error
    // text and state must all be reset.
    field.SetAsString(u"1/0"_s);
    field.SetAsString(QString());
    EXPECT_TRUE(field.IsNull());
    EXPECT_EQ(field.ErrorState(), 0);
    EXPECT_EQ(field.ErrorText(), QString());
    EXPECT_EQ(field.Formula(), QString());

    TQORCurrencyField money(u"K"_s);
    money.SetAutoCalc(true);
    money.SetRoundType(TRoundType::rt_Round);
    money.SetAsString(u"1200+350,50"_s);
    // The raw amount counts ten-thousandths: 1200 + 350.50 = 1550.50, stored as 15505000.
    EXPECT_EQ(money.GetAsCurrency().raw(), 15505000);
    money.SetAsString(u"0,1+0,2"_s);
    EXPECT_EQ(money.GetAsCurrency().raw(), 3000);
    EXPECT_EQ(money.GetText(true), u"0,30"_s);
    money.SetAsString(u"10/3"_s);
    // The result is rounded to the field's two decimals before it is stored: 3.3333 becomes 3.33,
    // so raw is 33300 and not 33333.
    EXPECT_EQ(money.GetAsCurrency().raw(), 33300);
    money.SetAsString(u"10^20"_s);
    EXPECT_EQ(money.GetAsCurrency().raw(), 0);
    EXPECT_EQ(money.ErrorText(), u"Błędna kwota lub działanie."_s);
    EXPECT_EQ(money.ErrorState(), 1);
}

TEST(QORFields, WithoutAutoCalcTextsAreNumbersOnly)
{
    TQORCurrencyField money(u"K"_s);
    money.SetAsString(u"1234,5"_s);
    EXPECT_EQ(money.GetAsCurrency().raw(), 12345000);
    EXPECT_EQ(money.GetText(true), u"1 234,50"_s);
    EXPECT_EQ(money.GetText(false), u"1234,50"_s);
    // A sum is not a number, so it is refused, and the amount set before survives.
    EXPECT_THROW(money.SetAsString(u"1+2"_s), EQORError);
    EXPECT_EQ(money.GetAsCurrency().raw(), 12345000);

    TQORFloatField field(u"X"_s);
    EXPECT_TRUE(field.IsValidChar(u'('));   // widened from the start
    // Switching AutoCalc on and off again narrows the accepted characters to those of a number,
    // unlike in a field that was never switched.
    field.SetAutoCalc(true);
    field.SetAutoCalc(false);
    EXPECT_FALSE(field.IsValidChar(u'('));
    EXPECT_TRUE(field.IsValidChar(u','));
}

TEST(QORFields, NegativeAmountIsFlaggedNotRefused)
{
    TQORCurrencyField money(u"K"_s);
    money.SetAcceptNegative(false);
    // The negative amount is stored all the same, with state 2 as the warning. The next acceptable
    // value clears text and state.
    money.SetAsFloat(-5);
    EXPECT_EQ(money.GetAsFloat(), -5);
    EXPECT_EQ(money.ErrorText(), u"Kwota nie może być ujemna."_s);
    EXPECT_EQ(money.ErrorState(), 2);
    money.SetAsFloat(3);
    EXPECT_EQ(money.ErrorText(), QString());
    EXPECT_EQ(money.ErrorState(), 0);
}

TEST(QORFields, OnCalcMayRewriteTheFormula)
{
    TQORCurrencyField money(u"K"_s);
    money.SetAutoCalc(true);
    money.SetAcceptNegative(false);
    bool sawError = false;
    // The handler learns whether the calculation ended in an error and gets the formula by
    // reference, so what it writes there is what the field keeps. Here the error is the forbidden
    // negative result; coming from a formula it gives state 1, not the 2 of a number set directly.
    money.OnCalc = [&](TQORFloatField&, QString& formula, bool err) {
        sawError = err;
        formula = u'(' + formula + u')';
    };
    money.SetAsString(u"-5"_s);
    EXPECT_TRUE(sawError);
    EXPECT_EQ(money.ErrorState(), 1);
    EXPECT_EQ(money.Formula(), u"(-5)"_s);
}

TEST(QORFields, CompanionFieldsFollowTheField)
{
    TQORFieldSet set;
    // The set owns the field; this pointer stays usable below because ownership moves while the
    // object itself does not.
    auto* money = static_cast<TQORCurrencyField*>(set.AddField(u"Kwota"_s, TFieldType::ftCurrency));
    EXPECT_EQ(set.Count(), 1);

    money->SetAutoCalc(true);
    // AutoCalc adds two companions named after the field: E holds the error text and F the
    // formula. Names are found without regard to case.
    ASSERT_EQ(set.Count(), 3);
    TField* e = set.FindField(u"KwotaE");
    TField* f = set.FindField(u"kwotaf");
    ASSERT_TRUE(e && f);
    EXPECT_FALSE(e->Visible());
    EXPECT_EQ(e->DataType(), TFieldType::ftBlob);

    money->SetAsString(u"2*("_s);
    EXPECT_EQ(f->GetAsString(), u"2*("_s);
    EXPECT_EQ(e->GetAsString(), u"Błędna kwota lub działanie."_s);
    // The link works both ways: text written to the companion becomes the field's formula.
    f->SetAsString(u"7"_s);   // a record read back writes the companion
    EXPECT_EQ(money->Formula(), u"7"_s);

    // Out of one set and into another: the texts go along.
    std::unique_ptr<TField> taken = set.Take(money);
    // Taking the field out removes its companions as well, so the old set is left empty.
    EXPECT_EQ(set.Count(), 0);
    TQORFieldSet other;
    other.Add(std::move(taken));
    ASSERT_EQ(other.Count(), 3);
    EXPECT_EQ(other.FindField(u"KwotaE")->GetAsString(), u"Błędna kwota lub działanie."_s);
    EXPECT_EQ(other.FindField(u"KwotaF")->GetAsString(), u"7"_s);

    // Dropping the companions does not lose the texts, since the field holds them itself and can
    // build the companions again.
    money->SetIntFields(false);
    EXPECT_EQ(other.Count(), 1);
    EXPECT_EQ(money->ErrorText(), u"Błędna kwota lub działanie."_s);
    money->SetIntFields(true);
    EXPECT_EQ(other.Count(), 3);
    money->SetAutoCalc(false);
    EXPECT_EQ(other.Count(), 1);

    // A stored definition without AutoCalc still keeps its error text.
    money->SetAcceptNegative(false);
    money->Loaded();
    // The field and its error companion make two; without AutoCalc there is no formula companion.
    ASSERT_EQ(other.Count(), 2);
    money->SetAsFloat(-1);
    EXPECT_EQ(other.FindField(u"KwotaE")->GetAsString(), u"Kwota nie może być ujemna."_s);

    // Names that differ only in case count as duplicates.
    EXPECT_THROW(other.AddField(u"KWOTA"_s, TFieldType::ftString), EQORError);
}

TEST(QORFields, SetsBuildTheProgramsClasses)
{
    TQORFieldSet set;
    EXPECT_TRUE(dynamic_cast<TQORStringField*>(set.AddField(u"s"_s, TFieldType::ftString)));
    EXPECT_TRUE(dynamic_cast<TQORIntegerField*>(set.AddField(u"i"_s, TFieldType::ftInteger)));
    EXPECT_TRUE(dynamic_cast<TQORBooleanField*>(set.AddField(u"b"_s, TFieldType::ftBoolean)));
    TField* f = set.AddField(u"f"_s, TFieldType::ftFloat);
    // The second cast rules out a currency field, which would also serve as a float field.
    EXPECT_TRUE(dynamic_cast<TQORFloatField*>(f) && !dynamic_cast<TQORCurrencyField*>(f));
    EXPECT_EQ(set.AddField(u"c"_s, TFieldType::ftCurrency)->DataType(), TFieldType::ftCurrency);
    TField* d = set.AddField(u"d"_s, TFieldType::ftDate);
    TField* t = set.AddField(u"t"_s, TFieldType::ftTime);
    EXPECT_TRUE(dynamic_cast<TQORDateField*>(d) && d->DataType() == TFieldType::ftDate && d->GetDataSize() == 4);
    EXPECT_TRUE(dynamic_cast<TQORTimeField*>(t) && t->DataType() == TFieldType::ftTime && t->GetDataSize() == 4);
    // A set builds some other class for date with time; TQORDateTimeField is used only when
    // created directly, as in the last test.
    EXPECT_FALSE(dynamic_cast<TQORDateTimeField*>(set.AddField(u"dt"_s, TFieldType::ftDateTime)));
}

TEST(QORFields, ParseYMDDate)
{
    // Any single character may separate the parts, blanks before a number are skipped and text
    // after the day is ignored. In "2007--2-28" the second dash is read as the sign of the month,
    // so it fails.
    const struct {
        const char16_t* text;
        bool ok;
    } cases[] = {
        {u"2007/02/28", true}, {u"2007-2-28", true},   {u" 2007x2y28 trailing", true},
        {u"2007-02-30", false}, {u"2007-02", false},   {u"", false},
        {u"0-1-1", false},      {u"2007--2-28", false}, {u"2007- 2- 28", true},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        // A date outside the table, to show that a failed parse leaves the output untouched.
        QDate date(1, 1, 1);
        EXPECT_EQ(ParseYMDDate(text, date), c.ok);
        if (c.ok)
            EXPECT_EQ(date, QDate(2007, 2, 28));
        else
            EXPECT_EQ(date, QDate(1, 1, 1));
    }
}

TEST(QORFields, NullDatesShowTheirText)
{
    TQORDateField date(u"D"_s);
    EXPECT_EQ(date.GetText(true), u"<brak daty>"_s);
    // 30-12-1899 counts as no date, just like a field that was never set.
    date.SetAsDateTime(serialOf(1899, 12, 30));
    EXPECT_EQ(date.GetText(true), u"<brak daty>"_s);
    date.SetAsString(u"5-1-2007"_s);
    EXPECT_EQ(date.GetText(true), u"05-01-2007"_s);
    EXPECT_EQ(date.GetAsDateTime(), serialOf(2007, 1, 5));

    // The null value is entered year first with any separator and comes back in one normal form.
    // The field already holds 5 January 2007, so from here on that date is shown as missing.
    date.SetNullDateValue(u"2007/1/5"_s);
    EXPECT_EQ(date.NullDateValue(), u"2007-01-05"_s);
    EXPECT_EQ(date.GetText(true), u"<brak daty>"_s);
    // A refused null value, even an empty one, leaves the earlier one in force.
    EXPECT_EQ(errorOf([&] { date.SetNullDateValue(u"2007-13-01"_s); }), u"Nieprawidłowa data"_s);
    EXPECT_EQ(errorOf([&] { date.SetNullDateValue(QString()); }), u"Nieprawidłowa data"_s);
    EXPECT_EQ(date.NullDateValue(), u"2007-01-05"_s);

    // What the field shows for an empty date is accepted back.
    date.SetAsString(u"2008-03-01"_s);
    // The placeholder text stores the null date value, replacing 1 March 2008.
    date.SetText(u"<brak daty>"_s);
    EXPECT_EQ(date.GetAsDateTime(), serialOf(2007, 1, 5));

    // Without a placeholder there is nothing to show instead, so the date itself appears.
    date.SetNullDateText(QString());
    EXPECT_EQ(date.GetText(true), u"05-01-2007"_s);

    TQORTimeField time(u"T"_s);
    EXPECT_EQ(time.GetText(true), u"<brak daty>"_s);
    time.SetAsString(u"12:30"_s);
    EXPECT_EQ(time.GetText(true), u"12:30:00"_s);
    // Midnight is a real time and must not be taken for an empty field.
    time.SetAsString(u"0:00"_s);
    EXPECT_EQ(time.GetText(true), u"00:00:00"_s);
}

TEST(QORFields, BadDatesAndTimesThrow)
{
    TQORDateField date(u"D"_s);
    date.SetAsString(u"28-02-2007"_s);
    EXPECT_EQ(errorOf([&] { date.SetAsString(u"30-02-2007"_s); }),
              u"Błąd daty ! Wpisz datę w formacie: dd-MM-yyyy."_s);
    // The failed entry must not disturb the date that was already there.
    EXPECT_EQ(date.GetAsDateTime(), serialOf(2007, 2, 28));
    TQORTimeField time(u"T"_s);
    EXPECT_EQ(errorOf([&] { time.SetAsString(u"25:00"_s); }),
              u"Wpisany tekst nie jest prawidłowym czasem. Wpisz czas w formacie: hh:mm."_s);
    TQORDateTimeField both(u"DT"_s);
    EXPECT_THROW(both.SetAsString(u"jutro"_s), EQORError);
    // Input may start with the year, but the field shows the day first.
    both.SetAsString(u"2007-02-28 13:05"_s);
    EXPECT_EQ(both.GetText(true), u"28-02-2007 13:05:00"_s);
}
