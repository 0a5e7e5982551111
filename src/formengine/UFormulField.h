#pragma once
#include <QChar>
#include <QDate>
#include <QList>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/TStringList.h"
#include "platform/Currency.h"

class TErrorList;
class TFormulData;
class TFormulFieldList;
class TSourceElement;

// Field kinds: the same codes as an element's DataType.
enum : std::uint8_t {
    fkText = 0,
    fkAmount = 1,
    fkNumber = 2,
    fkInteger = 3,
    fkDate = 4,
    fkNumber2 = 5,
    fkSwitchGroup = 6,
    fkSwitch = 7,
};

// Input errors of a field; kinds 5 to 9 come from the calculation.
enum : std::uint8_t {
    ekNone = 0,
    ekBadNumber = 1,
    ekBadDate = 2,
    ekNumberRange = 3,
    ekAmountRange = 4,
    ekMismatch = 5,
    ekTooLong = 12,
    ekNotDigits = 13,
};

// Switch states.
enum : std::uint8_t { ssUnknown = 0, ssOff = 1, ssOn = 2 };

// Two-digit years fall into the 100 years that start this many years back.
constexpr int TwoDigitYearCenturyWindow = 95;

// Switch numbers of a group: bit i stands for the switch numbered i.
using TSwitchSet = std::bitset<256>;

// The switch numbers set in a group: most fields are no group and hold none, so the
// set takes room only once a switch is on.
class TSwitchBits {
public:
    TSwitchBits() = default;
    TSwitchBits(const TSwitchBits& O) { *this = O.get(); }
    TSwitchBits& operator=(const TSwitchBits& O)
    {
        if (this != &O)
            *this = O.get();
        return *this;
    }
    TSwitchBits& operator=(const TSwitchSet& S)
    {
        if (S.none())
            m_set.reset();
        else if (m_set)
            *m_set = S;
        else
            m_set = std::make_unique<TSwitchSet>(S);
        return *this;
    }
    const TSwitchSet& get() const;
    operator const TSwitchSet&() const { return get(); }
    void reset() { m_set.reset(); }
    bool none() const { return !m_set; }
    bool any() const { return bool(m_set); }
    bool test(std::size_t I) const { return m_set && m_set->test(I); }
    static constexpr std::size_t size() { return TSwitchSet().size(); }

private:
    std::unique_ptr<TSwitchSet> m_set;
};

// The value record of a field. The typed block is derived from Value by the
// field's kind and is cleared as a whole whenever the value is set.
class TRFF {
public:
    // Ordered by size: a document holds one a field.
    long double Number = 0;
    QVariant Value;
    Currency Amount;
    double DateValue = 0;   // day serial, 0 = none
    TSwitchBits SetValue;
    int Page = 0;
    int IntValue = 0;
    std::uint8_t SwitchState = ssUnknown;

    void ClearTyped();
};

// The texts a field takes from its form's definition: the same for the field in
// every document made from the definition, which share one copy. A field that
// changes one of them gets a copy of its own.
struct TFieldDefinition : public QSharedData {
    QString Symbol;
    QString NumberText;
    QString SubSymbol;
    QString DateLayout;
    QString DateFormat;
    QString HelpTopic;
    QString SymbolList;
    QString Section;
    QString VariantNumber;
    QString LinkName;
    QStringList HintLines;
    // The field list's keys made of the texts above, kept once made; any change of
    // a text drops them.
    QString PairKey;
    QString NumberKey;
    // Symbol read as a position number (0 when it is none), kept with the symbol.
    int FieldNo = 0;
    bool operator==(const TFieldDefinition& O) const
    {
        return Symbol == O.Symbol && NumberText == O.NumberText && SubSymbol == O.SubSymbol
               && DateLayout == O.DateLayout && DateFormat == O.DateFormat && HelpTopic == O.HelpTopic
               && SymbolList == O.SymbolList && Section == O.Section && VariantNumber == O.VariantNumber
               && LinkName == O.LinkName && HintLines == O.HintLines;
    }
};
using TFieldDefinitionPtr = QSharedDataPointer<TFieldDefinition>;

