/*
 * Gives the returns their common calculations and checks: cost limits, rounding, the rules for
 * passing 1% of the tax to an OPP, questions to the user, and helpers for scanning and
 * recalculating a set. The largest part is ApplyOPPRules, which handles one field per call and,
 * depending on that field, gives a result, adjusts the partner field or adds messages. Its ceiling
 * comes from OPPOnePercent, and its minimum from globals that outlive the call. The classes at the
 * end that switch an engine state put it back in their destructors.
 */
#include "returns/UReturnShared.h"

#include <QDate>
#include <QUrl>

#include <bit>
#include <cstdlib>
#include <memory>

#include "formengine/UFormulCalc.h"
#include "formengine/UFormulField.h"
#include "formengine/UTypedSign.h"
#include "formengine/UErrorList.h"
#include "formengine/UFormulData.h"
#include "foundation/TStringList.h"
#include "platform/Clock.h"
#include "platform/Questions.h"
#include "platform/ShellServices.h"
#include "returns/UReturnModule.h"

using namespace Qt::StringLiterals;

// While this is set and OPPMinimumAmountSet is not, ApplyOPPRules lowers OPPMinimumAmount to the
// tolerance. It does not restore the former value when the flag is cleared.
bool OPPFieldsLocked = false;
bool OPPMinimumAmountSet = false;
// Raw units are fractions of a złoty, kScale to one, so this is 5 zł.
Currency OPPMinimumAmount = Currency::fromRaw(5 * Currency::kScale);

namespace {

// Amounts are compared with a tolerance of 0.001 zł.
constexpr Currency kTolerance = Currency::fromRaw(10);

bool ReplaceFirst(QString& Text, QLatin1StringView Placeholder, const QString& By)
{
    // Just the first occurrence is replaced, ignoring case. The result tells the caller whether to
    // try another placeholder.
    const qsizetype I = Text.indexOf(Placeholder, 0, Qt::CaseInsensitive);
    if (I < 0)
        return false;
    Text.replace(I, Placeholder.size(), By);
    return true;
}

Currency AmountOf(TPITFormulCalc* Calc, int FieldNo)
{
    return Currency::fromLongDouble(Calc->GetAmount(FieldNo));
}

QString TextOf(TPITFormulCalc* Calc, int FieldNo)
{
    QString Text;
    Calc->GetText(FieldNo, Text);
    return Text;
}

// Fills the result from the index when Key is listed; otherwise clears Other
// when it holds a listed entry that no longer belongs to what was typed.
void LookUpPartner(TPITFormulCalc* Calc, const QString& Found, int Other, bool OtherIsName, bool IntoResult)
{
    if (!Found.isEmpty()) {
        // A caller that is calculating the field Other itself passes IntoResult, so the text
        // becomes that field's result; otherwise the text is written into the other field
        // directly.
        if (IntoResult)
            SetResultText(Calc, Found);
        else
            Calc->SetText(Other, Found);
        return;
    }
    const QString Held = TextOf(Calc, Other);
    // The reverse lookup tells a listed entry from one typed by hand. An organisation missing from
    // the index is therefore kept and not wiped when its partner is not found.
    const bool Listed = OtherIsName ? !KRSOfOPPName(Held).isEmpty() : !OPPNameOfKRS(Held).isEmpty();
    if (!Listed)
        return;
    if (IntoResult)
        SetResultText(Calc, QString());
    else
        Calc->SetText(Other, QString());
}

const QString kNoOPPAmount = u"pomimo zadeklarowania kwoty 1% podatku."_s;

}   // namespace

// --- Templates ---

void FormatSymbolNumber(const QString& Template, int N, QString& Result)
{
    Result = Template;
    ReplaceFirst(Result, QLatin1StringView("%n"), QString::number(N));
}

void FormatSymbolNumberOrLetter(const QString& Template, int N, QString& Result)
{
    Result = Template;
    // Code 64 + N gives "A" for 1 and "Z" for 26, so a "%s" template suits just that range. The
    // number is used when the template has no "%s".
    if (!ReplaceFirst(Result, QLatin1StringView("%s"), QString(QChar(char16_t(64 + N)))))
        ReplaceFirst(Result, QLatin1StringView("%n"), QString::number(N));
}

// --- Amounts ---

