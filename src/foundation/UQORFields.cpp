/*
 * Implements typed data fields that convert between text and values, and the set that owns them.
 * Text assigned to a field is parsed by its SetAsString, and the value then goes through the
 * virtual setter, where derived fields add rounding and checks. Number fields can also evaluate
 * arithmetic typed as text; they keep the formula and an error state, and can mirror both in
 * hidden companion fields of the same set. Moving a field in or out of a set takes these
 * companions along. Date and time fields share one serial value, and their data type decides how
 * it is read and shown.
 */
#include "foundation/UQORFields.h"

#include "foundation/UArithEval.h"
#include "platform/Clock.h"
#include "platform/AmountOverflow.h"
#include "platform/QORError.h"

#include <QTime>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The white space of the C runtime's scan.
bool isCSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// The comparison form for null dates: month and day are padded to two digits, so equal dates give
// equal texts.
QString ymdText(const QDate& date)
{
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month(), 2, 10, QChar(u'0')).arg(date.day(), 2, 10,
                                                                                                   QChar(u'0'));
}

// Fifteen significant digits hide binary noise: 0.1 + 0.2 shows as 0.3. From 1e15 up the text has
// an exponent.
QString generalFloatText(double value)
{
    return QString::number(value, 'g', 15).replace(u'.', FieldFormat::DecimalSeparator);
}

// Three groups of digits split by one of "-./": day-month-year, or year-month-day
// when the first group has four digits. Years need four digits.
bool parseDate(QStringView text, QDate& date)
{
    QList<QStringView> groups;
    qsizetype start = 0;
    QChar separator;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isDigit(c))
            continue;
        // The first separator fixes the one for the rest, so "5-3/2007" is refused.
        if (!QStringView(u"-./").contains(c) || (!separator.isNull() && c != separator))
            return false;
        separator = c;
        groups.append(text.mid(start, i - start));
        start = i + 1;
    }
    groups.append(text.mid(start));
    if (groups.size() != 3)
        return false;
    // At most four digits a group, so the conversions to int below cannot overflow.
    for (const QStringView g : groups) {
        if (g.isEmpty() || g.size() > 4)
            return false;
    }
    const bool yearFirst = groups[0].size() == 4;
    const QStringView year = yearFirst ? groups[0] : groups[2];
    const QStringView day = yearFirst ? groups[2] : groups[0];
    // When the year comes first the third group is the day, so "2007-03-2008" fails here on its
    // length. Both "5.3.2007" and "2007-3-5" pass.
    if (year.size() != 4 || day.size() > 2 || groups[1].size() > 2)
        return false;
    const QDate d(year.toInt(), groups[1].toInt(), day.toInt());
    if (!d.isValid() || d.year() < 1)
        return false;
    date = d;
    return true;
}

bool parseTime(QStringView text, QTime& time)
{
    const QList<QStringView> parts = text.split(u':');
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    // Missing seconds stay 0: "7:5" reads as 07:05:00.
    int values[3] = {0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QStringView p = parts[i];
        if (p.isEmpty() || p.size() > 2 || !std::all_of(p.begin(), p.end(), isDigit))
            return false;
        values[i] = p.toInt();
    }
    const QTime t(values[0], values[1], values[2]);
    if (!t.isValid())
        return false;
    time = t;
    return true;
}

[[noreturn]] void moneyOverflow() { throw EAmountOverflow(); }

long double powerOfTen(int exponent) { return std::pow(10.0L, static_cast<long double>(exponent)); }

// units * 10^-decimal on the currency scale.
Currency unitsToCurrency(qint64 units, int decimal)
{
    if (units == 0)
        return {};
    if (decimal > 4)
        return Currency::fromLongDouble(static_cast<long double>(units) / powerOfTen(decimal));
    Currency result = Currency::fromRaw(units);
    for (int i = decimal; i < 4; ++i)
        result *= 10;
    return result;
}

