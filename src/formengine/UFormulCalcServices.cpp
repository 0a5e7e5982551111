// What the form modules call on their calculation object: fields by number,
// results of the field being calculated, other forms of the set, money texts.
#include "formengine/UFormulCalc.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UIdentifiers.h"
#include "formengine/UTaxManager.h"
#include "formengine/UTypedSign.h"
#include "foundation/UQORUtils.h"
#include "platform/Clock.h"

namespace {

const QString MsgAmountMismatch = QStringLiteral("Zawartość pola jest niezgodna z obliczoną kwotą !");
const QString MsgNumberMismatch = QStringLiteral("Zawartość pola jest niezgodna z obliczoną !");
const QString MsgIntegerMismatch = QStringLiteral("Zawartość pola jest niezgodna z obliczonym numerem !");
const QString MsgDateMismatch = QStringLiteral("Zawartość pola jest niezgodna z obliczoną datą !");
const QString MsgTextMismatch = QStringLiteral("Zawartość pola jest niezgodna z wygenerowanym tekstem !");

// Plain decimal digits without padding: 7 gives "7". The setters by number turn into setters by
// symbol through this text.
QString fieldKey(int FieldNo)
{
    return QString::number(FieldNo);
}

// Also equal when the field's own rounding makes the value what the field holds.
bool sameAmount(TFormulField& Field, Currency Value)
{
    // For a field that rounds to whole units, a computed 123.60 agrees with a held 124. A rounding
    // that reports failure is left out of the comparison.
    Currency rounded;
    return Field.GetAmount() == Value || (Field.RoundAmount(Value, rounded) && Field.GetAmount() == rounded);
}

bool sameNumber(TFormulField& Field, long double Value)
{
    // The comparison is exact, without the tolerance of CompareFloat; only the field's own
    // rounding can bridge a difference.
    long double rounded = 0;
    return Field.GetNumber() == Value || (Field.RoundNumber(Value, rounded) && Field.GetNumber() == rounded);
}

bool anyOption(const TSwitchSet& Set, std::span<const int> Options)
{
    // An option number outside the set counts as not chosen instead of reaching test. An empty
    // list answers false.
    for (const int o : Options)
        if (o >= 0 && o < int(Set.size()) && Set.test(std::size_t(o)))
            return true;
    return false;
}

// Where typed numbers enter the calculations. A typed value below zero is not taken there:
// typed over a computed position the computed value counts, elsewhere none; only the
// field's own procedure, which checks what was typed, sees it. No field reads as none too.
bool takesTyped(const TCustomFormulCalc& Calc, const TFormulField& Field)
{
    // The current field is told by its address, so the exception covers just the one field whose
    // procedure is running.
    return &Field == Calc.CurrentField() || !TypedBelowZero(Field);
}

using TComputed = TComputedUnderTyped::TValue;

// A value typed over Field stays; below zero, its readers take what was computed, as the
// field would hold it. Kept on the manager: a document calculated alone keeps none.
void keepComputed(const TCustomFormulCalc& Calc, const TFormulField& Field, Currency Amount, long double Number)
{
    // Without a manager nothing is kept, and a reader of a field typed below zero then gets zero.
    if (TFormulCalcManager* manager = Calc.CalcManager())
        manager->ComputedUnderTyped().Keep(Field, Amount, Number);
}

const TComputed* computedOf(const TCustomFormulCalc& Calc, const TFormulField& Field)
{
    const TFormulCalcManager* manager = Calc.CalcManager();
    return manager ? manager->ComputedUnderTyped().Find(Field) : nullptr;
}

void keepComputedAmount(const TCustomFormulCalc& Calc, TFormulField& Field, Currency Value)
{
    Currency rounded = Value;
    // Rounding matters only for a value typed below zero, as only then is the kept value read.
    // With -5 typed in a field of whole units and 123.60 computed, 124 is kept. On a failed
    // rounding the unrounded value is put back, whatever the call left in rounded.
    if (TypedBelowZero(Field) && !Field.RoundAmount(Value, rounded))
        rounded = Value;
    keepComputed(Calc, Field, rounded, rounded.toLongDouble());
}

void keepComputedNumber(const TCustomFormulCalc& Calc, TFormulField& Field, long double Value)
{
    long double rounded = Value;
    if (TypedBelowZero(Field) && !Field.RoundNumber(Value, rounded))
        rounded = Value;
    // Both forms come from the same rounded number, so readers of amounts and readers of numbers
    // agree.
    keepComputed(Calc, Field, Currency::fromLongDouble(rounded), rounded);
}

// The typed value, or what is read in its place: the computed value, else none.
template <class T, class Typed, class Computed>
T readNumber(const TCustomFormulCalc& Calc, const TFormulField* Field, Typed OfTyped, Computed OfComputed)
{
    // A missing field reads as zero, so a procedure may name positions that this document does not
    // have.
    if (!Field)
        return T();
    if (takesTyped(Calc, *Field))
        return OfTyped(*Field);
    // The kept value counts only while the field is marked as assigned by the calculation. With
    // -50 typed over a computed 200, other fields read 200, the field's own procedure reads -50,
    // and a field never computed reads as 0.
    const TComputed* computed = Field->CalcAssigned() ? computedOf(Calc, *Field) : nullptr;
    return computed ? OfComputed(*computed) : T();
}

Currency amountRead(const TCustomFormulCalc& Calc, const TFormulField* Field)
{
    return readNumber<Currency>(
        Calc, Field, [](const TFormulField& F) { return F.GetAmount(); }, [](const TComputed& C) { return C.Amount; });
}

long double numberRead(const TCustomFormulCalc& Calc, const TFormulField* Field)
{
    return readNumber<long double>(
        Calc, Field, [](const TFormulField& F) { return F.GetNumber(); }, [](const TComputed& C) { return C.Number; });
}

int integerRead(const TCustomFormulCalc& Calc, const TFormulField* Field)
{
    // The computed number is cut toward zero when taken as an integer: 7.9 reads as 7.
    return readNumber<int>(
        Calc, Field, [](const TFormulField& F) { return F.GetInteger(); },
        [](const TComputed& C) { return int(C.Number); });
}

// The field whose change started the pass, left empty: typing nothing over a computed
// amount, number or date gives it back to the calculation. Texts keep what they were
// left with, since an emptied name also empties the names linked to it.
bool emptiedByTyping(const TCustomFormulCalc& Calc, const TFormulField& Field)
{
    // Blanks alone count as empty. Another field that happens to be empty does not qualify; it
    // must be the one whose change started the pass.
    const std::uint8_t kind = Field.Kind();
    return &Field == Calc.ChangedField() && kind != fkText && kind != fkSwitch && kind != fkSwitchGroup
        && Field.GetValueText().trimmed().isEmpty();
}

QString leftTrimmed(const QString& Text)
{
    // Drops only the plain space character; tabs and other white space stay.
    qsizetype i = 0;
    while (i < Text.size() && Text.at(i) == u' ')
        ++i;
    return Text.mid(i);
}

} // namespace

