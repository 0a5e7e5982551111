/*
 * Drives form fields through typed text, stored text and computed values, and compares the text,
 * the value and the error kind that come out. Most tests build one TFormulField with the helpers
 * below, set it up, pass a value through one setter and read it back through several getters, so
 * that a field whose text and value disagree is caught. Later tests join fields: switches to a
 * group, copies to a master, two fields to one definition. Those links are plain pointers and the
 * tests keep ownership, so the order in which objects are freed is itself checked. Expected raw
 * amounts count ten-thousandths: 12345000 is 1234.50.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <limits>
#include <memory>

#include "formengine/UErrorList.h"
#include "formengine/UFieldText.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/USourceElements.h"
#include "platform/Clock.h"

using namespace Qt::StringLiterals;

namespace {

// Kind and decimals are set before a test gives a value, because the same text reads differently
// under them: "33.333" is a number with three decimals and an error with two. Tests that want no
// fixed number of places pass 10.
std::unique_ptr<TFormulField> makeField(std::uint8_t kind, int decimals = 2)
{
    auto f = std::make_unique<TFormulField>();
    f->SetKind(kind);
    f->SetDecimals(std::uint8_t(decimals));
    f->SetSymbol(u"10"_s);
    return f;
}

// The switch takes over the group's symbol and differs from its siblings by the sub-symbol. It
// joins the group last, when its number and exclusive flag are already known. The group is passed
// as a plain pointer, so the caller keeps both objects.
std::unique_ptr<TFormulField> makeSwitch(TFormulField* group, int number, bool exclusive = false)
{
    auto s = makeField(fkSwitch);
    s->SetSymbol(group->Symbol());
    s->SetSubSymbol(QString::number(number));
    s->SetSwitchNumber(number);
    s->SetExclusive(exclusive);
    s->SetGroupField(group);
    return s;
}

// The parse result is dereferenced unchecked, so text must be a well-formed amount with a point as
// its decimal sign, whatever separators the tested field uses.
Currency amount(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }

// Two-digit years depend on today.
class FixedToday {
public:
    // The day is set through a static call and so holds for the whole process until the destructor
    // passes an empty QDateTime. The object needs a name in the test: a temporary would be gone
    // before the first date is read.
    explicit FixedToday(QDate day) { Clock::setFixed(QDateTime(day, QTime(12, 0))); }
    ~FixedToday() { Clock::setFixed(QDateTime()); }
};

}   // namespace

// Unreadable and empty texts both give a zero amount, and only the error kind tells them apart, 1
// against 0. The amount keeps four places even though the field has two decimals: "1,23456"
// becomes raw 12346, that is 1.2346.
TEST(FormulField, AmountTextsAreReadWithTheFieldsSeparators)
{
    struct Case {
        QString text;
        qint64 raw;
        int errorKind;
    } cases[] = {
        {u"1234,5"_s, 12345000, 0},
        {u"1 234,50"_s, 12345000, 0},
        {u"1 234.50"_s, 12345000, 0},        // "." followed by exactly Decimals characters
        {u"1\u00A0234,50"_s, 12345000, 0},   // non-breaking blank
        {u"-1 234,56"_s, -12345600, 0},
        {u"12a"_s, 0, 1},
        {u"1234.5"_s, 0, 1},                 // "." is not this field's separator
        {u"1,2,3"_s, 0, 1},
        {u""_s, 0, 0},
        {u"1,23456"_s, 12346, 0},            // five decimals: rounded half away from zero
    };
    for (const Case& c : cases) {
        // A fresh field for each text, so that no value or error is carried over from the row
        // before.
        auto f = makeField(fkAmount);
        f->SetValue(c.text);
        EXPECT_EQ(f->GetAmount().raw(), c.raw) << c.text.toStdString();
        EXPECT_EQ(f->ErrorKind(), c.errorKind) << c.text.toStdString();
        EXPECT_EQ(f->GetValueText(), c.text) << "the text stays as typed";
    }
}

// A position in whole units reads "N.00" as a position with grosze reads its amounts;
// grosze other than none stay unread there.
TEST(FormulField, AWholeUnitFieldReadsZeroGroszeWrittenWithAPoint)
{
    // Just a tail of exactly two zeros is accepted after the point: "37960.00" gives raw
    // 379600000, while one zero or three are refused. "379.60" has to be an error too, since
    // taking its point for a grouping sign would turn it into 37960, a hundred times as much.
    const struct {
        QString text;
        qint64 raw;
        int errorKind;
    } cases[] = {
        {u"37960.00"_s, 379600000, 0}, {u"37960,00"_s, 379600000, 0}, {u"37 960,00"_s, 379600000, 0},
        {u"37960"_s, 379600000, 0},    {u"-500.00"_s, -5000000, 0},   {u"37960.50"_s, 0, 1},
        {u"37960.0"_s, 0, 1},          {u"379.60"_s, 0, 1},           {u"37960.000"_s, 0, 1},
    };
    for (const auto& c : cases) {
        auto f = makeField(fkAmount, 0);
        f->SetValue(c.text);
        EXPECT_EQ(f->GetAmount().raw(), c.raw) << c.text.toStdString();
        EXPECT_EQ(f->ErrorKind(), c.errorKind) << c.text.toStdString();
        // The flag has to agree with the error kind: it is set for each refused text and clear for
        // each one that was read.
        EXPECT_EQ(f->HasUnreadableValue(), c.errorKind != 0) << c.text.toStdString();
    }
}

// A field of three decimals reads a point followed by three digits, and also by two,
// as texts written while it had two carry them; one digit stays unread as before.
TEST(FormulField, NumberTextsOfAFieldOfThreeDecimals)
{
    // Counting the characters after the last point is not enough. "1.2.34" ends in a point and two
    // digits but has a second point, and "1.2a" has two characters there of which one is no digit;
    // both are refused.
    const struct {
        QString text;
        long double number;
        int errorKind;
    } cases[] = {
        {u"33,333"_s, 33.333L, 0}, {u"33.333"_s, 33.333L, 0}, {u"25.00"_s, 25, 0}, {u"25,00"_s, 25, 0},
        {u"1 234.50"_s, 1234.5L, 0}, {u"12,5"_s, 12.5L, 0}, {u"12.5"_s, 0, 1}, {u"1.2.34"_s, 0, 1},
        {u"1.2a"_s, 0, 1},
    };
    for (const auto& c : cases) {
        auto f = makeField(fkNumber, 3);
        f->SetValue(c.text);
        // The comparison is exact, with no tolerance, so reading "33,333" must give the very long
        // double that the literal 33.333L gives.
        EXPECT_EQ(f->GetNumber(), c.number) << c.text.toStdString();
        EXPECT_EQ(f->ErrorKind(), c.errorKind) << c.text.toStdString();
    }
    // Two decimals keep the rule of exactly two.
    auto two = makeField(fkNumber, 2);
    two->SetValue(u"33.333"_s);
    EXPECT_EQ(two->ErrorKind(), 1);
    two->SetValue(u"33.33"_s);
    EXPECT_EQ(two->GetNumber(), 33.33L);

    // Stored and shown with its three decimals.
    auto f = makeField(fkNumber, 3);
    // The stored form uses a point whatever the field shows, so 33.333 comes in and goes out
    // unchanged while the shown text has the field's comma.
    f->SetStoredValueText(u"33.333"_s);
    EXPECT_EQ(f->GetNumber(), 33.333L);
    EXPECT_EQ(f->GetStoredValueText(), u"33.333"_s);
    EXPECT_EQ(f->GetValueText(), u"33,333"_s);
}

// SetValue leaves a typed text alone, and Reformat rewrites it from the value that was read:
// "1234,5" becomes "1 234,50". SetAmount needs no such second step and formats at once.
TEST(FormulField, ReformatGivesTheFieldsFormat)
{
    auto f = makeField(fkAmount);
    f->SetValue(u"1234,5"_s);
    f->Reformat();
    EXPECT_EQ(f->GetValueText(), u"1 234,50"_s);
    f->SetAmount(amount("-1234.56"));
    EXPECT_EQ(f->GetValueText(), u"-1 234,56"_s);
    EXPECT_EQ(f->GetNumber(), -1234.56L);

    // Zero is left empty unless ShowZero.
    f->SetAmount(Currency());
    EXPECT_EQ(f->GetValueText(), QString());
    // The amount is assigned once more after the flag, and this assignment writes "0,00" where the
    // one before wrote an empty text.
    f->SetShowZero(true);
    f->SetAmount(Currency());
    EXPECT_EQ(f->GetValueText(), u"0,00"_s);
}

TEST(FormulField, SeparatorsAndFormatsComeFromTheElement)
{
    // Declared before the field, so it is destroyed after it. The field works from this object and
    // not from a copy of its settings: the separators changed further down take effect without
    // another SetSourceElement.
    TSourceField e;
    e.DecimalSeparator = u'.';
    e.ThousandSeparator = u',';
    e.CurrencyFormat = 3;
    e.NegCurrFormat = 4;   // (n $)
    e.Decimals = 2;
    auto f = makeField(fkAmount);
    f->SetSourceElement(&e);
    // The point is the field's own decimal sign here, so a single digit after it is enough. The
    // rule that wants exactly Decimals characters is for a point that is not the field's
    // separator.
    f->SetValue(u"1,234.5"_s);
    EXPECT_EQ(f->GetAmount(), amount("1234.5"));
    // The third decimal is rounded away, .891 to .89, and format 4 puts the negative number in
    // parentheses instead of giving it a minus sign.
    EXPECT_EQ(f->FormatNumberText(amount("-1234567.891")), u"(1,234,567.89)"_s);

    // A thousands separator equal to the decimal one becomes a blank.
    e.ThousandSeparator = u'.';
    EXPECT_EQ(f->FormatNumberText(amount("1234.5")), u"1 234.50"_s);

    // Decimals 10 on the element: as many decimals as the value shows.
    e.Decimals = 10;
    // The field gets 10 as well as the element. Nothing is rounded or padded then: 1234.125 keeps
    // three places and 2.5 keeps one.
    f->SetDecimals(10);
    EXPECT_EQ(f->FormatNumberText(amount("1234.125")), u"1 234.125"_s);
    EXPECT_EQ(f->FormatNumberText(2.5L), u"2.5"_s);
}

// With no source element set, the field takes its separators from the document. Reading and
// formatting both use them: "1'234.5" is read as 1234.5 and written with three decimals as
// "1'234.500". The document is declared first so that it outlives the field.
TEST(FormulField, SeparatorsFallBackToTheDocument)
{
    TFormulData doc;
    doc.SetDecimalSeparator(u'.');
    doc.SetThousandSeparator(u'\'');
    auto f = makeField(fkNumber, 3);
    f->SetFormulData(&doc);
    f->SetValue(u"1'234.5"_s);
    EXPECT_EQ(f->GetNumber(), 1234.5L);
    EXPECT_EQ(f->FormatNumberText(f->GetNumber()), u"1'234.500"_s);
}

// The unit is the step to which a value is rounded: 125 with unit 10 is 12.5 steps, which go to 13
// and give 130. Halves go away from zero, so -10.5 becomes -11, whereas truncation goes towards
// zero and makes -10.9 into -10. Unit 0 leaves rounding to the decimals, as 1.005 to 1,01 shows.
TEST(FormulField, RoundingUnitsAndTruncation)
{
    struct Case {
        const char* value;
        double unit;
        bool truncate;
        int decimals;
        QString text;
    } cases[] = {
        {"10.5", 1, false, 2, u"11,00"_s},
        {"10.5", 1, true, 2, u"10,00"_s},
        {"-10.5", 1, false, 2, u"-11,00"_s},
        {"-10.9", 1, true, 2, u"-10,00"_s},
        {"125", 10, false, 0, u"130"_s},
        {"1.005", 0, false, 2, u"1,01"_s},
        {"1.005", 0.01, true, 2, u"1,00"_s},
        {"1234.5678", 0, false, 10, u"1 234,5678"_s},   // no fixed decimals: no rounding
    };
    for (const Case& c : cases) {
        auto f = makeField(fkAmount, c.decimals);
        // Unit and truncation must be in place before the amount is assigned, since the assignment
        // is what rounds.
        f->SetRoundUnit(c.unit);
        f->SetTruncate(c.truncate);
        f->SetAmount(amount(c.value));
        EXPECT_EQ(f->GetValueText(), c.text) << c.value << " unit " << c.unit;
    }
}

TEST(FormulField, NumbersRoundLikeAmounts)
{
    auto f = makeField(fkNumber, 2);
    // 2.675 has no exact binary form, so rounding the bare binary value could fall to 2.67. A
    // number field must give 2,68, the same as an amount would. GetAmount returns 2.68 as well, so
    // the value itself is rounded and not just its text.
    f->SetNumber(2.675L);
    EXPECT_EQ(f->GetValueText(), u"2,68"_s);
    EXPECT_EQ(f->GetAmount(), amount("2.68"));
    f->SetTruncate(true);
    f->SetRoundUnit(1);
    f->SetNumber(-3.99L);
    EXPECT_EQ(f->GetValueText(), u"-3,00"_s);
}

// An assignment that cannot be rounded leaves the earlier value in place and sets an error.
// Currency::max() is 922337203685477.5807; to whole units it would go up to 922337203685478, which
// no longer fits in the raw 64-bit number.
TEST(FormulField, RoundingOverflowAbandonsTheAssignment)
{
    auto a = makeField(fkAmount, 0);
    a->SetRoundUnit(1);
    a->SetValue(u"5"_s);
    a->SetAmount(Currency::max());
    EXPECT_EQ(a->ErrorKind(), ekAmountRange);
    // The field names itself as the sender of its own error.
    EXPECT_EQ(a->ErrorSender(), a.get());
    EXPECT_EQ(a->GetValueText(), u"5"_s);
    EXPECT_EQ(a->GetErrorMessage(), u"Kwota jest nieprawidłowa (zbyt duża ?)."_s);

    auto n = makeField(fkNumber, 2);
    // Nothing was assigned to this field before, so the text that remains after the refusal is
    // empty.
    n->SetNumber(1e30L);
    EXPECT_EQ(n->ErrorKind(), ekNumberRange);
    EXPECT_EQ(n->GetValueText(), QString());
}

TEST(FormulField, SameTextTwiceChangesNothingAndAnEqualAmountKeepsTheFormula)
{
    auto f = makeField(fkAmount);
    int changes = 0;
    f->SetOnChange([&changes](TFormulField*) { ++changes; });
    f->SetValue(u"1 000"_s);
    EXPECT_EQ(changes, 1);
    // Cleared by hand so that the next SetValue would betray itself if it marked the field again
    // for an unchanged text.
    f->SetModified(false);
    f->SetValue(u"1 000"_s);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(f->Modified());

    // Texts and amounts are compared separately. "1000" differs from "1 000" as a text, so the
    // change is reported and the field marked modified, but both are one thousand, so the formula
    // survives and is still what the editor gets. With 1001 the amount differs and the formula is
    // dropped.
    f->SetFormula(u"500*2"_s);
    f->SetValue(u"1000"_s);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(f->Modified());
    EXPECT_EQ(f->GetFormula(), u"500*2"_s);
    EXPECT_EQ(f->GetEditText(), u"500*2"_s);

    f->SetValue(u"1001"_s);
    EXPECT_EQ(f->GetFormula(), QString());
}

// Adder data holds one lock on the value, and SetValue is ignored without an error while it is
// there. Replacing the data must not add a second lock, or the single call that empties it would
// leave the field locked for good.
TEST(FormulField, AdderDataLocksTheValue)
{
    auto f = makeField(fkAmount);
    f->SetValue(u"1"_s);
    f->SetAdderData(u"1;2"_s);
    f->SetValue(u"2"_s);
    EXPECT_EQ(f->GetValueText(), u"1"_s);
    f->SetAdderData(u"3;4"_s);
    EXPECT_EQ(f->LockCount(), 1);
    f->SetAdderData(QString());
    f->SetValue(u"2"_s);
    EXPECT_EQ(f->GetValueText(), u"2"_s);
}

TEST(FormulField, ShownTextAndClearValue)
{
    auto f = makeField(fkText);
    f->SetValue(u"abc"_s);
    // A shown text equal to the value's own text is not counted as a separate one, so HasShownText
    // stays false.
    f->SetShownText(u"abc"_s);
    EXPECT_FALSE(f->HasShownText());
    f->SetShownText(u"ABC"_s);
    EXPECT_TRUE(f->HasShownText());
    EXPECT_EQ(f->GetShownText(), u"ABC"_s);
    f->SetValue(u"def"_s);   // a new value drops the shown text
    EXPECT_FALSE(f->HasShownText());
    EXPECT_EQ(f->GetShownText(), u"def"_s);

    // The field is given a lock, an error kind and an error text first, because ClearValue has to
    // get past the lock that stops SetValue and take all of this away together with the value.
    f->SetAdderData(u"x"_s);
    f->SetErrorKind(6);
    f->SetErrorText(u"błąd"_s);
    f->ClearValue();
    EXPECT_EQ(f->GetValueText(), QString());
    EXPECT_EQ(f->LockCount(), 0);
    EXPECT_EQ(f->AdderData(), QString());
    EXPECT_EQ(f->ErrorKind(), 0);
    EXPECT_FALSE(f->Modified());
}

TEST(FormulField, IntegersAreGroupedAndReadStrictly)
{
    auto f = makeField(fkInteger);
    f->SetValue(u"1 234"_s);
    EXPECT_EQ(f->GetInteger(), 1234);
    EXPECT_EQ(f->ErrorKind(), 0);
    // An integer field does not cut off a fraction: "12,50" is an error with value 0, not 12.
    f->SetValue(u"12,50"_s);
    EXPECT_EQ(f->ErrorKind(), ekBadNumber);
    EXPECT_EQ(f->GetInteger(), 0);
    // These are all digits, so it is the size that is refused. It gets ekBadNumber, the kind of a
    // malformed text, and not ekNumberRange.
    f->SetValue(u"99999999999"_s);
    EXPECT_EQ(f->ErrorKind(), ekBadNumber);

    EXPECT_EQ(f->FormatInteger(-1234567), u"-1 234 567"_s);
    f->SetInteger(0);
    EXPECT_EQ(f->GetValueText(), QString());
    // A zero integer is left empty like a zero amount, but the flag that shows it is a separate
    // one.
    f->SetShowZeroInteger(true);
    f->SetInteger(0);
    EXPECT_EQ(f->GetValueText(), u"0"_s);
}

TEST(FormulField, DatesByFormat)
{
    // Two things in the table hang on this day: the year that "dd-MM" fills in, 2008, and the
    // window for two-digit years. With 1913 as its first year, 07 falls in 2007, while 20 cannot
    // be 2020 and becomes 1920.
    const FixedToday today(QDate(2008, 3, 1));
    // Parts that a format lacks are filled in: "2007" under "yyyy" is 1 January, and "11" under
    // "MM" is 1 November of year 1. A day that does not exist, such as 31 February, is refused and
    // not moved into March, and a refused text stays as typed.
    struct Case {
        QString format;
        QString text;
        QDate date;
        QString shown;
    } cases[] = {
        {u"yyyy"_s, u"2007"_s, QDate(2007, 1, 1), u"2007"_s},
        {u"yy"_s, u"07"_s, QDate(2007, 1, 1), u"07"_s},
        {u"dd-MM-yyyy"_s, u"1.2.07"_s, QDate(2007, 2, 1), u"01-02-2007"_s},
        {u"dd-MM-yyyy"_s, u"02.2007"_s, QDate(2007, 2, 1), u"01-02-2007"_s},   // month and year only
        {u"dd-MM-yyyy"_s, u"1/2/20"_s, QDate(1920, 2, 1), u"01-02-1920"_s},     // 95-year window from 1913
        {u"MM-yyyy"_s, u"3-2007"_s, QDate(2007, 3, 1), u"03-2007"_s},
        {u"dd-MM"_s, u"12-3"_s, QDate(2008, 3, 12), u"12-03"_s},               // the current year
        {u"MM"_s, u"11"_s, QDate(1, 11, 1), u"11"_s},
        {u"dd-MM-yyyy"_s, u"31-02-2007"_s, QDate(), u"31-02-2007"_s},
        {u"dd-MM-yyyy"_s, u"x"_s, QDate(), u"x"_s},
        // Signs that part no date.
        {u"dd-MM-yyyy"_s, u"3=3\u0004232"_s, QDate(), u"3=3\u0004232"_s},
        {u"dd-MM-yyyy"_s, u"14=05=2007"_s, QDate(), u"14=05=2007"_s},
    };
    for (const Case& c : cases) {
        auto f = makeField(fkDate);
        // The format comes before the value, as the text is read by it: it decides whether "2007"
        // is a year.
        f->SetDateFormat(c.format);
        f->SetValue(c.text);
        EXPECT_EQ(f->GetQDate(), c.date) << c.format.toStdString() << " " << c.text.toStdString();
        EXPECT_EQ(f->GetValueText(), c.shown) << c.format.toStdString() << " " << c.text.toStdString();
        EXPECT_EQ(f->ErrorKind(), c.date.isValid() ? 0 : ekBadDate) << c.text.toStdString();
    }
    auto f = makeField(fkDate);
    f->SetValue(u"x"_s);
    EXPECT_EQ(f->GetErrorMessage(), u"Wprowadzona data nie jest prawidłowa."_s);
    // An empty date is no error, so emptying the field removes the one left by "x".
    f->SetValue(QString());
    EXPECT_EQ(f->ErrorKind(), 0);
}

// The separator of the element replaces the one written in the format, so "dd/mm/yyyy" shows dots.
// It does not limit what may be typed: "5-6-2007" is read all the same. Lower-case mm stands for
// the month here.
TEST(FormulField, DateSeparatorOfTheElement)
{
    TSourceField e;
    e.DateSeparator = u'.';
    auto f = makeField(fkDate);
    f->SetSourceElement(&e);
    f->SetDateFormat(u"dd/mm/yyyy"_s);
    f->SetValue(u"5-6-2007"_s);
    EXPECT_EQ(f->GetValueText(), u"05.06.2007"_s);
    f->SetDate(QDate(2007, 12, 24));
    EXPECT_EQ(f->GetValueText(), u"24.12.2007"_s);
}

// The stored form does not depend on the shown one: an amount has a point and no grouping, an
// integer has bare digits, and a date is a day number in exponent notation. 39114 is 1 February
// 2007, so 39115 is the day after, and day 0 is 30 December 1899. Plain digits are read as well as
// the exponent form.
TEST(FormulField, StoredValueTexts)
{
    auto a = makeField(fkAmount);
    a->SetStoredValueText(u"1234,5"_s);
    EXPECT_EQ(a->GetAmount(), amount("1234.5"));
    EXPECT_EQ(a->GetValueText(), u"1 234,50"_s);
    EXPECT_EQ(a->GetStoredValueText(), u"1234.50"_s);
    a->SetAmount(amount("-0.004"));   // rounds to zero
    EXPECT_EQ(a->GetStoredValueText(), u"0.00"_s);

    auto d = makeField(fkDate);
    d->SetDateFormat(u"dd-MM-yyyy"_s);
    d->SetDate(QDate(2007, 2, 1));
    EXPECT_EQ(d->GetStoredValueText(), u" 3.91140000000000E+0004"_s);
    auto d2 = makeField(fkDate);
    d2->SetDateFormat(u"dd-MM-yyyy"_s);
    d2->SetStoredValueText(d->GetStoredValueText());
    EXPECT_EQ(d2->GetValueText(), u"01-02-2007"_s);
    d2->SetStoredValueText(u"39115"_s);
    EXPECT_EQ(d2->GetQDate(), QDate(2007, 2, 2));

    auto i = makeField(fkInteger);
    i->SetStoredValueText(u"1234"_s);
    EXPECT_EQ(i->GetValueText(), u"1 234"_s);
    EXPECT_EQ(i->GetStoredValueText(), u"1234"_s);
    auto i2 = makeField(fkInteger);
    // Grouping blanks in a stored integer are accepted on the way in, though GetStoredValueText
    // writes none.
    i2->SetStoredValueText(u"12 345"_s);
    EXPECT_EQ(i2->GetInteger(), 12345);
}

// The storage text of an amount rounds its digits at the field's places, half away
// from zero, and a value that rounds to zero has no sign.
TEST(FormulField, StoredAmountTextRoundsAtTheFieldsPlaces)
{
    const struct {
        qint64 raw;   // ten-thousandths
        int decimals;
        QString text;
    } cases[] = {
        {12345000, 2, u"1234.50"_s},   {50, 2, u"0.01"_s},          {-50, 2, u"-0.01"_s},
        {-40, 2, u"0.00"_s},           {9999950, 2, u"1000.00"_s},  {123456, 0, u"12"_s},
        {125000, 0, u"13"_s},          {-125000, 0, u"-13"_s},      {4999, 0, u"0"_s},
        {-4999, 0, u"0"_s},            {123456, 4, u"12.3456"_s},   {123456, 3, u"12.346"_s},
        {123456, 1, u"12.3"_s},        {-123456, 1, u"-12.3"_s},    {0, 2, u"0.00"_s},
        {123400, 6, u"12.340000"_s},   {-5, 7, u"-0.0005000"_s},
        {std::numeric_limits<qint64>::max(), 2, u"922337203685477.58"_s},
        {std::numeric_limits<qint64>::min(), 3, u"-922337203685477.581"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fieldtext::storedAmountText(Currency::fromRaw(c.raw), c.decimals), c.text) << c.raw << " " << c.decimals;

    // A field without fixed places keeps the decimals its amount has.
    const struct {
        const char* value;
        QString stored;
    } general[] = {{"12.34", u"12.34"_s}, {"5", u"5"_s}, {"0.0001", u"0.0001"_s}, {"-7.1", u"-7.1"_s}};
    // Nothing is padded in this mode: 5 is stored as "5", without a point.
    for (const auto& g : general) {
        auto f = makeField(fkAmount, 10);
        f->SetAmount(amount(g.value));
        EXPECT_EQ(f->GetStoredValueText(), g.stored) << g.value;
    }
}

// A field's number is read once from its symbol and follows it; a field sharing its
// definition's texts with another keeps its own number when it changes its symbol.
TEST(FormulField, NumberFollowsTheSymbol)
{
    // The number comes from the part before the slash, so "006/12" gives 6, the sub-symbol playing
    // no part. That part must be a number as a whole: "12a" gives 0, not 12. Zero therefore also
    // stands for "no number", as with "A" or an empty symbol.
    const struct {
        QString full;
        int number;
    } cases[] = {{u"35"_s, 35}, {u"0035"_s, 35}, {u"6/2"_s, 6}, {u"006/12"_s, 6}, {u"12a"_s, 0},
                 {u"A"_s, 0},   {u""_s, 0},      {u"-5"_s, -5}, {u"1234567890"_s, 1234567890}};
    for (const auto& c : cases) {
        TFormulField f;
        f.SetFullSymbol(c.full);
        EXPECT_EQ(f.FieldNo(), c.number) << c.full.toStdString();
        // The number kept by the field must match what the free function works out from the
        // symbol, or code using one would disagree with code using the other.
        EXPECT_EQ(f.FieldNo(), SymbolToFieldNo(f.Symbol())) << c.full.toStdString();
    }

    TFormulField first, second;
    first.SetSymbol(u"62"_s);
    // Both fields now use one definition. The new symbol further down has to part the second field
    // from it, since writing into the shared one would turn the first field's 62 into 63.
    second.ShareDefinition(first.SharedDefinition());
    EXPECT_EQ(second.FieldNo(), 62);
    second.SetSymbol(u"063"_s);
    EXPECT_EQ(second.FieldNo(), 63);
    EXPECT_EQ(first.FieldNo(), 62);
    second.SetSymbol(QString());
    EXPECT_EQ(second.FieldNo(), 0);
}

// A storage text that is no number stays as it came, marked as unreadable, and goes
// back out unchanged; one in the shown form still reads.
TEST(FormulField, StoredTextThatIsNoNumberIsKeptNotZeroed)
{
    // Covers the number, date and range errors, because each kind of field has its own way of
    // reading. The rule is the same for them: the text is kept for showing and storing, and the
    // error kind tells why it has no value.
    const struct {
        std::uint8_t kind;
        QString stored;
        std::uint8_t error;
    } bad[] = {
        {fkAmount, u"12a"_s, ekBadNumber},
        {fkNumber, u"1,2,3"_s, ekBadNumber},
        {fkInteger, u"x1"_s, ekBadNumber},
        {fkDate, u"jutro"_s, ekBadDate},
        // The first amount past the range: its storage text would read back as none.
        {fkAmount, u"922337203685477.58"_s, ekAmountRange},
        {fkAmount, u"-922337203685477.58"_s, ekAmountRange},
    };
    for (const auto& c : bad) {
        auto f = makeField(c.kind);
        f->SetDateFormat(u"dd-MM-yyyy"_s);
        f->SetStoredValueText(c.stored);
        EXPECT_EQ(f->GetValueText(), c.stored) << int(c.kind);
        EXPECT_EQ(f->ErrorKind(), c.error) << int(c.kind);
        EXPECT_TRUE(f->HasUnreadableValue()) << int(c.kind);
        // Loading and saving a form again must not lose what was in it, so the unreadable text is
        // written back instead of a zero.
        EXPECT_EQ(f->GetStoredValueText(), c.stored) << int(c.kind);
    }
    auto typed = makeField(fkAmount);
    typed->SetValue(u"7x"_s);
    EXPECT_EQ(typed->GetStoredValueText(), u"7x"_s);

    auto shown = makeField(fkAmount);
    // Once a text has been read, its original spelling is not kept: "1 234,5" is shown as "1
    // 234,50" and stored as "1234.50".
    shown->SetStoredValueText(u"1 234,5"_s);
    EXPECT_EQ(shown->GetAmount(), amount("1234.5"));
    EXPECT_EQ(shown->GetValueText(), u"1 234,50"_s);
    EXPECT_FALSE(shown->HasUnreadableValue());
    EXPECT_EQ(shown->GetStoredValueText(), u"1234.50"_s);
}

// An amount at the edge of the range is refused with the range message however it
// comes, and the text stays as it was typed; the largest amount inside goes out and
// reads back the same.
TEST(FormulField, AmountPastTheRangeIsRefusedWhenTypedOrSet)
{
    const QString edge = u"922 337 203 685 477,58"_s;
    auto typed = makeField(fkAmount);
    typed->SetValue(edge);
    EXPECT_EQ(typed->ErrorKind(), ekAmountRange);
    EXPECT_EQ(typed->GetErrorMessage(), u"Kwota jest nieprawidłowa (zbyt duża ?)."_s);
    EXPECT_EQ(typed->GetValueText(), edge);
    // The amount reads as zero although the field shows a text, so code that adds up fields has to
    // look at HasUnreadableValue to tell this from a real zero.
    EXPECT_TRUE(typed->GetAmount().isZero());
    EXPECT_TRUE(typed->HasUnreadableValue());
    EXPECT_EQ(typed->GetStoredValueText(), edge);

    // As an amount (the editor's sums, the calculation) it is not taken at all.
    auto set = makeField(fkAmount);
    set->SetAmount(amount("5"));
    // This raw value is 922337203685477.58, the same edge as the typed text. It is 7 below the
    // largest qint64 and so fits the type, but the field still refuses it. The 5 set before shows
    // that the old amount stays, whereas a typed text replaces the value.
    set->SetAmount(Currency::fromRaw(9223372036854775800));
    EXPECT_EQ(set->ErrorKind(), ekAmountRange);
    EXPECT_EQ(set->GetAmount(), amount("5"));

    // A whole-zloty field cannot round what ends in ,50 there, and keeps it as typed.
    auto whole = makeField(fkAmount, 0);
    // Rounded to whole units this becomes 922337203685478, raw 9223372036854780000, which is past
    // the largest qint64, 9223372036854775807.
    whole->SetValue(u"922 337 203 685 477,50"_s);
    EXPECT_EQ(whole->ErrorKind(), ekAmountRange);
    EXPECT_TRUE(whole->HasUnreadableValue());
    EXPECT_EQ(whole->GetStoredValueText(), u"922 337 203 685 477,50"_s);

    auto largest = makeField(fkAmount);
    // With two decimals ,57 is the last step inside the range. The negative side is used here, and
    // the stored text is given to a second field to show that nothing is lost on the way.
    largest->SetValue(u"-922 337 203 685 477,57"_s);
    EXPECT_EQ(largest->ErrorKind(), ekNone);
    auto again = makeField(fkAmount);
    again->SetStoredValueText(largest->GetStoredValueText());
    EXPECT_EQ(again->GetAmount(), largest->GetAmount());
    EXPECT_EQ(again->GetValueText(), u"-922 337 203 685 477,57"_s);
}

// A value that came cut in pieces stays unread when the field's value is applied again.
TEST(FormulField, ValueNotReadWholeStaysUnreadWhenRevalidated)
{
    auto f = makeField(fkAmount);
    // The text looks like a perfectly good amount, so the mark set by this call is all that stops
    // Revalidate from reading 52340 out of a mere piece. SetValue with the same text must remove
    // the mark, even though a repeated text otherwise changes nothing.
    f->SetValueNotReadWhole(u"52340,00"_s);
    f->Revalidate();
    EXPECT_EQ(f->GetValueText(), u"52340,00"_s);
    EXPECT_TRUE(f->GetAmount().isZero());
    EXPECT_EQ(f->ErrorKind(), ekBadNumber);
    EXPECT_TRUE(f->HasUnreadableValue());
    // Typed again, it is read.
    f->SetValue(u"52340,00"_s);
    EXPECT_EQ(f->GetAmount(), amount("52340"));
    EXPECT_FALSE(f->HasUnreadableValue());
}

TEST(FormulField, SwitchGroupsAndBitTexts)
{
    // Runs the same steps for both modes. Each digit of the group's text stands at the place of a
    // switch number counted from 0, so switch 2 gives "001". When switch 3 goes on, an exclusive
    // group drops switch 2 and has "0001"; the other keeps both, "0011". Switching 3 off does not
    // bring an exclusive 2 back, and the text is empty.
    for (const bool exclusive : {true, false}) {
        auto group = makeField(fkSwitchGroup);
        group->SetSymbol(u"30"_s);
        // Declared after the group, so the switches are freed first at the end of each round.
        std::unique_ptr<TFormulField> switches[3];
        for (int i = 0; i < 3; ++i)
            switches[i] = makeSwitch(group.get(), i + 1, exclusive);
        ASSERT_EQ(group->SwitchCount(), 3);
        switches[1]->SetChecked(true);
        EXPECT_EQ(group->GetValueText(), u"001"_s);
        switches[2]->SetChecked(true);
        EXPECT_EQ(group->GetValueText(), exclusive ? u"0001"_s : u"0011"_s);
        EXPECT_EQ(switches[1]->GetChecked(), !exclusive);
        EXPECT_TRUE(switches[2]->GetChecked());
        switches[2]->SetChecked(false);
        EXPECT_EQ(group->GetValueText(), exclusive ? QString() : u"001"_s);
    }
}

TEST(FormulField, GroupValueSetsItsSwitches)
{
    auto group = makeField(fkSwitchGroup);
    auto s0 = makeSwitch(group.get(), 0);
    auto s5 = makeSwitch(group.get(), 5);

    TSwitchSet set;
    set.set(0).set(5);
    EXPECT_EQ(TFormulField::SetToBitText(set), u"100001"_s);
    EXPECT_EQ(TFormulField::SetToBitText(TSwitchSet()), QString());
    // The text ends at the last switch on, wherever in the set it stands.
    for (const std::size_t last : {1U, 62U, 63U, 64U, 65U, 127U, 128U, 191U, 192U, 255U}) {
        TSwitchSet wide;
        wide.set(0).set(last);
        const QString text = TFormulField::SetToBitText(wide);
        EXPECT_EQ(text, u'1' + QString(qsizetype(last) - 1, u'0') + u'1') << last;
    }
    group->SetSetValue(set);
    EXPECT_EQ(group->GetValueText(), u"100001"_s);
    EXPECT_TRUE(s0->GetChecked());
    EXPECT_TRUE(s5->GetChecked());

    // A bad group text is not dropped whole as a bad amount is: the error is set, but the leading
    // "1" still switches 0 on, and 5, which was on before, goes off.
    group->SetValue(u"10x"_s);
    EXPECT_EQ(group->ErrorKind(), ekBadNumber);
    EXPECT_TRUE(group->GetSetValue().test(0));
    EXPECT_FALSE(s5->GetChecked());

    // A shown text of the group decides what its switches show.
    group->SetValue(u"1"_s);
    // GetChecked goes on following the value "1", while GetCheckedShown follows this text, in
    // which the sixth digit is switch 5.
    group->SetShownText(u"000001"_s);
    EXPECT_TRUE(s0->GetChecked());
    EXPECT_FALSE(s0->GetCheckedShown());
    EXPECT_TRUE(s5->GetCheckedShown());
}

// Either side of a link may be freed first. A freed switch leaves its group's list; a freed group
// or master sets the pointer in the others to null. A switch that has lost its group keeps its
// state by itself and can still be checked.
TEST(FormulField, FreeingGroupOrSwitchFirstLeavesNoDanglingLinks)
{
    auto group = makeField(fkSwitchGroup);
    auto s1 = makeSwitch(group.get(), 1);
    auto s2 = makeSwitch(group.get(), 2);
    s1.reset();
    EXPECT_EQ(group->SwitchCount(), 1);
    group.reset();
    EXPECT_EQ(s2->GroupField(), nullptr);
    s2->SetChecked(true);
    EXPECT_TRUE(s2->GetChecked());

    auto master = makeField(fkAmount);
    auto copy = makeField(fkAmount);
    copy->SetLinkedTo(master.get());
    master.reset();
    EXPECT_EQ(copy->LinkedTo(), nullptr);
}

TEST(FormulField, LinkedCopiesReportToTheirMasterAndShareTheHelpTopic)
{
    auto master = makeField(fkAmount);
    auto copy = makeField(fkAmount);
    auto other = makeField(fkAmount);
    QList<TFormulField*> reported;
    master->SetOnChange([&reported](TFormulField* f) { reported.append(f); });
    copy->SetLinkedTo(master.get());
    // Linking the same copy again must not list it twice, so the count below is 2, and the second
    // copy has index 1, the order of linking.
    copy->SetLinkedTo(master.get());
    other->SetLinkedTo(master.get());
    EXPECT_EQ(master->LinkedFieldCount(), 2);
    EXPECT_EQ(master->IndexOfLinkedField(other.get()), 1);

    // The change made in the copy reaches the master's handler exactly once, with the master as
    // its argument, so a listener on the master need not know the copies.
    copy->SetValue(u"5"_s);
    EXPECT_EQ(reported, QList<TFormulField*>({master.get()}));
    EXPECT_TRUE(master->ChangedFlag());

    // This copy gets a topic of its own before the master gets one. The master's topic is then
    // passed on just to the copy that has none.
    other->SetHelpTopic(u"own.htm"_s);
    master->SetHelpTopic(u"pomoc.htm"_s);
    EXPECT_EQ(copy->HelpTopic(), u"pomoc.htm"_s);
    EXPECT_EQ(other->HelpTopic(), u"own.htm"_s);

    copy->Unlink();
    EXPECT_EQ(master->LinkedFieldCount(), 1);
    // This copy is already unlinked, so freeing it must leave the count alone; freeing the other
    // one takes the count to 0.
    copy.reset();
    other.reset();
    EXPECT_EQ(master->LinkedFieldCount(), 0);
}

TEST(FormulField, ErrorKindsAndTheirTexts)
{
    auto f = makeField(fkText);
    const struct {
        std::uint8_t kind;
        QString errorText;
        QString message;
    } cases[] = {
        {0, QString(), QString()},
        {1, QString(), u"Wprowadzony tekst nie jest prawidłowym wzorem ani liczbą."_s},
        {2, QString(), u"Wprowadzona data nie jest prawidłowa."_s},
        {3, QString(), u"Liczba jest nieprawidłowa (zbyt duża ?)."_s},
        {4, QString(), u"Kwota jest nieprawidłowa (zbyt duża ?)."_s},
        {5, QString(), u"Zawartość pola jest niezgodna z obliczoną wartością !"_s},
        {5, u"Powinno być 12"_s, u"Powinno być 12"_s},
        {7, u"Brak danych"_s, u"Brak danych"_s},
        {9, QString(), QString()},
        {12, QString(), u"Tekst jest zbyt długi."_s},
        {12, u"Za długi"_s, u"Za długi"_s},
    };
    // One field serves for all rows, so the error text is set each time, even when empty, or the
    // text of an earlier row would show. For kinds 5 and 12 a given text takes the place of the
    // built-in message; 7 shows the text it is given, and 9 without one shows nothing.
    for (const auto& c : cases) {
        f->SetErrorKind(c.kind);
        f->SetErrorText(c.errorText);
        EXPECT_EQ(f->GetErrorMessage(), c.message) << int(c.kind);
    }
}

TEST(FormulField, IgnoredFormatErrorsAndHasError)
{
    auto f = makeField(fkAmount);
    f->SetValue(u"x"_s);
    EXPECT_TRUE(f->HasError());
    // Turning the flag on also takes away the error that is already there, and the next bad text
    // raises none. An error set directly, such as ekMismatch, is still kept, so the flag covers
    // reading errors and does not silence the field.
    f->SetIgnoreFormatErrors(true);
    EXPECT_EQ(f->ErrorKind(), 0);
    f->SetValue(u"y"_s);
    EXPECT_EQ(f->ErrorKind(), 0);
    f->SetErrorKind(ekMismatch);
    EXPECT_EQ(f->ErrorKind(), ekMismatch);
    f->SetErrorKind(0);
    EXPECT_FALSE(f->HasError());

    // The field's own kind is 0 by now, so HasError depends on the list alone. An entry of kind 6
    // does not count as an error, an entry of kind 1 does.
    f->Errors().Add(u"informacja"_s, 6);
    EXPECT_FALSE(f->HasError());
    f->Errors().Add(u"błąd"_s, 1);
    EXPECT_TRUE(f->HasError());
}

TEST(FormulField, HintLinesByGroupAndParagraph)
{
    auto f = makeField(fkAmount);
    // Added out of order on purpose: the second argument sorts the lines, so "trzeci" with "2"
    // comes last. Lines that share it keep the order of adding and stand one line break apart; a
    // blank line parts them from the next ones. The repeated "drugi" is dropped, which leaves
    // three lines.
    f->AddHintLine(u"trzeci"_s, u"2"_s, false, u"1"_s);
    f->AddHintLine(u"pierwszy"_s, u"1"_s, false, u"1"_s);
    f->AddHintLine(u"drugi"_s, u"1"_s, false, u"1"_s);
    f->AddHintLine(u"drugi"_s, u"1"_s, false, u"1"_s);
    EXPECT_EQ(f->HintLines().size(), 3);
    EXPECT_EQ(f->GetHint(), u"pierwszy\r\ndrugi\r\n\r\ntrzeci"_s);

    // Note, adder data and blocked calculation each add a paragraph after the hint lines, in this
    // order.
    f->SetNote(u"moja"_s);
    f->SetAdderData(u"1"_s);
    f->SetCalcBlocked(true);
    EXPECT_EQ(f->GetHint(), u"pierwszy\r\ndrugi\r\n\r\ntrzeci\r\n\r\nNotatka:\nmoja\r\n\r\n"
                            u"To pole posiada dane w sumatorze.\r\n\r\nUżytkownik zablokował obliczanie tego pola."_s);

    // A description group sorts before numbered groups.
    auto g = makeField(fkAmount);
    g->AddHintLine(u"b"_s, u"1"_s, false, u"1"_s);
    g->AddHintLine(u"a"_s, u"1"_s, true, u"1"_s);
    EXPECT_EQ(g->GetHint(), u"a\r\nb"_s);
}

TEST(FormulField, SymbolsAndNumberTexts)
{
    auto f = makeField(fkSwitch);
    // One call fills both symbol and sub-symbol. Until a number text is set, one is made from the
    // two with a backslash, "30\2", while the full symbol has a slash.
    f->SetFullSymbol(u"30/2"_s);
    EXPECT_EQ(f->Symbol(), u"30"_s);
    EXPECT_EQ(f->SubSymbol(), u"2"_s);
    EXPECT_EQ(f->GetFullSymbol(), u"30/2"_s);
    EXPECT_EQ(f->GetNumberText(), u"30\\2"_s);
    f->SetNumberText(u"30a"_s);
    EXPECT_EQ(f->GetNumberText(), u"30a"_s);
    // The number comes from the symbol "30" and not from the number text "30a". Digits at the end
    // of a symbol are not picked out either: "P_12" gives 0.
    EXPECT_EQ(f->GetSymbolNumber(), 30);
    f->SetSymbol(u"P_12"_s);
    EXPECT_EQ(f->GetSymbolNumber(), 0);
}

TEST(FormulField, CalculationMarksOfASwitchReachItsGroup)
{
    auto group = makeField(fkSwitchGroup);
    auto s1 = makeSwitch(group.get(), 1);
    auto s2 = makeSwitch(group.get(), 2);
    // The switches of a group are calculated as one, so a mark set on one is seen on the group and
    // on the other switch. The entry mark is different: set on the group, it does not show on its
    // switches.
    s1->SetCalcDone(true);
    s2->SetCalculating(true);
    EXPECT_TRUE(group->CalcDone());
    EXPECT_TRUE(s2->CalcDone());
    EXPECT_TRUE(s1->Calculating());
    group->SetEntryCalcDone(true);
    EXPECT_FALSE(s1->EntryCalcDone());

    auto f = makeField(fkAmount);
    f->SetValue(u"1"_s);
    // A copy of the value taken before the change, so the snapshot still says "1" after the field
    // has gone on to "2". A null pointer takes the snapshot away.
    const QVariant before = f->GetValue();
    f->SetCalcSnapshot(&before);
    f->SetValue(u"2"_s);
    EXPECT_TRUE(f->SnapshotSet());
    EXPECT_EQ(f->Snapshot(), QVariant(u"1"_s));
    f->SetCalcSnapshot(nullptr);
    EXPECT_FALSE(f->SnapshotSet());
    EXPECT_FALSE(f->Snapshot().isValid());
}
