#include "formengine/UTypedSign.h"

#include "formengine/UFormulField.h"

bool TypedBelowZero(const TFormulField& Field)
{
    // A computed position keeps what was typed over it as its formula; one without is the
    // calculation's own.
    if (Field.Hidden() || Field.ReadOnly() || (Field.CalcAssigned() && Field.GetFormula().isEmpty()))
        return false;
    switch (Field.Kind()) {
    case fkAmount:
        return Field.GetAmount() < Currency();
    case fkNumber:
    case fkNumber2:
        return Field.GetNumber() < 0;
    case fkInteger:
        return Field.GetInteger() < 0;
    default:
        return false;
    }
}
