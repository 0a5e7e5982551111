#include "formengine/UTypedSign.h"

#include "formengine/UFormulField.h"
#include "foundation/UArithEval.h"
#include "platform/QORError.h"

namespace {

bool numeric(const TFormulField& Field)
{
    switch (Field.Kind()) {
    case fkAmount:
    case fkNumber:
    case fkNumber2:
    case fkInteger:
        return true;
    default:
        return false;
    }
}

bool valueBelowZero(const TFormulField& Field)
{
    switch (Field.Kind()) {
    case fkAmount:
        return Field.GetAmount() < Currency();
    case fkNumber:
    case fkNumber2:
        return Field.GetNumber() < 0;
    default:
        return Field.GetInteger() < 0;
    }
}

// Typed text is read as the editor reads it, with either decimal separator; a text that
// reads as no number says nothing of a sign. Without a minus nothing reads below zero.
bool textBelowZero(const QString& Text)
{
    if (!Text.contains(u'-'))
        return false;
    for (const QChar separator : {QChar(u','), QChar(u'.')}) {
        try {
            return EvaluateArithmetic(Text, separator) < 0;
        } catch (const EQORError&) {
        }
    }
    return false;
}

// A computed position keeps what was typed over it as its formula; one without is the
// calculation's own.
bool mayBeTyped(const TFormulField& Field)
{
    return numeric(Field) && !Field.Hidden() && !Field.ReadOnly()
        && !(Field.CalcAssigned() && Field.GetFormula().isEmpty());
}
}   // namespace

QString TypedBelowZeroText(const TFormulField& Field)
{
    if (!mayBeTyped(Field))
        return QString();
    if (textBelowZero(Field.GetFormula()))
        return Field.GetFormula();
    return valueBelowZero(Field) ? Field.GetStoredValueText() : QString();
}

// Asked at every read of a position: told without making the text.
bool TypedBelowZero(const TFormulField& Field)
{
    return mayBeTyped(Field) && (textBelowZero(Field.GetFormula()) || valueBelowZero(Field));
}

void TComputedUnderTyped::Keep(const TFormulField& Field, Currency Amount, long double Number)
{
    if (TypedBelowZero(Field))
        m_kept.insert(&Field, {&Field, {Amount, Number}});
    else
        m_kept.remove(&Field);
}

const TComputedUnderTyped::TValue* TComputedUnderTyped::Find(const TFormulField& Field) const
{
    const auto at = m_kept.constFind(&Field);
    return at != m_kept.cend() && at->Field.get() == &Field ? &at->Value : nullptr;
}
