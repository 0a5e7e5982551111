/*
 * Keeps one form position's value twice, as text and as a typed record, and converts between the
 * two by the field's kind. Text enters through SetValue, is read into m_RFF by the TextTo methods
 * and, once stored, ends in Changed, which marks the document, tells a listener and climbs to the
 * field this one is linked to. Typed setters round and format first, then take that same path;
 * SetStoredValueText and GetStoredValueText are the pair for saved data. A text that cannot be
 * read leaves an error kind on the field. Groups, switches and linked fields hold raw pointers to
 * each other, which the destructor takes apart.
 */
#include "formengine/UFormulField.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

#include "formengine/UErrList.h"
#include "formengine/UErrorList.h"
#include "formengine/UFieldBuilder.h"
#include "formengine/UFieldText.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulFieldList.h"
#include "formengine/USourceElements.h"
#include "foundation/UQORUtils.h"
#include "platform/Clock.h"
#include "platform/FixedPool.h"
#include "platform/QORError.h"

using namespace Qt::StringLiterals;

namespace {

// A kind without a fixed sentence gives an empty text, which GetErrorMessage passes on as it is.
QString errorText(std::uint8_t Kind)
{
    switch (Kind) {
    case ekBadNumber:
        return u"Wprowadzony tekst nie jest prawidłowym wzorem ani liczbą."_s;
    case ekBadDate:
        return u"Wprowadzona data nie jest prawidłowa."_s;
    case ekNumberRange:
        return u"Liczba jest nieprawidłowa (zbyt duża ?)."_s;
    case ekAmountRange:
        return u"Kwota jest nieprawidłowa (zbyt duża ?)."_s;
    case ekMismatch:
        return u"Zawartość pola jest niezgodna z obliczoną wartością !"_s;
    case ekTooLong:
        return u"Tekst jest zbyt długi."_s;
    case ekNotDigits:
        return u"W tym polu wpisuje się tylko cyfry."_s;
    default:
        return QString();
    }
}

// What setting a value compares with: the typed part of the record as it was,
// without copying its texts.
struct TTypedBefore {
    explicit TTypedBefore(const TRFF& R)
        : Number(R.Number), Amount(R.Amount), DateValue(R.DateValue), SetValue(R.SetValue), IntValue(R.IntValue),
          SwitchState(R.SwitchState)
    {
    }
    long double Number;
    Currency Amount;
    double DateValue;
    TSwitchSet SetValue;
    int IntValue;
    std::uint8_t SwitchState;
};

}   // namespace

using namespace fieldtext;

namespace {
// X rounded as the field rounds it; none when that leaves the range an amount is held in.
std::optional<Currency> fieldRoundedAmount(const TFormulField& F, Currency X)
{
    Currency result = X;
    const int digit = F.GetRoundDigits();
    // Finer than a ten-thousandth there is nothing to round.
    if (F.Decimals() != 10 && digit <= 9 && digit >= -4) {
        // Raw amounts count ten-thousandths, so digit -4 is one raw unit. For digit -2 the loop
        // below runs twice and gives 100 raw, a hundredth; for digit 0 it runs four times and
        // gives 10000, one whole.
        qint64 unit = 1;
        for (int i = -4; i < digit; ++i)
            unit *= 10;
        try {
            result = F.Truncate() ? X.truncatedTo(Currency::fromRaw(unit)) : X.roundedTo(Currency::fromRaw(unit));
        } catch (const EQORError&) {
            // An exception from the rounding is turned into "no result" here, so that RoundAmount
            // can report it as an input error and setting a value does not throw for it.
            return std::nullopt;
        }
    }
    // Tested after the rounding and also when nothing was rounded, since either the given or the
    // rounded amount may lie outside the range.
    if (!amountInRange(result))
        return std::nullopt;
    return result;
}
}   // namespace

// --- TRFF ------------------------------------------------------------------------

void TRFF::ClearTyped()
{
    // Value is left as it stands: the callers store the new text first and clear the typed part
    // after it, so that a reading that fails leaves zeros and not the numbers of the earlier text.
    Amount = Currency();
    Number = 0;
    IntValue = 0;
    DateValue = 0;
    SetValue.reset();
    SwitchState = ssUnknown;
}

int SymbolToFieldNo(const QString& Symbol)
{
    // Field symbols are plain digits: read them without the general parser.
    const qsizetype size = Symbol.size();
    // Nine digits are the most that fit an int whatever they are (999999999); a longer text goes
    // to the general parser, which reports overflow. A text that is no number gives 0.
    if (size > 0 && size <= 9) {
        int n = 0;
        qsizetype i = 0;
        for (; i < size; ++i) {
            const char16_t c = Symbol.at(i).unicode();
            if (c < u'0' || c > u'9')
                break;
            n = n * 10 + int(c - u'0');
        }
        if (i == size)
            return n;
    }
    bool ok = false;
    const int n = Symbol.toInt(&ok);
    return ok ? n : 0;
}

// --- Lifetime ----------------------------------------------------------------------

struct TFormulField::TNumFormat {
    // What reading and writing a number share. A null Thou means there is no thousands sign to
    // take out when reading; NegFmt serves both ways, in negativePatternAsSign when reading and in
    // applyCurrencyPattern when writing.
    QChar Dec;
    QChar Thou;
    int CurrFmt;
    int NegFmt;
};

namespace {
// Every field starts with the same empty texts.
const TFieldDefinitionPtr& emptyFieldDefinition()
{
    // Shared by newly made fields, so that building one allocates no definition; this object must
    // therefore not be changed in place.
    static const TFieldDefinitionPtr empty(new TFieldDefinition);
    return empty;
}
}   // namespace

namespace {

// A sanitized build gives each field its own allocation, so that a field used after it
// was freed is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooledFields = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooledFields = false;
#else
constexpr bool kPooledFields = true;
#endif
#else
constexpr bool kPooledFields = true;
#endif

// Never freed: a field may go while the program's statics do.
TFixedPool& fieldPool()
{
    static TFixedPool* pool = new TFixedPool(sizeof(TFormulField));
    return *pool;
}

} // namespace

void* TFormulField::operator new(std::size_t Size)
{
    // A class derived from this one asks for another size and goes to the general heap. The
    // operator delete below repeats the same test, and the two must stay alike: a block handed
    // back to the wrong allocator would corrupt both.
    if (!kPooledFields || Size != sizeof(TFormulField))
        return ::operator new(Size);
    return fieldPool().Allocate();
}

void TFormulField::operator delete(void* P, std::size_t Size)
{
    if (!kPooledFields || Size != sizeof(TFormulField))
        ::operator delete(P);
    else
        fieldPool().Release(P);
}

std::size_t TFormulField::PooledBytes()
{
    // Zero in a build that does not pool, where the fields are ordinary heap blocks and the pool
    // is not even made.
    return kPooledFields ? fieldPool().InUse() * fieldPool().ItemSize() : 0;
}

TFormulField::TFormulField() : m_Def(emptyFieldDefinition()) {}

const TFormulField::TExtras& TFormulField::extras() const
{
    // Reading goes through here and gets a shared empty block when the field has none, so that
    // asking allocates nothing. Writing goes through ownExtras, which makes the block on first
    // need.
    static const TExtras none;
    return m_Extras ? *m_Extras : none;
}

TFormulField::TExtras& TFormulField::ownExtras()
{
    if (!m_Extras)
        m_Extras = std::make_unique<TExtras>();
    return *m_Extras;
}

void TFormulField::SetErrorText(const QString& V)
{
    // Clearing a text in a field without an extras block changes nothing, so no block is made for
    // it.
    if (m_Extras || !V.isEmpty())
        ownExtras().ErrorText = V;
}

void TFormulField::SetNote(const QString& V)
{
    if (V == Note())
        return;
    ownExtras().Note = V;
    dataChanged();
}

void TFormulField::SetFormula(const QString& Text)
{
    // Blanks typed or read are no formula: a position left with them is empty and is
    // computed again, as one left with nothing.
    const QString formula = Text.trimmed().isEmpty() ? QString() : Text;
    if (formula == GetFormula())
        return;
    ownExtras().Formula = formula;
    dataChanged();
}

