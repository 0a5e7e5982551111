#pragma once
#include <QDate>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

#include "platform/Currency.h"

// Typed data fields of one record, owned by a TQORFieldSet. The plain kinds (TStringField,
// TFloatField, ...) hold a value with a null state and read and write it as text; the
// TQOR kinds add formulas typed as arithmetic, rounding, error bookkeeping and texts for
// empty dates. Number and date texts never depend on the process locale.

enum class TFieldType { ftUnknown, ftString, ftInteger, ftBoolean, ftFloat, ftCurrency, ftDate, ftTime, ftDateTime, ftBlob };

enum class TRoundType { rt_None, rt_Round, rt_RoundUp, rt_Trunc };

namespace FieldFormat {
inline constexpr QChar DecimalSeparator = u',';
inline constexpr int CurrencyDecimals = 2;
QString ShortDateFormat();   // "dd-MM-yyyy"
QString ShortTimeFormat();   // "hh:mm"
}

class TQORFieldSet;

// The error of an amount given below zero where no sign is taken.
QString NegativeAmountText();

class TField {
public:
    explicit TField(QString fieldName);
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;
    virtual ~TField() = default;

    const QString& FieldName() const { return m_fieldName; }
    TQORFieldSet* DataSet() const { return m_dataSet; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }

    virtual TFieldType DataType() const = 0;
    virtual int GetDataSize() const { return 0; }
    bool IsNull() const { return m_isNull; }
    virtual void Clear() { m_isNull = true; }

    virtual QString GetAsString() const = 0;
    // An empty text clears the field; a text that does not read as the field's kind throws EQORError.
    virtual void SetAsString(const QString& text) = 0;
    // displayText: the text shown; otherwise the text offered for editing.
    virtual QString GetText(bool displayText) const { (void)displayText; return GetAsString(); }
    virtual void SetText(const QString& text) { SetAsString(text); }

protected:
    // Called by the field set when the field joins it (set) or leaves it (nullptr).
    virtual void SetDataSet(TQORFieldSet* dataSet) { m_dataSet = dataSet; }
    void MarkNotNull() { m_isNull = false; }
    [[noreturn]] void BadText(const QString& text, const QString& kind) const;

private:
    friend class TQORFieldSet;
    QString m_fieldName;
    TQORFieldSet* m_dataSet = nullptr;
    bool m_isNull = true;
    bool m_visible = true;
};

class TStringField : public TField {
public:
    using TField::TField;
    TFieldType DataType() const override { return TFieldType::ftString; }
    QString GetAsString() const override { return m_value; }
    void SetAsString(const QString& text) override;

private:
    QString m_value;
};

// Long text, such as the formula and error companions of a number field.
class TBlobField : public TStringField {
public:
    using TStringField::TStringField;
    TFieldType DataType() const override { return TFieldType::ftBlob; }
};

class TIntegerField : public TField {
public:
    using TField::TField;
    TFieldType DataType() const override { return TFieldType::ftInteger; }
    int GetDataSize() const override { return 4; }
    void SetAsInteger(qint32 value);
    QString GetAsString() const override;
    void SetAsString(const QString& text) override;

private:
    qint32 m_value = 0;
};

// Texts "Tak" and "Nie"; "True" and "False" are read as well.
class TBooleanField : public TField {
public:
    using TField::TField;
    TFieldType DataType() const override { return TFieldType::ftBoolean; }
    int GetDataSize() const override { return 2; }
    void SetAsBoolean(bool value);
    QString GetAsString() const override;
    void SetAsString(const QString& text) override;

private:
    bool m_value = false;
};

class TFloatField : public TField {
public:
    explicit TFloatField(QString fieldName);
    TFieldType DataType() const override { return m_dataType; }
    int GetDataSize() const override { return 8; }

    // Shown as money: the currency decimals, a blank between thousands on display.
    void SetCurrency(bool currency) { m_currency = currency; }