// ---------------------------------------------------------------------------
// Reading this document

TFormulField* TCustomFormulCalc::ReadField(const QString& Symbol, const QString& SubSymbol)
{
    TFormulField* field = FindField(Symbol, SubSymbol);
    // During a calculation the field is calculated before it is handed out, so a procedure may
    // read positions in any order and still get current values. In entry mode, or outside a
    // calculation, the field is returned as it stands.
    if (field && IsCalculating() && !m_EntryMode)
        CalcField(field, false);
    return field;
}

// What FindField finds for the number's text, which the document's field list
// remembers for each number.
TFormulField* TCustomFormulCalc::FieldByNumberText(int FieldNo) const
{
    // Finds without calculating, for callers that need only the label or the edit text, or that
    // call CalcField themselves.
    return m_FormulData ? m_FormulData->Fields().FindNumbered(FieldNo) : nullptr;
}

TFormulField* TCustomFormulCalc::FieldOf(int FieldNo)
{
    // Read for every position a calculation uses.
    TFormulField* field = FieldByNumberText(FieldNo);
    // Same rule as in ReadField, on the quicker lookup by number.
    if (field && IsCalculating() && !m_EntryMode)
        CalcField(field, false);
    return field;
}

long double TCustomFormulCalc::GetAmount(int FieldNo)
{
    // The raw integer is divided by the scale in long double, so the amount does not pass through
    // the narrower double on its way to the procedures.
    return (long double)FieldAmount(FieldNo).raw() / Currency::kScale;
}

Currency TCustomFormulCalc::FieldAmount(int FieldNo)
{
    return amountRead(*this, FieldOf(FieldNo));
}

Currency TCustomFormulCalc::GetAmountBySymbol(const QString& Symbol, const QString& SubSymbol)
{
    return amountRead(*this, ReadField(Symbol, SubSymbol));
}

long double TCustomFormulCalc::GetNumber(int FieldNo)
{
    return numberRead(*this, FieldOf(FieldNo));
}

long double TCustomFormulCalc::GetNumberBySymbol(const QString& Symbol, const QString& SubSymbol)
{
    return numberRead(*this, ReadField(Symbol, SubSymbol));
}

double TCustomFormulCalc::GetDate(int FieldNo)
{
    const TFormulField* field = FieldOf(FieldNo);
    // Zero stands for no field here, and GetDatePart takes it as no date. Dates are read straight
    // from the field, since the replacement of values typed below zero applies to numbers.
    return field ? field->GetDate() : 0;
}

double TCustomFormulCalc::GetDateBySymbol(const QString& Symbol, const QString& SubSymbol)
{
    const TFormulField* field = ReadField(Symbol, SubSymbol);
    return field ? field->GetDate() : 0;
}

int TCustomFormulCalc::GetInteger(int FieldNo)
{
    return integerRead(*this, FieldOf(FieldNo));
}

int TCustomFormulCalc::GetIntegerBySymbol(const QString& Symbol, const QString& SubSymbol)
{
    return integerRead(*this, ReadField(Symbol, SubSymbol));
}

void TCustomFormulCalc::GetText(int FieldNo, QString& Text)
{
    const TFormulField* field = FieldOf(FieldNo);
    // Gives the field's text as it is. For an amount typed below zero this is still the typed
    // text, while GetAmount on the same field gives the computed value.
    Text = field ? field->GetValueText() : QString();
}