// The integer part of value * 10^decimal, taken on the shortest decimal text that
// reads back as value: 0.29 truncated to two places stays 0.29, although the double
// nearest to it lies just below.
qint64 truncatedUnits(double value, int decimal)
{
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    if (ec != std::errc())
        moneyOverflow();
    const char* p = buffer;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    // Wider than 64 bits, because a multiplication by 10 below may pass the qint64 limit before
    // the check sees it.
    __int128 mantissa = 0;
    int fractionDigits = 0;
    bool afterPoint = false;
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.') {
            afterPoint = true;
            continue;
        }
        mantissa = mantissa * 10 + (*p - '0');
        if (afterPoint)
            ++fractionDigits;
    }
    int exponent = 0;
    // from_chars does not accept a plus sign, so "e+05" is read from behind the plus, while a
    // minus is left for it to read.
    if (p < end)
        std::from_chars(p + (p[1] == '+' ? 2 : 1), end, exponent);
    // How far to move the decimal point. 1.999 at 2 places is "1.999e+00": mantissa 1999, three
    // fraction digits, shift -1, so one division leaves 199, or 1.99. The sign was set aside, so
    // negative values are cut toward zero too.
    const long long shift = static_cast<long long>(exponent) - fractionDigits + decimal;
    for (long long i = 0; i < shift && mantissa != 0; ++i) {
        mantissa *= 10;
        if (mantissa > std::numeric_limits<qint64>::max())
            moneyOverflow();
    }
    for (long long i = 0; i > shift && mantissa != 0; --i)
        mantissa /= 10;
    return negative ? -static_cast<qint64>(mantissa) : static_cast<qint64>(mantissa);
}

// Rounds value at 10^-decimal on the currency scale.
double roundedValue(double value, int decimal, TRoundType type)
{
    if (type == TRoundType::rt_None || value == 0)
        return value;
    qint64 units = 0;
    if (type == TRoundType::rt_Trunc) {
        units = truncatedUnits(value, decimal);
    } else {
        // A negative decimal rounds left of the point: at -1 the value 1234 becomes 123.4, then
        // 123 units, and comes back as 1230.
        const long double scaled = decimal >= 0 ? value * powerOfTen(decimal) : value / powerOfTen(-decimal);
        // Four places first, so that 2.675 (held as 2.67499999...) counts as 267.5 hundredths.
        const qint64 raw = Currency::fromLongDouble(scaled).raw();
        units = raw / Currency::kScale;
        const qint64 fraction = raw % Currency::kScale;
        // rt_Round needs half a unit; the other type reaching this line moves away from zero for
        // any fraction that survives at four places. At 2 places 2.675 gives 267 and fraction
        // 5000, so 268 either way, while 2.671 goes to 268 only without rt_Round.
        const qint64 threshold = type == TRoundType::rt_Round ? Currency::kScale / 2 : 1;
        if (fraction >= threshold)
            ++units;
        else if (-fraction >= threshold)
            --units;
    }
    return unitsToCurrency(units, decimal).toDouble();
}

QString moneyText(double value, bool displayText)
{
    try {
        // Conversion to Currency can raise EQORError; the number is then shown in plain form so
        // that drawing the field does not fail.
        return Currency::fromDouble(value).format(FieldFormat::CurrencyDecimals, displayText);
    } catch (const EQORError&) {
        return generalFloatText(value);
    }
}
}

namespace FieldFormat {
QString ShortDateFormat() { return QStringLiteral("dd-MM-yyyy"); }
QString ShortTimeFormat() { return QStringLiteral("hh:mm"); }
}

// ---- TField and the plain kinds

TField::TField(QString fieldName) : m_fieldName(std::move(fieldName)) {}

// Always throws. The setters rely on this: what follows a call to it assumes that the text was
// good.
void TField::BadText(const QString& text, const QString& kind) const
{
    throw EQORError(QStringLiteral("'%1' nie jest poprawną wartością (%2) pola '%3'.").arg(text, kind, m_fieldName));
}

void TStringField::SetAsString(const QString& text)
{
    m_value = text;
    // Empty text and null are the same state for a string field, so storing "" also clears it.
    if (text.isEmpty())
        TField::Clear();
    else
        MarkNotNull();
}

void TIntegerField::SetAsInteger(qint32 value)
{
    m_value = value;
    MarkNotNull();
}

QString TIntegerField::GetAsString() const
{
    return IsNull() ? QString() : QString::number(m_value);
}