    // The characters an editor lets through.
    const QString& ValidChars() const { return m_validChars; }
    void SetValidChars(const QString& chars) { m_validChars = chars; }
    bool IsValidChar(QChar c) const { return m_validChars.contains(c); }

    virtual double GetAsFloat();
    // Non-finite values throw EQORError.
    virtual void SetAsFloat(double value);
    // Out of the money range throws EQORError.
    virtual Currency GetAsCurrency();
    void SetAsCurrency(Currency value) { SetAsFloat(value.toDouble()); }

    QString GetAsString() const override;
    // "," or "." as decimal separator; an exponent is allowed.
    void SetAsString(const QString& text) override;
    QString GetText(bool displayText) const override;

protected:
    TFieldType m_dataType = TFieldType::ftFloat;

private:
    double m_value = 0;
    bool m_currency = false;
    QString m_validChars;
};

// A day serial since 1899-12-30, the fraction being the time of day.
class TDateTimeField : public TField {
public:
    using TField::TField;
    TFieldType DataType() const override { return m_dataType; }
    int GetDataSize() const override { return 8; }

    double GetAsDateTime() const { return IsNull() ? 0 : m_value; }
    void SetAsDateTime(double serial);

    QString GetAsString() const override { return GetText(false); }
    // Dates as day-month-year or year-month-day with "-", "." or "/"; times as h:m or h:m:s.
    void SetAsString(const QString& text) override;
    QString GetText(bool displayText) const override;

protected:
    TFieldType m_dataType = TFieldType::ftDateTime;

private:
    double m_value = 0;
};

// The fields of one record, in order of adding. Names are unique, letter case aside.
class TQORFieldSet {
public:
    TQORFieldSet() = default;
    TQORFieldSet(const TQORFieldSet&) = delete;
    TQORFieldSet& operator=(const TQORFieldSet&) = delete;
    ~TQORFieldSet();

    // Throws EQORError when the name is taken.
    TField* Add(std::unique_ptr<TField> field);
    template <typename F>
    F* Add(std::unique_ptr<F> field)
    {
        return static_cast<F*>(Add(std::unique_ptr<TField>(std::move(field))));
    }
    // A field of the kind's default class (CreateDefaultField).
    TField* AddField(const QString& name, TFieldType type);
    // Hands the field back to the caller; nullptr when it is not in this set.
    std::unique_ptr<TField> Take(TField* field);
    TField* FindField(QStringView name) const;
    int Count() const { return int(m_fields.size()); }
    TField* Fields(int index) const { return m_fields.at(std::size_t(index)).get(); }

private:
    std::vector<std::unique_ptr<TField>> m_fields;
};

class TQORStringField : public TStringField {
public:
    using TStringField::TStringField;
};

class TQORIntegerField : public TIntegerField {
public:
    using TIntegerField::TIntegerField;
};

class TQORBooleanField : public TBooleanField {
public:
    using TBooleanField::TBooleanField;
};

// A number that may be typed as arithmetic (AutoCalc) and is rounded when set. Faults
// never throw: the value becomes 0 and ErrorState/ErrorText record them. With IntFields,
// the formula and the error text also live in hidden blob fields of the same set, named
// after the field with "F" and "E"; they leave a set with the field and join the next one.
class TQORFloatField : public TFloatField {
public:
    using TOnCalcEvent = std::function<void(TQORFloatField& sender, QString& formula, bool err)>;

    explicit TQORFloatField(QString fieldName);

    bool AutoCalc() const { return m_autoCalc; }
    void SetAutoCalc(bool autoCalc);
    // Places kept by rounding; -1 rounds to tens, -2 to hundreds.
    int Decimal() const { return m_decimal; }
    void SetDecimal(int decimal) { m_decimal = decimal; }
    bool IntFields() const { return m_intFields; }
    void SetIntFields(bool intFields);
    bool RoundDec() const { return m_roundDec; }
    void SetRoundDec(bool roundDec) { m_roundDec = roundDec; }
    TRoundType RoundType() const { return m_roundType; }
    void SetRoundType(TRoundType roundType) { m_roundType = roundType; }
    TOnCalcEvent OnCalc;