void TCustomFormulCalc::GetFieldText(const QString& Symbol, const QString& SubSymbol, QString& Text, bool UseFormula)
{
    const TFormulField* field = ReadField(Symbol, SubSymbol);
    Text = field ? field->GetValueText() : QString();
    // The formula is a fallback for an empty value only; it never replaces a text that is there.
    if (field && UseFormula && Text.isEmpty())
        Text = field->GetFormula();
}

std::uint16_t TCustomFormulCalc::GetDatePart(int FieldNo, int Part)
{
    const double serial = GetDate(FieldNo);
    // No date and an invalid date both answer 0, as does an unknown part. For 15 March 2024, part
    // 1 gives 2024, part 2 gives 3 and part 3 gives 15.
    if (serial == 0)
        return 0;
    const QDate date = DateTimeSerial::toDate(serial);
    if (!date.isValid())
        return 0;
    switch (Part) {
    case 1:
        return std::uint16_t(date.year());
    case 2:
        return std::uint16_t(date.month());
    case 3:
        return std::uint16_t(date.day());
    default:
        return 0;
    }
}

bool TCustomFormulCalc::IsFieldEmpty(int FieldNo)
{
    QString text;
    GetText(FieldNo, text);
    // A text of spaces counts as empty, but "0" does not. A missing field is empty too, since
    // GetText then leaves no text.
    return leftTrimmed(text).isEmpty();
}

Currency TCustomFormulCalc::SumAmounts(const QList<int>& FieldNos)
{
    return SumAmounts(std::span<const int>(FieldNos.cbegin(), FieldNos.cend()));
}

Currency TCustomFormulCalc::SumAmounts(std::span<const int> FieldNos)
{
    Currency sum;
    // A number listed twice is added twice, and a missing field adds nothing. Each term goes
    // through amountRead, so a value typed below zero enters the sum as its computed amount.
    for (const int n : FieldNos)
        sum += amountRead(*this, FieldOf(n));
    return sum;
}

void TCustomFormulCalc::ConcatTexts(const QList<int>& FieldNos, QString& Text)
{
    // The parts are joined without a separator: "AB" and "C" give "ABC". An empty list leaves Text
    // empty.
    Text.clear();
    for (const int n : FieldNos) {
        QString part;
        GetText(n, part);
        Text += part;
    }
}

void TCustomFormulCalc::GetFieldLabel(int FieldNo, QString& Text)
{
    const TFormulField* field = FieldByNumberText(FieldNo);
    // Falls back to the bare number, so a message can still name a position the document lacks.
    // Asking for a label starts no calculation.
    Text = field ? field->GetNumberText() : fieldKey(FieldNo);
}

void TCustomFormulCalc::GetFieldInputText(std::uint16_t FieldNo, QString& Text)
{
    const TFormulField* field = FieldByNumberText(FieldNo);
    Text = field ? field->GetEditText() : QString();
}

TFormulField* TPITFormulCalc::FieldByNumber(int FieldNo) const
{
    return FieldByNumberText(FieldNo);
}

bool TPITFormulCalc::IsOptionSet(int FieldNo, const QList<int>& Options)
{
    return IsOptionSet(FieldNo, std::span<const int>(Options.cbegin(), Options.cend()));
}

bool TPITFormulCalc::IsOptionSet(int FieldNo, std::span<const int> Options)
{
    const TFormulField* field = FieldOf(FieldNo);
    // One chosen option out of the list is enough. A missing field answers false, the same as a
    // field with nothing chosen.
    return field && anyOption(field->GetSetValue(), Options);
}

TFormulField* FieldByNumberSub(TPITFormulCalc* Calc, int FieldNo, int SubNo)
{
    // A plain lookup: unlike FieldOf, it does not bring the field up to date during a calculation.
    return Calc ? Calc->FindField(fieldKey(FieldNo), fieldKey(SubNo)) : nullptr;
}

// ---------------------------------------------------------------------------
// Other documents of the set

TCustomFormulCalc* TCustomFormulCalc::ReachableCalcOf(const QString& Alias)
{
    // The cut works both ways: an object being detached reaches no other, and no other reaches it.
    // DetachForm relies on this when it recalculates the mains without the detached amounts.
    if (m_Detaching)
        return nullptr;
    TCustomFormulCalc* calc = FindCalcByAlias(Alias);
    return calc && !calc->m_Detaching ? calc : nullptr;
}

long double TCustomFormulCalc::GetAmountOf(const QString& Alias, int FieldNo)
{
    TCustomFormulCalc* calc = ReachableCalcOf(Alias);
    // The read runs on the other object, so its state, and not this one's, decides whether the
    // field is calculated first.
    return calc ? calc->GetAmount(FieldNo) : 0;
}

void TCustomFormulCalc::GetTextOf(const QString& Alias, int FieldNo, QString& Text)
{
    // Cleared first, so an unreachable document leaves an empty text and not what the caller had
    // in it.
    Text.clear();
    if (TCustomFormulCalc* calc = ReachableCalcOf(Alias))
        calc->GetText(FieldNo, Text);
}

double TCustomFormulCalc::GetDateOf(const QString& Alias, int FieldNo)
{
    TCustomFormulCalc* calc = ReachableCalcOf(Alias);
    return calc ? calc->GetDate(FieldNo) : 0;
}