// The symbol as a field number; 0 when it is not a number.
int SymbolToFieldNo(const QString& Symbol);

// One value of a form document: an input field, a switch, the group that
// collects the switches of one symbol, or a value field made at run time.
class TFormulField : public TObject {
public:
    using TChangeEvent = std::function<void(TFormulField* Sender)>;

    TFormulField();
    ~TFormulField() override;
    TFormulField(const TFormulField&) = delete;
    TFormulField& operator=(const TFormulField&) = delete;
    // From a pool of their own: a set holds a few hundred a document.
    static void* operator new(std::size_t Size);
    static void operator delete(void* P, std::size_t Size);
    // What the fields alive take of their pool (0 where each has its own allocation).
    static std::size_t PooledBytes();

    // --- Value -------------------------------------------------------------

    virtual void SetValue(const QVariant& Value);
    // The locale-free storage form of saved data ("." as point, day serials).
    void SetStoredValueText(const QString& Text);
    void SetAmount(Currency X);
    void SetNumber(long double X);
    void SetInteger(int N);
    void SetDate(double D);
    void SetDate(const QDate& D);
    // Re-applies the typed value so that the text takes the field's format.
    void Reformat();
    // Applies the field's own value again (its format errors show).
    void Revalidate();
    // Without Mark the document's revision is left for the caller to move on (once for many).
    void ClearValue(bool Mark = true);

    const QVariant& GetValue() const { return m_RFF.Value; }
    QString GetValueText() const;
    Currency GetAmount() const { return m_RFF.Amount; }
    long double GetNumber() const { return m_RFF.Number; }
    int GetInteger() const;
    double GetDate() const { return m_RFF.DateValue; }
    QDate GetQDate() const;
    const QString& GetFormula() const { return extras().Formula; }
    QString GetEditText() const;
    QString GetShownText() const;
    QString GetStoredValueText() const;
    // A number or date field whose value text reads as none, or was not read whole; the
    // text is kept as it stands (and stored so), never taken for zero.
    bool HasUnreadableValue() const;
    // A number or date that came cut in pieces (blanks or commas outside quotes in a data
    // text): Text is kept as it came and read as nothing, until a value is set again.
    void SetValueNotReadWhole(const QString& Text);
    bool ValueNotReadWhole() const { return m_NotReadWhole; }
    // A value written in storage form would read back as something else ("2005" as a
    // date's day number): it is written as it came, marked to be read as typed. A value
    // not read whole keeps its own marking.
    bool StoredAsGiven() const { return !m_NotReadWhole && HasUnreadableValue(); }
    int GetSymbolNumber() const;
    // NumberText, else Symbol + "\" + SubSymbol.
    QString GetNumberText() const;
    QString GetFullSymbol() const;
    void SetFullSymbol(const QString& Text);
    int GetPage() const { return m_RFF.Page; }
    void SetPage(int Page) { m_RFF.Page = Page; }

    void SetFormula(const QString& Text);
    void SetShownText(const QString& Text);
    bool HasShownText() const { return m_HasShownText; }
    // The text set to be shown, "" when none.
    const QString& OwnShownText() const { return extras().ShownText; }

    const TRFF& RFF() const { return m_RFF; }

    // --- Text conversions (ErrorKind 0 on success, 1 or 2 on failure) ---------

    Currency TextToAmount(const QString& Text, bool Canonical = false);
    long double TextToNumber(const QString& Text, bool Canonical = false);
    int TextToInteger(const QString& Text);
    double TextToDate(const QString& Text);
    QString FormatNumberText(long double X) const;
    QString FormatNumberText(Currency X) const;
    QString FormatInteger(int N) const;
    QString FormatDate(double D) const;
    static QString SetToBitText(const TSwitchSet& Set);
    TSwitchSet BitTextToSet(const QString& Text);

    // --- Rounding ----------------------------------------------------------