void TIntegerField::SetAsString(const QString& text)
{
    // Tested before trimming: empty text makes the field null, while text of blanks only is
    // reported as a bad number.
    if (text.isEmpty()) {
        Clear();
        return;
    }
    bool ok = false;
    const qint32 value = text.trimmed().toInt(&ok);
    if (!ok)
        BadText(text, QStringLiteral("liczba całkowita"));
    SetAsInteger(value);
}

void TBooleanField::SetAsBoolean(bool value)
{
    m_value = value;
    MarkNotNull();
}

QString TBooleanField::GetAsString() const
{
    if (IsNull())
        return {};
    return m_value ? QStringLiteral("Tak") : QStringLiteral("Nie");
}

void TBooleanField::SetAsString(const QString& text)
{
    if (text.isEmpty()) {
        Clear();
        return;
    }
    const QString t = text.trimmed();
    const auto is = [&t](const char* word) { return t.compare(QLatin1String(word), Qt::CaseInsensitive) == 0; };
    // The English words are accepted on input, in any case, but GetAsString answers only with the
    // Polish ones.
    if (is("Tak") || is("True"))
        SetAsBoolean(true);
    else if (is("Nie") || is("False"))
        SetAsBoolean(false);
    else
        BadText(text, QStringLiteral("Tak lub Nie"));
}

TFloatField::TFloatField(QString fieldName)
    : TField(std::move(fieldName)), m_validChars(QStringLiteral("+-0123456789Ee") + FieldFormat::DecimalSeparator)
{
}

double TFloatField::GetAsFloat()
{
    return IsNull() ? 0 : m_value;
}

void TFloatField::SetAsFloat(double value)
{
    // Refused before anything is stored, so the field keeps its former value.
    if (!std::isfinite(value))
        throw EQORError(QStringLiteral("Nieprawidłowa wartość liczbowa pola '%1'.").arg(FieldName()));
    m_value = value;
    MarkNotNull();
}

Currency TFloatField::GetAsCurrency()
{
    return Currency::fromDouble(GetAsFloat());
}

QString TFloatField::GetAsString() const
{
    return IsNull() ? QString() : generalFloatText(m_value);
}

void TFloatField::SetAsString(const QString& text)
{
    if (text.isEmpty()) {
        Clear();
        return;
    }
    QString t = text.trimmed();
    // Both the field separator and a point are therefore accepted as the decimal mark.
    t.replace(FieldFormat::DecimalSeparator, u'.');
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        BadText(text, QStringLiteral("liczba"));
    SetAsFloat(value);
}

QString TFloatField::GetText(bool displayText) const
{
    if (IsNull())
        return {};
    return m_currency ? moneyText(m_value, displayText) : generalFloatText(m_value);
}

void TDateTimeField::SetAsDateTime(double serial)
{
    m_value = serial;
    MarkNotNull();
}

void TDateTimeField::SetAsString(const QString& text)
{
    if (text.isEmpty()) {
        Clear();
        return;
    }
    const QString t = text.trimmed();
    QDate date;
    QTime time(0, 0);
    bool ok = false;
    switch (DataType()) {
    case TFieldType::ftDate:
        ok = parseDate(t, date);
        break;
    case TFieldType::ftTime:
        // Times are placed on this day, which is also the default null date of TQORDateTimeField;
        // that class therefore leaves time fields out of its null date test.
        date = QDate(1899, 12, 30);
        ok = parseTime(t, time);
        break;
    default: {
        // The first blank parts date and time. Without one the time stays at midnight, so
        // "05-03-2007" is a complete value.
        const qsizetype blank = t.indexOf(u' ');
        ok = parseDate(QStringView(t).left(blank < 0 ? t.size() : blank), date)
             && (blank < 0 || parseTime(QStringView(t).mid(blank + 1).trimmed(), time));
        break;
    }
    }
    if (!ok)
        BadText(text, QStringLiteral("data lub czas"));
    SetAsDateTime(DateTimeSerial::fromDateTime(QDateTime(date, time)));
}

QString TDateTimeField::GetText(bool) const
{
    if (IsNull())
        return {};
    const QDateTime when = DateTimeSerial::toDateTime(m_value);
    const QString timeText = when.time().toString(QStringLiteral("hh:mm:ss"));
    switch (DataType()) {
    case TFieldType::ftDate:
        return when.date().toString(FieldFormat::ShortDateFormat());
    case TFieldType::ftTime:
        return timeText;
    default:
        // Midnight is left out, and SetAsString reads a missing time as midnight, so the shown
        // text gives the same value back.
        if (when.time() == QTime(0, 0))
            return when.date().toString(FieldFormat::ShortDateFormat());
        return when.date().toString(FieldFormat::ShortDateFormat()) + u' ' + timeText;
    }
}