int TCustomFormulCalc::GetIntegerOf(const QString& Alias, int FieldNo)
{
    TCustomFormulCalc* calc = ReachableCalcOf(Alias);
    return calc ? calc->GetInteger(FieldNo) : 0;
}

Currency TCustomFormulCalc::SumAmountsOf(const QString& Alias, const QList<int>& FieldNos)
{
    TCustomFormulCalc* calc = ReachableCalcOf(Alias);
    return calc ? calc->SumAmounts(FieldNos) : Currency();
}

void TCustomFormulCalc::ConcatTextsOf(const QString& Alias, const QList<int>& FieldNos, QString& Text)
{
    Text.clear();
    if (TCustomFormulCalc* calc = ReachableCalcOf(Alias))
        calc->ConcatTexts(FieldNos, Text);
}

void TCustomFormulCalc::SetTextOf(const QString& Alias, int FieldNo, const QString& Text)
{
    // The write goes through the other object's own SetText, with its check mode, blocked fields
    // and mismatch messages. An unreachable document is skipped silently.
    if (TCustomFormulCalc* calc = ReachableCalcOf(Alias))
        calc->SetText(FieldNo, Text);
}

bool TPITFormulCalc::IsOptionSetOf(const QString& Alias, int FieldNo, const QList<int>& Options)
{
    TCustomFormulCalc* calc = ReachableCalcOf(Alias);
    if (!calc)
        return false;
    // Position 0 asks only whether the document can be reached; Options then play no part.
    if (FieldNo == 0)
        return true;
    const TFormulField* field = calc->FieldOf(FieldNo);
    return field && anyOption(field->GetSetValue(), Options);
}

bool FormExists(TPITFormulCalc* Calc, const QString& Alias)
{
    // Asks the alias search directly, without the detaching test that ReachableCalcOf adds.
    return Calc && Calc->FindCalcByAlias(Alias);
}

bool IsAlias(TPITFormulCalc* Calc, const QString& Alias)
{
    return Calc && Calc->AliasSymbol().compare(Alias, Qt::CaseInsensitive) == 0;
}

namespace {

// The two member pointers let one loop serve both directions: HasMainForm passes the mains,
// HasSubForm the attachments. Only direct relations are looked at, not the relations of those
// documents.
bool hasRelated(TPITFormulCalc* Calc, const QString& Alias, int (TFormulData::*Count)() const,
                TFormulData* (TFormulData::*Item)(int) const)
{
    TFormulData* data = Calc ? Calc->FormulData() : nullptr;
    if (!data || !Calc->CalcManager())
        return false;
    for (int i = 0; i < (data->*Count)(); ++i) {
        TFormulData* other = (data->*Item)(i);
        // A related document counts only when the manager knows an object for it; a matching alias
        // alone is not enough.
        if (other && other->GetAlias().compare(Alias, Qt::CaseInsensitive) == 0
            && Calc->CalcManager()->CalcOfData(other))
            return true;
    }
    return false;
}

} // namespace

bool HasMainForm(TPITFormulCalc* Calc, const QString& Alias)
{
    return hasRelated(Calc, Alias, &TFormulData::MainDataCount, &TFormulData::GetMainData);
}

bool HasSubForm(TPITFormulCalc* Calc, const QString& Alias)
{
    return hasRelated(Calc, Alias, &TFormulData::SubDataCount, &TFormulData::GetSubData);
}

void PushLinkedFieldOf(TPITFormulCalc* Calc, const QString& Alias, int FieldNo)
{
    if (Calc)
        Calc->PushLinkedFieldOf(Alias, fieldKey(FieldNo), QString());
}

// ---------------------------------------------------------------------------
// Writing this document by number

TFormulField* TCustomFormulCalc::WritableField(const QString& Symbol, const QString& SubSymbol, std::uint8_t Kind)
{
    // In check mode there is no field to write, so the setters by number and symbol leave the
    // document untouched. Each caller has to test for null.
    if (IsCheckMode() || !m_FormulData)
        return nullptr;
    return m_FormulData->FindOrCreateValueField(Symbol, SubSymbol, true, Kind, 0);
}

void TCustomFormulCalc::SetAmount(int FieldNo, long double Value)
{
    SetAmountBySymbol(fieldKey(FieldNo), QString(), Value);
}

void TCustomFormulCalc::SetAmountBySymbol(const QString& Symbol, const QString& SubSymbol, long double Value)
{
    TFormulField* field = WritableField(Symbol, SubSymbol, fkAmount);
    if (!field)
        return;
    const Currency amount = Currency::fromLongDouble(Value);
    // Only a blocked field holding another amount is reported and left alone, and only while
    // messages are not suppressed. With 100 held and 120 given, the message is raised and 100
    // stays; in all other cases the amount is set.
    if (field->CalcBlocked() && !m_SuppressMismatch && !sameAmount(*field, amount))
        ReportMismatch(field, MsgAmountMismatch, this);
    else
        field->SetAmount(amount);
}

void TCustomFormulCalc::SetText(int FieldNo, const QString& Text)
{
    SetFieldText(fieldKey(FieldNo), QString(), Text);
}