    int GetRoundDigits() const;
    // False (with ErrorKind 4 or 3) when the result would leave the range.
    bool RoundAmount(Currency X, Currency& Result);
    bool RoundNumber(long double X, long double& Result);

    // --- Switches and groups -------------------------------------------------

    virtual void SetChecked(bool Checked);
    virtual bool GetChecked();
    bool GetCheckedShown();
    TSwitchSet GetSetValue() const;
    TSwitchSet GetShownSetValue() const;
    void SetSetValue(const TSwitchSet& Set);
    TFormulField* GroupField() const { return m_GroupField; }
    void SetGroupField(TFormulField* Group);
    void AddSwitch(TFormulField* Switch);
    void RemoveSwitch(TFormulField* Switch);
    int SwitchCount() const;
    TFormulField* GetSwitch(int I) const;

    // --- Links between fields -------------------------------------------------

    TFormulField* LinkedTo() const { return m_LinkedTo; }
    void SetLinkedTo(TFormulField* Master);
    void Unlink() { SetLinkedTo(nullptr); }
    void AddLinkedField(TFormulField* Field);
    void RemoveLinkedField(TFormulField* Field);
    int LinkedFieldCount() const { return m_LinkedFields ? int(m_LinkedFields->size()) : 0; }
    TFormulField* GetLinkedField(int I) const;
    int IndexOfLinkedField(const TFormulField* Field) const
    {
        return m_LinkedFields ? int(m_LinkedFields->indexOf(Field)) : -1;
    }

    virtual void Changed();
    // Kind, rounding, flags, formats, owner, events and page of Other.
    void AssignDefinition(const TFormulField& Other);

    // --- Hints ---------------------------------------------------------------

    void AddHintLine(const QString& Text, const QString& Paragraph, bool IsDescription, const QString& Group);
    QString GetHint() const;
    const QStringList& HintLines() const { return def().HintLines; }

    // --- Errors --------------------------------------------------------------

    std::uint8_t ErrorKind() const { return m_ErrorKind; }
    void SetErrorKind(std::uint8_t K);
    bool IgnoreFormatErrors() const { return m_IgnoreFormatErrors; }
    void SetIgnoreFormatErrors(bool Value);
    QString GetErrorMessage() const;
    bool HasError() const;
    // Made on first use.
    TErrorList& Errors();
    const TErrorList& Errors() const;

    // --- Attributes ------------------------------------------------------------

