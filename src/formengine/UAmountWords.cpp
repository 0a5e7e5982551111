/*
 * Turns an amount into Polish words by way of its decimal text, not by arithmetic on the value.
 * AmountToWords has fixedText round the magnitude, cuts the text at the point and passes both
 * halves to digitsToWords, which feeds groups of up to three digits to groupToWords from the
 * highest order down. The sign is lost in the rounding and put back at the end. The helpers share
 * only the word tables and expect plain digits.
 */
#include "formengine/UAmountWords.h"

#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {
const char16_t* const kUnits[20] = {
    u"zero", u"jeden", u"dwa", u"trzy", u"cztery", u"pięć", u"sześć", u"siedem", u"osiem", u"dziewięć",
    u"dziesięć", u"jedenaście", u"dwanaście", u"trzynaście", u"czternaście", u"piętnaście",
    u"szesnaście", u"siedemnaście", u"osiemnaście", u"dziewiętnaście"};
// The null entries are not read, as a rest below 20 takes its word from kUnits.
const char16_t* const kTens[10] = {
    nullptr, nullptr, u"dwadzieścia", u"trzydzieści", u"czterdzieści", u"pięćdziesiąt",
    u"sześćdziesiąt", u"siedemdziesiąt", u"osiemdziesiąt", u"dziewięćdziesiąt"};
const char16_t* const kHundreds[10] = {
    nullptr, u"sto", u"dwieście", u"trzysta", u"czterysta", u"pięćset", u"sześćset",
    u"siedemset", u"osiemset", u"dziewięćset"};
// Singular, plural after 2-4, other plural; orders 2 to 5.
const char16_t* const kOrders[4][3] = {
    {u"tysiąc", u"tysiące", u"tysięcy"},
    {u"milion", u"miliony", u"milionów"},
    {u"miliard", u"miliardy", u"miliardów"},
    {u"bilion", u"biliony", u"bilionów"}};

constexpr int kMaxDecimals = 18;

QString word(const char16_t* w) { return QString::fromUtf16(w); }
int digit(QChar c) { return c.unicode() - u'0'; }
bool isZero(QStringView digits)
{
    // No digits count as zero too, which the sign test in AmountToWords needs when there are no
    // decimals.
    return std::all_of(digits.begin(), digits.end(), [](QChar c) { return c == u'0'; });
}

// The words of one group of one to three digits; order 1 is the units, 2 the thousands ...
void groupToWords(QStringView group, int order, QStringList& words)
{
    int value = 0;
    for (const QChar c : group)
        value = value * 10 + digit(c);
    // A lone "0" of order 1 is spoken; any other zero group is silent, so 1000 gives no words for
    // its last group.
    if (value == 0 && (group.size() > 1 || order > 1))
        return;

    int hundreds = 0;
    if (group.size() == 3) {
        hundreds = digit(group.at(0));
        if (hundreds != 0)
            words << word(kHundreds[hundreds]);
        group = group.mid(1);
    }
    const int rest = value - 100 * hundreds;
    if (group.size() == 1)
        words << word(kUnits[rest]);
    else if (rest > 19) {
        words << word(kTens[rest / 10]);
        if (rest % 10 != 0)
            words << word(kUnits[rest % 10]);
    } else if (rest != 0)
        words << word(kUnits[rest]);

    if (order < 2 || order > 5)
        return;
    if (group.size() == 2 && group.at(0) == u'0')
        group = group.mid(1);
    // The form follows what is left of the group without its hundreds and a leading zero. 22 has
    // tens 2 and last 2 and takes the second form; 112 has tens 1 and takes the third. 102 shrinks
    // to "2" and takes the second; 101 shrinks to "1", but its value is not 1, so it takes the
    // third.
    const int last = digit(group.back());
    const int tens = group.size() == 2 ? digit(group.at(0)) : 0;
    const auto& forms = kOrders[order - 2];
    if (order == 2 && value >= 10 && value <= 19)
        words << word(forms[2]);
    else if (group.size() == 1 && value == 1)
        words << word(forms[0]);
    else if (last >= 2 && last <= 4 && (tens > 1 || group.size() != 2))
        words << word(forms[1]);
    else
        words << word(forms[2]);
}

QString digitsToWords(QStringView digits)
{
    // Groups of three from the right, gathered from the highest down.
    QStringList words;
    const int count = int(digits.size());
    int order = (count + 2) / 3;
    int pos = 0;
    // Seven digits start at order 3 with one digit, and two groups of three follow.
    for (int len = count - (order - 1) * 3; pos < count; pos += len, len = 3, --order)
        groupToWords(digits.mid(pos, len), order, words);
    return words.join(QLatin1Char(' '));
}

// |value| with the given decimals, rounded half away from zero on the exact binary value.
std::string fixedText(long double value, int decimals)
{
    // A long double tie at `decimals` places shows in far fewer than 40 further digits,
    // so these extra places decide the rounding exactly.
    const int precision = decimals + 40;
    // The caller admits only magnitudes below 1e100, so at most 100 digits stand before the point
    // and to_chars has room.
    std::string buf(160 + std::size_t(precision), '\0');
    const auto res = std::to_chars(buf.data(), buf.data() + buf.size(), std::fabs(value), std::chars_format::fixed, precision);
    buf.resize(std::size_t(res.ptr - buf.data()));
    const std::size_t point = buf.find('.');
    const bool roundUp = buf[point + 1 + std::size_t(decimals)] >= '5';
    buf.resize(decimals > 0 ? point + 1 + std::size_t(decimals) : point);
    if (roundUp) {
        std::size_t i = buf.size();
        // The carry runs leftwards past the point. 9.96875 to one decimal is cut to "9.9" and
        // turns into "0.0"; i then wraps to its maximum, the sign that a leading 1 is due, giving
        // "10.0".
        while (i-- > 0) {
            if (buf[i] == '.')
                continue;
            if (buf[i] != '9') {
                ++buf[i];
                break;
            }
            buf[i] = '0';
        }
        if (i == std::size_t(-1))
            buf.insert(buf.begin(), '1');
    }
    return buf;
}
}

void AmountToWords(int Decimals, const QString& UnitName, const QString& FracName, QString& Text, long double Value)
{
    Text.clear();
    const bool negative = Value < 0;
    // Written as a negation so that NaN, which fails the comparison, also leaves Text empty.
    if (!(std::fabs(Value) < 1e100L))
        return;
    const QString s = QString::fromStdString(fixedText(Value, std::clamp(Decimals, 0, kMaxDecimals)));

    QString whole = s;
    QString fraction;
    const qsizetype point = s.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        whole = s.left(point);
        fraction = s.mid(point + 1);
        // Two or three zeros would be silent in groupToWords; a single one is spoken.
        if (isZero(fraction))
            fraction = QStringLiteral("0");
    }

    Text = digitsToWords(whole);
    if (!Text.isEmpty() || !fraction.isEmpty()) {
        if (UnitName != QLatin1String(",") && UnitName != QLatin1String("."))
            Text += QLatin1Char(' ');
        Text += UnitName;
    }
    if (!fraction.isEmpty())
        Text += QLatin1String("  ") + digitsToWords(fraction) + QLatin1Char(' ') + FracName;
    // A negative value that rounds to nothing is no "minus zero".
    if (negative && !(isZero(whole) && isZero(fraction)))
        Text.prepend(QLatin1String("minus "));
}