void TCustomFormulCalc::SetFieldText(const QString& Symbol, const QString& SubSymbol, const QString& Text)
{
    TFormulField* field = WritableField(Symbol, SubSymbol, fkText);
    if (!field)
        return;
    // In entry mode only the shown text changes; the value, and with it the comparison below, is
    // not touched.
    if (m_EntryMode)
        field->SetShownText(Text);
    else if (field->CalcBlocked() && !m_SuppressMismatch && field->GetValueText() != Text)
        ReportMismatch(field, MsgTextMismatch, field);
    else {
        // A text given to a number or date takes the field's own form, as one typed does: an
        // amount in whole złoty then shows so by the form's entry rules, however it was filled.
        field->SetValue(Text);
        // Reformat needs a text that was accepted: an empty one has no form to take, and one with
        // an error stays as given so that it can be seen.
        if (!Text.isEmpty() && field->ErrorKind() == ekNone)
            field->Reformat();
    }
}

void TCustomFormulCalc::SetInteger(int FieldNo, int Value)
{
    SetIntegerBySymbol(fieldKey(FieldNo), QString(), Value);
}

void TCustomFormulCalc::SetIntegerBySymbol(const QString& Symbol, const QString& SubSymbol, int Value)
{
    TFormulField* field = WritableField(Symbol, SubSymbol, fkInteger);
    if (!field)
        return;
    if (field->CalcBlocked() && !m_SuppressMismatch && field->GetInteger() != Value)
        ReportMismatch(field, MsgIntegerMismatch, this);
    else
        field->SetInteger(Value);
}

// ---------------------------------------------------------------------------
// Results of the field being calculated

TFormulField* TCustomFormulCalc::ResultTarget(bool& Write)
{
    // Set first, so the early return also leaves the caller with a definite answer. In entry mode,
    // or with no current field, there is no target at all.
    Write = false;
    if (m_EntryMode || !m_CurrentField)
        return nullptr;
    // Marked even when nothing will be written, check mode included: readNumber uses a kept
    // computed value only for fields with this mark.
    m_CurrentField->SetCalcAssigned(true);
    // An amount, number or date the person typed keeps the text typed as its formula: it is
    // theirs over the computed value until they empty it, whatever pass runs, and the
    // difference is shown. Emptied, it is computed again in the pass its emptying starts.
    Write = !IsCheckMode() && (!m_CurrentField->Calculating() || emptiedByTyping(*this, *m_CurrentField))
        && !m_CurrentField->CalcBlocked() && m_CurrentField->GetFormula().isEmpty();
    // The field is returned also when Write is false. The caller then compares its result with
    // what the field holds instead of storing it.
    return m_CurrentField;
}

void TPITFormulCalc::SetResultAmount(long double Value, bool BlankZero)
{
    // Noted before the target is known, so the procedure counts as having given a result even when
    // there is no field to write.
    m_NumberFormat->ResultWritten = true;
    bool write = false;
    TFormulField* field = ResultTarget(write);
    if (!field)
        return;
    const Currency amount = Currency::fromLongDouble(Value);
    if (write) {
        // Zero is tested after the conversion, so a value too small for Currency also counts as
        // zero here. The field is emptied if either the call or the object's setting asks for it;
        // otherwise a zero amount is written.
        if (amount.isZero() && (BlankZero || ZeroAsEmptyAmounts))
            field->SetValue(QString());
        else
            field->SetAmount(amount);
        return;
    }
    // Kept before the comparison and whatever its outcome. With 150 typed and 120 computed, a
    // message is raised and readers go on taking 150; with -5 typed, no mismatch is raised and
    // readers take 120.
    keepComputedAmount(*this, *field, amount);
    // A value typed below zero is named for its sign and the computed one counts in its
    // place: there is no difference left to name.
    if (!m_SuppressMismatch && !TypedBelowZero(*field) && !sameAmount(*field, amount))
        ReportMismatch(field, MsgAmountMismatch, field);
}

void TPITFormulCalc::SetResultNumber(long double Value)
{
    m_NumberFormat->ResultWritten = true;
    bool write = false;
    TFormulField* field = ResultTarget(write);
    if (!field)
        return;
    if (write) {
        // A zero number empties the field in every case; there is no setting for it, unlike for
        // amounts and integers.
        if (Value == 0)
            field->SetValue(QString());
        else
            field->SetNumber(Value);
        return;
    }
    keepComputedNumber(*this, *field, Value);
    if (!m_SuppressMismatch && !TypedBelowZero(*field) && !sameNumber(*field, Value))
        ReportMismatch(field, MsgNumberMismatch, field);
}

void TPITFormulCalc::SetResultInteger(int Value)
{
    m_NumberFormat->ResultWritten = true;
    bool write = false;
    TFormulField* field = ResultTarget(write);
    if (!field)
        return;
    if (write) {
        // Zero is left as "0" unless the object asks for empty integers. The choice affects
        // writing only, not the comparison below.
        if (Value == 0 && ZeroAsEmptyIntegers)
            field->SetValue(QString());
        else
            field->SetInteger(Value);
        return;
    }
    // The integer is kept as a number, rounded as the field would do it, and integerRead turns it
    // back into an integer.
    keepComputedNumber(*this, *field, Value);
    if (!m_SuppressMismatch && !TypedBelowZero(*field) && field->GetInteger() != Value)
        ReportMismatch(field, MsgIntegerMismatch, field);
}