    const QString& Symbol() const { return def().Symbol; }
    void SetSymbol(const QString& V)
    {
        if (setDef(&TFieldDefinition::Symbol, V)) {
            m_Def->FieldNo = SymbolToFieldNo(V);
            structureChanged();
        }
    }
    // The symbol as a position number, as SymbolToFieldNo reads it.
    int FieldNo() const { return def().FieldNo; }
    const QString& NumberText() const { return def().NumberText; }
    // Re-keys the field in its document's number index.
    void SetNumberText(const QString& V);
    std::uint8_t Kind() const { return m_Kind; }
    void SetKind(std::uint8_t V)
    {
        if (m_Kind != V) {
            m_Kind = V;
            structureChanged();
        }
    }
    bool Truncate() const { return m_Truncate; }
    void SetTruncate(bool V) { markIf(m_Truncate != V); m_Truncate = V; }
    std::uint8_t Decimals() const { return m_Decimals; }   // 10: no fixed number
    void SetDecimals(std::uint8_t V) { markIf(m_Decimals != V); m_Decimals = V; }
    double RoundUnit() const { return m_RoundUnit; }       // 0: by Decimals
    void SetRoundUnit(double V) { markIf(m_RoundUnit != V); m_RoundUnit = V; }
    bool ReadOnly() const { return m_ReadOnly; }
    void SetReadOnly(bool V) { markIf(m_ReadOnly != V); m_ReadOnly = V; }
    const QString& DateLayout() const { return def().DateLayout; }
    void SetDateLayout(const QString& V) { markIf(setDef(&TFieldDefinition::DateLayout, V)); }
    const QString& SubSymbol() const { return def().SubSymbol; }
    void SetSubSymbol(const QString& V)
    {
        if (setDef(&TFieldDefinition::SubSymbol, V))
            structureChanged();
    }
    bool ChangedFlag() const { return m_ChangedFlag; }
    void SetChangedFlag(bool V) { m_ChangedFlag = V; }
    // The element the field was built from; gives separators and formats.
    // An element of the document's definition, shared with other documents.
    const TSourceElement* SourceElement() const { return m_SourceElement; }
    void SetSourceElement(const TSourceElement* V) { markIf(m_SourceElement != V); m_SourceElement = V; }
    // What a change calls; replaces telling the document.
    const TChangeEvent& OnChange() const { return extras().OnChange; }
    void SetOnChange(TChangeEvent V);
    // A change calls the document's FieldChanged; replaces OnChange.
    bool TellsDocument() const { return m_TellsDocument; }
    void SetTellsDocument(bool V);
    TFormulData* FormulData() const { return m_FormulData; }
    void SetFormulData(TFormulData* V);
    bool Exclusive() const { return m_Exclusive; }
    void SetExclusive(bool V) { m_Exclusive = V; }
    int PositionNumber() const { return m_PositionNumber; }
    void SetPositionNumber(int V) { m_PositionNumber = V; }
    int SwitchNumber() const { return m_SwitchNumber; }
    void SetSwitchNumber(int V) { m_SwitchNumber = V; }
    const QString& ErrorText() const { return extras().ErrorText; }
    void SetErrorText(const QString& V);
    bool ShowZero() const { return m_ShowZero; }
    void SetShowZero(bool V) { markIf(m_ShowZero != V); m_ShowZero = V; }
    bool ShowZeroInteger() const { return m_ShowZeroInteger; }
    void SetShowZeroInteger(bool V) { markIf(m_ShowZeroInteger != V); m_ShowZeroInteger = V; }
    std::uint8_t StrikeOutType() const { return m_StrikeOutType; }
    void SetStrikeOutType(std::uint8_t V);
    std::uint8_t StrikeOut() const { return m_StrikeOut; }
    void SetStrikeOut(std::uint8_t V);
    QChar CheckChar() const { return m_CheckChar; }
    void SetCheckChar(QChar V) { m_CheckChar = V; }
    const QString& DateFormat() const { return def().DateFormat; }
    void SetDateFormat(const QString& V) { markIf(setDef(&TFieldDefinition::DateFormat, V)); }
    bool NoTabStop() const { return m_NoTabStop; }
    void SetNoTabStop(bool V) { markIf(m_NoTabStop != V); m_NoTabStop = V; }
    // Who reported the current input error; compared, never dereferenced.
    const TObject* ErrorSender() const { return extras().ErrorSender; }
    void SetErrorSender(const TObject* V)
    {
        if (m_Extras || V)
            ownExtras().ErrorSender = V;
    }
    bool CalcDone() const { return m_CalcDone; }
    void SetCalcDone(bool V) { setOwnOrGroupFlag(&TFormulField::m_CalcDone, V); }
    bool EntryCalcDone() const { return m_EntryCalcDone; }
    void SetEntryCalcDone(bool V) { setOwnOrGroupFlag(&TFormulField::m_EntryCalcDone, V); }
    bool Calculating() const { return m_Calculating; }
    void SetCalculating(bool V) { setOwnOrGroupFlag(&TFormulField::m_Calculating, V); }
    bool CalcAssigned() const { return m_CalcAssigned; }
    void SetCalcAssigned(bool V) { markIf(m_CalcAssigned != V); m_CalcAssigned = V; }
    const QString& LinkName() const { return def().LinkName; }
    void SetLinkName(const QString& V) { setDef(&TFieldDefinition::LinkName, V); }
    bool Destroying() const { return m_Destroying; }
    bool InGroup() const { return m_InGroup; }
    void SetInGroup(bool V) { markIf(m_InGroup != V); m_InGroup = V; }
    bool Hidden() const { return m_Hidden; }
    void SetHidden(bool V) { markIf(m_Hidden != V); m_Hidden = V; }
    bool SnapshotSet() const { return m_SnapshotSet; }
    // The value as it was when the field's calculation began, while it runs.
    const QVariant& Snapshot() const;
    // Value, kept by the calculation until it ends, or nullptr when it has ended.
    void SetCalcSnapshot(const QVariant* Value)
    {
        m_Snapshot = Value;
        m_SnapshotSet = Value != nullptr;
    }
    bool InSetValue() const { return m_InSetValue; }
    const QString& HelpTopic() const { return def().HelpTopic; }
    void SetHelpTopic(const QString& Topic);
    bool CalcBlocked() const { return m_CalcBlocked; }
    void SetCalcBlocked(bool V) { markIf(m_CalcBlocked != V); m_CalcBlocked = V; }
    const QString& SymbolList() const { return def().SymbolList; }
    void SetSymbolList(const QString& V) { setDef(&TFieldDefinition::SymbolList, V); }
    const QString& AdderData() const { return extras().AdderData; }
    // A field with adder data takes no direct value.
    void SetAdderData(const QString& V);
    const QString& Note() const { return extras().Note; }
    void SetNote(const QString& V);
    const QString& Section() const { return def().Section; }
    void SetSection(const QString& V) { setDef(&TFieldDefinition::Section, V); }
    int VariantType() const { return m_VariantType; }
    void SetVariantType(int V) { m_VariantType = V; }
    const QString& VariantNumber() const { return def().VariantNumber; }
    void SetVariantNumber(const QString& V) { setDef(&TFieldDefinition::VariantNumber, V); }
    bool Modified() const { return m_Modified; }
    void SetModified(bool V) { m_Modified = V; }
    bool SaveAllAttributes() const { return m_SaveAllAttributes; }
    void SetSaveAllAttributes(bool V) { markIf(m_SaveAllAttributes != V); m_SaveAllAttributes = V; }
    // Made beside the definition before any value came for it (where a pop-up frame
    // keeps its entries): a set is written without it while it holds nothing. A line
    // read for it makes it a field that was given.
    bool MadeAhead() const { return m_MadeAhead; }
    void SetMadeAhead(bool V) { markIf(m_MadeAhead != V); m_MadeAhead = V; }
    bool Force() const { return m_Force; }
    // Above 0 SetValue does nothing.
    int LockCount() const { return m_LockCount; }
    void SetLockCount(int V) { m_LockCount = V; }