Currency GetEmploymentCostLimit(int Kind, int Year)
{
    struct Row {
        int Year;
        qint64 Grosze[4];
    };
    // Amounts are in whole grosze, one column for each kind from 1 to 4. Kind 2 in 2007 gives
    // 195323, that is 1953.23 zł.
    static constexpr Row kLimits[] = {
        {2000, {98208, 147312, 122760, 184140}},
        {2001, {111072, 166608, 138840, 208260}},
        {2002, {115512, 173272, 144390, 216590}},
        {2003, {119952, 179937, 149940, 224921}},
        {2004, {122700, 184077, 153384, 230094}},
        {2005, {122700, 184077, 153384, 230094}},
        {2006, {122700, 184077, 153384, 230094}},
        {2007, {130200, 195323, 162756, 244154}},
    };
    // The kind is used as an index below, so it is checked first. A wrong kind and a year outside
    // the table both give zero, which a caller must not take for a real limit.
    if (Kind < 1 || Kind > 4)
        return {};
    for (const Row& R : kLimits)
        if (R.Year == Year)
            return Currency::grosz() * R.Grosze[Kind - 1];
    return {};
}

int EmploymentCostKindOf(unsigned Kinds)
{
    // Bit 0 stands for kind 1 and bit 3 for kind 4; higher bits are ignored.
    Kinds &= 0xFu;
    if (Kinds == 0)
        return 0;
    if (std::has_single_bit(Kinds))
        return std::countr_zero(Kinds) + 1;
    // With several kinds marked, kind 3 or 4 among them leads to 4, and otherwise the result is 2.
    // So 0x3 gives 2, 0x5 gives 4, and the single bit 0x4 has already given 3 above.
    return (Kinds & 0xCu) ? 4 : 2;
}

QString SeveralEmploymentCostKindsMessage(const QStringList& Labels, const QString& Limit, const QString& Amount)
{
    // Three labels read "A, B i C" and one label stands alone. For an empty list the length is -1,
    // which takes the whole empty list, and the test below keeps last() from being called on it.
    QString names = Labels.mid(0, Labels.size() - 1).join(u", "_s);
    if (!names.isEmpty())
        names += u" i "_s;
    names += Labels.isEmpty() ? QString() : Labels.last();
    QString text = u"Wypełniono poz."_s + names
                   + u". Koszty uzyskania przychodu z więcej niż jednego stosunku pracy należy wpisać w jednym "_s
                   + u"podpolu - zastosowano limit kosztów "_s + Limit;
    if (!Amount.isEmpty())
        text += u" w wysokości "_s + Amount + u" zł"_s;
    return text + u"."_s;
}

Currency RoundDownToTenGrosze(Currency Amount)
{
    // Rounding to 0.001 zł first absorbs small calculation errors: 12.2999 becomes 12.300 and then
    // 12.30, where cutting at once would give 12.20. A true 12.29 still goes down to 12.20.
    return Amount.roundedTo(Currency::fromRaw(10)).truncatedTo(Currency::tenGroszy());
}

QString ShareText(long double Share)
{
    // One trailing zero is dropped at most, so there are two or three decimals: 0.5 gives "0,50"
    // and 0.333 gives "0,333".
    QString text = QString::number(double(Share), 'f', 3);
    if (text.endsWith(u'0'))
        text.chop(1);
    return text.replace(u'.', u',');
}

QString FieldTextOf(TPITFormulCalc* Calc, const QString& Alias, int N)
{
    QString t;
    Calc->GetTextOf(Alias, N, t);
    return t;
}

QString FieldLabelOf(TPITFormulCalc* Calc, int N)
{
    // The plain number is the starting value, so a call without Calc still returns something to
    // print.
    QString text = QString::number(N);
    if (Calc)
        Calc->GetFieldLabel(N, text);
    return text;
}

QString AmountText(TPITFormulCalc* Calc, Currency Value)
{
    QString t;
    FormatAmount(Calc, t, Value);
    return t;
}

double FirstOf2007()
{
    return DateTimeSerial::fromDate(QDate(2007, 1, 1));
}

TSwitchSet OptionSet(std::initializer_list<int> Boxes)
{
    TSwitchSet set;
    for (int b : Boxes)
        set.set(std::size_t(b));
    return set;
}

Currency AtLeastZero(Currency V)
{
    return V < Currency() ? Currency() : V;
}

bool TypedBelowZero(TPITFormulCalc* Calc, int N)
{
    const TFormulField* field = Calc->FieldByNumber(N);
    // A field the form does not have counts as not below zero.
    return field && ::TypedBelowZero(*field);
}

Currency AbsOf(Currency V)
{
    return V < Currency() ? -V : V;
}

Currency HalvedToEven(Currency V)
{
    const qint64 raw = V.raw();
    // Division cuts towards zero, and the odd half is then moved away from zero to the even
    // neighbour. Raw 5 gives 2, raw 7 gives 4 and raw -7 gives -4.
    qint64 half = raw / 2;
    if (raw % 2 != 0 && half % 2 != 0)
        half += raw > 0 ? 1 : -1;
    return Currency::fromRaw(half);
}