void TPITFormulCalc::SetResultDate(double Value)
{
    m_NumberFormat->ResultWritten = true;
    bool write = false;
    TFormulField* field = ResultTarget(write);
    if (!field)
        return;
    // Dates keep no computed value for readers: a typed date that differs is read as typed, and
    // the difference is reported.
    if (write)
        field->SetDate(Value);
    else if (!m_SuppressMismatch && field->GetDate() != Value)
        ReportMismatch(field, MsgDateMismatch, field);
}

void TPITFormulCalc::SetResultText(const QString& Text)
{
    m_NumberFormat->ResultWritten = true;
    // Handled before ResultTarget, which gives no field in entry mode. The computed text is then
    // only shown and does not become the value.
    if (m_EntryMode) {
        if (m_CurrentField)
            m_CurrentField->SetShownText(Text);
        return;
    }
    bool write = false;
    TFormulField* field = ResultTarget(write);
    // Without permission to write, the text is dropped without a message; typed texts are not
    // compared with computed ones here.
    if (field && write)
        field->SetValue(Text);
}

void TPITFormulCalc::SetResultChecks(const TSwitchSet& Options)
{
    bool write = false;
    TFormulField* field = ResultTarget(write);
    if (!field)
        return;
    if (write) {
        field->SetSetValue(Options);
        return;
    }
    // Outside writing, only groups of switches are compared; other kinds return without a message.
    if (m_SuppressMismatch || field->Kind() != fkSwitchGroup)
        return;
    const TSwitchSet own = field->GetSetValue();
    if (own == Options)
        return;
    // Equal sets have already returned, so when one side is empty the other is not. Nothing chosen
    // against {2} is a missing mark, {1} against nothing is a needless one, and {1} against {2} is
    // a wrong one.
    if (own.none())
        ReportMismatch(field, QStringLiteral("Brak zaznaczenia !"), field);
    else if (Options.none())
        ReportMismatch(field, QStringLiteral("Niepotrzebne zaznaczenie !"), field);
    else
        ReportMismatch(field, QStringLiteral("Zaznaczenie jest niezgodne z obliczonym zaznaczeniem !"), field);
}

// From here to SetCurrentFieldMark the free functions accept a null Calc and then do nothing, so
// form procedures need no test of their own.
void SetResultAmount(TPITFormulCalc* Calc, long double Value)
{
    if (Calc)
        Calc->SetResultAmount(Value, false);
}

void SetResultAmountBlankZero(TPITFormulCalc* Calc, long double Value)
{
    // Passing true empties the field for a zero result even when the object's ZeroAsEmptyAmounts
    // is off.
    if (Calc)
        Calc->SetResultAmount(Value, true);
}

void SetResultNumber(TPITFormulCalc* Calc, long double Value)
{
    if (Calc)
        Calc->SetResultNumber(Value);
}

void SetResultInteger(TPITFormulCalc* Calc, int Value)
{
    if (Calc)
        Calc->SetResultInteger(Value);
}

void SetResultDate(TPITFormulCalc* Calc, double Value)
{
    if (Calc)
        Calc->SetResultDate(Value);
}

void SetResultText(TPITFormulCalc* Calc, const QString& Text)
{
    if (Calc)
        Calc->SetResultText(Text);
}

void SetResultChecks(TPITFormulCalc* Calc, const TSwitchSet& Options)
{
    if (Calc)
        Calc->SetResultChecks(Options);
}

TPITFormulCalc* SuppressMismatch(TPITFormulCalc* Calc, bool Value)
{
    // The flag stays as set until another call changes it. Calc is handed back, so the call can
    // stand as the first argument of one of the result functions above.
    if (Calc)
        Calc->SetSuppressMismatch(Value);
    return Calc;
}

void SetCurrentFieldMark(TPITFormulCalc* Calc, bool Value)
{
    if (Calc && Calc->CurrentField())
        Calc->CurrentField()->SetIgnoreFormatErrors(Value);
}

// ---------------------------------------------------------------------------
// Control of the calculation

void TPITFormulCalc::RecalcFieldsOf(const QString& Alias, const QList<int>& FieldNos, bool Force, bool Rescan)
{
    // No alias means this object itself; Force and Rescan have no effect on that path.
    if (Alias.isEmpty()) {
        for (const int n : FieldNos)
            CalcField(FieldByNumber(n), false);
        return;
    }
    // An alias that leads to no object, or to one of another class, ends the call without a
    // message.
    auto* calc = dynamic_cast<TPITFormulCalc*>(FindCalcByAlias(Alias));
    if (!calc)
        return;
    // The scan runs before the fields, so that they are calculated with what it has set up.
    if (Rescan) {
        calc->RescanSet = true;
        calc->RunSetScan();
    }
    for (const int n : FieldNos)
        calc->CalcField(calc->FieldByNumber(n), Force);
}

// The caller must match this with EndFieldUpdate. The pair does not count nesting: used inside a
// running cycle, it resets every object and empties that cycle's lists.
void BeginFieldUpdate(TPITFormulCalc* Calc)
{
    if (Calc && Calc->CalcManager())
        Calc->CalcManager()->BeginRecalc();
}

void EndFieldUpdate(TPITFormulCalc* Calc)
{
    if (Calc && Calc->CalcManager())
        Calc->CalcManager()->EndRecalc();
}