void TFormulField::SetOnChange(TChangeEvent V)
{
    // A field reports either to its document or to a listener of its own, and the last setter
    // wins: setting a listener, even an empty one, ends the reports to the document, while
    // SetTellsDocument(true) drops the listener. Changed looks at m_TellsDocument first.
    m_TellsDocument = false;
    if (m_Extras || V)
        ownExtras().OnChange = std::move(V);
}

void TFormulField::SetTellsDocument(bool V)
{
    m_TellsDocument = V;
    if (V && m_Extras)
        m_Extras->OnChange = nullptr;
}

const TSwitchSet& TSwitchBits::get() const
{
    static const TSwitchSet none;
    return m_set ? *m_set : none;
}

TErrorList& TFormulField::Errors()
{
    // Asking for the list to write to creates it; the const overload hands out a shared empty list
    // instead, which is what HasError uses, so testing a field for errors allocates nothing.
    TExtras& extras = ownExtras();
    if (!extras.Errors)
        extras.Errors = std::make_unique<TErrorList>();
    return *extras.Errors;
}

const TErrorList& TFormulField::Errors() const
{
    static const TErrorList none;
    return m_Extras && m_Extras->Errors ? *m_Extras->Errors : none;
}

TFormulField::~TFormulField()
{
    EndLife();
    // With this set RemoveLinkedField returns at once, so that a linked field letting go of this
    // one in the loop below cannot shrink or reset the list being walked.
    m_Destroying = true;
    if (m_GroupField)
        m_GroupField->RemoveSwitch(this);
    m_GroupField = nullptr;
    if (m_Extras && m_Extras->Switches) {
        // The switches are cut loose, not deleted. Each entry leaves the list before its switch is
        // touched, and the switch's pointer is cleared only if it still names this group, as the
        // switch may have joined another.
        TStringList& switches = *m_Extras->Switches;
        while (switches.Count() > 0) {
            auto* s = static_cast<TFormulField*>(switches.Objects(switches.Count() - 1));
            switches.Delete(switches.Count() - 1);
            if (s && s->m_GroupField == this)
                s->m_GroupField = nullptr;
        }
        m_Extras->Switches.reset();
    }
    if (m_LinkedTo)
        m_LinkedTo->RemoveLinkedField(this);
    m_LinkedTo = nullptr;
    if (m_LinkedFields) {
        for (qsizetype i = m_LinkedFields->size() - 1; i >= 0; --i)
            (*m_LinkedFields)[i]->Unlink();
        m_LinkedFields.reset();
    }
}

// --- Formats ------------------------------------------------------------------------

TFormulField::TNumFormat TFormulField::numFormat(bool Canonical) const
{
    // The first source that applies supplies all four members; they are not mixed. The canonical
    // form comes first, then the source element, then the document, then a fixed default. An
    // element without a decimal separator is thus passed over whole, its thousands separator and
    // patterns included.
    if (Canonical)
        return {u'.', QChar(), 3, 8};
    if (m_SourceElement && !m_SourceElement->DecimalSeparator.isNull())
        return {m_SourceElement->DecimalSeparator, m_SourceElement->ThousandSeparator,
                m_SourceElement->CurrencyFormat, m_SourceElement->NegCurrFormat};
    if (m_FormulData)
        return {m_FormulData->DecimalSeparator(), m_FormulData->ThousandSeparator(),
                m_FormulData->CurrencyFormat(), m_FormulData->NegCurrFormat()};
    return {u',', u' ', 3, 8};
}

QChar TFormulField::dateSeparator() const
{
    // A null separator means "not set" and falls through from the element to the document and from
    // there to the dash.
    if (m_SourceElement && !m_SourceElement->DateSeparator.isNull())
        return m_SourceElement->DateSeparator;
    if (m_FormulData && !m_FormulData->DateSeparator().isNull())
        return m_FormulData->DateSeparator();
    return u'-';
}

QString TFormulField::dateFormatOrDefault() const
{
    if (!def().DateFormat.isEmpty())
        return def().DateFormat;
    if (m_FormulData && !m_FormulData->DateFormat().isEmpty())
        return m_FormulData->DateFormat();
    return u"dd-MM-yyyy"_s;
}

// Numbers held in a variant read with the field's own decimal separator.
QString TFormulField::valueText(const QVariant& V) const
{
    switch (V.typeId()) {
    case QMetaType::UnknownType:
        return QString();
    case QMetaType::QString:
        // The value of nearly every field, asked for each one written: taken as it is held.
        return *static_cast<const QString*>(V.constData());
    case QMetaType::Bool:
        return V.toBool() ? u"True"_s : u"False"_s;
    case QMetaType::Double:
    case QMetaType::Float: {
        char buf[64];
        // The number is written with a point whatever the locale, and the point is then replaced
        // by the sign numFormat gives, the same one TextToNumber reads with: 2.5 becomes "2,5" in
        // a field with a decimal comma.
        const auto r = std::to_chars(buf, buf + sizeof buf, V.toDouble(), std::chars_format::general, kGeneralDigits);
        QString s = QString::fromLatin1(buf, r.ptr - buf);
        s.replace(u'.', numFormat(false).Dec);
        return s;
    }
    default:
        return V.toString();
    }
}

bool TFormulField::sameValue(const QVariant& A, const QVariant& B) const
{
    // Two texts, as nearly every value is: compared where they are held.
    if (A.typeId() == QMetaType::QString && B.typeId() == QMetaType::QString)
        return *static_cast<const QString*>(A.constData()) == *static_cast<const QString*>(B.constData());
    // Two numbers compare as numbers, whatever their types. A number against a text compares by
    // text instead, so 2.5 equals "2,5" in a field with a decimal comma but not "2,50".
    if (isNumeric(A) && isNumeric(B))
        return A.toDouble() == B.toDouble();
    return valueText(A) == valueText(B);
}

QString TFormulField::GetValueText() const { return valueText(m_RFF.Value); }

void TFormulField::failInput(std::uint8_t Kind)
{
    SetErrorKind(Kind);
    SetErrorSender(this);
}

void TFormulField::checkDigitsOnly(const QString& Text)
{
    if (m_Kind != fkText || !m_SourceElement || !m_SourceElement->DigitsOnly)
        return;
    // An empty text passes, as it holds no wrong sign. A text that passes takes back just the
    // error of this check and leaves one of another kind standing.
    if (!std::all_of(Text.cbegin(), Text.cend(), isDigit))
        failInput(ekNotDigits);
    else if (m_ErrorKind == ekNotDigits)
        SetErrorKind(ekNone);
}

// --- Value ------------------------------------------------------------------------

void TFormulField::SetValue(const QVariant& Value)
{
    setValueOf(Value, nullptr);
}

