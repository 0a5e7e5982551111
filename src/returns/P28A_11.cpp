/*
 * Calculates and checks an attachment that reports revenue by lump-sum rate. The scan finds the
 * attachment's number, its owner and the matching main return, and the calculation reads that
 * state to take over the year. The sums and number checks run on every calculation, while the
 * checks for empty fields wait for check mode. The main return later collects the results: its
 * field 221, for example, adds up field 210 of the attachments.
 */
#include "returns/P28A_11.h"

#include "formengine/UFormulCalc.h"
#include "formengine/UIdentifiers.h"
#include "returns/PIT28_13.h"
#include "returns/UAttachmentModule.h"
#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;

namespace {

// A thousandth of a zloty, as the raw unit is a ten-thousandth.
constexpr Currency kTol = Currency::fromRaw(10);

TPolaformulP28A_11* p28aOf(TPITFormulCalc* Calc)
{
    return dynamic_cast<TPolaformulP28A_11*>(Calc);
}

}   // namespace

// Taken from the main return, so that both forms apply the same limit to a given year.
Currency RentalLimitP28A(int Year)
{
    return RentalLimitPIT28(Year);
}

void ScanSetP28A(TPITFormulCalc* Calc)
{
    TPolaformulP28A_11* C = p28aOf(Calc);
    if (!C)
        return;
    static const QString templates[] = {u"PIT28A_Z%n"_s, u"PIT28A_MAL_Z%n"_s};
    int kind = -1;
    FindAttachmentNumber(C, templates, 10, C->AttachmentNumber, kind);
    // kind is the index of the matching template: 0 is the taxpayer's, and another value leads to
    // the spouse's return.
    C->IsTaxpayerAttachment = kind == 0;
    // Cleared first, because field 1006 is read just when the main return is in the set and an
    // earlier scan's value would otherwise remain.
    C->RentalVariant = false;
    C->MainAlias = C->IsTaxpayerAttachment ? u"PIT28_13"_s : u"PIT28_13_M"_s;
    C->MainPresent = HasMainForm(C, C->MainAlias) && C->IsOptionSetOf(C->MainAlias, 0, {});
    if (C->MainPresent) {
        QString variant;
        C->GetTextOf(C->MainAlias, 1006, variant);
        C->RentalVariant = variant == u"N"_s;
    }
}

void CalcP28A(int N, int, TPITFormulCalc* Calc)
{
    TPolaformulP28A_11* C = p28aOf(Calc);
    if (!C)
        return;
    const bool check = C->IsCheckMode();
    const auto empty = [C](int F) { return FieldText(C, F).isEmpty(); };
    const auto notFilled = [C](int F) { C->AddMessage(0, u"Nie wypełniono poz."_s + FieldLabelOf(C, F) + u"."_s); };

    // An empty year in the main return leaves this attachment's own year alone.
    if (N == 2 && C->MainPresent) {
        QString theirs;
        C->GetTextOf(C->MainAlias, 4, theirs);
        if (!theirs.isEmpty() && theirs != FieldText(C, 2))
            C->SetResultDate(C->GetDateOf(C->MainAlias, 4));
    }

    switch (N) {
    case 1:
    case 3:
    case 4:
    case 5:
    case 6:
        if (check && empty(N))
            notFilled(N);
        break;
    case 2:
        if (check && empty(2))
            C->AddMessage(0, u"Brak roku w poz."_s + FieldLabelOf(C, 2) + u"."_s);
        if (!empty(2) && C->GetDatePart(2, 1) != 2007)
            C->AddMessage(0, u"Formularz przeznaczony jest do rozliczeń podatkowych za 2007 r."_s);
        break;
    // Field 7 is needed once fields 10 to 23 hold revenue; 8 and 9 depend on 10 to 15 alone.
    case 7:
        if (check && empty(7) && !C->SumAmounts(FieldSpan(10, 23)).isZero())
            notFilled(7);
        break;
    case 8:
    case 9:
        if (check && empty(N) && !C->SumAmounts(FieldSpan(10, 15)).isZero())
            notFilled(N);
        break;
    default: break;
    }

    switch (N) {
    case 1:
        if (!empty(1) && !CheckNIP(FieldText(C, 1)))
            C->AddMessage(0, u"Numer NIP w poz."_s + FieldLabelOf(C, 1) + u" jest błędny."_s);
        break;
    case 6:
        if (!empty(6)) {
            if (!CheckPESEL(FieldText(C, 6)))
                C->AddMessage(0, u"Numer PESEL w poz."_s + FieldLabelOf(C, 6) + u" jest błędny."_s);
            // Tested apart from the number's own check, so one PESEL can give both messages.
            if (!empty(5) && !PeselMatchesDate(FieldText(C, 6), C->GetDate(5)))
                C->AddMessage(0, u"W poz."_s + FieldLabelOf(C, 6) + u" wpisano numer PESEL niezgodny z datą urodzenia z poz."_s
                                     + FieldLabelOf(C, 5) + u"."_s);
        }
        break;
    case 8:
        if (!empty(8) && !CheckREGON(FieldText(C, 8)))
            C->AddMessage(0, u"Numer REGON w poz."_s + FieldLabelOf(C, 8) + u" jest błędny."_s);
        break;
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    // Field 10 is the sum of 210 and 310, and so on up to 15 from 215 and 315.
    case 15: C->SetResultAmount(C->SumAmounts({N + 200, N + 300}).toLongDouble(), true); break;
    case 16: {
        const Currency limit = RentalLimitP28A(C->GetDatePart(2, 1));
        QString shown;
        FormatAmount(C, shown, limit);
        // For 2007 the limit is 15934.00, so 16000.00 gives the message. The amount itself is not
        // changed here; the main return moves the excess to another field when it collects the
        // attachments.
        if (Currency::fromLongDouble(C->GetAmount(16)) - limit > kTol)
            C->AddMessage(1, u"Kwota przychodów z najmu w poz."_s + FieldLabelOf(C, 16) + u" przekracza limit w wys. "_s + shown
                                 + u" zł. Nadwyżkę nad limit należy wpisać w poz."_s + FieldLabelOf(C, 17) + u"."_s);
        break;
    }
    default: break;
    }
}

void InstallP28A_11Module(TReturnModuleDef& Def)
{
    Def.CalcProc = CalcP28A;
    // The class must be the one p28aOf casts to, or the scan and the calculation return without
    // doing anything.
    Def.CalcClass = FormulCalcClassOf<TPolaformulP28A_11>();
    Def.SetScan = ScanSetP28A;
}