int GetCalcContextFlags(TPITFormulCalc* Calc)
{
    // The 4 is this function's own answer and not a state bit, although msDetaching has the same
    // value. It is given while msAttaching is set, as during the recalculations of AttachForm.
    return Calc && Calc->CalcManager() && (Calc->CalcManager()->State() & msAttaching) ? 4 : 0;
}

void NoteFieldRange(TPITFormulCalc*, int, int) {}

// ---------------------------------------------------------------------------
// Numbers, money and texts

long double RoundAsCurrentField(TPITFormulCalc* Calc, long double X)
{
    // Without an object there is no format to follow, and X comes back unrounded.
    if (!Calc)
        return X;
    const TRObject& format = Calc->NumberFormat();
    const int digit = DecimalMagnitude(format.Decimals, format.RoundStep);
    // Truncate decides between cutting off and rounding at the same digit, which follows from the
    // format's decimals and step.
    return format.Truncate ? TruncToDigit(X, digit) : RoundToDigit(X, digit);
}

void FormatAmount(TPITFormulCalc* Calc, QString& Text, Currency Value)
{
    const QChar decimal = Calc ? Calc->DecimalSeparator : QChar(u',');
    QChar thousand = Calc ? Calc->ThousandSeparator : QChar(u' ');
    // With one character for both, the groups could not be told from the decimals, so the
    // thousands fall back to a space.
    if (thousand == decimal)
        thousand = u' ';
    Text = Value.format(2, true);
    // Both separators are changed in a single pass, so a character just written is not changed
    // again. With '.' for decimals and ',' for thousands, "1 234,50" becomes "1,234.50"; replacing
    // one after the other could spoil the first result.
    for (QChar& c : Text) {
        if (c == u',')
            c = decimal;
        else if (c == u' ')
            c = thousand;
    }
    while (Text.endsWith(u' '))
        Text.chop(1);
}

Currency TPITFormulCalc::ParseAmountText(const QString& Text, int& Code) const
{
    // Code follows one rule throughout: 0 for an accepted text, otherwise a position counted from
    // 1. An empty text is accepted as zero.
    Code = 0;
    if (Text.isEmpty())
        return Currency();
    QString t = Text;
    // A whole amount may end in a separator and a dash: "150,-" is read as 150.
    if (t.endsWith(QStringLiteral(",-")) || t.endsWith(QString(m_NumberFormat->DecimalSeparator) + u'-'))
        t.chop(2);
    // Only the first comma becomes the decimal point. With a space between thousands, "1,2,3"
    // turns into "1.2,3" and is refused at position 4.
    const qsizetype comma = t.indexOf(u',');
    if (comma >= 0)
        t[comma] = u'.';
    t = leftTrimmed(t);
    // One closing space or percent sign is dropped, so "12%" reads as 12 and is not divided by
    // 100.
    if (t.endsWith(u' ') || t.endsWith(u'%'))
        t.chop(1);
    // Removed wherever it stands; the size of the groups is not checked.
    t.remove(m_NumberFormat->ThousandSeparator);

    // The position of the first character that does not fit a decimal number.
    qsizetype i = 0;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-'))
        ++i;
    const qsizetype digitsFrom = i;
    // The test below 128 is needed because isDigit also accepts the digits of other scripts.
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128)
        ++i;
    if (i < t.size() && t[i] == u'.')
        ++i;
    while (i < t.size() && t[i].isDigit() && t[i].unicode() < 128)
        ++i;
    bool exponent = false;
    // An exponent needs something before the letter and a digit after it. In "1e" the scan
    // therefore stays on the letter, and the position reported is 2.
    if (i > digitsFrom && i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < t.size() && (t[j] == u'+' || t[j] == u'-'))
            ++j;
        const qsizetype expDigits = j;
        while (j < t.size() && t[j].isDigit() && t[j].unicode() < 128)
            ++j;
        if (j > expDigits) {
            i = j;
            exponent = true;
        }
    }
    const bool hasDigit = std::any_of(t.cbegin() + digitsFrom, t.cbegin() + i, [](QChar c) { return c.isDigit(); });
    // A sign or point alone passes the scan, so a digit is asked for separately.
    if (i < t.size() || !hasDigit) {
        // The position refers to the text after the clean-up above, not to the one passed in:
        // "12x" gives 3. The minimum keeps it inside the text when the scan ran to the end, as for
        // "-", which gives 1. A text of nothing but spaces ends up empty here and gives 0, the
        // same as an empty one.
        Code = int(std::min<qsizetype>(i, t.size() - 1)) + 1;
        return Currency();
    }
    // Ordinary decimals are parsed as Currency directly. Only a number with an exponent goes
    // through double, and one beyond the limit below is refused rather than converted.
    if (!exponent) {
        if (const std::optional<Currency> v = Currency::parse(t))
            return *v;
    } else {
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (ok && std::fabs(v) < 9.2e14)
            return Currency::fromDouble(v);
    }
    // The characters fit but the value could not be taken, so the last position is reported. The
    // text has a digit by now, which keeps this from being 0.
    Code = int(t.size());
    return Currency();
}

long double TPITFormulCalc::CalcTax(int Year, Currency Income)
{
    return Tax(Year, Income, m_TaxStatus);
}