// Known is the amount that Value was written from, handed over by SetAmount when the text need not
// be read again; with nullptr the text is parsed.
void TFormulField::setValueOf(const QVariant& Value, const Currency* Known)
{
    // Re-entry is part of normal work: a group sets its switches, each switch writes its bit back
    // to the group, and m_InSetValue turns that second call away. A lock count above zero, as
    // adder data brings, refuses the value silently too.
    if (m_InSetValue || m_LockCount > 0)
        return;
    // The text of a value not read whole is read when it is set again.
    const bool unread = std::exchange(m_NotReadWhole, false);
    const QString text = valueText(Value);
    // An equal value ends here without m_Modified or Changed. Force gets past this for a text that
    // is not empty, and so does a value that was not read whole, since its text has yet to be
    // parsed.
    if (!unread && !(m_Force && !text.isEmpty()) && sameValue(Value, m_RFF.Value))
        return;
    bool changed = false;
    {
        QScopedValueRollback guard(m_InSetValue, true);
        // Taken before ClearTyped wipes the record. For the typed kinds a change is judged by the
        // typed value and not by the text, so "5" replaced by "5,00" in an amount field counts as
        // unchanged and keeps its formula.
        const TTypedBefore old(m_RFF);
        // Value may be this very record's value: copied before the swap.
        QVariant oldValue = Value;
        oldValue.swap(m_RFF.Value);
        m_RFF.ClearTyped();
        switch (m_Kind) {
        case fkAmount:
            if (Known) {
                SetErrorKind(ekNone);
                m_RFF.Amount = *Known;
            } else {
                m_RFF.Amount = TextToAmount(text);
            }
            m_RFF.Number = m_RFF.Amount.toLongDouble();
            changed = old.Amount != m_RFF.Amount;
            break;
        case fkNumber:
        case fkNumber2:
            // The number stays even when no amount can be made of it; Amount is then zero and the
            // range error tells why.
            m_RFF.Number = TextToNumber(text);
            if (const auto a = amountOfNumber(m_RFF.Number))
                m_RFF.Amount = *a;
            else
                failInput(ekNumberRange);
            changed = old.Number != m_RFF.Number;
            break;
        case fkInteger:
            m_RFF.IntValue = TextToInteger(text);
            changed = old.IntValue != m_RFF.IntValue;
            break;
        case fkDate:
            if (text.isEmpty()) {
                SetErrorKind(ekNone);
            } else {
                m_RFF.DateValue = TextToDate(text);
                // Zero stands for "no date". A text that gave none stays as typed beside its
                // error, while one that was read is replaced by the field's own layout: "1.2.2024"
                // is held as "01-02-2024" under dd-MM-yyyy with a dash.
                if (m_RFF.DateValue != 0)
                    m_RFF.Value = FormatDate(m_RFF.DateValue);
            }
            changed = old.DateValue != m_RFF.DateValue;
            break;
        case fkSwitchGroup:
            m_RFF.SetValue = BitTextToSet(text);
            // The switches follow the bits of the group's text. One whose number lies outside the
            // set is turned off.
            for (int i = 0; i < SwitchCount(); ++i) {
                TFormulField* s = GetSwitch(i);
                const int bit = s->SwitchNumber();
                s->SetValue(bit >= 0 && bit < int(m_RFF.SetValue.size()) && m_RFF.SetValue.test(size_t(bit)));
            }
            changed = old.SetValue != m_RFF.SetValue;
            break;
        case fkSwitch: {
            bool on = false;
            // An empty text, or one that is no truth value, leaves the state ssUnknown and the
            // group untouched.
            if (!text.isEmpty() && variantToBool(Value, on)) {
                m_RFF.SwitchState = on ? ssOn : ssOff;
                const bool inRange = m_SwitchNumber >= 0 && m_SwitchNumber < int(TSwitchSet().size());
                if (m_GroupField && inRange) {
                    // Turning on an exclusive switch starts from an empty set, so the others go
                    // off: with "001" in the group, switch 0 turned on gives "1" and not "101".
                    // Turning a switch off, or one that is not exclusive, starts from the group's
                    // present bits.
                    TSwitchSet set;
                    if (!on || !m_Exclusive)
                        set = m_GroupField->GetSetValue();
                    set.set(size_t(m_SwitchNumber), on);
                    m_GroupField->SetSetValue(set);
                }
            }
            changed = old.SwitchState != m_RFF.SwitchState;
            break;
        }
        default:
            changed = !sameValue(oldValue, Value);
            checkDigitsOnly(text);
            break;
        }
        // A formula and a shown text belong to the value they were given with, so a new value
        // drops both.
        if (changed) {
            clearExtra(&TExtras::Formula);
            clearExtra(&TExtras::ShownText);
            m_HasShownText = false;
        }
        m_Modified = true;
    }
    // Called after the guard's block has ended, so that a listener may set this field again
    // without being turned away.
    Changed();
}

QString TFormulField::formatTyped() const
{
    // Writes the typed value in the shown form without setting it. A zero comes out as an empty
    // text unless the field shows zeros, for which integers have a flag of their own.
    switch (m_Kind) {
    case fkAmount:
        return m_RFF.Amount.isZero() && !m_ShowZero ? QString() : FormatNumberText(m_RFF.Amount);
    case fkNumber:
    case fkNumber2:
        return m_RFF.Number == 0 && !m_ShowZero ? QString() : FormatNumberText(m_RFF.Number);
    case fkInteger:
        return m_RFF.IntValue == 0 && !m_ShowZeroInteger ? QString() : FormatInteger(m_RFF.IntValue);
    case fkDate:
        return m_RFF.DateValue == 0 && !m_ShowZero ? QString() : FormatDate(m_RFF.DateValue);
    default:
        return GetValueText();
    }
}

void TFormulField::SetStoredValueText(const QString& Text)
{
    if (m_InSetValue || m_LockCount > 0)
        return;
    const bool unread = std::exchange(m_NotReadWhole, false);
    if (!unread && Text == GetValueText() && !(m_Force && !Text.isEmpty()))
        return;
    dataChanged();
    // Kinds without a separate storage form take the same way as a typed text. The others are read
    // below by the rules of saved numbers, not by the field's separators.
    if (m_Kind != fkAmount && m_Kind != fkNumber && m_Kind != fkNumber2 && m_Kind != fkInteger && m_Kind != fkDate) {
        SetValue(Text);
        return;
    }
    // Not a number: kept as it stands and reported as a typed text would be, never
    // taken for zero. A text in the shown form still reads.
    if (!storedTextReadable(Text, m_Kind)) {
        SetValue(Text);
        // Reformat writes the typed value over the text. With an error set the typed value is
        // zero, so running it then would replace the unreadable text with a zero or with nothing.
        if (m_ErrorKind == ekNone)
            Reformat();
        return;
    }
    bool changed = false;
    bool keptUnread = false;
    {
        QScopedValueRollback guard(m_InSetValue, true);
        const TTypedBefore old(m_RFF);
        m_RFF.Value = Text;
        m_RFF.ClearTyped();
        switch (m_Kind) {
        case fkAmount:
        case fkNumber:
        case fkNumber2: {
            const long double x = valReal(Text);
            // An out-of-range amount has no typed value left, so it counts as a change and its
            // text is kept. A plain number keeps x as its value and needs neither.
            if (const auto a = amountOfNumber(x)) {
                m_RFF.Amount = *a;
            } else {
                failInput(m_Kind == fkAmount ? ekAmountRange : ekNumberRange);
                // Kept as it came and reported, as a text that is no number is.
                keptUnread = m_Kind == fkAmount;
            }
            m_RFF.Number = m_Kind == fkAmount ? m_RFF.Amount.toLongDouble() : x;
            changed = keptUnread || (m_Kind == fkAmount ? old.Amount != m_RFF.Amount : old.Number != m_RFF.Number);
            break;
        }
        case fkInteger:
            // Older storage texts may carry the thousands blanks of the shown form.
            m_RFF.IntValue = StrToIntVal(RemoveSpaces(Text));
            changed = old.IntValue != m_RFF.IntValue;
            break;
        default:
            m_RFF.DateValue = double(valReal(Text));
            m_RFF.Value = FormatDate(m_RFF.DateValue);
            changed = old.DateValue != m_RFF.DateValue;
            break;
        }
        if (changed) {
            clearExtra(&TExtras::Formula);
            clearExtra(&TExtras::ShownText);
            m_HasShownText = false;
            // Judged against the snapshot, when there is one, so that saved data which brings back
            // the value of the snapshot does not mark the field as modified.
            if (!m_SnapshotSet || !sameValue(formatTyped(), Snapshot()))
                m_Modified = true;
        }
    }
    if (changed)
        Changed();
    // Turns the storage text into the shown form, rounded as the field rounds. Left out for a kept
    // text, because the amount beside it is zero and would be written over it.
    if (!keptUnread)
        Reformat();
}

// Force re-applies a value (an empty field stays empty); otherwise an equal
// value other than zero is not set again.
bool TFormulField::typedSetSkipped(bool Equal, bool Zero) const
{
    // Zero is let through because an empty field holds the same typed zero: setting 0 must still
    // be able to turn an empty text into "0,00".
    return m_Force ? GetValueText().isEmpty() : Equal && !Zero;
}

