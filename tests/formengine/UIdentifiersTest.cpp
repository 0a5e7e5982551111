/*
 * Checks the validators and converters for Polish identifiers: PESEL, NIP, REGON, postal code and
 * bank account, with two small helpers for character runs and packed dates. The yes-or-no
 * validators run through tables of text and verdict handed to expectAll; functions that return a
 * date, a status or check digits have tables or direct comparisons of their own. Dates are
 * compared as serial day numbers, made from QDate by DateTimeSerial.
 */
#include <gtest/gtest.h>

#include "formengine/UIdentifiers.h"
#include "platform/Clock.h"

#include <QDate>

namespace {
struct TextCase {
    const char16_t* text;
    bool valid;
};

// Taking the array by reference lets the compiler deduce N, so a table can grow without a count to
// keep in step. The quotes in the message make leading and trailing blanks visible.
template <class Check, std::size_t N>
void expectAll(Check check, const TextCase (&cases)[N])
{
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(check(text), c.valid) << '"' << text.toStdString() << '"';
    }
}

double serial(int y, int m, int d) { return DateTimeSerial::fromDate(QDate(y, m, d)); }
}

TEST(Identifiers, Pesel)
{
    const TextCase cases[] = {
        {u"44051401359", true},
        {u" 44051401359 ", true},
        {u"4405140135", false},
        {u"440514013590", false},
        {u"44051401358", false},
        {u"4405140135O", false},
        {u"", false},
    };
    expectAll(CheckPESEL, cases);
}

TEST(Identifiers, PeselBirthDateCarriesTheCenturyInTheMonth)
{
    struct Case { const char16_t* pesel; QDate date; };
    // The month field is raised by 80 for the 1800s, 20 for the 2000s, 40 for the 2100s and 60 for
    // the 2200s, so 022708 is month 27 - 20 = 7 of 2002. Six digits are enough, and the check
    // digit is not consulted: 02270812345 has the weighted sum 147, which calls for a final 3, yet
    // its date is still read.
    const Case cases[] = {
        {u"44051401359", QDate(1944, 5, 14)},
        {u"022708", QDate(2002, 7, 8)},
        {u"02270812345", QDate(2002, 7, 8)},
        {u"008512", QDate(1800, 5, 12)},
        {u"014101", QDate(2101, 1, 1)},
        {u"996231", QDate(2299, 2, 31)},   // impossible
        {u"441301", QDate()},              // no month 13
        {u"020230", QDate()},              // no 30 February
        {u"44051", QDate()},
        {u"44O514", QDate()},
    };
    for (const auto& c : cases) {
        // An impossible date makes an invalid QDate, and the function answers such input with 0.0.
        const double expected = c.date.isValid() ? DateTimeSerial::fromDate(c.date) : 0.0;
        EXPECT_EQ(PeselBirthDate(QString::fromUtf16(c.pesel)), expected) << QString::fromUtf16(c.pesel).toStdString();
    }
}

TEST(Identifiers, PeselMatchesDate)
{
    const QString pesel = QStringLiteral("44051401359");
    // Only the whole day counts; the added 0.75 is a time of day and must not spoil the match.
    EXPECT_TRUE(PeselMatchesDate(pesel, serial(1944, 5, 14) + 0.75));
    EXPECT_FALSE(PeselMatchesDate(pesel, serial(1944, 5, 15)));
    // A wrong PESEL has its own message; no second one about the date.
    EXPECT_TRUE(PeselMatchesDate(QStringLiteral("44051401358"), serial(1950, 1, 1)));
}

TEST(Identifiers, Nip)
{
    // For 1234563218 the weighted sum of the first nine digits is 118, and 118 modulo 11 is the
    // check digit 8. Hyphens are accepted in the groupings 3-3-2-2, 3-2-3-2 and 3-2-2-3; other
    // groupings fail even when the digits are right.
    const TextCase cases[] = {
        {u"123-456-32-18", true},
        {u"1234563218", true},
        {u" 1234563218 ", true},
        {u"123-45-632-18", true},
        {u"123-45-63-218", true},
        {u"123-456-32-19", false},
        {u"1234563219", false},
        {u"12-3456-3218", false},
        {u"123-4563-2-18", false},
        {u"1234-56-32-18", false},
        {u"123456321", false},
        {u"12345632180", false},
        {u"123456321A", false},
        // A weighted sum of 10 modulo 11 has no check digit: no NIP is given so.
        {u"1234567890", false},
        {u"1234567891", false},
    };
    expectAll(CheckNIP, cases);
}