// ---- the set

TQORFieldSet::~TQORFieldSet()
{
    // Fields going down together have no companions left to move or free.
    for (auto& field : m_fields)
        field->m_dataSet = nullptr;
    while (!m_fields.empty())
        m_fields.pop_back();
}

TField* TQORFieldSet::Add(std::unique_ptr<TField> field)
{
    if (!field)
        return nullptr;
    // Names are compared without regard to case, so "Kwota" and "KWOTA" cannot both be in a set.
    // The refused field is destroyed with the argument.
    if (FindField(field->FieldName()))
        throw EQORError(QStringLiteral("Pole o nazwie '%1' już istnieje.").arg(field->FieldName()));
    TField* added = field.get();
    // Put into the list first, because SetDataSet may add companion fields to this same set, and
    // they should follow their owner.
    m_fields.push_back(std::move(field));
    try {
        added->SetDataSet(this);
    } catch (...) {
        // Placing a companion can fail, for instance when a field of another kind already has its
        // name. Take removes the new field and any companion already placed, and the result
        // dropped here destroys it.
        Take(added);
        throw;
    }
    return added;
}

TField* TQORFieldSet::AddField(const QString& name, TFieldType type)
{
    return Add(CreateDefaultField(type, name));
}

// Hands ownership to the caller; dropping the result destroys the field. A field that is not in
// this set gives nullptr.
std::unique_ptr<TField> TQORFieldSet::Take(TField* field)
{
    if (!field || field->m_dataSet != this)
        return nullptr;
    field->SetDataSet(nullptr);   // may take companions out of the list
    field->m_dataSet = nullptr;
    // Searched only now: the companions leave through nested calls of Take, which would invalidate
    // an iterator obtained earlier.
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
        if (it->get() == field) {
            std::unique_ptr<TField> taken = std::move(*it);
            m_fields.erase(it);
            return taken;
        }
    }
    return nullptr;
}

TField* TQORFieldSet::FindField(QStringView name) const
{
    for (const auto& field : m_fields) {
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    }
    return nullptr;
}

std::unique_ptr<TField> CreateDefaultField(TFieldType type, const QString& name)
{
    switch (type) {
    case TFieldType::ftString: return std::make_unique<TQORStringField>(name);
    case TFieldType::ftInteger: return std::make_unique<TQORIntegerField>(name);
    case TFieldType::ftBoolean: return std::make_unique<TQORBooleanField>(name);
    case TFieldType::ftFloat: return std::make_unique<TQORFloatField>(name);
    case TFieldType::ftCurrency: return std::make_unique<TQORCurrencyField>(name);
    case TFieldType::ftDate: return std::make_unique<TQORDateField>(name);
    case TFieldType::ftTime: return std::make_unique<TQORTimeField>(name);
    // Unlike the date and time kinds, this one is the plain base field, without the null date
    // text.
    case TFieldType::ftDateTime: return std::make_unique<TDateTimeField>(name);
    case TFieldType::ftBlob: return std::make_unique<TBlobField>(name);
    case TFieldType::ftUnknown: break;
    }
    throw EQORError(QStringLiteral("Nieobsługiwany rodzaj pola '%1'.").arg(name));
}

// ---- number fields

TQORFloatField::TQORFloatField(QString fieldName) : TQORFloatField(std::move(fieldName), false) {}

TQORFloatField::TQORFloatField(QString fieldName, bool currency) : TFloatField(std::move(fieldName))
{
    SetCurrency(currency);
    m_decimal = currency ? FieldFormat::CurrencyDecimals : -1;
    // Saved before widening, so that SetAutoCalc(false) can go back to the characters of a plain
    // number.
    m_savedValidChars = ValidChars();
    WidenValidChars();
}

void TQORFloatField::WidenValidChars()
{
    QString chars = ValidChars();
    // Only missing characters are added, so repeated calls do not lengthen the set.
    for (const QChar c : QStringView(u"()*/")) {
        if (!chars.contains(c))
            chars += c;
    }
    SetValidChars(chars);
}

