/*
 * Composes the Polish warnings shown when a field is filled with an amount taken from an
 * attachment that may not account for it. Every routine compares the field as it stands with the
 * amount the caller got from the attachment; none of them writes the field. PIT/B and PIT/ZG can
 * be attached several times, so they are judged on the difference and on the attachment counts,
 * while the others ask only whether the attachment gave nothing.
 */
#include "returns/PIT36_12Calc.h"

#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;

namespace pit36 {

namespace {

// While more attachments are declared than the set holds, a field above what
// the present ones give is accepted: the missing ones may account for it.
bool differsFromCountedAttachments(const TX& X, int FieldNo, Currency Amount, int CountField, int Present)
{
    const Currency v = X.F(FieldNo);
    // With 500 in the field and 300 from attachments, nothing is reported while 3 are declared and
    // 2 present; with 200 in the field it is reported whatever the counts.
    return (v - Amount > kTol && X.I(CountField) <= Present) || Amount - v > kTol;
}

// The attachment gives nothing while the field holds an amount.
bool givesNothingForAnAmount(const TX& X, int FieldNo, Currency Amount)
{
    // A negative Amount also counts as nothing given.
    return Amount < kTol && X.F(FieldNo) > kTol;
}

QString carried(const TX& X, int FieldNo)
{
    return u"Do poz."_s + X.L(FieldNo) + u" zostanie przeniesiona kwota"_s;
}

QString upTo(const QString& Limit)
{
    return u" w wysokości nieprzekraczającej "_s + Limit;
}

} // namespace

void WarnTransferPitB(const TX& X, int FieldNo, const QString& Kind, Currency Amount)
{
    X.Suppress();
    // Field 297 is compared with the taxpayer's and the spouse's PIT/B together, so both counts
    // must be current.
    if (differsFromCountedAttachments(X, FieldNo, Amount, 297, X.C->PitBCount + X.C->PartnerPitBCount))
        X.Msg(1, carried(X, FieldNo) + u' ' + Kind + u" z załącznika PIT/B. Proszę wypełnić załącznik PIT/B."_s);
}

void WarnTransferPitZG(const TX& X, int FieldNo, const QString& Kind, const QString& Whose, Currency Amount)
{
    X.Suppress();
    if (differsFromCountedAttachments(X, FieldNo, Amount, 302, X.C->PitZGCount + X.C->PartnerPitZGCount))
        X.Msg(1, carried(X, FieldNo) + u' ' + Kind + u" z załącznika PIT/ZG"_s + Whose
                     + u". Proszę wypełnić załącznik PIT/ZG"_s + Whose + u'.');
}

void WarnTransferPitM(const TX& X, int FieldNo, const QString& Whose, Currency Amount)
{
    if (!givesNothingForAnAmount(X, FieldNo, Amount))
        return;
    X.Suppress();
    X.Msg(1, carried(X, FieldNo) + Whose + u" z załącznika PIT/M. Proszę wypełnić załącznik PIT/M."_s);
}

void WarnTransferPitZ(const TX& X, int FieldNo, const QString& Kind, const QString& Whose, Currency Amount)
{
    if (!givesNothingForAnAmount(X, FieldNo, Amount))
        return;
    X.Suppress();
    X.Msg(1, carried(X, FieldNo) + u' ' + Kind + u" z załącznika PIT/Z"_s + Whose + u". Proszę wypełnić załącznik PIT/Z"_s
                 + Whose + u'.');
}

void WarnTransferPitO(const TX& X, int FieldNo, const QString& Limit, Currency Amount)
{
    // Suppress comes after this test, unlike in the PIT/B and PIT/ZG warnings, which call it every
    // time.
    if (!givesNothingForAnAmount(X, FieldNo, Amount))
        return;
    X.Suppress();
    X.Msg(1, carried(X, FieldNo) + u" odliczeń z załącznika PIT/O"_s + upTo(Limit)
                 + u". Proszę wypełnić załącznik PIT/O."_s);
}

void WarnTransferPitD(const TX& X, int FieldNo, const QString& Kind, const QString& Limit, Currency Amount)
{
    if (!givesNothingForAnAmount(X, FieldNo, Amount))
        return;
    X.Suppress();
    // An empty Limit drops the whole "up to" phrase, which would otherwise end without its noun.
    if (Limit.isEmpty())
        X.Msg(1, carried(X, FieldNo) + u' ' + Kind + u" z załącznika PIT/D. Proszę wypełnić załącznik PIT/D."_s);
    else
        X.Msg(1, carried(X, FieldNo) + u' ' + Kind + u" z załącznika PIT/D"_s + upTo(Limit)
                     + u". Proszę wypełnić załącznik PIT/D."_s);
}

} // namespace pit36
