#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "formengine/UFormulField.h"
#include "formengine/UFormulModule.h"
#include "formengine/UTabWyboru.h"
#include "foundation/TStringList.h"
#include "platform/Currency.h"

class TCalcQueue;
class TDataLink;
class TFieldLinkList;
class TFormulCalcManager;
enum class TCalcPass : std::uint8_t;
class TFormulData;
class TPITFormulCalc;
class TRPITUnitManager;
class TSelectList;
struct TLinkPeer;

using TNotifyEvent = std::function<void(QObject* Sender)>;
// Sender, Nr, the calculation object, the field number, Calculated.
using TOnInfoProc = std::function<void(QObject*, std::uint8_t, class TCustomFormulCalc*, std::uint16_t, bool&)>;

// Number format of the field being calculated.
class TRObject : public TObject {
public:
    long double RoundStep = 0;
    int Decimals = 0;
    bool Truncate = false;
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = u' ';
    bool ResultWritten = false;
};

// Who started a calculation: the changed field, another object, or nobody.
struct TCalcSender {
    TCalcSender(std::nullptr_t = nullptr) {}
    TCalcSender(QObject* Sender) : Object(Sender) {}
    TCalcSender(TFormulField* Changed) : Field(Changed) {}
    QObject* Object = nullptr;
    TFormulField* Field = nullptr;
};

// Messages from the calculation carry this source on the document's list.
inline constexpr QLatin1String CalcErrorSource("calc");

// The calculation object of one form document: runs its module field by field,
// writes or checks the results, collects the messages, and reads the other
// documents of the set by alias. Usable only inside a TFormulCalcManager.
class TCustomFormulCalc : public QObject, public TObject {
public:
    explicit TCustomFormulCalc(QObject* Owner = nullptr);
    ~TCustomFormulCalc() override;
    TCustomFormulCalc(const TCustomFormulCalc&) = delete;
    TCustomFormulCalc& operator=(const TCustomFormulCalc&) = delete;

    // --- Binding -----------------------------------------------------------------

    TFormulData* FormulData() const { return m_FormulData; }
    virtual void SetFormulData(TFormulData* Value);
    TFormulCalcManager* CalcManager() const { return m_CalcManager; }
    void SetCalcManager(TFormulCalcManager* Value);
    // The document's alias (its FormSymbol when it has none); the stored text
    // without document.
    QString AliasSymbol() const;
    void SetAliasSymbol(const QString& Value);
    const TNotifyEvent& OnAfterCalc() const { return m_OnAfterCalc; }
    void SetOnAfterCalc(TNotifyEvent Value) { m_OnAfterCalc = std::move(Value); }

    TCalcQueue& CalcQueue() { return *m_CalcQueue; }
    // The calculation's links as they stand, held for the caller: a later change of the
    // links makes another list and leaves this one as it is.
    std::shared_ptr<const TFieldLinkList> FieldLinks() { return links(); }
    TDataLink& DataLink() { return *m_DataLink; }

    // --- Calculation ----------------------------------------------------------------

    // Sender: the changed field (or anything else). See the manager for cycles.
    virtual void Calculate(TCalcSender Sender, bool CheckMode, bool FinalCheck, bool Full, bool EntryOnly);
    virtual void CalcField(TFormulField* Field, bool Force);
    virtual void RecalcAll(bool ResetErrors);
    virtual void Prepare(bool ResetErrors);
    // Called on every object when a calculation cycle of the manager begins.
    virtual void ResetState() {}

    bool IsCalculating();
    void SetCalculating(bool Value);
    bool IsCheckMode() const;

    bool EntryMode() const { return m_EntryMode; }
    bool FinalCheck() const { return m_FinalCheck; }
    bool Prepared() const { return m_Prepared; }
    void SetPrepared(bool V) { m_Prepared = V; }
    bool RepeatRequested() const { return m_RepeatRequested; }
    void SetRepeatRequested(bool V) { m_RepeatRequested = V; }
    bool InCalculate() const { return m_InCalculate; }
    bool Detaching() const { return m_Detaching; }
    void SetDetaching(bool V) { m_Detaching = V; }
    bool SuppressMismatch() const { return m_SuppressMismatch; }
    void SetSuppressMismatch(bool V) { m_SuppressMismatch = V; }
    TFormulField* CurrentField() const { return m_CurrentField; }
    TFormulField* MessageField() const { return m_MessageField; }
    TFormulField* ChangedField() const { return m_ChangedField; }