void TFormulField::SetAmount(Currency X)
{
    if (typedSetSkipped(X == m_RFF.Amount, X.isZero()))
        return;
    clearExtra(&TExtras::Formula);
    Currency r;
    // When the amount is out of range the held value stays and RoundAmount has set the error.
    if (!RoundAmount(X, r))
        return;
    // Every computed amount is written so: its text is not read again when the places
    // shown hold the whole amount, as they read back to it.
    qint64 lastPlace = Currency::kScale;
    // lastPlace ends as the raw worth of the last place shown: two places bring it from 10000 down
    // to 100. Raw 123400 (12.34) leaves no remainder, so the text holds it whole; raw 123450
    // leaves 50, so the text says less than the amount and has to be read back.
    for (int i = std::max(shownDecimals(r), 0); i > 0 && lastPlace > 1; --i)
        lastPlace /= 10;
    const bool whole = r.raw() % lastPlace == 0;
    setValueOf(r.isZero() && !m_ShowZero ? QString() : FormatNumberText(r), whole ? &r : nullptr);
}

void TFormulField::SetNumber(long double X)
{
    if (typedSetSkipped(X == m_RFF.Number, X == 0))
        return;
    clearExtra(&TExtras::Formula);
    long double r = 0;
    // As with an amount, a number that cannot be rounded leaves the held value in place with the
    // error set.
    if (!RoundNumber(X, r))
        return;
    SetValue(r == 0 && !m_ShowZero ? QString() : FormatNumberText(r));
}

void TFormulField::SetInteger(int N)
{
    if (typedSetSkipped(N == m_RFF.IntValue, N == 0))
        return;
    clearExtra(&TExtras::Formula);
    SetValue(N == 0 && !m_ShowZeroInteger ? QString() : FormatInteger(N));
}

void TFormulField::SetDate(double D)
{
    if (typedSetSkipped(D == m_RFF.DateValue, D == 0))
        return;
    clearExtra(&TExtras::Formula);
    SetValue(D == 0 && !m_ShowZero ? QString() : FormatDate(D));
}

void TFormulField::SetDate(const QDate& D) { SetDate(DateTimeSerial::fromDate(D)); }

void TFormulField::Reformat()
{
    // The value handed to each setter is the one already held, which typedSetSkipped would drop
    // without force. An empty field stays empty even so.
    QScopedValueRollback force(m_Force, true);
    switch (m_Kind) {
    case fkAmount:
        SetAmount(m_RFF.Amount);
        break;
    case fkNumber:
    case fkNumber2:
        SetNumber(m_RFF.Number);
        break;
    case fkInteger:
        SetInteger(m_RFF.IntValue);
        break;
    case fkDate:
        SetDate(m_RFF.DateValue);
        break;
    default:
        break;
    }
}

void TFormulField::Revalidate()
{
    // Read whole now, a cut value would become an amount that nothing was computed from.
    if (m_NotReadWhole) {
        failInput(m_Kind == fkDate ? ekBadDate : ekBadNumber);
        return;
    }
    // An empty value, which most fields hold, is set again as nothing: asked for each
    // field of every check.
    if (m_InSetValue || m_LockCount > 0 || valueText(m_RFF.Value).isEmpty())
        return;
    const TFormulData::TSameDataScope sameData;
    // The value set is the one already held, so without force SetValue would return before parsing
    // it and the error kind would not be worked out anew.
    QScopedValueRollback force(m_Force, true);
    const QVariant v = m_RFF.Value;
    SetValue(v);
}

void TFormulField::ClearValue(bool Mark)
{
    if (Mark)
        dataChanged();
    // Writes the members directly instead of going through SetValue, so no listener, group or
    // linked field hears of it and neither lock nor re-entry guard stops it. Mark tells whether
    // the document is to count as changed.
    m_RFF.Value = QString();
    m_NotReadWhole = false;
    if (m_Extras)
        m_Extras->AdderData.clear();
    // Goes to zero together with the adder data above: SetAdderData lowers the count only when it
    // replaces data that is not empty, so clearing one without the other would upset its counting.
    m_LockCount = 0;
    clearExtra(&TExtras::Formula);
    clearExtra(&TExtras::ShownText);
    m_HasShownText = false;
    m_RFF.ClearTyped();
    m_ErrorKind = ekNone;
    if (m_Extras)
        m_Extras->ErrorText.clear();
    m_ChangedFlag = false;
    m_Modified = false;
    m_Calculating = false;
}

int TFormulField::GetInteger() const
{
    // A typed zero may also mean that the field is of another kind or that its text was not read.
    // The text is then parsed here without touching the error kind, which TextToInteger would
    // reset; an unreadable one gives 0.
    if (m_RFF.IntValue != 0)
        return m_RFF.IntValue;
    const QString text = GetValueText();
    if (text.isEmpty())
        return 0;
    return toInteger(cleanNumberText(text, numFormat(false))).value_or(0);
}

QDate TFormulField::GetQDate() const
{
    return m_RFF.DateValue == 0 ? QDate() : DateTimeSerial::toDate(m_RFF.DateValue);
}

QString TFormulField::GetEditText() const
{
    return GetFormula().isEmpty() ? GetValueText() : GetFormula();
}

QString TFormulField::GetShownText() const
{
    return m_HasShownText ? OwnShownText() : GetValueText();
}

QString TFormulField::GetStoredValueText() const
{
    // What could not be read goes out as it came in, not as a zero.
    if (HasUnreadableValue())
        return GetValueText();
    // An amount never given in a field that shows its zeros would read back as a zero given.
    if ((m_Kind == fkAmount || m_Kind == fkNumber || m_Kind == fkNumber2) && m_ShowZero && GetValueText().isEmpty())
        return QString();
    switch (m_Kind) {
    // With 10 decimals the number of places is taken from the value itself, otherwise from the
    // field. The rounding methods treat 10 the same way and leave such a value unrounded.
    case fkAmount:
        return storedAmountText(m_RFF.Amount, m_Decimals == 10 ? generalDecimals(m_RFF.Amount) : m_Decimals);
    case fkNumber:
    case fkNumber2:
        return storedNumberText(m_RFF.Number, m_Decimals == 10 ? generalDecimals(m_RFF.Number) : m_Decimals);
    case fkInteger:
        // Without the thousands blanks, so that the text reads back as the same number.
        return GetValueText().isEmpty() ? QString() : QString::number(GetInteger());
    case fkDate: {
        // Scientific notation with 15 significant digits and a four-digit exponent.
        if (m_RFF.DateValue == 0)
            return QString();
        bool neg = false;
        QString digits;
        int exp = 0;
        if (!scientificDigits(m_RFF.DateValue, kGeneralDigits, neg, digits, exp))
            return QString();
        // A positive date gets a blank where the minus would stand. For the serial day 45323, with
        // digits 453230000000000 and exponent 4, the text is " 4.53230000000000E+0004".
        return (neg ? u"-"_s : u" "_s) + digits.left(1) + u'.' + digits.mid(1) + u'E' + (exp < 0 ? u'-' : u'+')
            + QString::number(std::abs(exp)).rightJustified(4, u'0');
    }
    default:
        return GetValueText();
    }
}

void TFormulField::SetValueNotReadWhole(const QString& Text)
{
    if (m_InSetValue || m_LockCount > 0)
        return;
    // Emptying the field first clears the typed part by the normal path. Text, flag and error must
    // come after it, since SetValue resets m_NotReadWhole and the reading clears the error kind.
    // The flag then has GetStoredValueText give the text back as it came and Revalidate report it
    // again.
    SetValue(QString());
    m_RFF.Value = Text;
    m_NotReadWhole = true;
    dataChanged();
    failInput(m_Kind == fkDate ? ekBadDate : ekBadNumber);
}

