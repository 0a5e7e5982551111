#include <gtest/gtest.h>

#include <QDateTime>

#include <limits>
#include <memory>
#include <random>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "formengine/UErrorList.h"
#include "formengine/UFieldText.h"
#include "formengine/UFormulField.h"
#include "formengine/USourceElements.h"
#include "platform/Clock.h"

using namespace Qt::StringLiterals;

namespace {

struct TLook {
    QChar dec;
    QChar thou;
    std::uint8_t currFmt;
    std::uint8_t negFmt;
};

// The forms' own look first, then every pattern a definition may name.
std::vector<TLook> looks()
{
    std::vector<TLook> v = {{u',', u' ', 3, 8}, {u'.', u',', 3, 8}, {u',', u'.', 0, 1}, {u'.', u'\'', 2, 5},
                            {u',', u',', 1, 8}, {u'.', QChar(), 3, 8}};
    for (std::uint8_t n = 0; n <= 16; ++n)
        v.push_back({u',', u' ', std::uint8_t(n % 4), n});
    return v;
}

// A field of Kind showing Places places in a look of its element.
struct TLookField {
    TSourceField element;
    TFormulField field;
    TLookField(const TLook& Look, std::uint8_t Kind, int Places)
    {
        element.DecimalSeparator = Look.dec;
        element.ThousandSeparator = Look.thou;
        element.CurrencyFormat = Look.currFmt;
        element.NegCurrFormat = Look.negFmt;
        element.Decimals = std::uint8_t(Places);
        field.SetKind(Kind);
        field.SetDecimals(std::uint8_t(Places));
        field.SetSourceElement(&element);
    }
};

// C at Places places, half away from zero, worked out on the raw value.
std::optional<Currency> roundedAt(Currency C, int Places)
{
    if (Places >= 4)
        return C;
    qint64 unit = 1;
    for (int i = Places; i < 4; ++i)
        unit *= 10;
    const qint64 raw = C.raw();
    const qint64 mag = raw < 0 ? -raw : raw;
    qint64 q = mag / unit + (mag % unit * 2 >= unit ? 1 : 0);
    qint64 r = 0;
    if (__builtin_mul_overflow(q, unit, &r))
        return std::nullopt;
    return Currency::fromRaw(raw < 0 ? -r : r);
}

std::vector<Currency> amounts()
{
    std::vector<Currency> v;
    for (const qint64 raw : {0LL, 1LL, -1LL, 5LL, -5LL, 50LL, -50LL, 500LL, -500LL, 4999LL, 5000LL, -5000LL, 9999LL,
                             -9999LL, 12345678LL, -12345678LL, 9995LL, -9995LL, 999995000LL, -999995000LL,
                             1234567891234567LL, -1234567891234567LL})
        v.push_back(Currency::fromRaw(raw));
    // Near the largest amount a field holds.
    for (const qint64 d : {1LL, 4LL, 5LL, 499LL, 500LL, 5000LL, 9999LL, 10000LL, 50000LL, 100000LL}) {
        v.push_back(Currency::fromRaw(fieldtext::kAmountLimitRaw - d));
        v.push_back(Currency::fromRaw(-fieldtext::kAmountLimitRaw + d));
    }
    std::mt19937_64 rng(2007);
    for (int i = 0; i < 4000; ++i) {
        const qint64 raw = qint64(rng() >> (1 + rng() % 63));
        v.push_back(Currency::fromRaw(i % 2 ? raw : -raw));
    }
    return v;
}

}   // namespace

// Whatever amount text a field writes, the field reads back as the amount it shows.
TEST(FieldTextRoundTrip, EveryWrittenAmountReadsBackAsWritten)
{
    const auto values = amounts();
    for (const TLook& look : looks()) {
        for (const int places : {0, 1, 2, 3, 4, 6, 10}) {
            TLookField lf(look, fkAmount, places);
            TFormulField& f = lf.field;
            for (const Currency c : values) {
                if (!fieldtext::amountInRange(c))
                    continue;
                const QString text = f.FormatNumberText(c);
                const int shown = places == 10 ? fieldtext::generalDecimals(c) : places;
                const auto expected = roundedAt(c, shown);
                if (!expected || !fieldtext::amountInRange(*expected))
                    continue;
                const Currency back = f.TextToAmount(text);
                ASSERT_EQ(f.ErrorKind(), ekNone) << text.toStdString() << " negFmt " << int(look.negFmt);
                ASSERT_EQ(back, *expected) << text.toStdString() << " from " << c.raw() << " places " << places
                                           << " negFmt " << int(look.negFmt);
            }
        }
    }
}