    // --- Fields, links, other documents ---------------------------------------------------

    virtual TFormulField* FindField(const QString& Symbol, const QString& SubSymbol = QString()) const;
    virtual TCustomFormulCalc* GetCalcOf(const QString& Alias);
    TCustomFormulCalc* FindCalcByAlias(const QString& Alias);
    virtual void GetEditedFieldSymbol(QString& Symbol) const;
    virtual void GetEditedFieldSymbolOf(const QString& Alias, QString& Symbol);
    virtual void PushLinkedFieldOf(const QString& Alias, const QString& Symbol, const QString& SubSymbol);
    virtual void PushLinkedField(const QString& Symbol, const QString& SubSymbol);
    virtual void SetupFieldLinks();
    virtual void BuildFieldLinks();
    virtual void PushLinkedValues(TFormulField* Field);
    virtual void PullLinkedValue(TFormulField* Field);
    void AddFieldLink(const QString& FieldSymbol, const QString& Links);
    void AddFieldLinksBySymbols(const QStringList& Symbols, const QString& Group);
    void ClearFieldLinks();
    bool SkipLinkedValues() const { return m_SkipLinkedValues; }
    void SetSkipLinkedValues(bool Value) { m_SkipLinkedValues = Value; }
    void GetLinkedValues(TStringList& List, bool IncludeEmpty);
    bool SetLinkedValues(const TStringList& List);
    // The links as the calculation's first pass makes them; the base's need no set scan.
    virtual void MakeFieldLinks() { SetupFieldLinks(); }
    // A linked field and the text it held before it took its main document's.
    struct TFollowedLink {
        TFormulField* Field;
        QString Given;
    };
    // Each linked field whose main document (the return an attachment is attached to)
    // holds a value takes that value, as the calculation's pull of linked values gives it;
    // a set just read follows its returns so before it is computed, or when it is not.
    QList<TFollowedLink> FollowMainLinks();
    // A value the form works out from others of the document itself (a total of the items
    // it holds), the text it held before, and what it is worked out from, in words.
    struct TOwnRuleValue {
        TFormulField* Field;
        QString Given;
        QString Source;
    };
    // Such values, taken as the calculation takes them, when a set is read computed or not;
    // each one that was given otherwise. The base has none.
    virtual QList<TOwnRuleValue> FollowOwnRules() { return {}; }

    // Module hooks; the base answers empty, nullptr or false.
    virtual void GetCaption(QString& Caption);
    virtual TFormulFieldProc GetFieldProc(const QString& Symbol, const QString& SubSymbol);
    virtual bool RunFieldProc(const QString& Symbol, const QString& SubSymbol);
    virtual bool FillChoiceList(const QString& Symbol, const QString& SubSymbol, TSelectList* List);
    // Linked copies of positions (module's sub-field table).
    void SetSubFieldTable(std::span<const TRTabPodpol> Table);

    // --- Messages ---------------------------------------------------------------

    // Severity 0, 1, 2, 3 give error kinds 7, 8, 9, 6; others are ignored.
    void AddMessage(int Severity, const QString& Text);
    void MoveLastMessage(int FieldNo);
    const QString& LastMessageText() const { return m_LastMessageText; }
    std::uint8_t LastMessageKind() const { return m_LastMessageKind; }
    bool CurrentFieldMismatch();
    void SetMismatchText(const QString& Text);

    // --- Reading fields by number (calculated on demand) -------------------------------------

    TFormulField* FieldOf(int FieldNo);          // with on-demand calculation
    long double GetAmount(int FieldNo);
    // The field's amount as it holds it (what GetAmount gives, read back exactly).
    Currency FieldAmount(int FieldNo);
    Currency GetAmountBySymbol(const QString& Symbol, const QString& SubSymbol);
    long double GetNumber(int FieldNo);
    long double GetNumberBySymbol(const QString& Symbol, const QString& SubSymbol);
    double GetDate(int FieldNo);
    double GetDateBySymbol(const QString& Symbol, const QString& SubSymbol);
    int GetInteger(int FieldNo);
    int GetIntegerBySymbol(const QString& Symbol, const QString& SubSymbol);
    void GetText(int FieldNo, QString& Text);
    void GetFieldText(const QString& Symbol, const QString& SubSymbol, QString& Text, bool UseFormula);
    std::uint16_t GetDatePart(int FieldNo, int Part);
    bool IsFieldEmpty(int FieldNo);
    Currency SumAmounts(const QList<int>& FieldNos);
    Currency SumAmounts(std::span<const int> FieldNos);
    void ConcatTexts(const QList<int>& FieldNos, QString& Text);
    void GetFieldLabel(int FieldNo, QString& Text);
    void GetFieldInputText(std::uint16_t FieldNo, QString& Text);