// A tax of 1234.56 zł is taken as 1234.60, 1% of that is 12.346, and the result is 12.30 zł.
Currency OPPOnePercent(Currency Tax)
{
    // 1% of an amount rounded to 0.1 grosz keeps three decimals exactly.
    return RoundDownToTenGrosze(Currency::fromRaw(Tax.roundedTo(Currency::fromRaw(1000)).raw() / 100));
}


// --- OPP rules ---

void ApplyOPPRules(TPITFormulCalc* Calc, int Changed, int Focused, int NameField, int KRSField, int AmountField,
                   int TaxField, int RequestField)
{
    if (OPPFieldsLocked && !OPPMinimumAmountSet)
        OPPMinimumAmount = kTolerance;
    const bool Final = Calc->FinalCheck();
    const Currency Tax = AmountOf(Calc, TaxField);
    const Currency Q = OPPOnePercent(Tax);

    // Field 0 stands for the pass over the form as a whole: the amount field is made editable and,
    // if it has the focus, its amount is cut to ten grosze. The return keeps this pass out of the
    // rules for single fields.
    if (Changed == 0) {
        if (TFormulField* Amount = Calc->FieldByNumber(AmountField))
            Amount->SetReadOnly(false);
        if (Focused == AmountField)
            Calc->SetAmount(AmountField, RoundDownToTenGrosze(AmountOf(Calc, AmountField)).toLongDouble());
        return;
    }

    if (Changed == NameField) {
        // The user is in the KRS field, so the name being calculated follows from the number and
        // is given as this field's result.
        if (Focused == KRSField)
            LookUpPartner(Calc, OPPNameOfKRS(TextOf(Calc, KRSField)), NameField, true, true);
        if (Final) {
            const bool NoName = TextOf(Calc, NameField).isEmpty();
            const Currency A = AmountOf(Calc, AmountField);
            // A number or an amount without a name is reported, and so is a name without an amount
            // below. Both wait for the final check, so that a half-filled form does not bring
            // messages while it is being typed.
            if (NoName && (!TextOf(Calc, KRSField).isEmpty() || A > kTolerance))
                Calc->AddMessage(1, u"Nie wpisano nazwy Organizacji Pożytku Publicznego (poz."_s
                                        + QString::number(NameField) + u") "_s + kNoOPPAmount);
            if (!NoName && A < kTolerance)
                Calc->AddMessage(1, u"Wpisano nazwę Organizacji Pożytku Publicznego pomimo braku kwoty 1% podatku."_s);
        }
    }

    if (Changed == KRSField) {
        if (Focused == NameField)
            LookUpPartner(Calc, KRSOfOPPName(TextOf(Calc, NameField)), KRSField, false, true);
        // When this field has the focus, the number is the user's own input, so the name field is
        // written directly. When the name has the focus, the number is the result.
        if (Focused == KRSField)
            LookUpPartner(Calc, OPPNameOfKRS(TextOf(Calc, KRSField)), NameField, true, false);
        if (Final) {
            const bool NoKRS = TextOf(Calc, KRSField).isEmpty();
            const Currency A = AmountOf(Calc, AmountField);
            if (NoKRS && (!TextOf(Calc, NameField).isEmpty() || A > kTolerance))
                Calc->AddMessage(1, u"Nie wpisano numeru KRS Organizacji Pożytku Publicznego (poz."_s
                                        + QString::number(KRSField) + u") "_s + kNoOPPAmount);
            if (!NoKRS && A < kTolerance)
                Calc->AddMessage(1, u"Wpisano numer KRS Organizacji Pożytku Publicznego pomimo braku kwoty 1% podatku."_s);
        }
    }

    if (Changed == AmountField) {
        QString Joined;
        Calc->ConcatTexts({NameField, KRSField}, Joined);
        Currency R;
        // An amount is proposed once there is 1% to pass on and either a name or a number is
        // filled in. Otherwise R stays zero, which the result call below is given to show as
        // blank.
        if (Q >= kTolerance && !Joined.isEmpty()) {
            R = Q;
            // An amount requested, not a text: a transfer text gives the empty request as 0.00.
            const Currency Requested = RequestField != 0 ? AmountOf(Calc, RequestField) : Currency();
            if (Requested > Currency()) {
                // The request can lower the proposal but not raise it. With a ceiling of 12.30, a
                // request of 10.05 gives 10.00, while a request of 20.00 leaves 12.30.
                const Currency Request = RoundDownToTenGrosze(Requested);
                if (Q - Request > kTolerance)
                    R = Request;
            }
        }
        SetResultAmountBlankZero(Calc, R.toLongDouble());

        const Currency A = AmountOf(Calc, AmountField);
        // Missing tax is tested first, since the ceiling is then zero too and the other message
        // would name a limit of no use to the user.
        if (AbsOf(A) > kTolerance && AbsOf(Tax) < kTolerance)
            Calc->AddMessage(1, u"Nie można wnioskować kwoty na rzecz organizacji pożytku publicznego, ponieważ w poz."_s
                                    + FieldLabelOf(Calc, TaxField) + u" nie wystąpił podatek!"_s);
        else if (A - Q > kTolerance)
            Calc->AddMessage(1, u"Wnioskowana kwota na rzecz Organizacji Pożytku Publicznego nie może przekraczać 1% kwoty podatku z poz."_s
                                    + FieldLabelOf(Calc, TaxField) + u", czyli kwoty "_s + AmountText(Calc, Q) + u" zł."_s);
        // The hint appears from a difference of one full złoty. With a ceiling of 12.30 an amount
        // of 11.30 brings it and 11.40 does not.
        if (Final && Q >= kTolerance && Q >= OPPMinimumAmount && A > kTolerance && Q - A >= Currency::zloty())
            Calc->AddMessage(3, u"Możesz przekazać dla Organizacji Pożytku Publicznego kwotę "_s + AmountText(Calc, Q)
                                    + u" zł, czyli większą niż wnioskowana!"_s);
    }

    // A form without a request field passes 0, for which this rule is skipped. Either missing
    // text, name or number, is enough for the message.
    if (Changed == RequestField && RequestField != 0 && AmountOf(Calc, RequestField) > kTolerance
        && (TextOf(Calc, NameField).isEmpty() || TextOf(Calc, KRSField).isEmpty()))
        Calc->AddMessage(0, u"Wypełniono poz."_s + FieldLabelOf(Calc, AmountField)
                                + u"a. Należy wypełnić także pole na nazwę OPP i pole na numer KRS."_s);
}