bool TFormulField::HasUnreadableValue() const
{
    // Asked for every field saved: what the text cannot change is answered first.
    const bool numeric = m_Kind == fkAmount || m_Kind == fkNumber || m_Kind == fkNumber2 || m_Kind == fkInteger;
    // A typed value other than zero proves that the text was read, and kinds other than numbers
    // and dates have no reading that could fail.
    if (!m_NotReadWhole
        && ((numeric && (!m_RFF.Amount.isZero() || m_RFF.Number != 0 || m_RFF.IntValue != 0))
            || (!numeric && m_Kind != fkDate)))
        return false;
    const QString text = GetValueText();
    if (text.trimmed().isEmpty())
        return false;
    if (m_NotReadWhole)
        return true;
    switch (m_Kind) {
    case fkAmount:
    case fkNumber:
    case fkNumber2:
    case fkInteger: {
        if (!m_RFF.Amount.isZero() || m_RFF.Number != 0 || m_RFF.IntValue != 0)
            return false;
        // A typed zero may be a true zero or what a failed reading left, so the text is scanned
        // again by the steps of the TextTo methods, without setting an error. For an amount the
        // rounding counts too, because TextToAmount refuses what cannot be rounded.
        const TNumFormat f = numFormat(false);
        const QString s = cleanNumberText(text, f);
        if (s.isEmpty())
            return false;
        if (m_Kind == fkInteger)
            return !toInteger(s);
        const auto n = scanNumber(s, f.Dec);
        if (m_Kind != fkAmount)
            return !n || !toLongDouble(*n);
        const auto c = n ? toCurrency(*n) : std::nullopt;
        return !c || !fieldRoundedAmount(*this, *c);
    }
    case fkDate:
        return m_RFF.DateValue == 0;
    default:
        return false;
    }
}

int TFormulField::GetSymbolNumber() const { return StrToIntVal(def().Symbol); }

QString TFormulField::GetNumberText() const
{
    // Without a number text of its own the field goes by its symbols: symbol 10 and sub-symbol 2
    // give "10\2".
    return def().NumberText.isEmpty() ? def().Symbol + u'\\' + def().SubSymbol : def().NumberText;
}

QString TFormulField::GetFullSymbol() const { return MakeFullSymbol(def().Symbol, def().SubSymbol); }

void TFormulField::SetFullSymbol(const QString& Text)
{
    QString symbol, subSymbol;
    SplitFullSymbol(Text, symbol, subSymbol);
    SetSymbol(symbol);
    SetSubSymbol(subSymbol);
}

void TFormulField::SetShownText(const QString& Text)
{
    const QString old = OwnShownText();
    const bool hadShownText = m_HasShownText;
    // A shown text equal to the value is not kept, so that a later change of the value shows
    // through.
    m_HasShownText = Text != GetValueText();
    if (m_HasShownText)
        ownExtras().ShownText = Text;
    else
        clearExtra(&TExtras::ShownText);
    // The flag can turn while the stored text stays the same, as when an empty text is to be shown
    // over the value "5": the own text was empty before and still is. That case goes to markIf and
    // does not run Changed.
    if (OwnShownText() != old)
        Changed();
    else
        markIf(m_HasShownText != hadShownText);
}

// --- Text conversions ----------------------------------------------------------------

QString TFormulField::cleanNumberText(const QString& Text, const TNumFormat& F) const
{
    // A thousands sign equal to the decimal sign cannot be told from it, so it is taken as none
    // and the sign counts as decimal.
    QChar thou = F.Thou == F.Dec ? QChar() : F.Thou;
    // Most texts hold no blank: they are taken as they are, not copied to drop none.
    const bool blanks =
        std::any_of(Text.cbegin(), Text.cend(), [](QChar c) { return c == u' ' || c == QChar(0x00A0); });
    QString s = blanks ? RemoveSpaces(Text) : Text;
    negativePatternAsSign(s, F.NegFmt);
    if (!thou.isNull() && thou != u' ')
        s.remove(thou);
    const int d = m_Decimals;
    // The field's thousands sign, being a comma or a point, has just been taken out, so a
    // remaining one of the two is left as typed. The allowances below are for fields whose
    // thousands sign is neither.
    if (thou == u',' || thou == u'.')
        return s;
    const auto isPoint = [&s](qsizetype P) { return P >= 0 && (s[P] == u',' || s[P] == u'.'); };
    // A position in whole units reads zero grosze written as any amount writes them
    // ("37960.00"); other grosze are no value of it.
    if (d <= 0) {
        if (isPoint(s.size() - 3) && s.endsWith(u"00"_s))
            s[s.size() - 3] = F.Dec;
        return s;
    }
    // Either a comma or a point is taken as the decimal sign when exactly the field's number of
    // decimals follows it: with two decimals, "12.34" has its point at index 5 - 2 - 1 = 2 and
    // becomes "12,34" in a field with a decimal comma.
    if (s.size() > d && isPoint(s.size() - d - 1)) {
        s[s.size() - d - 1] = F.Dec;
        return s;
    }
    // A field of more than two decimals also reads texts written with fewer of them, as
    // far as two ("25.00" in a share of three): such texts were written before it had more.
    if (d == 10)
        return s;
    // The first place that holds a comma or point decides. With three decimals n is 2 alone:
    // "25.00" has its point at 5 - 2 - 1 = 2 with digits after it, and it becomes the field's
    // sign. "25.5" is left as it is, since a single decimal is not tried.
    for (int n = 2; n < d; ++n) {
        const qsizetype p = s.size() - n - 1;
        if (!isPoint(p))
            continue;
        bool digits = true;
        for (qsizetype i = p + 1; i < s.size(); ++i)
            digits = digits && isDigit(s[i]);
        if (digits)
            s[p] = F.Dec;
        break;
    }
    return s;
}

Currency TFormulField::TextToAmount(const QString& Text, bool Canonical)
{
    // Each reading starts by clearing the error, so a good text takes back what an earlier one
    // left. Zero comes back both for an empty text, which is no error, and for an unreadable one;
    // the error kind tells them apart.
    SetErrorKind(ekNone);
    const TNumFormat f = numFormat(Canonical);
    const QString s = cleanNumberText(Text, f);
    if (s.isEmpty())
        return Currency();
    const auto n = scanNumber(s, f.Dec);
    const auto c = n ? toCurrency(*n) : std::nullopt;
    if (!c) {
        failInput(ekBadNumber);
        return Currency();
    }
    // An amount the field could not round, or hold after rounding, is refused whole.
    Currency rounded;
    if (!RoundAmount(*c, rounded))
        return Currency();
    // The amount as typed, not the rounded one: the rounding above serves as a test.
    return *c;
}

long double TFormulField::TextToNumber(const QString& Text, bool Canonical)
{
    SetErrorKind(ekNone);
    const TNumFormat f = numFormat(Canonical);
    const QString s = cleanNumberText(Text, f);
    if (s.isEmpty())
        return 0;
    const auto n = scanNumber(s, f.Dec);
    const auto v = n ? toLongDouble(*n) : std::nullopt;
    if (!v) {
        failInput(ekBadNumber);
        return 0;
    }
    return *v;
}

int TFormulField::TextToInteger(const QString& Text)
{
    SetErrorKind(ekNone);
    const QString s = cleanNumberText(Text, numFormat(false));
    if (s.isEmpty())
        return 0;
    const auto v = toInteger(s);
    if (!v) {
        failInput(ekBadNumber);
        return 0;
    }
    return *v;
}

template <class T> int TFormulField::shownDecimals(T X) const
{
    // The element, or the document's view of it, decides whether the places are taken from the
    // value. When its answer is anything but 10, that answer is not used as the number of places:
    // the field's own m_Decimals is.
    const int elementDecimals = !m_SourceElement ? m_Decimals
        : m_FormulData                            ? m_FormulData->ElementDecimals(*m_SourceElement)
                                                  : m_SourceElement->Decimals;
    return elementDecimals == 10 ? generalDecimals(X) : m_Decimals;
}

template <class T> QString TFormulField::formatCurrencyStyle(T X) const
{
    const TNumFormat f = numFormat(false);
    const int decimals = shownDecimals(X);
    // Writing needs a visible thousands sign, so one equal to the decimal sign gives way to a
    // blank. cleanNumberText takes blanks out before reading, so the text still reads back.
    const QChar thou = f.Thou == f.Dec ? QChar(u' ') : f.Thou;
    bool neg = false;
    const QString n = groupedDecimalText(scaledDigitsOf(X), decimals, thou, f.Dec, neg);
    return cutTrailingBlanks(applyCurrencyPattern(n, neg, f.CurrFmt, f.NegFmt));
}