    // --- Reading other documents of the set ----------------------------------------------

    long double GetAmountOf(const QString& Alias, int FieldNo);
    void GetTextOf(const QString& Alias, int FieldNo, QString& Text);
    double GetDateOf(const QString& Alias, int FieldNo);
    int GetIntegerOf(const QString& Alias, int FieldNo);
    Currency SumAmountsOf(const QString& Alias, const QList<int>& FieldNos);
    void ConcatTextsOf(const QString& Alias, const QList<int>& FieldNos, QString& Text);
    void SetTextOf(const QString& Alias, int FieldNo, const QString& Text);
    // The other object, nullptr when none or when either side is detaching.
    TCustomFormulCalc* ReachableCalcOf(const QString& Alias);

    // --- Writing fields by number -------------------------------------------------------

    void SetAmount(int FieldNo, long double Value);
    void SetAmountBySymbol(const QString& Symbol, const QString& SubSymbol, long double Value);
    void SetText(int FieldNo, const QString& Text);
    void SetFieldText(const QString& Symbol, const QString& SubSymbol, const QString& Text);
    void SetInteger(int FieldNo, int Value);
    void SetIntegerBySymbol(const QString& Symbol, const QString& SubSymbol, int Value);

    // --- Checks -------------------------------------------------------------------

    void CheckPesel(int PeselField, int BirthDateField, bool Required, const QString& Whose);

protected:
    void Notification(QObject* Component);
    // The field a position number means, as FindField finds its text; not calculated.
    TFormulField* FieldByNumberText(int FieldNo) const;
    // Related documents (main, sub, linked), each one's relations before itself,
    // every document once; this document only through its relations.
    void WalkRelated(const std::function<void(TCustomFormulCalc*)>& Visit);
    void WalkPass(TCalcPass Kind, const std::function<void(TCustomFormulCalc*)>& Visit);
    void CalculationPass(bool Check);
    void EntryPass(bool Check);
    // The shared part of Prepare; false when there is nothing to prepare.
    bool PrepareOrders(bool ResetErrors);
    QList<TLinkPeer> LinkPeers(bool IncludeSelf);
    // Messages are kept only in a check (or without manager).
    bool CollectsMessages() const;
    void AddMessageTo(TFormulField* Field, std::uint8_t Kind, const QString& Text, const QString& Source = {});
    // The field being calculated when a result may be given now: false in the
    // entry pass and without field; Write tells whether to write or compare.
    TFormulField* ResultTarget(bool& Write);
    static void ReportMismatch(TFormulField* Field, const QString& Text, const TObject* Sender);
    // For the writers by number: nullptr in a check or without document.
    TFormulField* WritableField(const QString& Symbol, const QString& SubSymbol, std::uint8_t Kind);
    // The field for a reader, calculated first when a calculation runs.
    TFormulField* ReadField(const QString& Symbol, const QString& SubSymbol);
    void RegisterWithManager();
    void UnregisterFromManager();

    TCalcSender m_Sender;
    bool m_Full = false;

    TFormulData* m_FormulData = nullptr;
    std::unique_ptr<TDataLink> m_DataLink;
    std::unique_ptr<TCalcQueue> m_CalcQueue;
    QString m_Alias;
    TFormulCalcManager* m_CalcManager = nullptr;
    bool m_Calculating = false;
    bool m_SavedCalculating = false;
    bool m_SuppressMismatch = false;
    bool m_EntryMode = false;
    TNotifyEvent m_OnAfterCalc;
    bool m_InAliasSearch = false;
    bool m_SkipLinkedValues = false;
    bool m_RepeatRequested = false;
    // The writing pass still changed results when the pass bound stopped it.
    bool m_Unsettled = false;
    QString m_LastMessageText;
    std::uint8_t m_LastMessageKind = 0;
    bool m_FinalCheck = false;
    bool m_InCalculate = false;
    TFormulField* m_CurrentField = nullptr;
    TFormulField* m_MessageField = nullptr;
    TFormulField* m_ChangedField = nullptr;
    bool m_Detaching = false;
    bool m_Prepared = false;
    // The links as last read: filed with the manager, where calculations whose links read
    // alike share one list, and never changed again.
    std::shared_ptr<const TFieldLinkList> m_FieldLinks;
    // The links while they change, this calculation's alone until they are read.
    std::unique_ptr<TFieldLinkList> m_MadeLinks;
    TFieldLinkList& ownLinks();
    const std::shared_ptr<const TFieldLinkList>& links();
    QMetaObject::Connection m_DataGone;
    QMetaObject::Connection m_ManagerGone;
};