    // --- Sharing the definition's texts ---------------------------------------------

    const TFieldDefinitionPtr& SharedDefinition() const { return m_Def; }
    // Takes Def in place of its own texts (fields of several documents share it).
    void ShareDefinition(const TFieldDefinitionPtr& Def)
    {
        const bool same = Def->Symbol == Symbol() && Def->SubSymbol == SubSymbol();
        m_Def = Def;
        if (!same)
            structureChanged();
    }

private:
    const TFieldDefinition& def() const { return *m_Def.constData(); }
    // What the document's data text writes of the field may have changed: the document's
    // revision moves on, so that its undo step takes it again.
    void dataChanged();
    void markIf(bool Changed)
    {
        if (Changed)
            dataChanged();
    }
    // Detaches only when the text really changes; true when it did.
    bool setDef(QString TFieldDefinition::*Member, const QString& V)
    {
        if (def().*Member == V)
            return false;
        TFieldDefinition* d = m_Def.data();
        d->*Member = V;
        d->PairKey.clear();
        d->NumberKey.clear();
        return true;
    }
    // Tells the document's field list that what its entry order is made of changed.
    void structureChanged();
    friend void BuildFormulFields(TFormulData* Data, TFormulFieldList* List);

    struct TNumFormat;
    TNumFormat numFormat(bool Canonical) const;
    QChar dateSeparator() const;
    QString dateFormatOrDefault() const;
    QString valueText(const QVariant& V) const;
    bool sameValue(const QVariant& A, const QVariant& B) const;
    QString formatTyped() const;
    template <class T> QString formatCurrencyStyle(T X) const;
    // The decimal places X is shown with.
    template <class T> int shownDecimals(T X) const;
    // Known: what Value reads as an amount, when the caller made its text of that amount.
    void setValueOf(const QVariant& Value, const Currency* Known);
    bool typedSetSkipped(bool Equal, bool Zero) const;
    void setSwitchFlag(bool TFormulField::*Flag, bool V);
    // Set for every field of every pass: a switch of a group alone goes the long way.
    void setOwnOrGroupFlag(bool TFormulField::*Flag, bool V)
    {
        if (m_Kind == fkSwitch && m_GroupField)
            setSwitchFlag(Flag, V);
        else
            this->*Flag = V;
    }
    void failInput(std::uint8_t Kind);
    // A text field of digits alone (a KRS number) marks a text with other signs.
    void checkDigitsOnly(const QString& Text);
    QString cleanNumberText(const QString& Text, const TNumFormat& F) const;
    bool scanDate(const QString& Text, const QString& Format, QChar Sep, QDate& Result) const;

