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
#include "returns/UReturnShared.h"

namespace pit37 {

// Amounts closer than a thousandth of a zloty count as equal.
inline constexpr Currency kTol = Currency::fromRaw(10);

QString num(int N);

struct TFields {
    TPolaFormulPIT37_12* C;

    Currency F(int N) const { return C->FieldAmount(N); }
    Currency FO(const QString& Alias, int N) const { return Currency::fromLongDouble(C->GetAmountOf(Alias, N)); }
    Currency S(std::initializer_list<int> Ns) const { return C->SumAmounts(std::span(Ns.begin(), Ns.size())); }
    QString T(int N) const { return FieldText(C, N); }
    QString TO(const QString& Alias, int N) const { return FieldTextOf(C, Alias, N); }
    QString L(int N) const { return FieldLabelOf(C, N); }
    QString A(Currency Value) const { return AmountText(C, Value); }
    int I(int N) const { return C->GetInteger(N); }
    bool Opt(int N, std::initializer_list<int> Options) const
    {
        return C->IsOptionSet(N, std::span(Options.begin(), Options.size()));
    }
    bool OptOf(const QString& Alias, int N, const QList<int>& Options) const
    {
        return C->IsOptionSetOf(Alias, N, Options);
    }
    bool Joint() const { return Opt(6, {2, 3}); }
    bool Individual() const { return Opt(6, {1, 4}); }
    bool Halving() const { return Opt(6, {2, 3, 4}); }
    bool Marked() const { return Opt(6, {1, 2, 3, 4}); }
    bool Final() const { return C->FinalCheck(); }
    int Year() const { return C->GetDatePart(5, 1); }

    void Msg(int Severity, const QString& Text) const { C->AddMessage(Severity, Text); }
    void MsgTo(int Severity, const QString& Text, int FieldNo) const
    {
        C->AddMessage(Severity, Text);
        C->MoveLastMessage(FieldNo);
    }
    void Write(Currency Value) const { C->SetResultAmount(Value.toLongDouble(), false); }
    void WriteBlankZero(Currency Value) const { C->SetResultAmount(Value.toLongDouble(), true); }
    void Clear() const { C->SetResultText(QString()); }
    void ZeroAsEmpty() const { C->ZeroAsEmptyAmounts = true; }
    void Suppress() const { C->SetSuppressMismatch(true); }
};

// The arithmetic of one field (income table to settlement, OPP and contact rows).
void CalcPit37Field(int FieldNo, int FocusedNo, TRek& Rek, const TFields& X);
// The rule of the spouse's columns, after the field's own calculation.
void CheckSpouseColumn(int FieldNo, const TFields& X);

} // namespace pit37