QString TFormulField::FormatNumberText(long double X) const { return formatCurrencyStyle(X); }
QString TFormulField::FormatNumberText(Currency X) const { return formatCurrencyStyle(X); }

QString TFormulField::FormatInteger(int N) const
{
    const TNumFormat f = numFormat(false);
    const QChar thou = f.Thou == f.Dec ? QChar(u' ') : f.Thou;
    // Widened before the sign is turned, because the smallest int has no positive counterpart in
    // 32 bits: -2147483648 becomes 2147483648.
    const qint64 v = N;
    bool neg = false;
    return cutTrailingBlanks(groupedDecimalText({v < 0, quint64(v < 0 ? -v : v), 0}, 0, thou, f.Dec, neg, u'-'));
}

// Only the order of day, month and year in Format counts; two numbers are day
// and month of the current year.
bool TFormulField::scanDate(const QString& Text, const QString& Format, QChar Sep, QDate& Result) const
{
    const TDateOrder order = dateOrder(Format);
    qsizetype pos = 0;
    int n1 = 0, n2 = 0, n3 = 0, l1 = 0, l2 = 0, l3 = 0;
    if (!(scanDateNumber(Text, pos, n1, l1) && scanDateChar(Text, pos, Sep) && scanDateNumber(Text, pos, n2, l2)))
        return false;
    int y = 0, m = 0, d = 0;
    if (scanDateChar(Text, pos, Sep)) {
        if (!scanDateNumber(Text, pos, n3, l3))
            return false;
        // The length of the year as written, not its value, decides whether a century is added, so
        // "0024" stays the year 24.
        int yearLength = l3;
        switch (order) {
        case TDateOrder::MDY:
            y = n3; m = n1; d = n2;
            break;
        case TDateOrder::DMY:
            y = n3; m = n2; d = n1;
            break;
        case TDateOrder::YMD:
            y = n1; m = n2; d = n3; yearLength = l1;
            break;
        }
        if (yearLength <= 2) {
            // A year of one or two digits falls within the hundred years that begin at
            // centuryBase. With a base of 1974, 74 becomes 1900 + 74 = 1974 and stays, while 73
            // becomes 1973, lies below the base and is moved to 2073.
            const int centuryBase = Clock::today().year() - TwoDigitYearCenturyWindow;
            y += centuryBase / 100 * 100;
            if (y < centuryBase)
                y += 100;
        }
    } else {
        y = Clock::today().year();
        // Without a year the order YMD reads as MDY does, month before day.
        if (order == TDateOrder::DMY) {
            d = n1; m = n2;
        } else {
            m = n1; d = n2;
        }
    }
    while (pos < Text.size() && Text[pos] == u' ')
        ++pos;
    // Blanks may follow the date; anything else after it refuses the whole text.
    if (pos != Text.size() || y < 1 || y > 9999)
        return false;
    const QDate date(y, m, d);
    if (!date.isValid())
        return false;
    // Written on success alone, so that TextToDate can try several formats one after another with
    // the same variable.
    Result = date;
    return true;
}

double TFormulField::TextToDate(const QString& Text)
{
    SetErrorKind(ekNone);
    if (Text.isEmpty())
        return 0;
    const QChar sep = dateSeparator();
    QString format = dateFormatOrDefault();
    QString s = Text;
    // The parts of a date stand apart by a dash, point, slash, comma or blank; any other
    // sign ("3=3", a control character) makes no date of what it parts.
    for (QChar& c : s) {
        if (isDigit(c))
            continue;
        if (c != sep && !QStringView(u"-./, ").contains(c)) {
            failInput(ekBadDate);
            return 0;
        }
        c = sep;
    }

    // One separator under a format with a year is read as month and year, and the first day is put
    // in front. Under MM-yyyy, "05-2024" becomes "01-05-2024" and the format dd-MM-yyyy, which
    // gives 1 May 2024. The format has to grow along with the text, as scanDate takes the order of
    // the parts from it.
    if (s.count(sep) == 1 && format.toUpper().contains(u"YY"_s)) {
        s = u"01"_s + sep + s;
        const QString upper = format.toUpper();
        if (upper.contains(u"DD"_s) && !upper.contains(u"MM"_s))
            format = u"MM-"_s + format;
        else if (!upper.contains(u"DD"_s))
            format = u"dd-"_s + format;
    }
    QDate date;
    // A text of four signs, as a bare year has, skips the first scan and goes to the special cases
    // below. One like "1-12" under dd-MM is still read by the last attempt.
    bool ok = s.size() != 4 && scanDate(s, format, sep, date);
    if (!ok) {
        const QString upper = format.toUpper();
        const bool yearOnly = upper == u"YYYY"_s || upper == u"YY"_s;
        if (yearOnly) {
            // A year alone is held as its first of January: "2024" is read as "2024-01-01" in the
            // order year, month, day.
            ok = scanDate(s + sep + u"01"_s + sep + u"01"_s, format + u"-MM-dd"_s, sep, date);
        } else if (upper == u"MM"_s || upper == u"DD"_s) {
            const auto n = toInteger(s);
            // A month or day alone is held in the year 1: 5 gives 1 May under MM and 5 January
            // under DD. QDate checks the range, so month 13 is not taken.
            const QDate d = !n ? QDate() : upper == u"MM"_s ? QDate(1, *n, 1) : QDate(1, 1, *n);
            ok = d.isValid();
            if (ok)
                date = d;
        }
        if (!ok && yearOnly && !def().DateLayout.isEmpty()) {
            format = def().DateLayout;
            ok = scanDate(s, format, sep, date);
        }
        if (!ok) {
            format.replace(u"yyyy"_s, u"yy"_s, Qt::CaseInsensitive);
            ok = scanDate(s, format, sep, date);
        }
    }
    if (!ok) {
        failInput(ekBadDate);
        return 0;
    }
    return DateTimeSerial::fromDate(date);
}

QString TFormulField::FormatDate(double D) const
{
    return formatDateText(DateTimeSerial::toDate(D), dateFormatOrDefault(), dateSeparator());
}

QString TFormulField::SetToBitText(const TSwitchSet& Set)
{
    // Up to the last switch that is on, made at its length; found a word at a time.
    constexpr std::size_t word = 64;
    static_assert(TSwitchSet().size() % word == 0);
    qsizetype length = 0;
    if (Set.any()) {
        // Masks the lowest word, since to_ullong throws when a higher bit is set. Words are tried
        // from the top and the first with a bit ends the loop. With bit 5 as the highest, w has 58
        // leading zeros in the lowest word, so the length is 64 - 58 = 6; if no other bit is on,
        // the text is "000001".
        const TSwitchSet low(~0ULL);
        for (std::size_t top = Set.size(); top > 0 && length == 0; top -= word)
            if (const unsigned long long w = ((Set >> (top - word)) & low).to_ullong())
                length = qsizetype(top - word + word - std::size_t(std::countl_zero(w)));
    }
    // Empty, not null, as the text of no switch always was.
    if (length == 0)
        return u""_s;
    QString s(length, u'0');
    QChar* bits = s.data();
    for (qsizetype i = 0; i < length; ++i)
        if (Set.test(size_t(i)))
            bits[i] = u'1';
    return s;
}

TSwitchSet TFormulField::BitTextToSet(const QString& Text)
{
    SetErrorKind(ekNone);
    TSwitchSet set;
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (Text[i] == u'1') {
            // A "1" beyond the last switch of the set is passed over without an error. A sign
            // other than 0 and 1 reports one and ends the reading, and the bits read before it
            // stay.
            if (size_t(i) < set.size())
                set.set(size_t(i));
        } else if (Text[i] != u'0') {
            failInput(ekBadNumber);
            break;
        }
    }
    return set;
}

// --- Rounding -----------------------------------------------------------------------

int TFormulField::GetRoundDigits() const { return DecimalMagnitude(m_Decimals, m_RoundUnit); }

bool TFormulField::RoundAmount(Currency X, Currency& Result)
{
    const auto rounded = fieldRoundedAmount(*this, X);
    // Result gets X even when the amount is refused, so a caller has to go by the return value.
    Result = rounded.value_or(X);
    if (!rounded)
        failInput(ekAmountRange);
    return rounded.has_value();
}

