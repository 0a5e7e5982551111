#pragma once
// The PIT-36 calculation: the shorthand its rules and arithmetic are written in,
// the transfer warnings, and the steps the main procedure runs for one field.
#include <QList>
#include <QString>

#include "platform/Currency.h"
#include "returns/PIT36_12.h"
#include "returns/UAttachmentModule.h"
#include "returns/UCoupleShorthand.h"
#include "returns/UReturnShared.h"

namespace pit36 {

// Amounts closer than a thousandth of a zloty count as equal.
inline constexpr Currency kTol = Currency::fromRaw(10);

// The shorthand the rules are written in.
struct TX : TCoupleShorthand<TPolaFormulPIT36_12> {
    Currency F(int N) const { return Currency::fromLongDouble(C->GetAmount(N)); }
    Currency S(const QList<int>& Ns) const { return C->SumAmounts(Ns); }
    bool Opt(int N, const QList<int>& O) const { return C->IsOptionSet(N, O); }
};

// Warnings that an amount is carried into the field being calculated from an
// attachment, which therefore has to be filled in. Kind is the noun of the
// amount ("przychodu", "kosztów" ...), Whose is empty or " małżonka", Limit the
// words after "wysokości nieprzekraczającej " or empty.
void WarnTransferPitB(const TX& X, int FieldNo, const QString& Kind, Currency Amount);
void WarnTransferPitZG(const TX& X, int FieldNo, const QString& Kind, const QString& Whose, Currency Amount);
void WarnTransferPitM(const TX& X, int FieldNo, const QString& Whose, Currency Amount);
void WarnTransferPitZ(const TX& X, int FieldNo, const QString& Kind, const QString& Whose, Currency Amount);
void WarnTransferPitO(const TX& X, int FieldNo, const QString& Limit, Currency Amount);
void WarnTransferPitD(const TX& X, int FieldNo, const QString& Kind, const QString& Limit, Currency Amount);

// The steps of one field's calculation, in the order the main procedure runs
// them. Each acts only on the fields it computes and leaves the others alone.

// Income table and the amounts carried from the attachments into it.
void CalcPIT36Incomes(int FieldNo, int FocusedNo, TRek36& Rek, const TX& X);
// The spouse's business, PIT/M and foreign-pension fields of the deduction step.
void CalcPIT36IncomeDeductions(int FieldNo, int FocusedNo, TRek36& Rek, const TX& X);
// Deductions from income and the tax base.
void CalcPIT36Deductions(int FieldNo, int FocusedNo, TRek36& Rek, const TX& X);
// The income totals computed after both steps.
void CalcPIT36IncomeTotals(int FieldNo, int FocusedNo, TRek36& Rek, const TX& X);
// The base after deductions (149 to 161).
void CalcPIT36Base(int FieldNo, int FocusedNo, TRek36& Rek, const TX& X);
// Tax by the scale, foreign income and the tax credit.
void CalcPIT36Tax(int FieldNo, int FocusedNo, TRek36& Rek, const TX& X);
// Deductions from tax, advance payments, the amounts due, OPP and contact rows.
void CalcPIT36Due(int FieldNo, int FocusedNo, TRek36& Rek, const TX& X);

} // namespace pit36
