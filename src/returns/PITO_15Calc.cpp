// The PIT/O calculation: donations capped at 6% of the income shown in the
// return, part D summed into the first attachment, Internet expenses capped at
// 760 zl, rehabilitation items of one group capped over both PIT/O of a person,
// the child relief capped per child and at the return's tax, and parts A to C on
// the first attachment only.
#include <QDate>

#include "formengine/UIdentifiers.h"
#include "platform/Clock.h"
#include "returns/PITO_15.h"
#include "returns/PITO_15Rehabilitacja.h"
#include "returns/UReturnShared.h"

using namespace Qt::StringLiterals;

namespace {

// An amount counts when above a thousandth of a zloty; a sum compared in
// Currency units when above 10 of them. Both are the same ten units.
constexpr Currency kTol = Currency::fromRaw(10);
// The cap is per person, not per attachment: internet() also adds the amount on the person's other
// PIT/O to the comparison.
const Currency kInternetCap = Currency::fromInteger(760);
// Used in two places: rehabItem cuts a single item down to it, and rehabilitationChecks holds the
// sum of the same item on two attachments against it.
const Currency kRehabCap = Currency::fromInteger(2280);

QString num(int N)
{
    return QString::number(N);
}

bool within(int N, int First, int Last)
{
    return N >= First && N <= Last;
}

// The working view of one calculation step: F is the field being worked out and Edited the one
// being edited. The methods are const because the pointer does not change, yet the writing ones
// alter the result or messages of C.
struct TCtx {
    TPolaFormulPITO_15* C;
    int F;
    int Edited;

    // Amounts are turned into Currency at once, so sums and comparisons work on exact
    // ten-thousandths instead of floating point.
    Currency A(int N) const { return Currency::fromLongDouble(C->GetAmount(N)); }
    // Reading another form can set off the calculation of its fields, and these may read this form
    // in turn.
    Currency AO(const QString& Alias, int N) const { return Currency::fromLongDouble(C->GetAmountOf(Alias, N)); }
    Currency S(std::initializer_list<int> Ns) const { return C->SumAmounts(QList<int>(Ns)); }
    QString T(int N) const
    {
        QString t;
        C->GetText(N, t);
        return t;
    }
    bool Filled(int N) const { return !C->IsFieldEmpty(N); }
    int I(int N) const { return C->GetInteger(N); }
    QString L(int N) const
    {
        QString t;
        C->GetFieldLabel(N, t);
        return t;
    }
    QString Money(Currency V) const
    {
        QString t;
        FormatAmount(C, t, V);
        return t;
    }
    bool Final() const { return C->FinalCheck(); }
    void Msg(int Severity, const QString& Text) const { C->AddMessage(Severity, Text); }
    // The message has to be added first, since the move acts on the last one in the list.
    void MsgTo(int Severity, const QString& Text, int FieldNo) const
    {
        C->AddMessage(Severity, Text);
        C->MoveLastMessage(FieldNo);
    }
    void Write(Currency V) const { C->SetResultAmount(V.toLongDouble(), false); }
    void WriteBlankZero(Currency V) const { C->SetResultAmount(V.toLongDouble(), true); }
    void Suppress() const { C->SetSuppressMismatch(true); }

