#include "formengine/UTypedSign.h"

#include "formengine/UFormulField.h"

bool TypedBelowZero(const TFormulField& Field)
{
    if (Field.Hidden() || Field.ReadOnly() || Field.CalcAssigned())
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