    QString Formula() const;
    // 0 none, 1 bad value or formula, 2 negative amount.
    int ErrorState() const { return m_errorState; }
    QString ErrorText() const;
    TBlobField* ErrorField() const;
    TBlobField* FormulaField() const;

    // Settles the companion fields as loading a stored field definition would.
    void Loaded();

    Currency GetAsCurrency() override;
    QString GetText(bool displayText) const override;
    void SetAsFloat(double value) override;
    void SetAsString(const QString& text) override;
    void Clear() override;
    virtual void DoCalc();

protected:
    TQORFloatField(QString fieldName, bool currency);
    void SetDataSet(TQORFieldSet* dataSet) override;
    void SetError(int state, const QString& text);
    void SetFormula(const QString& formula);
    // Sets the value of a formula; throws EQORError when it cannot.
    virtual void SetEvaluated(const QString& formula);
    virtual QString BadFormulaText() const;

private:
    enum class Companion { Error, Formula };
    TBlobField* CompanionField(Companion which) const;
    void MakeCompanion(Companion which);
    void FreeCompanion(Companion which);
    void PlaceCompanion(Companion which);
    void StowCompanion(Companion which);
    void WidenValidChars();

    bool m_autoCalc = false;
    int m_decimal = -1;
    bool m_intFields = true;
    bool m_roundDec = true;
    TRoundType m_roundType = TRoundType::rt_None;
    QString m_savedValidChars;
    bool m_wantErrorField = false;
    bool m_wantFormulaField = false;
    QString m_formula;
    QString m_errorText;
    int m_errorState = 0;
};

class TQORCurrencyField : public TQORFloatField {
public:
    explicit TQORCurrencyField(QString fieldName);

    bool AcceptNegative() const { return m_acceptNegative; }
    void SetAcceptNegative(bool accept) { m_acceptNegative = accept; }

    void SetAsFloat(double value) override;

protected:
    void SetEvaluated(const QString& formula) override;
    QString BadFormulaText() const override;

private:
    bool m_acceptNegative = true;
};

// Year, any one character, month, any one character, day; what follows the day is
// ignored. False unless all five were read and they make a real date.
bool ParseYMDDate(QStringView text, QDate& date);

// Shows NullDateText for an empty value and for the date NullDateValue.
class TQORDateTimeField : public TDateTimeField {
public:
    explicit TQORDateTimeField(QString fieldName);

    const QString& NullDateText() const { return m_nullDateText; }
    void SetNullDateText(const QString& text) { m_nullDateText = text; }
    // Held as year-month-day, "2007-01-05"; a text ParseYMDDate rejects throws EQORError.
    const QString& NullDateValue() const { return m_nullDateValue; }
    void SetNullDateValue(const QString& text);

    QString GetText(bool displayText) const override;
    void SetAsString(const QString& text) override;
    void SetText(const QString& text) override;

private:
    QString m_nullDateText;
    QString m_nullDateValue;
};

class TQORDateField : public TQORDateTimeField {
public:
    explicit TQORDateField(QString fieldName);
    int GetDataSize() const override { return 4; }
};

// Every time of day has the date part 1899-12-30, so a time field never compares
// its value with NullDateValue; only an empty value shows NullDateText.
class TQORTimeField : public TQORDateTimeField {
public:
    explicit TQORTimeField(QString fieldName);
    int GetDataSize() const override { return 4; }
};

// The class a set builds for a field kind: the TQOR classes for string, integer,
// boolean, float, currency, date and time; the plain class for the others.
std::unique_ptr<TField> CreateDefaultField(TFieldType type, const QString& name);