    int N4() const { return I(4); }
    // Field 4 holds 1 or nothing.
    bool First() const { return !Filled(4) || N4() == 1; }
    // Not the opposite of First: a 0 entered in field 4 is neither, and rules guarded by one or
    // the other pass it by.
    bool Later() const { return N4() >= 2; }
    bool Is37() const { return C->ParentIs37; }
    // With both returns in the set the PIT-37 wins, in step with the alias that ScanPitOSet leaves
    // in ParentAlias.
    bool Is36() const { return C->ParentIs36 && !C->ParentIs37; }
    bool Is28() const { return C->ParentIs28; }
    // False without a parent PIT-36 or PIT-37, so a lone attachment draws no complaint about
    // spouse data on this ground.
    bool SeparateSpouse() const { return (C->ParentIs36 || C->ParentIs37) && !C->Joint; }
    const QString& P() const { return C->ParentAlias; }
};

// --- Quantities read from the return ----------------------------------------------------

Currency incomeBase(const TCtx& X)
{
    // The numbers are positions on the parent return, not on the PIT/O. Without a parent the
    // result is zero, and donationRule then applies no 6% cap.
    if (X.Is37())
        return X.AO(X.P(), 60);
    if (X.Is36())
        return X.AO(X.P(), 82) + X.AO(X.P(), 127);
    if (X.Is28())
        return X.AO(X.P(), 44) + X.AO(X.P(), 51);
    return Currency();
}

// The positions named here must match those summed in incomeBase. The PIT-28 wording can be the
// last resort because the text is needed only when the income is above zero, which requires a
// parent.
QString incomeText(const TCtx& X)
{
    if (X.Is37())
        return u"dochodu podatnika wykazanego w poz."_s + u"60"_s + u" zeznania PIT-37."_s;
    if (X.Is36())
        return u"sumy podatnika dochodów z poz."_s + u"82"_s + u" i "_s + u"127"_s + u" zeznania PIT-36."_s;
    return u"przychodu podatnika z poz."_s + u"44"_s + u" i "_s + u"51"_s + u" zeznania PIT-28."_s;
}

Currency spouseIncomeBase(const TCtx& X)
{
    // A PIT-28 yields zero here; donationRule has already left position 14 by then.
    if (X.Is37())
        return X.AO(X.P(), 87);
    if (X.Is36())
        return X.AO(X.P(), 125) + X.AO(X.P(), 128);
    return Currency();
}

QString spouseIncomeText(const TCtx& X)
{
    if (X.Is37())
        return u"dochodu małżonka wykazanego w poz."_s + u"87"_s + u" zeznania PIT-37."_s;
    return u"sumy dochodów małżonka z poz."_s + u"125"_s + u" i "_s + u"128"_s + u" zeznania PIT-36."_s;
}

Currency parentTax(const TCtx& X)
{
    // The tax is read once a round and serves both 35 and 36; ResetState drops it. It can be
    // negative, and childRelief raises what is left to zero.
    TPolaFormulPITO_15* C = X.C;
    if (C->TaxComputed)
        return C->TaxForChildRelief;
    Currency tax;
    if (X.Is37())
        tax = X.AO(X.P(), 103) - (X.AO(X.P(), 104) + X.AO(X.P(), 105));
    else if (X.Is36())
        tax = X.AO(X.P(), 169) - (X.AO(X.P(), 170) + X.AO(X.P(), 171));
    else if (X.Is28())
        tax = X.AO(X.P(), 98) - X.AO(X.P(), 99);
    C->TaxForChildRelief = tax;
    C->TaxComputed = true;
    return tax;
}

// 6% of an income, exact in ten-thousandths of a zloty for any amount in grosze.
Currency sixPercent(Currency Income)
{
    // Multiplying before dividing keeps the result exact: one grosz is 100 raw units, and 6% of it
    // is 6. An income of 12 345,67 zł is 123456700 raw and gives 7407402, that is 740,7402 zł.
    return Currency::fromRaw(Income.raw() * 6 / 100);
}

Currency rehabItem(const TCtx& X, const QString& Alias, int FieldNo)
{
    // An empty alias means this form, any other one the form of that name.
    const Currency a = Alias.isEmpty() ? X.A(FieldNo) : X.AO(Alias, FieldNo);
    return a > kRehabCap ? kRehabCap : a;
}

// The aliases of the other attachments of the own kind (2 to 20) that the set holds.
QStringList laterAttachments(const TCtx& X)
{
    QStringList list;
    // Only the first attachment under a parent collects from the others. For the rest the list is
    // empty, and sumWithLater then covers just their own amounts.
    if (!X.C->HasParent || X.C->AttNo != 1)
        return list;
    // Every number the set holds counts, not only those up to the count: with
    // attachments 1 and 3, the third one's donations belong in the sum too.
    for (int k = 2; k <= 20; ++k) {
        QString alias;
        FormatSymbolNumber(X.C->AttTemplate, k, alias);
        if (FormExists(X.C, alias))
            list << alias;
    }
    return list;
}

Currency sumWithLater(const TCtx& X, int A, int B)
{
    // A and B are the same kind of donation in the two donee blocks. With 100 and 50 here and 30
    // on attachment 2, the result is 180.
    Currency r = X.A(A) + X.A(B);
    for (const QString& alias : laterAttachments(X))
        r += X.AO(alias, A) + X.AO(alias, B);
    return r;
}

const QString kPit28Spouse = u"Nie należy wpisywać odliczeń małżonka, jeśli jest wypełniany PIT-28! Osobny PIT/O należy "
                             u"dołączyć do oddzielnego zeznania małżonka PIT-28, 36 lub 37!"_s;

QString separateSpouseText()
{
    return u"Nie należy wpisywać odliczeń małżonka, jeśli w zeznaniu PIT-36 lub PIT-37 w poz."_s + u"6"_s + u" nie "_s
           + u"zaznaczono kwadratu 2 lub 3. Jeśli małżonek składa osobne zeznanie, "_s
           + u"należy wypełnić oddzielny PIT/O i dołączyć do zeznania małżonka."_s;
}

QString notOnPit28(const TCtx& X)
{
    return u"Poz."_s + X.L(X.F) + u" nie wypełniają podatnicy składający "_s
           + u"załącznik PIT/O wraz z zeznaniem PIT-28."_s;
}

// Silent under a joint return and without a parent, where the spouse's amounts may stand.
void spouseRule(const TCtx& X)
{
    if (X.Is28())
        X.Msg(1, kPit28Spouse);
    else if (X.SeparateSpouse())
        X.Msg(1, separateSpouseText());
}

// R is the amount worked out from part D, V the one given in the position and B the other kind of
// donation in part D. With 500 given in 13 and part D empty, the hint appears; once B is above
// zero, part D is in use and the hint would mislead.
void partDRule(const TCtx& X, Currency R, Currency V, Currency B)
{
    if (R.isZero() && !V.isZero() && B.isZero()) {
        X.Msg(1, u"Kwota w poz."_s + X.L(X.F) + u" zostanie obliczona na podstawie kwot wpisanych w części D. "_s
                     + u"Proszę w PIT/O najpierw wypełnić część D!"_s);
        X.Suppress();
    }
}

// No result is written on a later attachment, so a given amount stays and is only reported, with
// the mismatch notice held back.
void laterDonation(const TCtx& X, const QString& Position)
{
    if (!X.A(X.F).isZero())
        X.Msg(1, u"Kwoty odliczeń darowizn do poz."_s + Position + u" należy wpisywać w części D "_s
                     + u"i następnie zsumować je w poz."_s + Position + u" załącznika PIT/O nr 1."_s);
    X.Suppress();
}

// Two empty texts do not count as alike; otherwise every form with both fields blank would be
// reported.
bool sameStart(const QString& A, const QString& B)
{
    return !(A.isEmpty() && B.isEmpty()) && A.left(13) == B.left(13);
}

// --- Stage 1: start of pass and identification -----------------------------------------------

void identification(const TCtx& X)
{
    TPolaFormulPITO_15* C = X.C;
    const int F = X.F;
    // Field 0 opens the round. Joint is read again from position 6 here, so that the fields that
    // follow do not depend on the state at the last scan.
    if (F == 0) {
        if (X.Is28())
            C->Joint = false;
        else if (C->ParentIs36 || C->ParentIs37)
            C->Joint = C->IsOptionSetOf(X.P(), 6, {2, 3}) || !C->IsOptionSetOf(X.P(), 6, {1, 2, 3, 4});
        return;
    }
    // The year comes from the parent: position 4 on a PIT-28, 5 on the others. Later attachments
    // are passed over, as they must not show a year.
    if (F == 3 && X.N4() <= 1 && C->HasParent) {
        const double year = C->GetDateOf(X.P(), X.Is28() ? 4 : 5);
        if (year != C->GetDate(3))
            C->SetResultDate(year);
    }
    switch (F) {
    case 1:
        if (X.Filled(1) && !CheckNIP(X.T(1)))
            X.Msg(0, u"Numer NIP podatnika jest nieprawidłowy."_s);
        break;
    case 2:
        if (X.Filled(2) && !CheckNIP(X.T(2)))
            X.Msg(0, u"Numer NIP małżonka jest nieprawidłowy."_s);
        if (sameStart(X.T(1), X.T(2)))
            X.Msg(0, u"Numer NIP małżonka jest taki sam jak NIP podatnika!"_s);
        break;
    case 3:
        if (X.Filled(3) && X.N4() > 1)
            X.Msg(0, u"W poz.4 wpisano numer załącznika różny od 1 - w takim wypadku nie należy wypełniać pola \"Rok\"."_s);
        break;
    case 4: {
        // The child relief enters through 235 and 236, from which 35 and 36 are worked out. The
        // totals 28, 29, 40 and 41 are left out because they only repeat other positions.
        const Currency s = X.S({13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 26, 27, 30, 31, 32, 235, 236, 38, 39});
        // An absent number is reported at once when parts B or C hold amounts, and otherwise not
        // before the final check.
        if (X.N4() == 0 && (X.Final() || !s.isZero()))
            X.Msg(0, u"Nie podano numeru załącznika w poz.4."_s);
        if (!s.isZero() && X.N4() > 1)
            X.MsgTo(0, u"W poz.4 wpisano numer załącznika różny od 1 - w takim wypadku nie należy wypełniać części B i C."_s,
                    13);
        bool partA = false;
        for (int n = 5; n <= 12; ++n)
            partA = partA || X.Filled(n);
        if (partA && X.N4() > 1)
            X.MsgTo(0, u"W poz.4 wpisano numer załącznika różny od 1 - w takim wypadku nie należy wypełniać części A."_s, 5);
        break;
    }
    case 8: C->CheckPesel(8, 7, false, u"podatnika"_s); break;
    case 12: C->CheckPesel(12, 11, false, u"małżonka"_s); break;
    case 10:
        if (X.N4() == 1 && sameStart(X.T(6), X.T(10)))
            X.Msg(0, u"Imię małżonka jest takie samo jak imię podatnika."_s);
        break;
    default: break;
    }
}

// --- Stage 2: reliefs, child relief, donees and donation sub-fields ----------------------------

void childRelief(const TCtx& X, bool Spouse)
{
    const int sub = Spouse ? 236 : 235;
    // With nothing claimed in the sub-field, position 35 or 36 keeps its value. The sub-field
    // being edited is the exception: emptying it must also update the position.
    if (!X.Filled(sub) && X.Edited != sub)
        return;
    // Two limits apply, the one per child and the tax left. For two children the limit is 2290,16;
    // with 1500 of tax left, a claim of 2290,16 gives 1500 in 35. The spouse's cap is then 790,16,
    // but no tax remains, so 36 comes to zero.
    const Currency limit = PitOChildLimit(X.I(34));
    Currency avail = parentTax(X) - X.S({30, 31, 32, 33});
    Currency cap = limit;
    if (Spouse) {
        // The spouse gets only what the taxpayer has not used, both of the tax and of the limit
        // per child, so 36 depends on the result of 35.
        avail -= X.A(35);
        cap = limit - X.A(35);
    }
    avail = AtLeastZero(avail);
    Currency w = X.A(sub);
    if (w - cap > kTol)
        w = cap;
    if (w - avail > kTol)
        w = avail;
    // A relief only ever lowers the tax.
    w = AtLeastZero(w);
    // A claim cut down to nothing is still written as an amount, while an emptied sub-field goes
    // through the variant for blank zeros.
    if (X.Filled(sub))
        X.Write(w);
    else
        X.WriteBlankZero(w);
}

void reliefs(const TCtx& X)
{
    TPolaFormulPITO_15* C = X.C;
    const int F = X.F;
    switch (F) {
    case 25:
        // The kind of relief belongs on the first attachment. There, an amount without its kind is
        // reported at once.
        if (X.Later()) {
            if (X.Filled(25))
                X.Msg(1, u"Rodzaj ulgi z poz."_s + X.L(25) + u" należy wpisać w załączniku PIT/O nr 1."_s);
        } else if (!X.Filled(25) && X.S({26, 27}) > kTol) {
            X.Msg(1, u"Nie podano rodzaju ulgi w poz."_s + X.L(25) + u"."_s);
        }
        break;
    case 26:
        // The reverse case, a kind without an amount, waits for the final check, because the
        // amount is normally entered after it. Under a joint return an amount for either person is
        // enough.
        if (!X.Final() || !X.Filled(25) || !X.First())
            break;
        if (!C->Joint && X.A(26) < kTol)
            X.Msg(1, u"Nie podano kwoty ulgi w poz."_s + X.L(26) + u"."_s);
        else if (C->Joint && !X.Is28() && X.S({26, 27}) < kTol)
            X.Msg(1, u"Nie podano kwoty ulgi w poz."_s + X.L(26) + u" lub/i poz."_s + X.L(27) + u"."_s);
        break;
    case 35: childRelief(X, false); break;
    case 36: childRelief(X, true); break;
    case 37:
        if (X.First() && !X.Filled(37) && X.S({38, 39}) > kTol)
            X.Msg(1, u"Nie podano rodzaju ulgi w poz."_s + X.L(37) + u"."_s);
        else if (X.Later() && X.Filled(37))
            X.Msg(1, u"Rodzaj ulgi z poz."_s + X.L(37) + u" należy wpisać w załączniku PIT/O nr 1."_s);
        break;
    case 38:
        if (!X.Final() || !X.Filled(37) || !X.First())
            break;
        if (C->Joint && !X.Is28() && X.A(38).isZero() && X.A(39).isZero())
            X.Msg(1, u"Nie podano kwoty ulgi w poz."_s + X.L(38) + u" i/lub poz."_s + X.L(39) + u"."_s);
        else if (!C->Joint && X.A(38).isZero())
            X.Msg(1, u"Nie podano kwoty ulgi w poz."_s + X.L(38) + u"."_s);
        break;
    case 49:
    case 60:
        // The country stands six fields before the postal code, 43 for 49 and 54 for 60. Codes of
        // other countries are not checked.
        if (X.Filled(F) && X.T(F - 6).toUpper() == u"POLSKA"_s && !CheckPostalCode(X.T(F)))
            X.Msg(0, u"Niepoprawny kod pocztowy w poz."_s + X.L(F) + u"."_s);
        break;
    case 235:
    case 236:
        // An amount given only in 35 or 36 is carried into its sub-field, as childRelief starts
        // from there. The field under edit is left out, or it would fill up again while being
        // cleared.
        if (X.Edited != F && !X.Filled(F) && X.A(F - 200) > kTol)
            C->SetAmount(F, X.A(F - 200).toLongDouble());
        break;
    case 251:
    case 252:
    case 262:
    case 263: {
        // The partner field is 100 higher, for instance 351 for 251. Each person may use only one
        // of the two per donee.
        if (X.A(F) > kTol && X.A(F + 100) > kTol)
            X.Msg(1, u"Jednocześnie wpisano kwotę przekazanej darowizny w poz."_s + X.L(F) + u" oraz "_s + X.L(F + 100)
                         + u". Należy wypełnić tylko jedno z podpól, "_s
                         + u"jedną z kwot darowizny należy wpisać w kolejnej części!"_s);
        // This runs at the first amount of each donee block only, so the message does not come up
        // again for the other three.
        if (X.Final() && (F == 251 || F == 262)) {
            const int base = F == 251 ? 42 : 53;
            // Fields 42 to 50, or 53 to 61, show that a donee was entered; base + 2 is not taken
            // as a sign of one.
            bool donee = false;
            for (int n = base; n <= base + 8; ++n)
                donee = donee || (n != base + 2 && X.Filled(n));
            const int own = F == 251 ? 51 : 62;
            // Both kinds of donation for both persons: for 251 these are 251, 351, 252 and 352.
            const Currency four = X.S({F, F + 100, F + 1, F + 101});
            // A joint return accepts an amount from either person, and so does a later attachment
            // without a parent. Otherwise the taxpayer's own pair must hold one.
            if (donee) {
                if (C->Joint && four < kTol)
                    X.Msg(1, u"Nie podano kwoty darowizny w poz."_s + X.L(own) + u" lub/i poz."_s + X.L(own + 1) + u"."_s);
                else if (!C->Joint && !C->HasParent && X.N4() > 1) {
                    if (four < kTol)
                        X.Msg(1, u"Nie podano kwoty darowizny w poz."_s + X.L(own) + u"."_s);
                } else if (!C->Joint && X.S({F, F + 100}) < kTol) {
                    X.Msg(1, u"Nie podano kwoty darowizny w poz."_s + X.L(own) + u"."_s);
                }
            }
        }
        if ((F == 252 || F == 263) && X.A(F) > kTol)
            spouseRule(X);
        break;
    }
    case 352:
    case 363:
        if (X.A(F) > kTol)
            spouseRule(X);
        break;
    default: break;
    }
}

// --- Stage 3: identification completeness and computed deductions ---------------------------

void rehabilitationChecks(const TCtx& X)
{
    TPolaFormulPITO_15* C = X.C;
    const QString head = u"Suma odliczeń rehabilitacyjnych z tej samej grupy na obu PIT/O "_s;
    const QString tail = u" zł. Odliczenia należy skorygować!"_s;
    // Each of the items 13 to 15 is compared with its counterpart on the other attachment, after
    // both were cut to 2280. An own 2000 and another 500 make 2500, which is 220 too much and
    // gives a message; 3000 here and nothing there stays quiet.
    const auto check = [&](const QString& Other, int OtherBase, int OwnBase, const QString& Text) {
        for (int i = 13; i <= 15; ++i)
            if (rehabItem(X, {}, OwnBase + i) + rehabItem(X, Other, OtherBase + i) - kRehabCap > kTol)
                X.Msg(1, Text);
    };
    if (X.F == 17) {
        // The branches pair the same person's attachments to two returns, one under PIT-36 or
        // PIT-37 and one under PIT-28. The first match ends the search, so a spouse's own PIT/O is
        // preferred to the spouse's column on a joint one.
        if (C->IsTaxpayerAtt && C->First28Has1)
            check(u"PITO_28_Z1"_s, 840, 840, head + u"podatnika nie może przekraczać "_s + u"2280"_s
                                                  + u"zł. Odliczenia należy skorygować!"_s);
        else if (C->IsSpouseAtt && C->FirstM28Has1)
            check(u"PITO_28_MAL_Z1"_s, 840, 840, head + u"żony nie może przekraczać "_s + u"2280"_s + tail);
        else if (C->IsTaxpayer28Att && C->First36Has1)
            check(u"PITO_Z1"_s, 840, 840, head + u"podatnika nie może przekraczać "_s + u"2280"_s + tail);
        else if (C->IsSpouse28Att && C->FirstM36Has1)
            check(u"PITO_M_Z1"_s, 840, 840, head + u"żony nie może przekraczać "_s + u"2280"_s + tail);
        else if (C->IsSpouse28Att && C->First36Has1)
            check(u"PITO_Z1"_s, 860, 840, head + u"małżonka nie może przekraczać "_s + u"2280"_s + tail);
    } else if (X.F == 18 && C->Joint && C->IsTaxpayerAtt && C->FirstM28Has1) {
        // The spouse's items are in the 860 block on the joint attachment but in the 840 block on
        // the spouse's own one, hence the different bases.
        check(u"PITO_28_MAL_Z1"_s, 840, 860, head + u"małżonka nie może przekraczać "_s + u"2280"_s + tail);
    }
}

// Positions 17 and 18: what the items deduct, as the panel that takes them works it out;
// without items the position stands as given.
void rehabilitationTotal(const TCtx& X)
{
    if (const std::optional<Currency> total = RehabilitacjaTotal(*X.C->FormulData(), X.F))
        X.WriteBlankZero(*total);
}

void childReliefChecks(const TCtx& X)
{
    TPolaFormulPITO_15* C = X.C;
    const int n = X.I(34);
    // Without a number of children there is no limit to compare with; childCountRule reports a
    // claim that lacks the number.
    if (n <= 0)
        return;
    const Currency limit = PitOChildLimit(n);
    const QString amount = X.Money(limit);
    // Each parent filing alone has the relief in 35 of an own PIT/O, so the limit for the children
    // is held against the sum of both. For one child, 800 and 500 exceed 1145,08.
    if (X.F == 35 && !C->Joint) {
        QString other;
        if (C->IsTaxpayerAtt && C->FirstM36Has1)
            other = u"PITO_M_Z1"_s;
        else if (C->IsSpouseAtt && C->First36Has1)
            other = u"PITO_Z1"_s;
        if (!other.isEmpty()) {
            if (X.A(35) + X.AO(other, 35) - limit > kTol)
                X.Msg(1, u"Suma odliczeń z tytułu wychowywania dzieci ("_s + num(n)
                             + u") na PIT/O podatnika i małżonka nie może przekraczać "_s + amount
                             + u" zł. Należy skorygować kwoty odliczeń!"_s);
        } else if (X.A(35) - limit > kTol) {
            X.Msg(1, u"Kwota odliczeń z tytułu wychowywania dzieci ("_s + num(n) + u") na PIT/O nie może przekraczać "_s
                         + amount + u" zł. Należy skorygować kwotę odliczenia!"_s);
        }
    } else if (X.F == 36 && C->Joint && X.S({35, 36}) - limit > kTol) {
        X.Msg(1, u"Suma odliczeń podatnika i małżonka z tytułu wychowywania dzieci ("_s + num(n)
                     + u") nie może przekraczać "_s + amount + u" zł. Należy skorygować kwoty odliczeń!"_s);
    }
}

void internet(const TCtx& X, bool Spouse)
{
    TPolaFormulPITO_15* C = X.C;
    Currency r = X.A(Spouse ? 222 : 221);
    // An entry of 900 becomes 760. Severity 3 goes with amounts the calculation lowers by itself,
    // while those the user has to correct get 1.
    if (r - kInternetCap > kTol) {
        r = kInternetCap;
        X.Msg(3, u"Skorygowano kwotę wydatków poniesionych z tytułu użytkowania sieci Internet "_s
                     + (Spouse ? u"małżonka"_s : u"podatnika"_s) + u" do "_s + u"760"_s + u" zł."_s);
    }
    X.WriteBlankZero(r);
    const QString head = u"Suma odliczeń \"internetowych\" na obu PIT/O "_s;
    const auto check = [&](const QString& Other, int OtherField, const QString& Whose, const QString& Tail) {
        // r is already capped here, so after an entry of 900 and with 100 on the other attachment
        // the sum is 860, not 1000.
        if (X.AO(Other, OtherField) + r - kInternetCap > kTol)
            X.Msg(1, head + Whose + u" nie może przekraczać "_s + u"760"_s + Tail);
    };
    const QString tail = u" zł. Odliczenia należy skorygować!"_s;
    const QString tailSpaced = u" zł. Odliczenia należy skorygować !"_s;
    if (Spouse) {
        if (C->Joint && C->IsTaxpayerAtt && C->FirstM28Has1)
            check(u"PITO_28_MAL_Z1"_s, 21, u"małżonka"_s, tailSpaced);
        return;
    }
    // The last branch reads 22 instead of 21, because on the joint attachment the spouse's
    // expenses are in the second column.
    if (C->IsTaxpayerAtt && C->First28Has1)
        check(u"PITO_28_Z1"_s, 21, u"podatnika"_s, tail);
    else if (C->IsSpouseAtt && C->FirstM28Has1)
        check(u"PITO_28_MAL_Z1"_s, 21, u"żony"_s, tail);
    else if (C->IsTaxpayer28Att && C->First36Has1)
        check(u"PITO_Z1"_s, 21, u"podatnika"_s, tailSpaced);
    else if (C->IsSpouse28Att && C->FirstM36Has1)
        check(u"PITO_M_Z1"_s, 21, u"żony"_s, tailSpaced);
    else if (C->IsSpouse28Att && C->First36Has1)
        check(u"PITO_Z1"_s, 22, u"małżonka"_s, tailSpaced);
}

void total(const TCtx& X, std::initializer_list<int> Ns)
{
    TPolaFormulPITO_15* C = X.C;
    const Currency s = X.S(Ns);
    // Under a parent the totals stand on the first attachment only, and both the scan and field 4
    // have to say that this is the one. The others get zero.
    if (C->HasParent) {
        X.WriteBlankZero(C->AttNo == 1 && X.First() ? s : Currency());
    } else {
        if (X.First())
            X.Suppress();
        X.WriteBlankZero(s);
    }
    // Position 41 speaks for both totals of the spouse, so the message appears once. It is placed
    // at 41 if that holds an amount and at 29 otherwise.
    if (X.F == 41 && !X.S({29, 41}).isZero()) {
        const int target = X.A(41).isZero() ? 29 : 41;
        if (X.Is28())
            X.MsgTo(1, kPit28Spouse, target);
        else if (X.SeparateSpouse())
            X.MsgTo(1, separateSpouseText(), target);
    }
}

void taxpayerNipRule(const TCtx& X)
{
    if (X.Final() && !X.C->HasParent && !X.Filled(1))
        X.Msg(0, u"Nie wpisano NIP podatnika w poz."_s + X.L(1) + u"."_s);
    if (X.Filled(1) && !CheckNIP(X.T(1)) && X.N4() != 1)
        X.Msg(0, u"Numer NIP podatnika jest nieprawidłowy."_s);
}

void spouseNipRule(const TCtx& X)
{
    TPolaFormulPITO_15* C = X.C;
    if (X.Filled(2) && (X.SeparateSpouse() || X.Is28()))
        X.Msg(0, u"W poz."_s + X.L(2) + u" niepotrzebnie wpisano NIP małżonka."_s);
    if (!X.Filled(2) && X.Final()) {
        // Any deduction or donation of the spouse, or any of fields 9 to 12, shows that a spouse
        // is meant.
        bool spouseData = !X.S({29, 41, 52, 63}).isZero();
        for (int n = 9; n <= 12; ++n)
            spouseData = spouseData || X.Filled(n);
        // A joint return always needs the spouse's NIP. Without a parent it is asked for only on
        // the first attachment and only when spouse data were entered.
        if (C->Joint || (!C->HasParent && X.First() && spouseData))
            X.Msg(0, u"Nie wpisano NIP małżonka w poz."_s + X.L(2) + u"."_s);
    }
}

void yearRule(const TCtx& X)
{
    TPolaFormulPITO_15* C = X.C;
    // Under a parent, any number other than 1 sets the date to zero, which the check below takes
    // as no year. identification has already copied the year for the first attachment.
    if (C->HasParent) {
        if (X.N4() != 1)
            C->SetResultDate(0);
    } else if (X.Filled(4) && X.N4() != 1) {
        C->SetResultDate(0);
    } else if (C->GetDate(3) == 0 && Clock::today().year() <= 2008) {
        // A first attachment without a parent gets a default year while the clock shows 2008 or
        // earlier. After that the field stays empty, and the final check asks for it.
        C->SetResultDate(FirstOf2007());
    }
    if (X.Final() && C->GetDate(3) == 0 && (X.N4() == 1 || !X.Filled(4) || C->AttNo == 1))
        X.Msg(1, u"Brak roku w poz."_s + X.L(3) + u"."_s);
}

void attachmentNumberRule(const TCtx& X)
{
    TPolaFormulPITO_15* C = X.C;
    // The number found in the set overrides the one entered. Without a parent the entered number
    // stands.
    if (C->HasParent && C->AttNo > 0)
        C->SetResultInteger(C->AttNo);
    // A numbering that starts above 1 leaves no place for the totals of parts B and C, so the
    // first attachment has to be in the set.
    if (C->HasParent && C->AttNo > 1 && !FormExists(C, [&] {
            QString a;
            FormatSymbolNumber(C->AttTemplate, 1, a);
            return a;
        }()))
        X.Msg(1, u"W zestawie brak pierwszego PIT/O. Należy dołączyć pierwszy PIT/O."_s);
}

void spouseDataRule(const TCtx& X)
{
    const int F = X.F;
    if (!X.First())
        return;
    if (X.Filled(F)) {
        if (X.SeparateSpouse() || X.Is28())
            X.Msg(0, u"W poz."_s + X.L(F) + u" niepotrzebnie wpisano dane małżonka."_s);
    } else {
        bool spouseData = !X.S({29, 41, 52, 63}).isZero() || X.Filled(2);
        for (int n = 9; n <= 12; ++n)
            spouseData = spouseData || X.Filled(n);
        // Under a joint return the gaps are reported in the final check. Without a parent they
        // show as soon as anything else about the spouse is filled in.
        if ((X.Final() && X.C->Joint) || (!X.C->HasParent && spouseData))
            X.Msg(0, u"Nie wypełniono danych małżonka w poz."_s + X.L(F) + u"."_s);
    }
}

// Positions 13 and 14: the donation, at most 6% of the income.
void donationRule(const TCtx& X)
{
    const int F = X.F;
    const bool spouse = F == 14;
    if (X.Later()) {
        laterDonation(X, num(F));
        return;
    }
    // A PIT-28 has no spouse's column, so the position gets no result and only a given amount is
    // reported.
    if (spouse && X.Is28()) {
        if (X.A(14) > kTol)
            X.Msg(1, notOnPit28(X));
        return;
    }
    X.Suppress();
    // The starting amount is 13a or 14a, which donationPartTotalRule has gathered without a cap.
    Currency r = X.A(F + 200);
    const Currency income = spouse ? spouseIncomeBase(X) : incomeBase(X);
    // With an income of 50 000 and 4000 in 13a, the result is 3000. An income of zero sets no cap,
    // so the donation is then kept whole.
    if (income > kTol && r - sixPercent(income) > kTol) {
        r = sixPercent(income);
        X.Msg(3, (spouse ? u"Skorygowano kwotę darowizny małżonka z poz."_s : u"Skorygowano kwotę darowizny podatnika z poz."_s)
                     + X.L(F) + u" do wysokości 6% "_s + (spouse ? spouseIncomeText(X) : incomeText(X)));
    }
    X.WriteBlankZero(r);
    // The last argument is the kind of donation without a limit, to tell an unused part D from one
    // filled for position 15 or 16.
    partDRule(X, r, X.A(F), spouse ? X.S({352, 363}) : X.S({351, 362}));
}

// Positions 15 and 16: the donations of part D, later attachments' with them.
void donationTotalRule(const TCtx& X)
{
    const int F = X.F;
    if (X.Later()) {
        laterDonation(X, num(F));
        return;
    }
    if (F == 16 && X.Is28()) {
        if (X.A(16) > kTol)
            X.Msg(1, notOnPit28(X));
        return;
    }
    // These are the donations under separate acts, so no share of the income limits them. 351 and
    // 362 are the taxpayer's, 352 and 363 the spouse's.
    const Currency r = F == 15 ? sumWithLater(X, 351, 362) : sumWithLater(X, 352, 363);
    if (!X.C->HasParent)
        X.Suppress();
    X.WriteBlankZero(r);
    partDRule(X, r, X.A(F), F == 15 ? X.S({251, 262}) : X.S({252, 263}));
}

// Positions 13a and 14a.
void donationPartTotalRule(const TCtx& X)
{
    const int F = X.F;
    if (X.Later()) {
        laterDonation(X, F == 213 ? u"13a"_s : u"14a"_s);
        return;
    }
    // Attachments are summed first and the 6% limit is applied to the result in 13 or 14. Capping
    // each attachment separately would let several small sums pass the limit together.
    const Currency r = F == 213 ? sumWithLater(X, 251, 262) : sumWithLater(X, 252, 263);
    X.WriteBlankZero(r);
    partDRule(X, r, X.A(F), F == 213 ? X.S({351, 362}) : X.S({352, 363}));
}

// Position 34: the number of children, against the relief claimed.
void childCountRule(const TCtx& X)
{
    TPolaFormulPITO_15* C = X.C;
    const int n = X.I(34);
    if (X.Is28()) {
        if (n > 0)
            X.Msg(1, notOnPit28(X));
    } else if (X.N4() < 2) {
        // A claim without the number of children is reported immediately, the number without a
        // claim only in the final check. Under a joint return the claim of either parent will do.
        if (C->Joint) {
            if (n == 0 && X.S({235, 236}) > kTol)
                X.Msg(1, u"Nie wpisano liczby dzieci w poz."_s + X.L(34) + u"."_s);
            if (X.Final() && n >= 1 && X.S({235, 236}) < kTol)
                X.MsgTo(1, u"W poz."_s + X.L(235) + u" i/lub "_s + X.L(236)
                               + u" nie wpisano kwoty ulgi z tyt. wychowywania dzieci."_s, 235);
        } else {
            if (n == 0 && X.A(235) > kTol)
                X.Msg(1, u"Nie wpisano liczby dzieci w poz."_s + X.L(34) + u"."_s);
            if (X.Final() && n > 0 && X.A(235) < kTol)
                X.MsgTo(1, u"W poz."_s + X.L(235) + u" nie wpisano kwoty ulgi z tyt. wychowywania dzieci."_s, 235);
        }
    } else if (n >= 1) {
        // A later attachment must not state the number again, since the relief is worked out on
        // the first.
        X.Msg(1, u"Liczbę dzieci z poz."_s + X.L(34) + u" należy wpisać w załączniku PIT/O nr 1."_s);
        X.Suppress();
    }
}

// An amount deducted: not every one goes on a PIT-28, a later attachment's belongs on the
// first, and the first checks the reliefs that depend on it.
void deductedAmountRule(const TCtx& X)
{
    const int F = X.F;
    // The Internet expenses are checked through their sub-fields 221 and 222. Positions 13 to 16
    // are absent because the donation rules above handle later attachments and PIT-28 themselves.
    static const QList<int> amountsChecked{17, 18, 19, 20, 23, 24, 26, 27, 30, 31, 32, 33, 35, 36, 38, 39, 221, 222};
    static const QList<int> notUnder28{18, 20, 23, 24, 27, 31, 33, 35, 36, 39};
    if (amountsChecked.contains(F) && !X.A(F).isZero()) {
        // The PIT-28 rule goes first: moving the amount to attachment 1 would not help where the
        // position may not be used at all.
        if (X.Is28() && notUnder28.contains(F)) {
            X.Msg(1, notOnPit28(X));
        } else if (X.Later()) {
            X.Msg(1, u"Kwotę odliczenia z poz."_s + X.L(F) + u" należy wpisać w załączniku PIT/O nr 1."_s);
            X.Suppress();
        }
        // Both functions look at F themselves and act at 17 and 18 or at 35 and 36. Since a zero
        // amount does not get this far, the joint child limit is checked only when 36 is above
        // zero.
        if (X.First()) {
            rehabilitationChecks(X);
            childReliefChecks(X);
        }
    }
}

void deductions(const TCtx& X)
{
    const int F = X.F;
    // A position has at most one rule of its own here. deductedAmountRule follows for every field
    // and decides by its own lists.
    switch (F) {
    case 1: taxpayerNipRule(X); break;
    case 2: spouseNipRule(X); break;
    case 3: yearRule(X); break;
    case 4: attachmentNumberRule(X); break;
    case 5:
    case 6:
    case 7:
    case 8:
        if (X.Final() && X.First() && !X.Filled(F))
            X.Msg(0, u"Nie wypełniono danych podatnika w poz."_s + X.L(F) + u"."_s);
        break;
    case 9:
    case 10:
    case 11:
    case 12: spouseDataRule(X); break;
    case 13:
    case 14: donationRule(X); break;
    case 15:
    case 16: donationTotalRule(X); break;
    case 213:
    case 214: donationPartTotalRule(X); break;
    case 17:
    case 18: rehabilitationTotal(X); break;
    case 21: internet(X, false); break;
    case 22: internet(X, true); break;
    // The totals add the limited positions, not their sub-fields: 28 takes the 760 zł left in 21,
    // not the 900 entered in 221.
    case 28: total(X, {13, 15, 17, 19, 21, 23, 26}); break;
    case 29: total(X, {14, 16, 18, 20, 22, 24, 27}); break;
    case 40: total(X, {30, 32, 35, 38}); break;
    case 41: total(X, {31, 33, 36, 39}); break;
    case 34: childCountRule(X); break;
    case 51:
    case 52:
    case 62:
    // Each donation amount in part D is the sum of its two kinds, so 51 comes from 251 and 351,
    // and 63 from 263 and 363.
    case 63: X.WriteBlankZero(X.S({F + 200, F + 300})); break;
    default: break;
    }
    deductedAmountRule(X);
}

// --- Stage 4: new technologies -----------------------------------------------------------------

void newTechnologies(const TCtx& X)
{
    TPolaFormulPITO_15* C = X.C;
    if ((X.F != 23 && X.F != 24) || !X.First())
        return;
    X.Suppress();
    const bool spouse = X.F == 24;
    const int incomeField = spouse ? 94 : 51;
    // The deduction may not exceed the business income on the PIT-36. A loss counts as zero, and
    // so does any other return, which makes every deduction there too high.
    const Currency business = X.Is36() ? AtLeastZero(X.AO(X.P(), incomeField)) : Currency();
    // Only this copy is lowered; the position itself keeps its amount and gets a message. With 10
    // 000 of income and 12 000 deducted, the copy becomes 10 000.
    Currency checked = X.A(X.F);
    if (checked - business > kTol) {
        checked = business;
        if (X.Is36())
            X.Msg(1, u"Kwota w poz."_s + X.L(X.F) + u" przekracza kwotę dochodu uzyskanego przez "_s
                         + (spouse ? u"małżonka "_s : u"podatnika "_s)
                         + u"z pozarolniczej działalności gospodarczej (wykazaną w części "_s
                         + (spouse ? u"D.2"_s : u"D.1"_s) + u" na PIT-36)."_s);
        else if (X.Is37())
            X.Msg(1, u"Kwotę wydatków "_s + (spouse ? u"małżonka"_s : u"podatnika"_s)
                         + u" na nabycie nowych technologii można odliczyć tylko od dochodów osiągnietych z "
                           u"pozarolniczej działalności gospodarczej."_s);
    }
    // The taxpayer's amount is tested after the reduction, so with no business income this message
    // stays out and only the one about the exceeded income appears.
    if (!spouse && checked > kTol && X.Is36() && C->HasSSER)
        X.Msg(1, u"Podatnik nie powinien odliczać wydatków na nabycie nowych technologii, jeśli uzyskiwał dochody z "
                 u"pozarolniczej działalności gospodarczej prowadzonej na podstawie zezwolenia na terenie specjalnej "
                 u"strefy ekonomicznej."_s);
    if (spouse && X.A(24) > kTol && X.Is36() && C->HasSSERSpouse)
        X.Msg(1, u"Małżonek nie powinien odliczać wydatków na nabycie nowych technologii, jeśli uzyskiwał dochody z "
                 u"pozarolniczej działalności gospodarczej prowadzonej na podstawie zezwolenia na terenie specjalnej "
                 u"strefy ekonomicznej."_s);
}

// --- Stage 5: spouse columns and donees ---------------------------------------------------------

void spouseColumnsAndDonees(const TCtx& X)
{
    const int F = X.F;
    static const QList<int> spouseFields{16, 18, 20, 24, 27, 31, 33, 39, 214, 222, 236};
    if (spouseFields.contains(F) && X.A(F) > kTol && (X.SeparateSpouse() || X.Is28()) && X.First())
        X.Msg(1, u"W poz."_s + X.L(F) + u" niepotrzebnie wpisano odliczenia małżonka."_s);
    // Gaps in the donee's data are reported in the final check only, as the block is filled field
    // by field.
    if (!X.Final() || !(within(F, 42, 52) || within(F, 53, 63)))
        return;
    const int base = F <= 52 ? 42 : 53;
    // The length of all nine text fields together decides whether the block is in use, so a single
    // stray character does not call for a full address.
    int chars = 0;
    for (int n = base; n <= base + 8; ++n)
        chars += int(X.T(n).size());
    // base + 9 and base + 10 are the amounts of the taxpayer and the spouse, 51 and 52 or 62 and
    // 63. Either one above zero makes the donee's data necessary.
    const bool inUse = !(X.A(base + 9).isZero() && X.A(base + 10).isZero()) || chars >= 2;
    if (!inUse || X.Filled(F))
        return;
    QString what;
    // Offsets without a case, such as 2 or 4, may stay empty and are passed over, as are the
    // amounts themselves.
    switch (F - base) {
    case 0: what = u" nie wpisano nazwy pełnej."_s; break;
    case 1: what = u" nie wpisano kraju."_s; break;
    case 3: what = u" nie wpisano miejscowości."_s; break;
    case 5: what = u" nie wpisano nr domu."_s; break;
    case 7: what = u" nie wpisano kodu pocztowego."_s; break;
    default: return;
    }
    X.Msg(0, u"W poz."_s + X.L(F) + what);
}

}   // namespace

void CalcPITO(int FieldNo, int EditedFieldNo, TPITFormulCalc* Calc)
{
    auto* C = dynamic_cast<TPolaFormulPITO_15*>(Calc);
    if (!C)
        return;
    // Only the low 16 bits of both arguments are taken as field numbers.
    const TCtx X{C, FieldNo & 0xFFFF, EditedFieldNo & 0xFFFF};
    identification(X);
    // The tab order is updated after identification, because the excluded fields depend on Joint,
    // which has just been set. No other stage has work for field 0.
    if (X.F == 0) {
        C->UpdateTabOrder();
        return;
    }
    // The stages run in this order for every field. reliefs writes 35 and 36 before deductions
    // compares them with the limits shared by both parents.
    reliefs(X);
    deductions(X);
    newTechnologies(X);
    spouseColumnsAndDonees(X);
}