TEST(Identifiers, Regon)
{
    // Nine digits or fourteen, the long form with an optional hyphen after the ninth. For
    // 123456785 the weighted sum is 192, and 192 modulo 11 gives the final 5.
    const TextCase cases[] = {
        {u"000331501", true},
        {u"123456785", true},
        {u" 123456785 ", true},
        {u"123456786", false},
        {u"12345678512347", true},
        {u"123456785-12347", true},
        {u"123456786-12347", false},
        {u"12345678", false},
        {u"123456785123478", false},
        {u"12345678A", false},
    };
    expectAll(CheckREGON, cases);
}

TEST(Identifiers, PostalCode)
{
    // Empty text passes, so a caller that requires a code has to test for that itself.
    const TextCase cases[] = {
        {u"00-950", true},
        {u"00950", true},
        {u"", true},
        {u" 59-700 ", true},
        {u"00 950", false},
        {u"0-0950", false},
        {u"00-95A", false},
        {u"0095", false},
        {u"00-9500", false},
    };
    expectAll(CheckPostalCode, cases);
}

TEST(Identifiers, AccountNoStatus)
{
    struct Case { const char16_t* text; int status; };
    // 0 is a number with correct check digits, -2 the old form that carries none, -1 anything
    // else. Without a country prefix the number is read as Polish.
    const Case cases[] = {
        {u"61 1090 1014 0000 0712 1981 2874", 0},
        {u"61109010140000071219812874", 0},
        {u"6110901014 0000 0712 1981 2874", 0},
        {u" \t61-1090-1014-0000-0712-1981-2874", 0},
        {u"PL61 1090 1014 0000 0712 1981 2874", 0},
        {u"pl61109010140000071219812874", 0},
        {u"GB82 WEST 1234 5698 7654 32", 0},
        {u"61 1090 1014 0000 0712 1981 2875", -1},
        {u"16 1090 1014 0000 0712 1981 2874", -1},
        {u"GB82 WEST 1234 5698 7654 33", -1},
        // Right remainder, but no account is that short.
        {u"41 1090 0000", -1},
        {u"DE360000", -1},
        // The old form has no check digits.
        {u"10101674-222300000", -2},
        {u"10101674 2223 0000 0", -2},
        {u"10101674222300000", -2},
        // Not an account at all.
        {u"ABC", -1},
        {u"XYZ 1090 1014", -1},
        {u"", -1},
        {u"1", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccountNoStatus(QString::fromUtf16(c.text)), c.status) << QString::fromUtf16(c.text).toStdString();
}

TEST(Identifiers, CheckBankAccount)
{
    // Statuses 0 and -2 both count as valid here, so the old form passes although nothing in it
    // can be verified.
    const TextCase cases[] = {
        {u"  61 1090 1014 0000 0712 1981 2874  ", true},
        {u"61 1090 1014 0000 0712 1981 2875", false},
        {u"10101674-222300000", true},
        {u"ABC", false},
        {u"?", false},
    };
    expectAll(CheckBankAccount, cases);
}

TEST(Identifiers, IbanCheckDigits)
{
    EXPECT_EQ(IbanCheckDigitsPL(QStringLiteral("109010140000071219812874")), QStringLiteral("61"));
    // The text form keeps two digits, hence 05 and not 5. The numeric form below takes an empty
    // country as PL and answers -1 to a code that is not two letters long.
    EXPECT_EQ(IbanCheckDigitsPL(QStringLiteral("1010 1674 2223 0000 0300 0002")), QStringLiteral("05"));
    EXPECT_EQ(IbanCheckDigits(QString(), QStringLiteral("109010140000071219812874")), 61);
    EXPECT_EQ(IbanCheckDigits(QStringLiteral("GB"), QStringLiteral("WEST12345698765432")), 82);
    EXPECT_EQ(IbanCheckDigits(QStringLiteral("gb"), QStringLiteral("west12345698765432")), 82);
    EXPECT_EQ(IbanCheckDigits(QStringLiteral("POL"), QStringLiteral("109010140000071219812874")), -1);
}

TEST(Identifiers, FindCharSetRunAndPackDate)
{
    int first = 0;
    int last = 0;
    // Both ends are inclusive and only the first run is reported: 123 sits at 2 to 4, and the
    // later 45 is ignored.
    FindCharSetRun(u"AB123C45", u"0123456789", first, last);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(last, 4);
    FindCharSetRun(u"ABC", u"0123456789", first, last);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(last, -1);
    // Year in the high word, month and day in the bytes below.
    EXPECT_EQ(PackDate(2006, 9, 1), 0x07D60901);
}