// A calculation object bound to a registered form module.
class TPITFormulCalc : public TCustomFormulCalc {
public:
    explicit TPITFormulCalc(QObject* Owner = nullptr);
    ~TPITFormulCalc() override;

    void SetFormulData(TFormulData* Value) override;
    void CalcField(TFormulField* Field, bool Force) override;
    void RecalcAll(bool ResetErrors) override;
    void Prepare(bool ResetErrors) override;
    void MakeFieldLinks() override;
    // The module says its form is an attachment of a tax return (PIT/O, PIT/ZG ...), not a
    // registration form or a payment slip, which may stand beside any return.
    bool IsReturnAttachment();
    // Whether an attachment the alias list of Main takes stands there as the person its
    // own alias names: a spouse's attachment under a taxpayer's return does not. When it
    // does not and belongs to that return all the same (the return is filed alone, so its
    // attachments can only be its taxpayer's), Alias is the one it takes there; otherwise
    // Alias is empty. The base takes every alias as it stands.
    virtual bool StandsAsAliasSays(const TFormulData& Main, QString& Alias)
    {
        (void)Main;
        Alias.clear();
        return true;
    }

    void GetCaption(QString& Caption) override;
    TFormulFieldProc GetFieldProc(const QString& Symbol, const QString& SubSymbol) override;
    bool RunFieldProc(const QString& Symbol, const QString& SubSymbol) override;
    bool FillChoiceList(const QString& Symbol, const QString& SubSymbol, TSelectList* List) override;

    TRPITUnitManager* Module() const { return m_Module; }
    TOnInfoProc OnInfo;
    TRObject& NumberFormat() { return *m_NumberFormat; }

    // --- Module protocol -------------------------------------------------------------

    void SetFieldOrderRanges(std::span<const TFieldRange> Ranges);
    void SetTabOrder(std::span<const std::uint16_t> FieldNos);
    void SetTabOrderHigh(const std::uint16_t* FieldNos, int High) { SetTabOrder({FieldNos, std::size_t(High + 1)}); }
    int SetChoiceTable(std::span<const TTabWyboruItem> Items);
    int SetChoiceTableHigh(const TTabWyboruItem* Items, int High) { return SetChoiceTable({Items, std::size_t(High + 1)}); }
    void UpdateTabOrder();
    void RunSetScan();
    void AddFieldLinks(const QList<int>& FieldNos, const QString& Group);
    // The answer to a field procedure's query ("WH", "GFWH", "GPF").
    void QueryAnswer(int Reserved, const QString& QueryText, THostAnswer& Answer);

    // --- Services ------------------------------------------------------------------

    TFormulField* FieldByNumber(int FieldNo) const;
    bool IsOptionSet(int FieldNo, const QList<int>& Options);
    bool IsOptionSet(int FieldNo, std::span<const int> Options);
    bool IsOptionSetOf(const QString& Alias, int FieldNo, const QList<int>& Options);
    void StopRecalc() { m_StopRequested = true; }
    void RecalcFieldsOf(const QString& Alias, const QList<int>& FieldNos, bool Force, bool Rescan);
    Currency ParseAmountText(const QString& Text, int& Code) const;
    // Keeps the status for TaxStatus().
    long double CalcTax(int Year, Currency Income);
    int TaxStatus() const { return m_TaxStatus; }

    // The result setters act on the field being calculated.
    void SetResultAmount(long double Value, bool BlankZero);
    void SetResultNumber(long double Value);
    void SetResultInteger(int Value);
    void SetResultDate(double Value);
    void SetResultText(const QString& Text);
    void SetResultChecks(const TSwitchSet& Options);

