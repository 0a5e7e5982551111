#pragma once
// The shorthand PIT-36 and PIT-37 write their rules in: amounts and texts of the
// return and of other forms by field number, labels, the filing variant of field 6,
// results and messages of the field being calculated. Each return adds how it reads
// its own amounts and options.
#include <QList>
#include <QString>

#include <initializer_list>
#include <span>

#include "platform/Currency.h"
#include "returns/UAttachmentModule.h"
#include "returns/UCoupleReturn.h"
#include "returns/UReturnShared.h"

template <class TCalc>
struct TCoupleShorthand {
    TCalc* C;

    Currency FO(const QString& Alias, int N) const { return Currency::fromLongDouble(C->GetAmountOf(Alias, N)); }
    QString T(int N) const { return FieldText(C, N); }
    QString TO(const QString& Alias, int N) const { return FieldTextOf(C, Alias, N); }
    QString L(int N) const { return FieldLabelOf(C, N); }
    QString A(Currency V) const { return AmountText(C, V); }
    int I(int N) const { return C->GetInteger(N); }
    bool OptOf(const QString& Alias, int N, const QList<int>& O) const { return C->IsOptionSetOf(Alias, N, O); }
    bool Joint() const { return variant({2, 3}); }
    bool Individual() const { return variant({1, 4}); }
    bool Halving() const { return variant({2, 3, 4}); }
    bool Marked() const { return variant({1, 2, 3, 4}); }
    bool Final() const { return C->FinalCheck(); }
    int Year() const { return C->GetDatePart(5, 1); }
    void Msg(int Severity, const QString& Text) const { C->AddMessage(Severity, Text); }
    void MsgTo(int Severity, const QString& Text, int N) const
    {
        C->AddMessage(Severity, Text);
        C->MoveLastMessage(N);
    }
    void Write(Currency Value) const { C->SetResultAmount(Value.toLongDouble(), false); }
    void WriteBlankZero(Currency Value) const { C->SetResultAmount(Value.toLongDouble(), true); }
    void Clear() const { C->SetResultText(QString()); }
    void Suppress() const { C->SetSuppressMismatch(true); }

    // A PIT/D amount by role and filing variant. Fields: the couple's column, the
    // person's own, the one for a sole filer, and the one taken when that is empty.
    // Empty of Own means below a thousandth of a zloty for the interest, else zero.
    Currency FromPitD(int JointField, int Own, int Separate, int Fallback, bool Interest) const
    {
        const QString& d = C->PitDAlias;
        if (C->SpouseRole)
            return FO(d, Joint() ? JointField : Own);
        if (!variant({1}))
            return FO(d, Fallback);
        Currency a = FO(d, Separate);
        const Currency own = FO(d, Own);
        if (a.isZero() && (Interest ? own < Currency::fromRaw(10) : own.isZero()))
            a = FO(d, Fallback);
        return a;
    }

private:
    bool variant(std::initializer_list<int> O) const
    {
        return C->IsOptionSet(6, std::span<const int>(O.begin(), O.size()));
    }
};