bool TFormulField::RoundNumber(long double X, long double& Result)
{
    Result = X;
    // Here and for a digit above 9 the number comes back unrounded and without a range check.
    if (m_Decimals == 10)
        return true;
    const int digit = GetRoundDigits();
    if (digit > 9)
        return true;
    // The limit applies to X counted in rounding units, not to X itself: 1234.5 at digit -2 is
    // compared as 123450. Infinity and NaN are turned away first.
    if (!std::isfinite(X) || std::fabs(X) / std::pow(10.0L, digit) >= kRoundLimit) {
        failInput(ekNumberRange);
        return false;
    }
    Result = m_Truncate ? TruncToDigit(X, digit) : RoundToDigit(X, digit);
    return true;
}

// --- Switches and groups ---------------------------------------------------------------

void TFormulField::SetChecked(bool Checked)
{
    const std::uint8_t state = Checked ? ssOn : ssOff;
    if (m_RFF.SwitchState == state)
        return;
    // Cleared here because the state is written before SetValue runs: setValueOf then finds the
    // old and new state equal and would leave the formula in place.
    clearExtra(&TExtras::Formula);
    m_RFF.SwitchState = state;
    dataChanged();
    SetValue(Checked);
    // When SetValue has updated the group already, this sets an equal set, which SetSetValue drops
    // unless it is empty. The bits are read from the group again, so switches that an exclusive
    // one has just turned off stay off.
    if (m_GroupField && m_SwitchNumber >= 0 && m_SwitchNumber < int(TSwitchSet().size())) {
        TSwitchSet set = m_GroupField->GetSetValue();
        set.set(size_t(m_SwitchNumber), Checked);
        m_GroupField->SetSetValue(set);
    }
}

bool TFormulField::GetChecked()
{
    // The state is worked out from the text on first asking and then kept, which is why this
    // method is not const. A text that is no truth value leaves it unknown, counted as not
    // checked.
    if (m_RFF.SwitchState == ssUnknown) {
        bool on = false;
        if (!GetValueText().isEmpty() && variantToBool(m_RFF.Value, on))
            m_RFF.SwitchState = on ? ssOn : ssOff;
    }
    return m_RFF.SwitchState == ssOn;
}

bool TFormulField::GetCheckedShown()
{
    // A shown text of the group speaks for its switches too, so the switch is shown by its bit
    // there and not by its own state.
    if (m_GroupField && m_GroupField->HasShownText() && m_SwitchNumber >= 0
        && m_SwitchNumber < int(TSwitchSet().size()))
        return m_GroupField->GetShownSetValue().test(size_t(m_SwitchNumber));
    return GetChecked();
}

namespace {
TSwitchSet quietBits(const QString& Text)
{
    // Reads as BitTextToSet does but leaves the error kind alone, so that the const getters can
    // use it. It stops at the first sign that is neither 0 nor 1.
    TSwitchSet set;
    for (qsizetype i = 0; i < Text.size() && size_t(i) < set.size(); ++i) {
        if (Text[i] == u'1')
            set.set(size_t(i));
        else if (Text[i] != u'0')
            break;
    }
    return set;
}
}

TSwitchSet TFormulField::GetSetValue() const
{
    // An empty typed set may also mean that the text was not parsed into it, so the text is asked
    // then.
    return m_RFF.SetValue.none() ? quietBits(GetValueText()) : m_RFF.SetValue;
}

TSwitchSet TFormulField::GetShownSetValue() const
{
    return m_HasShownText ? quietBits(OwnShownText()) : TSwitchSet();
}

void TFormulField::SetSetValue(const TSwitchSet& Set)
{
    // An equal set that is empty still goes on to SetValue: the typed set may be empty beside a
    // text that holds bits, and SetValue compares the texts.
    if (Set == m_RFF.SetValue && Set.any())
        return;
    clearExtra(&TExtras::Formula);
    SetValue(SetToBitText(Set));
}

void TFormulField::SetGroupField(TFormulField* Group)
{
    // The old group lets go first, so that the switch does not stay in its list when it joins the
    // new one.
    if (m_GroupField)
        m_GroupField->RemoveSwitch(this);
    m_GroupField = Group;
    if (Group)
        Group->AddSwitch(this);
}

void TFormulField::AddSwitch(TFormulField* Switch)
{
    if (!Switch)
        return;
    std::unique_ptr<TStringList>& switches = ownExtras().Switches;
    if (!switches) {
        switches = std::make_unique<TStringList>();
        switches->SetSorted(true);
        switches->SetDuplicates(TDuplicates::dupAccept);
    }
    // Padded to three digits so that the order of the texts is the order of the numbers: "002"
    // comes before "010", where "10" would come before "2". The key is the number the switch has
    // at this moment; two switches with one number are both kept.
    switches->AddObject(QString::number(Switch->SwitchNumber()).rightJustified(3, u'0'), Switch);
    structureChanged();
}

void TFormulField::RemoveSwitch(TFormulField* Switch)
{
    if (!m_Extras || !m_Extras->Switches)
        return;
    const int i = m_Extras->Switches->IndexOfObject(Switch);
    if (i >= 0) {
        m_Extras->Switches->Delete(i);
        structureChanged();
    }
}

int TFormulField::SwitchCount() const { return m_Extras && m_Extras->Switches ? m_Extras->Switches->Count() : 0; }

TFormulField* TFormulField::GetSwitch(int I) const
{
    return m_Extras && m_Extras->Switches ? static_cast<TFormulField*>(m_Extras->Switches->Objects(I)) : nullptr;
}

// --- Links ------------------------------------------------------------------------------

void TFormulField::SetLinkedTo(TFormulField* Master)
{
    if (m_LinkedTo)
        m_LinkedTo->RemoveLinkedField(this);
    m_LinkedTo = Master;
    if (Master)
        Master->AddLinkedField(this);
}

void TFormulField::AddLinkedField(TFormulField* Field)
{
    if (!Field)
        return;
    if (!m_LinkedFields)
        m_LinkedFields = std::make_unique<QList<TFormulField*>>();
    // Taken out before it is added, so a field linked a second time stands in the list once, at
    // the end.
    m_LinkedFields->removeAll(Field);
    m_LinkedFields->append(Field);
    structureChanged();
}

void TFormulField::RemoveLinkedField(TFormulField* Field)
{
    if (m_Destroying)
        return;
    if (!m_LinkedFields)
        return;
    if (m_LinkedFields->removeAll(Field) > 0)
        structureChanged();
    if (m_LinkedFields->isEmpty())
        m_LinkedFields.reset();
}

TFormulField* TFormulField::GetLinkedField(int I) const
{
    return I >= 0 && I < LinkedFieldCount() ? (*m_LinkedFields)[I] : nullptr;
}

void TFormulField::Changed()
{
    m_ChangedFlag = true;
    dataChanged();
    if (m_TellsDocument) {
        if (m_FormulData)
            m_FormulData->FieldChanged(this);
    } else if (m_Extras && m_Extras->OnChange) {
        m_Extras->OnChange(this);
    }
    // The change climbs from master to master, as each one calls its own in turn. A field that is
    // its own master stops here, or the call would go on for ever.
    if (m_LinkedTo && m_LinkedTo != this)
        m_LinkedTo->Changed();
}

void TFormulField::SetHelpTopic(const QString& Topic)
{
    setDef(&TFieldDefinition::HelpTopic, Topic);
    // An empty topic has nothing to pass on (and two fields linked both ways
    // would hand it back and forth for ever).
    if (Topic.isEmpty())
        return;
    for (int i = 0; i < LinkedFieldCount(); ++i)
        if (TFormulField* f = (*m_LinkedFields)[i]; f->HelpTopic().isEmpty())
            f->SetHelpTopic(Topic);
}