void TQORFloatField::SetAutoCalc(bool autoCalc)
{
    if (autoCalc == m_autoCalc)
        return;
    m_autoCalc = autoCalc;
    if (autoCalc) {
        WidenValidChars();
        if (m_intFields) {
            MakeCompanion(Companion::Error);
            MakeCompanion(Companion::Formula);
        }
    } else {
        SetValidChars(m_savedValidChars);
        FreeCompanion(Companion::Error);
        FreeCompanion(Companion::Formula);
    }
}

void TQORFloatField::SetIntFields(bool intFields)
{
    if (intFields == m_intFields)
        return;
    m_intFields = intFields;
    // Without formula evaluation only the wish is remembered; SetAutoCalc(true) acts on it later.
    if (!m_autoCalc)
        return;
    if (intFields) {
        MakeCompanion(Companion::Error);
        MakeCompanion(Companion::Formula);
    } else {
        FreeCompanion(Companion::Error);
        FreeCompanion(Companion::Formula);
    }
}

// The formula companion needs both settings, while the error companion is made here for
// m_intFields alone.
void TQORFloatField::Loaded()
{
    if (m_autoCalc) {
        if (m_intFields)
            MakeCompanion(Companion::Formula);
        else
            FreeCompanion(Companion::Formula);
    }
    if (m_intFields)
        MakeCompanion(Companion::Error);
}

TBlobField* TQORFloatField::CompanionField(Companion which) const
{
    if (!DataSet())
        return nullptr;
    // Companions are looked up by name each time and no pointer is kept: "Kwota" has "KwotaE" for
    // the error text and "KwotaF" for the formula. The cast passes over a field of another kind
    // that bears the name.
    const QString name = FieldName() + (which == Companion::Error ? u'E' : u'F');
    return dynamic_cast<TBlobField*>(DataSet()->FindField(name));
}

TBlobField* TQORFloatField::ErrorField() const { return CompanionField(Companion::Error); }
TBlobField* TQORFloatField::FormulaField() const { return CompanionField(Companion::Formula); }

// Records the wish apart from placing the field, so that a number field outside any set gets its
// companion once SetDataSet puts it into one.
void TQORFloatField::MakeCompanion(Companion which)
{
    (which == Companion::Error ? m_wantErrorField : m_wantFormulaField) = true;
    PlaceCompanion(which);
}

// Into the field's set, carrying the text the field keeps.
void TQORFloatField::PlaceCompanion(Companion which)
{
    if (!DataSet() || CompanionField(which))
        return;
    const bool error = which == Companion::Error;
    auto blob = std::make_unique<TBlobField>(FieldName() + (error ? u'E' : u'F'));
    blob->SetVisible(false);
    blob->SetAsString(error ? m_errorText : m_formula);
    DataSet()->Add(std::move(blob));
}

void TQORFloatField::FreeCompanion(Companion which)
{
    (which == Companion::Error ? m_wantErrorField : m_wantFormulaField) = false;
    StowCompanion(which);
}

// Out of the set; the field keeps its text.
void TQORFloatField::StowCompanion(Companion which)
{
    TBlobField* blob = CompanionField(which);
    if (!blob)
        return;
    (which == Companion::Error ? m_errorText : m_formula) = blob->GetAsString();
    // The returned owner is dropped, which destroys the blob; its text had to be read before this.
    DataSet()->Take(blob);
}

void TQORFloatField::SetDataSet(TQORFieldSet* dataSet)
{
    // Must come before the base call: companions are found through DataSet(), which still names
    // the old set here. They are placed again only after the new set is known.
    StowCompanion(Companion::Error);
    StowCompanion(Companion::Formula);
    TFloatField::SetDataSet(dataSet);
    if (dataSet) {
        if (m_wantErrorField)
            PlaceCompanion(Companion::Error);
        if (m_wantFormulaField)
            PlaceCompanion(Companion::Formula);
    }
}

QString TQORFloatField::Formula() const
{
    const TBlobField* blob = FormulaField();
    // While the companion exists its text counts, since it can be changed as a field of its own;
    // SetFormula writes both copies.
    return blob ? blob->GetAsString() : m_formula;
}