int CompareFloat(long double A, long double B)
{
    // Differences under 1e-7 count as equal: 0.30000001 against 0.3 gives 0. Two values may each
    // equal a third and still differ from one another, so this is no ordering to sort by.
    if (std::fabs(A - B) < 1e-7L)
        return 0;
    return A < B ? -1 : 1;
}

void KeepDigits(const QString& Text, bool& Ok, QString& Result)
{
    Ok = true;
    Result = FormatujTekst(1, Text);
}

const QString& KeepResultText(TPITFormulCalc* Calc, const QString& Text)
{
    // Static, so that the reference returned for a null Calc stays valid after the call.
    static const QString empty;
    if (!Calc)
        return empty;
    qsizetype end = Text.indexOf(u'\n');
    if (end < 0)
        end = Text.indexOf(u'\r');
    // Only the first line is kept: "AB", a line feed and "CD" give "AB". The returned reference is
    // to the object's own member, so the next call for the same object changes what an earlier
    // caller still holds.
    Calc->ResultText = end < 0 ? Text : Text.left(end);
    return Calc->ResultText;
}

void TCustomFormulCalc::CheckPesel(int PeselField, int BirthDateField, bool Required, const QString& Whose)
{
    QString pesel;
    GetText(PeselField, pesel);
    pesel = pesel.left(20);
    // Adds the space after Whose only when it is needed, so the messages read right both with a
    // name and without one.
    const QString sep = !Whose.isEmpty() && !Whose.endsWith(u' ') ? QStringLiteral(" ") : QString();
    QString peselLabel;
    GetFieldLabel(PeselField, peselLabel);
    // An empty number is not an invalid one; its absence is dealt with at the end of the method.
    if (!pesel.isEmpty() && !CheckPESEL(pesel))
        AddMessage(0, QStringLiteral("Numer PESEL ") + Whose + sep + QStringLiteral("w poz.") + peselLabel
                          + QStringLiteral(" jest nieprawidłowy."));
    QString birth;
    GetText(BirthDateField, birth);
    // Compared only when both texts are there. The test does not depend on the one above, so a
    // wrong number can bring both messages.
    if (!pesel.isEmpty() && !birth.isEmpty() && !PeselMatchesDate(pesel, GetDate(BirthDateField))) {
        QString birthLabel;
        GetFieldLabel(BirthDateField, birthLabel);
        AddMessage(0, QStringLiteral("Data urodzenia ") + Whose + sep + QStringLiteral("(poz.") + birthLabel
                          + QStringLiteral(") i numer PESEL (poz.") + peselLabel + QStringLiteral(") są niezgodne."));
    }
    // A missing number is reported only in the final check, so a document still being filled in is
    // not faulted for it.
    if (m_FinalCheck && Required && pesel.isEmpty())
        AddMessage(0, QStringLiteral("Nie wpisano numeru PESEL ") + Whose + sep + QStringLiteral("w poz.") + peselLabel
                          + QStringLiteral("."));
}

// ---------------------------------------------------------------------------
// Field-number tables for descriptor answers

void RemoveFieldNumbers(const std::uint16_t* Src, int SrcHigh, const QList<std::uint16_t>& Excluded,
                        std::uint16_t* Dst, int& Count)
{
    // SrcHigh is the last index, not a count, so -1 means an empty table. Dst needs room for
    // SrcHigh + 1 numbers, because nothing may be excluded.
    Count = 0;
    // Asked on every pass with tables of a hundred and more numbers each way.
    std::vector<std::uint16_t> excluded(Excluded.cbegin(), Excluded.cend());
    // binary_search needs sorted input; the sorting is done on a copy, so the caller's list keeps
    // its order.
    std::sort(excluded.begin(), excluded.end());
    // The order of Src is kept: 3, 5, 8 without 5 gives 3, 8 and a Count of 2.
    for (int i = 0; i <= SrcHigh; ++i)
        if (!std::binary_search(excluded.cbegin(), excluded.cend(), Src[i]))
            Dst[Count++] = Src[i];
}

void FilterFieldNumbersBySet(TPITFormulCalc*, const std::uint16_t* Src, int SrcHigh, std::uint16_t* Dst,
                             int DstHigh, const TSwitchSet& Excluded, std::uint16_t Base)
{
    // No count is handed back. With Base 0 the unused end of Dst reads as zeros; with any other
    // Base, entries past the last one written keep what the caller had there.
    if (Base == 0)
        std::fill(Dst, Dst + DstHigh + 1, std::uint16_t(0));
    int count = 0;
    for (int i = 0; i <= SrcHigh; ++i) {
        // The set holds offsets from Base: with Base 100, number 130 is left out when option 30 is
        // in Excluded. Numbers below Base or more than 255 above it cannot be named by the set and
        // are always passed on.
        const int offset = int(Src[i]) - int(Base);
        if (offset >= 0 && offset <= 255 && Excluded.test(std::size_t(offset)))
            continue;
        // The table is the caller's; never past its end.
        if (count > DstHigh)
            break;
        Dst[count++] = Src[i];
    }
}

TDescriptorAnswer NoFieldTable(const std::uint16_t*, int)
{
    return TDescriptorAnswer::Nil();
}

TDescriptorAnswer NoFieldTableCalc(TPITFormulCalc*, const std::uint16_t*, int)
{
    return TDescriptorAnswer::Nil();
}
