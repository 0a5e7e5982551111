// Arbitrary text typed as arithmetic in place of an amount or a number. It evaluates or
// raises the program's error; an amount agrees with the number to the rounding, and the
// same expression in parentheses or negated gives the same or the opposite amount.
#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "foundation/UArithEval.h"
#include "platform/Currency.h"
#include "platform/QORError.h"

namespace {
void require(bool condition)
{
    if (!condition)
        std::abort();
}

std::optional<Currency> amount(const QString& Text, QChar Separator, QString* Error = nullptr)
{
    try {
        return EvaluateArithmeticCurrency(Text, Separator);
    } catch (const EQORError& e) {
        if (Error)
            *Error = e.text();
        return std::nullopt;
    }
}

// Parentheses and a sign around an expression nest it one or two levels deeper,
// which may pass the evaluator's limit.
bool tooDeep(const QString& Error)
{
    return Error.startsWith(QStringLiteral("Zbyt wiele zagnieżdżonych"));
}

std::optional<long double> number(const QString& Text, QChar Separator)
{
    try {
        return EvaluateArithmetic(Text, Separator);
    } catch (const EQORError&) {
        return std::nullopt;
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QChar separator = (data[0] & 1) ? u'.' : u',';
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const std::optional<long double> n = number(text, separator);
    const std::optional<Currency> a = amount(text, separator);
    // Only the range of an amount is narrower than that of a number.
    require(n.has_value() || !a.has_value());
    if (!a)
        return 0;
    const long double fromAmount = static_cast<long double>(a->raw()) / Currency::kScale;
    require(std::fabs(fromAmount - *n) <= 0.00005L + std::fabs(*n) * 1e-15L);

    QString error;
    const std::optional<Currency> inParentheses = amount(QStringLiteral("(") + text + u')', separator, &error);
    require(inParentheses ? inParentheses->raw() == a->raw() : tooDeep(error));
    const std::optional<Currency> negated = amount(QStringLiteral("-(") + text + u')', separator, &error);
    require(negated ? negated->raw() == -a->raw() : tooDeep(error));
    return 0;
}