void TQORFloatField::SetFormula(const QString& formula)
{
    m_formula = formula;
    if (TBlobField* blob = FormulaField())
        blob->SetAsString(formula);
}

QString TQORFloatField::ErrorText() const
{
    const TBlobField* blob = ErrorField();
    return blob ? blob->GetAsString() : m_errorText;
}

// States used here are 0 for no error, 1 for a bad number or formula and 2 for a negative amount.
void TQORFloatField::SetError(int state, const QString& text)
{
    m_errorState = state;
    m_errorText = text;
    if (TBlobField* blob = ErrorField())
        blob->SetAsString(text);
}

void TQORFloatField::Clear()
{
    TFloatField::Clear();
    SetError(0, {});
    SetFormula({});
}

Currency TQORFloatField::GetAsCurrency()
{
    try {
        return TFloatField::GetAsCurrency();
    } catch (const EQORError&) {
        // An amount that cannot be converted is recorded as an error and read as zero instead of
        // raising to the caller.
        SetError(1, QStringLiteral("Błędna kwota lub działanie."));
        return {};
    }
}

QString TQORFloatField::GetText(bool displayText) const
{
    // For editing, the formula comes back as typed; for display, its result. A field set from
    // "2*3" edits as "2*3" and shows 6.
    if (!displayText && m_autoCalc) {
        const QString formula = Formula();
        if (!formula.isEmpty())
            return formula;
    }
    return TFloatField::GetText(displayText);
}

void TQORFloatField::SetAsFloat(double value)
{
    // A number set directly replaces any formula. SetAsString therefore has to store its formula
    // after the value.
    SetFormula({});
    if (m_roundDec)
        value = roundedValue(value, m_decimal, m_roundType);
    TFloatField::SetAsFloat(value);
}

void TQORFloatField::SetEvaluated(const QString& formula)
{
    SetAsFloat(static_cast<double>(EvaluateArithmetic(formula, FieldFormat::DecimalSeparator)));
}

QString TQORFloatField::BadFormulaText() const
{
    return QStringLiteral("Błędna liczba lub działanie.");
}

void TQORFloatField::SetAsString(const QString& text)
{
    if (text.isEmpty()) {
        Clear();
        return;
    }
    if (!m_autoCalc) {
        SetError(0, {});
        // Without evaluation a bad number raises an exception; with it, the error goes into the
        // error state instead.
        TFloatField::SetAsString(text);
        return;
    }
    try {
        SetError(0, {});
        SetEvaluated(text);
    } catch (const EQORError&) {
        // The value is set before the error, because a derived SetAsFloat may change the error
        // state itself. After "2*(" the value is 0, the state 1, and the text is still kept as the
        // formula for correction.
        SetAsFloat(0);
        SetError(1, BadFormulaText());
    }
    SetFormula(text);
    DoCalc();
}

void TQORFloatField::DoCalc()
{
    if (!OnCalc)
        return;
    QString formula = Formula();
    const QString before = formula;
    OnCalc(*this, formula, m_errorState != 0);
    // Once a handler has run, any error counts as 1, the negative amount included; the error text
    // is not touched.
    if (m_errorState != 0)
        m_errorState = 1;
    // Compared with the text from before the call, so a formula the handler set on the field
    // itself is not overwritten when it left its argument alone.
    if (formula != before)
        SetFormula(formula);
}

QString NegativeAmountText()
{
    return QStringLiteral("Kwota nie może być ujemna.");
}

TQORCurrencyField::TQORCurrencyField(QString fieldName) : TQORFloatField(std::move(fieldName), true)
{
    m_dataType = TFieldType::ftCurrency;
}

void TQORCurrencyField::SetAsFloat(double value)
{
    TQORFloatField::SetAsFloat(value);
    // A negative amount is stored all the same and only marked. The small tolerance lets
    // calculation dust below zero pass. Only state 2 is cleared again: after -5, setting 5 removes
    // the mark, while state 1 stays.
    if (!m_acceptNegative && value < -0.000001)
        SetError(2, NegativeAmountText());
    else if (ErrorState() == 2)
        SetError(0, {});
}

void TQORCurrencyField::SetEvaluated(const QString& formula)
{
    SetAsCurrency(EvaluateArithmeticCurrency(formula, FieldFormat::DecimalSeparator));
}