void TFormulField::AssignDefinition(const TFormulField& Other)
{
    // Copies how a value is read, rounded and shown and where changes are reported. The value
    // itself, its error, the group and the links to other fields stay this field's own.
    m_Kind = Other.m_Kind;
    m_Truncate = Other.m_Truncate;
    m_Decimals = Other.m_Decimals;
    m_RoundUnit = Other.m_RoundUnit;
    m_HasShownText = Other.m_HasShownText;
    m_ReadOnly = Other.m_ReadOnly;
    SetDateLayout(Other.DateLayout());
    m_SourceElement = Other.m_SourceElement;
    m_TellsDocument = Other.m_TellsDocument;
    // Entered when either side has a listener, so that an empty one in Other also removes the
    // listener held here.
    if (Other.extras().OnChange || extras().OnChange)
        ownExtras().OnChange = Other.extras().OnChange;
    m_FormulData = Other.m_FormulData;
    m_Exclusive = Other.m_Exclusive;
    m_PositionNumber = Other.m_PositionNumber;
    m_SwitchNumber = Other.m_SwitchNumber;
    m_ShowZero = Other.m_ShowZero;
    m_ShowZeroInteger = Other.m_ShowZeroInteger;
    m_StrikeOutType = Other.m_StrikeOutType;
    m_StrikeOut = Other.m_StrikeOut;
    m_CheckChar = Other.m_CheckChar;
    SetDateFormat(Other.DateFormat());
    m_NoTabStop = Other.m_NoTabStop;
    m_Hidden = Other.m_Hidden;
    setDef(&TFieldDefinition::HelpTopic, Other.HelpTopic());
    m_RFF.Page = Other.m_RFF.Page;
    structureChanged();
}

void TFormulField::structureChanged()
{
    // For changes in how fields hang together or are defined: the document's field list is told as
    // well, where a plain change of data only marks the document.
    if (m_FormulData)
        m_FormulData->Fields().StructureChanged();
    dataChanged();
}

void TFormulField::dataChanged()
{
    if (m_FormulData)
        m_FormulData->MarkDataChanged();
}

void TFormulField::SetFormulData(TFormulData* V)
{
    if (V == m_FormulData)
        return;
    // The field leaves one document's text and joins another's.
    dataChanged();
    m_FormulData = V;
    dataChanged();
}

// --- Other setters -------------------------------------------------------------------------

void TFormulField::SetNumberText(const QString& V)
{
    if (V == def().NumberText)
        return;
    // Taken before the text is replaced, because GetNumberText would give the new key afterwards,
    // and the field list is to be told the old one.
    const QString oldKey = GetNumberText();
    TFieldDefinition* d = m_Def.data();
    d->NumberText = V;
    // Both keys are emptied along with the text, so that neither keeps standing for the old
    // number.
    d->PairKey.clear();
    d->NumberKey.clear();
    if (m_FormulData)
        m_FormulData->Fields().NumberTextChanged(this, oldKey);
    dataChanged();
}

void TFormulField::SetStrikeOutType(std::uint8_t V)
{
    if (V == m_StrikeOutType)
        return;
    m_StrikeOutType = V;
    Changed();
}

void TFormulField::SetStrikeOut(std::uint8_t V)
{
    if (V == m_StrikeOut)
        return;
    m_StrikeOut = V;
    Changed();
}

void TFormulField::setSwitchFlag(bool TFormulField::*Flag, bool V)
{
    // For a switch in a group the flag is common to the group and its switches, so setting it on
    // one sets it on them all. The members are written directly, so no setter calls back. A field
    // of another kind, or a switch without a group, changes just itself.
    this->*Flag = V;
    if (m_Kind != fkSwitch || !m_GroupField)
        return;
    m_GroupField->*Flag = V;
    for (int i = 0; i < m_GroupField->SwitchCount(); ++i)
        m_GroupField->GetSwitch(i)->*Flag = V;
}


const QVariant& TFormulField::Snapshot() const
{
    static const QVariant none;
    return m_Snapshot ? *m_Snapshot : none;
}

void TFormulField::SetAdderData(const QString& V)
{
    if (V == AdderData())
        return;
    // Adder data that is not empty holds one lock, during which setValueOf refuses values.
    // Replacing one text by another goes down and up again, so the count stays as it was; clearing
    // the text releases the lock.
    if (!AdderData().isEmpty())
        --m_LockCount;
    if (!V.isEmpty())
        ++m_LockCount;
    ownExtras().AdderData = V;
    dataChanged();
}

// --- Hints ----------------------------------------------------------------------------------

namespace {
// Group, paragraph and running number, three signs each: AddHintLine puts this key in front of a
// line and GetHint sorts by it and cuts it off. A longer part would shift the text behind it.
constexpr int kHintKeyLength = 9;
}

void TFormulField::AddHintLine(const QString& Text, const QString& Paragraph, bool IsDescription, const QString& Group)
{
    // Group 2, paragraph 5 gives "002005", or "  2005" for a description. A blank sorts before a
    // digit, so the descriptions of groups with fewer than three signs come before the numbered
    // lines.
    const QString prefix = Group.rightJustified(3, IsDescription ? u' ' : u'0') + Paragraph.rightJustified(3, u'0');
    // The running number keeps the order of equal keys; it must not make a
    // repeated line look new.
    for (const QString& line : def().HintLines)
        if (line.startsWith(prefix) && line.mid(prefix.size() + 3) == Text)
            return;
    QString line = prefix + QString::number(def().HintLines.size()).rightJustified(3, u'0') + Text;
    m_Def->HintLines.append(std::move(line));
}

QString TFormulField::GetHint() const
{
    const QString kCRLF = u"\r\n"_s;
    QStringList lines = def().HintLines;
    std::stable_sort(lines.begin(), lines.end(),
                     [](const QString& a, const QString& b) { return a.left(kHintKeyLength) < b.left(kHintKeyLength); });
    QString result;
    QString lastParagraph;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString paragraph = lines[i].mid(3, 3);
        // A new paragraph is set off by an empty line; lines of one paragraph follow each other
        // directly.
        if (i > 0)
            result += paragraph != lastParagraph ? kCRLF + kCRLF : kCRLF;
        result += lines[i].mid(kHintKeyLength);
        lastParagraph = paragraph;
    }
    auto addPart = [&result, &kCRLF](const QString& part) {
        if (!result.isEmpty())
            result += kCRLF + kCRLF;
        result += part;
    };
    if (!Note().isEmpty())
        addPart(u"Notatka:\n"_s + Note());
    if (!AdderData().isEmpty())
        addPart(u"To pole posiada dane w sumatorze."_s);
    if (m_CalcBlocked)
        addPart(u"Użytkownik zablokował obliczanie tego pola."_s);
    return result;
}

// --- Errors -----------------------------------------------------------------------------------

void TFormulField::SetErrorKind(std::uint8_t K)
{
    // Clearing is never blocked: a stale mismatch must be able to go.
    if (m_IgnoreFormatErrors && K != ekNone && (K < 5 || K > 9))
        return;
    m_ErrorKind = K;
}

void TFormulField::SetIgnoreFormatErrors(bool Value)
{
    m_IgnoreFormatErrors = Value;
    // The same range as in SetErrorKind, and the two must agree: kinds 5 to 9 are set while format
    // errors are ignored and also outlive turning the flag on, while the others are dropped.
    if (Value && (m_ErrorKind < 5 || m_ErrorKind > 9))
        m_ErrorKind = ekNone;
}

QString TFormulField::GetErrorMessage() const
{
    // A mismatch or a text too long shows the field's own wording when it has one and the fixed
    // sentence otherwise. Kinds 6 to 9 have no fixed sentence, so without an error text their
    // message is empty.
    switch (m_ErrorKind) {
    case ekMismatch:
    case ekTooLong:
        return ErrorText().isEmpty() ? errorText(m_ErrorKind) : ErrorText();
    case 6:
    case 7:
    case 8:
    case 9:
        return ErrorText();
    default:
        return errorText(m_ErrorKind);
    }
}

bool TFormulField::HasError() const
{
    if (m_ErrorKind != ekNone)
        return true;
    // Entries of the error list count only when MarksWrong accepts their type, so a field may
    // carry entries and still have no error.
    for (int i = 0; i < Errors().Count(); ++i)
        if (MarksWrong(Errors().GetErrType(i)))
            return true;
    return false;
}