// An amount given to a field holds what its text reads as, whether the text was read
// again or not (amounts a calculation gives are not read again where their places hold them).
TEST(FieldTextRoundTrip, AnAmountGivenHoldsWhatItsTextReads)
{
    const auto values = amounts();
    for (const TLook& look : looks()) {
        // Places shown, and the unit the field rounds to: finer than the places shown, the
        // text holds less than the amount rounded.
        for (const auto& [places, unit] : {std::pair{0, 0.0}, {0, 0.01}, {2, 0.0}, {2, 0.001}, {2, 100.0}, {4, 0.0},
                                          {10, 0.0}}) {
            TLookField given(look, fkAmount, places);
            given.field.SetRoundUnit(unit);
            TLookField reader(look, fkAmount, places);
            for (std::size_t i = 0; i < values.size(); i += 7) {
                const Currency c = values[i];
                given.field.SetAmount(c);
                if (given.field.ErrorKind() != ekNone)
                    continue;
                const QString text = given.field.GetValueText();
                const Currency read = reader.field.TextToAmount(text);
                ASSERT_EQ(reader.field.ErrorKind(), ekNone) << text.toStdString();
                ASSERT_EQ(given.field.GetAmount(), read) << text.toStdString() << " from " << c.raw() << " places "
                                                         << places << " unit " << unit << " negFmt "
                                                         << int(look.negFmt);
            }
        }
    }
}

// A number written and read again is written the same.
TEST(FieldTextRoundTrip, WrittenNumbersReadBackToTheSameText)
{
    std::mt19937_64 rng(2008);
    std::vector<long double> values = {0.0L, -0.0L, 0.5L, -0.5L, 2.5L, -2.5L, 1.005L, 99.995L, -99.995L, 1e17L,
                                       -1e17L, 123456789.123456789L, 1e-9L, -1e-9L};
    for (int i = 0; i < 3000; ++i)
        values.push_back(std::ldexp((long double)(rng() >> 11), int(rng() % 100) - 60) * (i % 2 ? 1 : -1));
    for (const TLook& look : looks()) {
        for (const int places : {0, 2, 3, 6, 10}) {
            TLookField lf(look, fkNumber, places);
            TFormulField& f = lf.field;
            for (const long double v : values) {
                const QString text = f.FormatNumberText(v);
                const long double back = f.TextToNumber(text);
                ASSERT_EQ(f.ErrorKind(), ekNone) << text.toStdString() << " negFmt " << int(look.negFmt);
                ASSERT_EQ(f.FormatNumberText(back), text) << " negFmt " << int(look.negFmt);
            }
        }
    }
}

// A date written in any format a field may have reads back to the text it was written as.
TEST(FieldTextRoundTrip, WrittenDatesReadBackToTheSameText)
{
    Clock::setFixed(QDateTime(QDate(2008, 3, 1), QTime(12, 0)));
    std::mt19937 rng(2009);
    const QString formats[] = {u"dd-MM-yyyy"_s, u"yyyy-MM-dd"_s, u"MM/dd/yyyy"_s, u"d/m/yyyy"_s, u"dd.mm.yy"_s,
                               u"dd-MM-yy"_s,   u"MM-yyyy"_s,    u"yyyy"_s,       u"dd/MM"_s,   u"yy/mm/dd"_s};
    for (const QChar sep : {u'-', u'.', u'/'}) {
        TSourceField e;
        e.DateSeparator = sep;
        for (const QString& format : formats) {
            TFormulField f;
            f.SetKind(fkDate);
            f.SetSourceElement(&e);
            f.SetDateFormat(format);
            for (int i = 0; i < 400; ++i) {
                // Two-digit years stand for the 95 years from 1913.
                const QDate date = QDate(1914, 1, 1).addDays(qint64(rng() % 34000));
                f.SetDate(date);
                const QString text = f.GetValueText();
                f.SetValue(QString());
                f.SetValue(text);
                ASSERT_EQ(f.ErrorKind(), ekNone) << text.toStdString() << " " << format.toStdString();
                f.SetDate(f.GetQDate());
                ASSERT_EQ(f.GetValueText(), text) << format.toStdString();
            }
        }
    }
    Clock::setFixed(QDateTime());
}