QString TQORCurrencyField::BadFormulaText() const
{
    return QStringLiteral("Błędna kwota lub działanie.");
}

// ---- dates and times

bool ParseYMDDate(QStringView text, QDate& date)
{
    qsizetype i = 0;
    const auto readInt = [&](int& out) {
        while (i < text.size() && isCSpace(text[i]))
            ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
            negative = text[i++] == u'-';
        const qsizetype first = i;
        int value = 0;
        // Capping at a million also keeps the next multiplication by 10 within int, however many
        // digits follow.
        for (; i < text.size() && isDigit(text[i]); ++i)
            value = qMin(value * 10 + (text[i].unicode() - u'0'), 1000000);   // no real date is longer
        out = negative ? -value : value;
        return i > first;
    };
    const auto readChar = [&] { return i < text.size() ? (++i, true) : false; };
    int year = 0, month = 0, day = 0;
    if (!(readInt(year) && readChar() && readInt(month) && readChar() && readInt(day)))
        return false;
    if (year < 1 || year > 9999)
        return false;
    const QDate d(year, month, day);
    if (!d.isValid())
        return false;
    date = d;
    return true;
}

TQORDateTimeField::TQORDateTimeField(QString fieldName)
    : TDateTimeField(std::move(fieldName)),
      m_nullDateText(QStringLiteral("<brak daty>")),
      m_nullDateValue(QStringLiteral("1899-12-30"))
{
}

void TQORDateTimeField::SetNullDateValue(const QString& text)
{
    QDate date;
    if (text.isEmpty() || !ParseYMDDate(text, date))
        throw EQORError(QStringLiteral("Nieprawidłowa data"));
    // Stored in the form GetText compares with: "1900-1-1" is kept as "1900-01-01".
    m_nullDateValue = ymdText(date);
}

QString TQORDateTimeField::GetText(bool displayText) const
{
    // An empty null date text switches the replacement off, and a null field then shows as empty.
    if (!m_nullDateText.isEmpty()) {
        if (IsNull())
            return m_nullDateText;
        // Only the day is compared, so a date with a time of day on the null date shows the text
        // as well.
        if (DataType() != TFieldType::ftTime && ymdText(DateTimeSerial::toDate(GetAsDateTime())) == m_nullDateValue)
            return m_nullDateText;
    }
    return TDateTimeField::GetText(displayText);
}

void TQORDateTimeField::SetAsString(const QString& text)
{
    try {
        TDateTimeField::SetAsString(text);
    } catch (const EQORError&) {
        // Replaces the general message with one naming the expected format; fields holding both
        // date and time pass the original error on.
        if (DataType() == TFieldType::ftDate)
            throw EQORError(QStringLiteral("Błąd daty ! Wpisz datę w formacie: %1.").arg(FieldFormat::ShortDateFormat()));
        if (DataType() == TFieldType::ftTime)
            throw EQORError(QStringLiteral("Wpisany tekst nie jest prawidłowym czasem. Wpisz czas w formacie: %1.")
                                .arg(FieldFormat::ShortTimeFormat()));
        throw;
    }
}

// The text the field shows for an empty date reads back without a date error.
void TQORDateTimeField::SetText(const QString& text)
{
    if (m_nullDateText.isEmpty() || text != m_nullDateText) {
        TDateTimeField::SetText(text);
        return;
    }
    QDate date;
    // The shown text is tried as a date first, then the null date value stands in. Date fields
    // thus receive that date and do not become null; a time field whose text is not a date is
    // cleared.
    if (ParseYMDDate(text, date) || (DataType() != TFieldType::ftTime && ParseYMDDate(m_nullDateValue, date)))
        SetAsDateTime(DateTimeSerial::fromDate(date));
    else
        Clear();
}

TQORDateField::TQORDateField(QString fieldName) : TQORDateTimeField(std::move(fieldName))
{
    // The type set here steers the parsing and display branches of the base classes, which hold
    // all the behaviour.
    m_dataType = TFieldType::ftDate;
}

TQORTimeField::TQORTimeField(QString fieldName) : TQORDateTimeField(std::move(fieldName))
{
    m_dataType = TFieldType::ftTime;
}