void BuildOPPContactText(TPITFormulCalc* Calc, int Changed, int /*Focused*/, int TargetField, int FirstContactField)
{
    if (Changed == TargetField) {
        QString Text;
        const auto Append = [&](int FieldNo, const QString& Prefix) {
            const QString Part = TextOf(Calc, FieldNo);
            // Empty parts are left out before the comma is added, so phone and e-mail without a
            // fax read "tel. ..., e-mail: ...".
            if (Part.isEmpty())
                return;
            if (!Text.isEmpty())
                Text += u", "_s;
            Text += Prefix + Part;
        };
        Append(FirstContactField, u"tel. "_s);
        Append(FirstContactField + 1, u"fax: "_s);
        Append(FirstContactField + 2, u"e-mail: "_s);
        // With the three contact fields empty the target is not touched and keeps its earlier
        // text.
        if (!Text.isEmpty())
            Calc->SetText(TargetField, Text);
    }
    // The contact fields themselves keep what the user typed: no result is given for them.
}

// --- Field procedure ---

QString OPPInfoPageURL() { return u"https://portal.qorva.pl/opp/"_s; }

int PytanieOPP(THostQueryProc /*Query*/, void* /*Reserved*/, int /*FieldNo*/, const THostQueryHandler& /*Handler*/,
               int /*Reserved2*/)
{
    using Questions::Button;
    const Button Answer = Questions::ask(
        u"Pamiętaj, że masz prawo wskazać Organizację, której Urząd Skarbowy przekaże 1% podatku należnego!\n\n"
        "Czy chcesz zobaczyć w internecie stronę o ORGANIZACJACH POŻYTKU PUBLICZNEGO?"_s,
        u"UWAGA!"_s, Button::Yes | Button::No, Button::Yes, Questions::Kind::Question);
    // After Yes the result tells whether the page could be opened, 1 or 0. After another answer it
    // is the numeric value of the button.
    if (Answer == Button::Yes)
        return ShellServices::openUrl(QUrl(OPPInfoPageURL())) ? 1 : 0;
    return int(static_cast<unsigned>(Answer));
}

void CopyFieldTexts(TPITFormulCalc* C, const QString& From, int FirstFrom, int First, int Last)
{
    // An empty From means the same form. Texts are copied in ascending order, empty ones too,
    // which clears the target. Within one form, a target range that starts inside the source range
    // would read fields already overwritten.
    for (int n = First; n <= Last; ++n) {
        QString text;
        if (From.isEmpty())
            C->GetText(FirstFrom + n - First, text);
        else
            C->GetTextOf(From, FirstFrom + n - First, text);
        C->SetText(n, text);
    }
}


