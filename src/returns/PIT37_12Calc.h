#pragma once
// The shorthand the PIT-37 rules and arithmetic are written in: amounts of this
// form and of others by field number, labels, option tests, results and messages
// of the field being calculated.
#include <QList>
#include <QString>

#include <initializer_list>
#include <span>

#include "returns/PIT37_12.h"
#include "returns/UAttachmentModule.h"
#include "returns/UCoupleShorthand.h"
#include "returns/UReturnShared.h"

namespace pit37 {

// Amounts closer than a thousandth of a zloty count as equal.
inline constexpr Currency kTol = Currency::fromRaw(10);

QString num(int N);

struct TFields : TCoupleShorthand<TPolaFormulPIT37_12> {
    Currency F(int N) const { return C->FieldAmount(N); }
    Currency S(std::initializer_list<int> Ns) const { return C->SumAmounts(std::span(Ns.begin(), Ns.size())); }
    bool Opt(int N, std::initializer_list<int> Options) const
    {
        return C->IsOptionSet(N, std::span(Options.begin(), Options.size()));
    }
    void ZeroAsEmpty() const { C->ZeroAsEmptyAmounts = true; }
};

// The arithmetic of one field (income table to settlement, OPP and contact rows).
void CalcPit37Field(int FieldNo, int FocusedNo, TRek& Rek, const TFields& X);
// The rule of the spouse's columns, after the field's own calculation.
void CheckSpouseColumn(int FieldNo, const TFields& X);

} // namespace pit37