    // Texts few fields have: made when one is set.
    struct TExtras {
        QString ErrorText;
        QString AdderData;
        QString Note;
        QString Formula;
        QString ShownText;
        TChangeEvent OnChange;
        std::unique_ptr<TStringList> Switches;   // key: SwitchNumber as 3 digits
        std::unique_ptr<TErrorList> Errors;      // nullptr until a message comes
        const TObject* ErrorSender = nullptr;
    };
    // Clears a text of the extras without making them.
    void clearExtra(QString TExtras::*Member)
    {
        if (m_Extras && !(m_Extras.get()->*Member).isEmpty()) {
            (m_Extras.get()->*Member).clear();
            dataChanged();
        }
    }
    const TExtras& extras() const;
    TExtras& ownExtras();

    // Ordered by size, the value record last so that nothing fills its alignment: a
    // document holds one a field.
    const QVariant* m_Snapshot = nullptr;
    std::unique_ptr<QList<TFormulField*>> m_LinkedFields;   // nullptr while none
    TFieldDefinitionPtr m_Def;
    std::unique_ptr<TExtras> m_Extras;
    const TSourceElement* m_SourceElement = nullptr;
    TFormulData* m_FormulData = nullptr;
    TFormulField* m_LinkedTo = nullptr;
    TFormulField* m_GroupField = nullptr;
    double m_RoundUnit = 0;
    int m_PositionNumber = 0;
    int m_SwitchNumber = 0;
    int m_VariantType = 0;
    int m_LockCount = 0;
    QChar m_CheckChar;
    std::uint8_t m_Kind = fkText;
    std::uint8_t m_Decimals = 0;
    std::uint8_t m_ErrorKind = ekNone;
    std::uint8_t m_StrikeOutType = 0;
    std::uint8_t m_StrikeOut = 0;
    // Taken by reference or by pointer to member.
    bool m_CalcDone = false;
    bool m_InSetValue = false;
    bool m_Calculating = false;
    bool m_EntryCalcDone = false;
    bool m_Force = false;
    bool m_NotReadWhole = false;
    // One bit each: a document holds one a field.
    bool m_Truncate : 1 = false;
    bool m_ReadOnly : 1 = false;
    bool m_ChangedFlag : 1 = false;
    bool m_Exclusive : 1 = false;
    bool m_ShowZero : 1 = false;
    bool m_ShowZeroInteger : 1 = false;
    bool m_NoTabStop : 1 = false;
    bool m_Destroying : 1 = false;
    bool m_CalcAssigned : 1 = false;
    bool m_InGroup : 1 = false;
    bool m_Hidden : 1 = false;
    bool m_SnapshotSet : 1 = false;
    bool m_CalcBlocked : 1 = false;
    bool m_IgnoreFormatErrors : 1 = false;
    bool m_Modified : 1 = false;
    bool m_SaveAllAttributes : 1 = false;
    bool m_MadeAhead : 1 = false;
    bool m_HasShownText : 1 = false;
    bool m_TellsDocument : 1 = false;
    TRFF m_RFF;
};