    bool ZeroAsEmptyAmounts = false;
    bool ZeroAsEmptyIntegers = false;
    bool StopRequested() const { return m_StopRequested; }
    const TTabWyboruDyn& ChoiceTable() const { return m_ChoiceTable; }
    bool RescanSet = false;
    bool ExpandLinkedFields = true;
    bool FlagB = false;
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = u' ';
    QString DateFormat = QStringLiteral("dd-mm-yyyy");
    QString DateSeparator = QStringLiteral("-");
    bool FirstRangeCall = false;
    QString ResultText;

protected:
    TDescriptorAnswer Descriptor(std::uint8_t Code, int Arg);

    TRPITUnitManager* m_Module = nullptr;
    std::unique_ptr<TRObject> m_NumberFormat;
    bool m_StopRequested = false;
    TTabWyboruDyn m_ChoiceTable;
    bool m_InSetScan = false;
    int m_TaxStatus = 0;

private:
    // The entry order last made: asked again on every pass, made again only when
    // the numbers, the document's fields or the queue in the document changed.
    struct TTabOrderMade;
    std::unique_ptr<TTabOrderMade> m_TabOrderMade;
};

// Made for a document whose form has no registered module: computes nothing.
class TFormulCalc : public TPITFormulCalc {
public:
    using TPITFormulCalc::TPITFormulCalc;
};

// --- Services that take the calculation object first ---------------------------------

void SetResultAmount(TPITFormulCalc* Calc, long double Value);
void SetResultAmountBlankZero(TPITFormulCalc* Calc, long double Value);
void SetResultNumber(TPITFormulCalc* Calc, long double Value);
void SetResultInteger(TPITFormulCalc* Calc, int Value);
void SetResultDate(TPITFormulCalc* Calc, double Value);
void SetResultText(TPITFormulCalc* Calc, const QString& Text);
void SetResultChecks(TPITFormulCalc* Calc, const TSwitchSet& Options);
TPITFormulCalc* SuppressMismatch(TPITFormulCalc* Calc, bool Value);
void SetCurrentFieldMark(TPITFormulCalc* Calc, bool Value);
TFormulField* FieldByNumberSub(TPITFormulCalc* Calc, int FieldNo, int SubNo);
bool FormExists(TPITFormulCalc* Calc, const QString& Alias);
bool IsAlias(TPITFormulCalc* Calc, const QString& Alias);
bool HasMainForm(TPITFormulCalc* Calc, const QString& Alias);
bool HasSubForm(TPITFormulCalc* Calc, const QString& Alias);
void PushLinkedFieldOf(TPITFormulCalc* Calc, const QString& Alias, int FieldNo);
void BeginFieldUpdate(TPITFormulCalc* Calc);
void EndFieldUpdate(TPITFormulCalc* Calc);
int GetCalcContextFlags(TPITFormulCalc* Calc);
void NoteFieldRange(TPITFormulCalc* Calc, int First, int Last);
long double RoundAsCurrentField(TPITFormulCalc* Calc, long double X);
// Money text with "," and blanks between thousands, two decimals.
void FormatAmount(TPITFormulCalc* Calc, QString& Text, Currency Value);
int CompareFloat(long double A, long double B);
void KeepDigits(const QString& Text, bool& Ok, QString& Result);
// The text up to the first line end, kept in the object's ResultText.
const QString& KeepResultText(TPITFormulCalc* Calc, const QString& Text);
void RemoveFieldNumbers(const std::uint16_t* Src, int SrcHigh, const QList<std::uint16_t>& Excluded,
                        std::uint16_t* Dst, int& Count);
// A descriptor code answered with no table.
TDescriptorAnswer NoFieldTable(const std::uint16_t* Table, int High);
TDescriptorAnswer NoFieldTableCalc(TPITFormulCalc* Calc, const std::uint16_t* Table, int High);
// A second object for Source's document (its registered class, else a
// TPITFormulCalc), owned like Source.
void CreateTwinCalc(TPITFormulCalc*& Calc, TCustomFormulCalc* Source);
void FilterFieldNumbersBySet(TPITFormulCalc* Calc, const std::uint16_t* Src, int SrcHigh, std::uint16_t* Dst,
                             int DstHigh, const TSwitchSet& Excluded, std::uint16_t Base);
