/*
 * Evaluates text expressions with EvaluateArithmeticCurrency and EvaluateArithmetic and checks the
 * values, the Polish error texts and the limit on nesting. Rows of Good are compared as raw money
 * units, while rows of Bad go through evaluationError, which turns a thrown EQORError into its
 * text so that messages can be compared like values. The decimal separator is an argument of both
 * evaluators, so a row carries its own. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "foundation/UArithEval.h"
#include "platform/QORError.h"

namespace {
struct Good {
    const char16_t* text;
    char16_t separator;
    qint64 raw;   // ten-thousandths
};

struct Bad {
    const char16_t* text;
    char16_t separator;
    const char16_t* message;
};

// Returns a marker text when nothing is thrown, so a row that evaluates by mistake fails with a
// readable difference. It calls the currency version, which is why 10^20 counts as too large here
// although EvaluateArithmetic accepts it.
QString evaluationError(QStringView text, QChar separator)
{
    try {
        EvaluateArithmeticCurrency(text, separator);
    } catch (const EQORError& e) {
        return e.text();
    }
    return QStringLiteral("<no error>");
}
}

TEST(ArithEval, ExactResultsRoundedToFourDecimals)
{
    // The rows require one rounding at the end, half away from zero: 10/3*3 gives 100000, where
    // rounding 10/3 to 3.3333 first would give 99999. Powers bind tighter than a leading minus and
    // group from the right, so 2^3^2 is 2^9 = 512, raw 5120000.
    const Good cases[] = {
        {u"1200+350,50", u',', 15505000},
        {u"0,1+0,2", u',', 3000},
        {u"0.1+0.2", u'.', 3000},
        {u"1 234,56", u',', 12345600},
        {u"1\u00A0234,56 + 0,44", u',', 12350000},
        {u"10/3", u',', 33333},
        {u"20/3", u',', 66667},
        {u"-20/3", u',', -66667},
        {u"10/3*3", u',', 100000},
        {u"0,00005", u',', 1},
        {u"-0,00005", u',', -1},
        {u"0,000049999", u',', 0},
        {u"2*(3+4)", u',', 140000},
        {u"2*3+4", u',', 100000},
        {u"10-4-3", u',', 30000},
        {u"100/10/5", u',', 20000},
        {u"-(2+3)*-2", u',', 100000},
        {u"--5", u',', 50000},
        {u"+7", u',', 70000},
        {u" ( 1 + 2 ) ", u',', 30000},
        {u"5,", u',', 50000},
        {u",5", u',', 5000},
        {u"2^10", u',', 10240000},
        {u"-2^2", u',', -40000},
        {u"2^-2", u',', 2500},
        {u"2^3^2", u',', 5120000},
        {u"(-1)^7", u',', -10000},
        {u"0^0", u',', 10000},
        {u"922337203685477,5807", u',', std::numeric_limits<qint64>::max()},
        {u"0,1*0,1*0,1*0,1*0,1*0,1*0,1*0,1*1000000000000000000", u',', 100000000000000},
    };
    for (const Good& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(EvaluateArithmeticCurrency(text, QChar(c.separator)).raw(), c.raw);
    }
}

TEST(ArithEval, LongDoubleResultIsTheNearestValue)
{
    // The comparison has no tolerance: the expected side is a single division, so errors gathered
    // over several inexact steps would show.
    EXPECT_EQ(EvaluateArithmetic(u"0,1+0,2", u','), 3.0L / 10.0L);
    EXPECT_EQ(EvaluateArithmetic(u"1200+350,50", u','), 1550.5L);
    EXPECT_EQ(EvaluateArithmetic(u"10/3", u','), 10.0L / 3.0L);
    // Large enough to overflow the money range, still a valid number.
    EXPECT_EQ(EvaluateArithmetic(u"10^20", u','), 1e20L);
    EXPECT_EQ(static_cast<double>(EvaluateArithmetic(u"0,29", u',')), 0.29);
}

TEST(ArithEval, FaultsCarryAPolishText)
{
    // Positions count from 1: in "1+2)" the unpaired parenthesis is the fourth character. For
    // "1,2,3" the position is that of the second separator, not of the start of the number. The
    // value 922337203685477,5808 is one ten-thousandth above the largest one accepted among the
    // good rows.
    const Bad cases[] = {
        {u"", u',', u"Brak liczby lub działania."},
        {u"   ", u',', u"Brak liczby lub działania."},
        {u"2*(", u',', u"Niedokończone działanie: brak liczby na końcu."},
        {u"(1+2", u',', u"Brak nawiasu zamykającego."},
        {u"1+2)", u',', u"Nawias zamykający na pozycji 4 nie ma pary."},
        {u"1+", u',', u"Niedokończone działanie: brak liczby na końcu."},
        {u"1+*2", u',', u"Brak liczby na pozycji 3."},
        {u"()", u',', u"Brak liczby na pozycji 2."},
        {u"(2)(3)", u',', u"Brak znaku działania na pozycji 4."},
        {u"1,2,3", u',', u"Błędna liczba na pozycji 4."},
        {u"1.5", u',', u"Niedozwolony znak \".\" na pozycji 2."},
        {u"1,5", u'.', u"Niedozwolony znak \",\" na pozycji 2."},
        {u"12abc", u',', u"Niedozwolony znak \"a\" na pozycji 3."},
        {u"1e5", u',', u"Niedozwolony znak \"e\" na pozycji 2."},
        {u",", u',', u"Błędna liczba na pozycji 1."},
        {u"5/0", u',', u"Dzielenie przez zero."},
        {u"5/(2-2)", u',', u"Dzielenie przez zero."},
        {u"0^-1", u',', u"Dzielenie przez zero."},
        {u"2^0,5", u',', u"Wykładnik potęgi musi być liczbą całkowitą."},
        {u"2^200", u',', u"Liczba lub wynik działania jest zbyt duży."},
        {u"922337203685477,5808", u',', u"Liczba lub wynik działania jest zbyt duży."},
        {u"10^20", u',', u"Liczba lub wynik działania jest zbyt duży."},
        {u"1234567890123456789012345678901234567890", u',', u"Liczba lub wynik działania jest zbyt duży."},
    };
    for (const Bad& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(evaluationError(text, QChar(c.separator)), QString::fromUtf16(c.message));
    }
    EXPECT_THROW(EvaluateArithmetic(u"1/0", u','), EQORError);
    EXPECT_THROW(EvaluateArithmetic(u"(", u','), EQORError);
}

// A pasted text of nested parentheses, signs or powers is refused with a message,
// however deep; it used to run the stack out. Depths anyone types still evaluate.
TEST(ArithEval, DeepNestingIsRefusedNotCrashed)
{
    const int deep = 100000;
    const QString tooDeep = QStringLiteral("Zbyt wiele zagnieżdżonych nawiasów, znaków lub potęg na pozycji %1.");
    const QString parentheses = QString(deep, u'(') + u'1' + QString(deep, u')');
    EXPECT_EQ(evaluationError(parentheses, u','), tooDeep.arg(101));
    EXPECT_EQ(evaluationError(QString(deep, u'-') + u'1', u','), tooDeep.arg(101));
    // The operand after the n-th power sign stands at position 2n+1, so 201 is the one after the
    // 100th sign.
    EXPECT_EQ(evaluationError(QStringLiteral("1") + QStringLiteral("^1").repeated(deep), u','), tooDeep.arg(201));
    EXPECT_THROW(EvaluateArithmetic(parentheses, u','), EQORError);

    EXPECT_EQ(EvaluateArithmeticCurrency(QString(98, u'(') + QStringLiteral("2-3") + QString(98, u')'), u','),
              Currency::fromRaw(-10000));
    // An odd number of signs leaves the value negative, so a sign lost on the way down would show.
    EXPECT_EQ(EvaluateArithmeticCurrency(QString(99, u'-') + u'7', u','), Currency::fromRaw(-70000));
    EXPECT_EQ(EvaluateArithmeticCurrency(QStringLiteral("1") + QStringLiteral("^1").repeated(99), u','),
              Currency::fromRaw(10000));
}