bool HasNipAddressText(TPITFormulCalc* C, const QString& Alias)
{
    QString text;
    C->ConcatTextsOf(Alias, FieldSpan(28, 36), text);
    return !text.isEmpty();
}


bool AskNipAddress(const QString& Whose)
{
    // Cancel is the preset button and counts like No, so the caller gets true just for an explicit
    // Yes.
    return Questions::ask(u"Czy adres zamieszkania "_s + Whose
                              + u" 31 grudnia był taki jak obecny adres zamieszkania wpisany w załączonej informacji "
                                u"NIP?"_s,
                          u"Pytanie o adres"_s, Questions::Button::Yes | Questions::Button::No | Questions::Button::Cancel, Questions::Button::Cancel,
                          Questions::Kind::Question)
        == Questions::Button::Yes;
}


TFormulFieldProc InformationProc(const QString& Text)
{
    // The text is captured by value because the procedure is kept and run after this function has
    // returned.
    return [Text](THostQueryProc, void*, int, const THostQueryHandler&, int) {
        Questions::message(Text, u"UWAGA!"_s);
    };
}

void AddSharedFieldProcs(TFormulFieldProcMap& Procs)
{
    // The wrapper drops the number PytanieOPP returns. An entry already stored under this name is
    // replaced.
    Procs[u"PytanieOPP"_s] = [](THostQueryProc Query, void* Reserved, int FieldNo, const THostQueryHandler& Handler,
                                int Reserved2) { PytanieOPP(Query, Reserved, FieldNo, Handler, Reserved2); };
}

// --- Set-scan helpers of the returns ---

TNoFieldUpdate::TNoFieldUpdate(TFormulCalcManager* Manager) : m_Manager(Manager)
{
    if (m_Manager) {
        // The former state is remembered instead of assuming true, so nested objects each put back
        // what they found. A null manager is allowed and makes the object do nothing.
        m_Saved = m_Manager->Calculating();
        m_Manager->SetCalculating(false);
    }
}

TNoFieldUpdate::~TNoFieldUpdate()
{
    if (m_Manager)
        m_Manager->SetCalculating(m_Saved);
}

bool EditedFieldIs(TPITFormulCalc* Calc, const QString& Alias, int FieldNo)
{
    QString symbol;
    Calc->GetEditedFieldSymbolOf(Alias, symbol);
    return symbol == QString::number(FieldNo);
}

void LookUpForm(TPITFormulCalc* Calc, const QString& Alias, bool& Exists, bool& IsPresent)
{
    Exists = FormExists(Calc, Alias);
    // Both flags are written on each call, and IsPresent is true only together with Exists. The
    // option is not read for a form that does not exist.
    IsPresent = Exists && Calc->IsOptionSetOf(Alias, 0, {});
}

void LookUpSubForm(TPITFormulCalc* Calc, const QString& Alias, bool& Exists, bool& IsPresent)
{
    Exists = HasSubForm(Calc, Alias);
    IsPresent = Exists && Calc->IsOptionSetOf(Alias, 0, {});
}

void AttachmentPassMessage(TPITFormulCalc* Calc, int Severity, const QString& Text)
{
    // With a message field the text goes through the normal message path. Without one it goes
    // straight to the error list, but just in check mode, with severity 0 entered as 7 and others
    // as 8. In other cases the text is dropped.
    if (Calc->MessageField())
        Calc->AddMessage(Severity, Text);
    else if (Calc->IsCheckMode() && Calc->FormulData())
        Calc->FormulData()->Errors().Add(Text, Severity == 0 ? 7 : 8, CalcErrorSource);
}

void RescanSetNow(TPITFormulCalc* Calc)
{
    // The flag is forced on for this one scan and then returned to its former value, so a rescan
    // already requested stays requested.
    const bool saved = Calc->RescanSet;
    Calc->RescanSet = true;
    Calc->RunSetScan();
    Calc->RescanSet = saved;
}

void RecalculateInFieldUpdate(TPITFormulCalc* Calc)
{
    // The update begins before the guard exists, so each end matches a begin. The guard's
    // destructor closes the update even if Calculate leaves by an exception.
    BeginFieldUpdate(Calc);
    struct TEnd {
        TPITFormulCalc* Calc;
        ~TEnd() { EndFieldUpdate(Calc); }
    } end{Calc};
    Calc->Calculate(nullptr, false, false, true, false);
}
