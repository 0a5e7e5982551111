#pragma once
#include <QChar>
#include <QHash>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "formengine/UFormulFieldList.h"
#include "formengine/USourceElements.h"
#include "formengine/USetTransferIni.h"
#include "foundation/TStringList.h"

class TAliases;
class TCorrectList;
class TErrorList;
class TFormulData;
class TFormulDataList;
class TFormulField;
class THelpIndex;
class TLayerList;
class TLoadBudget;
class TLinkedDataIDs;
class TLinkedDatas;
class TMainDataIDs;
class TMainDatas;
class TSubDatas;
class TVariantList;

// Colours as the definitions store them (0x00BBGGRR).
using TColor = std::int32_t;

// One entry of the entry order: a symbol and, for a single switch, its sub-symbol.
struct TTabsQueueItem {
    QString Symbol;
    QString SubSymbol;
    bool operator==(const TTabsQueueItem&) const = default;
};
using TTabsQueue = QList<TTabsQueueItem>;

// Parses a definition text into a definition to share: pictures go to the
// program's picture manager. A number key whose value is no number raises EQORError.
// What it makes is charged to Budget, the load of the file the text is part of;
// a text outside any file is a load of its own.
TFormDefinitionPtr ParseFormDefinition(const TStringList* Lines, int PageNo, TLoadBudget& Budget);
TFormDefinitionPtr ParseFormDefinition(const TStringList* Lines, int PageNo);

// A view that follows a document. Made and owned by the view; a link that goes
// first leaves the documents it is registered with, a document that goes first
// is simply forgotten.
class TDataLink : public TObject {
public:
    using TLinkEvent = std::function<void(TDataLink* Sender)>;

    TDataLink() = default;
    ~TDataLink() override;
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    // OnActivate when Active, else OnDeactivate.
    void NotifyActive(bool Active);
    void NotifyChange();

    void SetOnActivate(TLinkEvent V) { OnActivate = std::move(V); }
    void SetOnDeactivate(TLinkEvent V) { OnDeactivate = std::move(V); }
    void SetOnChange(TLinkEvent V) { OnChange = std::move(V); }

    TLinkEvent OnActivate;
    TLinkEvent OnDeactivate;
    TLinkEvent OnChange;

private:
    friend class TFormulData;
    QList<QPointer<TFormulData>> m_documents;
};

// One form document: its definition elements, fields, settings, messages and
// the links to the other documents of its set. It owns every list it makes;
// the documents it links to and its data links are not owned.
class TFormulData : public QObject, public TObject, public ISetTransferDocument {
public:
    using TNotifyEvent = std::function<void(TFormulData* Sender)>;
    // Lines added to the [PARAM] block of the data text.
    using TSaveParamsEvent = std::function<void(TFormulData* Sender, TStringList* AddParams)>;
    // Key comes upper-cased; an empty Key drops the line.
    using TLoadParamEvent = std::function<void(TFormulData* Sender, QString& Key, QString& ParamValue)>;

    explicit TFormulData(QObject* Owner = nullptr);
    ~TFormulData() override;

    // nullptr clears the definition; another document changes nothing.
    void Assign(const TFormulData* Source);

    // --- Loading as a component: Active set meanwhile takes effect in Loaded.
    void BeginLoading() { m_Loading = true; }
    bool Loading() const { return m_Loading; }
    void Loaded();

    // --- Identity ----------------------------------------------------------------

    const QString& ID() const { return m_ID; }
    // Re-keys the document in its set.
    void SetID(const QString& Value);
    TFormulDataList* DataList() const { return m_DataList; }
    // Leaves the current set and joins List (nullptr: none).
    void SetDataList(TFormulDataList* List);
    const QString& Alias() const { return m_Alias; }
    // The alias, or the form symbol when there is none.
    QString GetAlias() const;
    // Keeps the main documents; re-files this document under the new alias in
    // their sub-document lists.
    void SetAlias(const QString& Value);
    bool Destroying() const { return m_Destroying; }

    // --- Activation and data links ---------------------------------------------------

    bool Active() const { return m_Active; }
    void SetActive(bool Value);
    TNotifyEvent OnAfterActivate;
    TNotifyEvent OnAfterDeactivate;
    // Registers Link once and tells it the current state at once.
    void AddDataLink(TDataLink* Link);
    void RemoveDataLink(TDataLink* Link);
    int DataLinkCount() const { return int(m_DataLinks.size()); }

    // --- Field changes ---------------------------------------------------------

    // Every field built by the document reports its changes here.
    void FieldChanged(TFormulField* Field);
    // nullptr once that field has been freed.
    TFormulField* LastChangedField() const;
    void NotifyDataLinks();
    void BeginUpdate() { ++m_UpdateCount; }
    void EndUpdate();
    int UpdateCount() const { return m_UpdateCount; }
    bool Changed() const { return m_Changed; }
    // False also clears the changed marks of every field.
    void SetChanged(bool Value);
    // Moves on with anything the document's data text writes: a value or attribute of a
    // field, a field made or freed, a setting, a note, a link to another document or that
    // document's ID. Drawn from one count for all documents, so that a revision is one
    // state of one document: the same revision again means the same text.
    std::uint64_t DataRevision() const { return m_DataRevision; }
    void MarkDataChanged();
    // While one lives, field changes still reach the views and the calculation but mark no
    // document changed: a check that applies a field's own value again changes no data.
    class TSameDataScope {
    public:
        TSameDataScope();
        ~TSameDataScope();
        TSameDataScope(const TSameDataScope&) = delete;
        TSameDataScope& operator=(const TSameDataScope&) = delete;
    };

    // --- Definition ----------------------------------------------------------------

    // The elements of the document's definition, shared with the other documents
    // made from it: never changed through a document.
    const TSourceElementList& Elements() const;
    // The elements of a definition the document makes for itself; a shared
    // definition is let go first, with the fields.
    TSourceElementList& OwnElements();
    const TFormDefinitionPtr& Definition() const { return m_Definition; }
    // The definition is one shared with other documents, not the document's own.
    bool SharesDefinition() const { return m_Definition && !m_OwnDefinition; }
    // Windows-1250 definition text, read whole.
    void LoadDefinitionFromStream(QIODevice* Stream, int Mode, int PageNo);
    // Replaces elements and fields; a parse error leaves none and propagates.
    void LoadDefinition(const TStringList* Lines, int Mode, int PageNo);
    // The same with a definition already parsed: the document shares it and
    // builds its own fields from it. nullptr leaves none.
    void LoadDefinition(TFormDefinitionPtr Definition);
    // Mode 2 is the definition text; other modes parse nothing.
    void ParseDefinition(const TStringList* Lines, int Mode, int PageNo);
    // Frees the fields and lets the definition go; layers and corrections are emptied.
    void ClearDefinition();

    // --- What the document changed of its definition's elements ----------------------
    // A field's default parameters change its element for this document alone;
    // the element itself stays as the definition has it.
    std::uint8_t ElementDataType(const TSourceElement& E) const;
    std::uint8_t ElementDecimals(const TSourceElement& E) const;
    double ElementRoundUnit(const TSourceElement& E) const;
    // Elements of another definition are left alone.
    void SetElementDataType(const TSourceElement& E, std::uint8_t Value);
    void SetElementDecimals(const TSourceElement& E, std::uint8_t Value);
    void SetElementRoundUnit(const TSourceElement& E, double Value);
    int GetPageCount() const;
    // "1,2,3"; empty without pages.
    QString GetPageListText() const;
    void RefreshLayers();

    // --- Fields ----------------------------------------------------------------

    TFormulFieldList& Fields() { return m_Fields; }
    const TFormulFieldList& Fields() const { return m_Fields; }
    TFormulField* FindField(const QString& Symbol, const QString& SubSymbol = QString()) const;
    // An empty text when there is no such field.
    QVariant GetFieldValue(const QString& Symbol, const QString& SubSymbol) const;
    // Makes a plain text field (no change reports) when there is none.
    void SetFieldValue(const QString& Symbol, const QString& SubSymbol, const QVariant& Value);
    // By the pair (Symbol, SubSymbol). A new field takes Template's definition and
    // flags, reports its changes to the document, gets the form's default field
    // parameters and its help topic.
    TFormulField* FindOrCreateFieldEx(const QString& Symbol, const QString& SubSymbol, const TFormulField* Template,
                                      bool Create, int PositionNumber);
    TFormulField* FindOrCreateField(const QString& Symbol, const QString& SubSymbol, const TFormulField* Template,
                                    bool Create);
    // A new field gets Kind, no fixed decimals and no rounding.
    TFormulField* FindOrCreateValueField(const QString& Symbol, const QString& SubSymbol, bool Create,
                                         std::uint8_t Kind, int PositionNumber);
    // An editable copy of Master shown elsewhere on the form; byte 255 in
    // LinkName becomes a line break. nullptr without Master.
    TFormulField* CreateLinkedCopy(const QString& Symbol, const QString& SubSymbol, TFormulField* Master,
                                   const QString& NumberText, const QString& LinkName);
    // Field (already in the document) becomes that copy of Master; Master itself
    // stands in its own list of copies.
    TFormulField* LinkCopy(TFormulField* Field, TFormulField* Master, const QString& NumberText,
                           const QString& LinkName);
    void RevalidateFields();
    // Editable, visible, unlinked fields by their number text (numbers sort by
    // value); objects are the fields.
    void GetFieldNames(TStringList& List) const;
    bool AcceptUndefinedField() const { return m_AcceptUndefinedField; }
    void SetAcceptUndefinedField(bool V) { m_AcceptUndefinedField = V; }

    // --- Entry order ---------------------------------------------------------------

    void SetTabsQueue(const TTabsQueue& Queue) { m_TabsQueue = Queue; }
    const TTabsQueue& TabsQueue() const { return m_TabsQueue; }
    int TabsQueueCount() const { return int(m_TabsQueue.size()); }
    int IndexInTabsQueue(const QString& Symbol, const QString& SubSymbol) const;
    // The field to move to from (Symbol, SubSymbol) in entry order.
    TFormulField* FindNextField(const QString& Symbol, const QString& SubSymbol, bool Wrap,
                                const QList<TFormulField*>& Exclude, bool SkipReadOnly,
                                bool SkipNoTabStop) const;
    TFormulField* FindPriorField(const QString& Symbol, const QString& SubSymbol, bool Wrap,
                                 const QList<TFormulField*>& Exclude, bool SkipReadOnly,
                                 bool SkipNoTabStop) const;

    // --- Messages and calculation marks -------------------------------------------------

    TErrorList& Errors() { return *m_Errors; }
    const TErrorList& Errors() const { return *m_Errors; }
    // Field messages all go; document messages of Source (empty: all).
    void ClearErrors(const QString& Source = QString());
    // Deep runs it on the sub-, main and linked documents too.
    void ResetCheckState(bool Deep, bool KeepCalcAssigned, const QString& Source, bool KeepErrorKinds);

    // --- Settings from the definition ----------------------------------------------

    const QString& FormSymbol() const { return m_FormSymbol; }
    void SetFormSymbol(const QString& V) { setMarked(m_FormSymbol, V); }
    const QString& Test() const { return m_Test; }
    void SetTest(const QString& V) { m_Test = V; }
    const QString& Title() const { return m_Title; }
    void SetTitle(const QString& V) { m_Title = V; }
    const QString& ShortTitle() const { return m_ShortTitle; }
    void SetShortTitle(const QString& V) { m_ShortTitle = V; }
    const QString& ShortTitle2() const { return m_ShortTitle2; }
    void SetShortTitle2(const QString& V) { m_ShortTitle2 = V; }

    // Made on first use.
    TAliases& GetAliases();
    const TAliases* Aliases() const { return m_Aliases.get(); }
    // The document's alias lines become a copy of Aliases'; nullptr does nothing.
    void AddAliases(const TAliases* Aliases);

    int Charset() const { return m_Charset; }
    // 0 stands for the default character set.
    int GetCharset() const { return m_Charset == 0 ? 238 : m_Charset; }
    void SetCharset(int V) { m_Charset = V; }
    const QString& HelpFileName() const { return m_HelpFileName; }
    void SetHelpFileName(const QString& V) { m_HelpFileName = V; }
    const QString& HelpIndexPage() const { return m_HelpIndexPage; }
    void SetHelpIndexPage(const QString& V) { m_HelpIndexPage = V; }
    const QString& HelpDefaultTab() const { return m_HelpDefaultTab; }
    void SetHelpDefaultTab(const QString& V) { m_HelpDefaultTab = V; }
    const THelpIndex& HelpIndex() const { return *m_HelpIndex; }
    // Cleared, then a copy of List; nullptr only clears.
    void SetHelpIndex(const TStringList* List);
    // The index, never changed once made: documents of a definition share one.
    const std::shared_ptr<const THelpIndex>& SharedHelpIndex() const { return m_HelpIndex; }
    void ShareHelpIndex(std::shared_ptr<const THelpIndex> Index);

    const QString& DateFormat() const { return m_DateFormat; }
    void SetDateFormat(const QString& V) { m_DateFormat = V; }
    QChar DateSeparator() const { return m_DateSeparator; }
    void SetDateSeparator(QChar V) { m_DateSeparator = V; }
    const QString& TimeFormat() const { return m_TimeFormat; }
    void SetTimeFormat(const QString& V) { m_TimeFormat = V; }
    QChar TimeSeparator() const { return m_TimeSeparator; }
    void SetTimeSeparator(QChar V) { m_TimeSeparator = V; }
    QChar DecimalSeparator() const { return m_DecimalSeparator; }
    void SetDecimalSeparator(QChar V) { m_DecimalSeparator = V; }
    QChar ThousandSeparator() const { return m_ThousandSeparator; }
    void SetThousandSeparator(QChar V) { m_ThousandSeparator = V; }
    std::uint8_t CurrencyFormat() const { return m_CurrencyFormat; }
    void SetCurrencyFormat(std::uint8_t V) { m_CurrencyFormat = V; }
    std::uint8_t NegCurrFormat() const { return m_NegCurrFormat; }
    void SetNegCurrFormat(std::uint8_t V) { m_NegCurrFormat = V; }

    // 3: no striking; 4: empty fields struck out. Copied to every field.
    std::uint8_t StrikeOut() const { return m_StrikeOut; }
    void SetStrikeOut(std::uint8_t Mode);
    // 1: cross; 3: line. Copied to every field.
    std::uint8_t StrikeOutType() const { return m_StrikeOutType; }
    void SetStrikeOutType(std::uint8_t Type);

    TLayerList& Layers() { return *m_Layers; }
    const TLayerList& Layers() const { return *m_Layers; }
    const TCorrectList& GetCorrections() const { return *m_Corrections; }
    // A copy of List; nullptr clears.
    void SetCorrections(const TStringList* List);

    // --- Settings of the user and the window ----------------------------------------

    const QString& UserCaption() const { return m_UserCaption; }
    void SetUserCaption(const QString& V) { m_UserCaption = V; }
    const QString& ShortUserCaption() const { return m_ShortUserCaption; }
    void SetShortUserCaption(const QString& V) { m_ShortUserCaption = V; }
    // Full: the user's caption when there is one; else the title.
    QString GetDescription(bool Full) const;
    bool UpperCase() const { return m_UpperCase; }
    void SetUpperCase(bool V) { setMarked(m_UpperCase, V); }
    // True: the application's default document font.
    bool FontDef() const { return m_FontDef; }
    void SetFontDefault(bool V) { setMarked(m_FontDef, V); }
    const QString& FontName() const { return m_FontName; }
    void SetFontName(const QString& V) { setMarked(m_FontName, V); }
    // Bit 0 bold, bit 1 italic.
    std::uint8_t FontStyle() const { return m_FontStyle; }
    void SetFontStyle(std::uint8_t V) { setMarked(m_FontStyle, V); }
    TColor FontColor() const { return m_FontColor; }
    void SetFontColor(TColor V) { setMarked(m_FontColor, V); }
    bool OwnFontColor() const { return m_OwnFontColor; }
    void SetOwnFontColor(bool V) { setMarked(m_OwnFontColor, V); }
    const QString& Note() const { return m_Note; }
    // A new note marks the document changed.
    void SetNote(const QString& V);
    bool ReadOnly() const { return m_ReadOnly; }
    void SetReadOnly(bool V) { setMarked(m_ReadOnly, V); }
    // The document window, kept for its own use; nullptr once it is gone.
    QObject* Window() const { return m_Window.data(); }
    void SetWindow(QObject* V) { m_Window = V; }
    // Names of process-wide in-memory files released with the document.
    void AddMemFileName(const QString& Name);
    const TStringList* MemFileNames() const { return m_MemFileNames.get(); }

    // --- A saved document that could not be opened ---------------------------------

    // Its definition was not found or could not be read: the document has no
    // definition and no fields, and keeps the text it was saved with (from its
    // "[Files]" line on), which is written back in place of its data, unchanged.
    bool Unopened() const { return m_Unopened; }
    const QStringList& KeptText() const { return m_KeptText; }
    // The form symbol the kept text names, as it stands there.
    const QString& KeptSymbol() const { return m_KeptSymbol; }
    void SetKeptText(const QStringList& Lines, const QString& Symbol);

    // --- Variables kept with the document -------------------------------------------

    // The list's default for a missing name.
    QVariant GetVariable(const QString& Name) const;
    void SetVariable(const QString& Name, const QVariant& Value);
    void ClearVariables();
    const TVariantList& Variables() const { return *m_Variables; }

    // --- Data text hooks ---------------------------------------------------------------

    TSaveParamsEvent OnSaveParams;
    TLoadParamEvent OnLoadParam;

    // --- Documents of the set --------------------------------------------------------

    // Changes whenever any document gains or loses a main, sub or linked document, takes
    // another alias or goes: what was found by walking the relations holds until then.
    static std::uint64_t RelationStamp();
    void AddMainData(TFormulData* Main);
    void AddSubData(TFormulData* Sub);
    // Both sides forget the link; an empty list goes.
    void RemoveSubData(TFormulData* Sub);
    void UnlinkMainData(TFormulData* Main);
    // One side only.
    void RemoveMainData(TFormulData* Main);
    void DeleteSubData(TFormulData* Sub);
    void DeleteLinkedData(TFormulData* Other);
    int MainDataCount() const;
    TFormulData* GetMainData(int I) const;
    int SubDataCount() const;
    TFormulData* GetSubData(int I) const;
    int LinkedDataCount() const;
    TFormulData* GetLinkedData(int I) const;
    int IndexOfSubData(const TFormulData* Doc) const;
    int IndexOfLinkedData(const TFormulData* Doc) const;
    // Deep goes on through the other main documents of shared attachments.
    // Every document reached from this one through the chosen relations (each one's main
    // documents, then its sub-documents, then its linked ones), once each and not this one,
    // depth first in that order, on a stack of our own: a set may chain thousands of
    // documents. Stops at the first for which Visit returns true, and then returns true.
    enum TRelation { rMain = 1, rSub = 2, rLinked = 4 };
    bool ForEachRelated(int Relations, const std::function<bool(TFormulData*)>& Visit);
    TFormulData* FindSubDataByAlias(const QString& Alias, bool Deep);
    TFormulData* FindLinkedDataByAlias(const QString& Alias);
    // Both ways.
    void AddLinkedData(TFormulData* Other);
    void RemoveLinkedData(TFormulData* Other);
    // The group of linked documents becomes a chain in the order met.
    void ChainLinkedDatas();

    // IDs read from saved data, resolved by the set once all are loaded.
    void AddMainDataID(const QString& ID);
    void AddLinkedDataID(const QString& ID);
    int MainDataIDCount() const;
    int LinkedDataIDCount() const;
    QString GetMainDataID(int I) const;
    QString GetLinkedDataID(int I) const;

    // --- What the document changed of its definition's elements ---------------------

    struct TElementState {
        std::optional<std::uint8_t> DataType;
        std::optional<std::uint8_t> Decimals;
        std::optional<double> RoundUnit;
        bool operator==(const TElementState&) const = default;
    };
    // By the element's index.
    using TElementStates = QHash<int, TElementState>;
    const TElementStates& ElementStates() const { return m_ElementStates; }
    // Takes States in place of its own when they hold the same: documents of a form
    // change the same elements alike.
    void ShareElementStates(const TElementStates& States)
    {
        if (States == m_ElementStates)
            m_ElementStates = States;
    }

    // --- Printed state -----------------------------------------------------------

    double FirstPrintDate() const { return m_FirstPrintDate; }
    void SetFirstPrintDate(double V) { setMarked(m_FirstPrintDate, V); }
    double LastPrintDate() const { return m_LastPrintDate; }
    void SetLastPrintDate(double V) { setMarked(m_LastPrintDate, V); }
    bool IsPrinted() const;
    void SetPrinted(bool Printed);
    bool IsPrintedDeep(bool CheckSelf);
    void SetPrintedDeep(bool SetSelf, bool Printed);

    // --- Captions ---------------------------------------------------------------

    // A caption names its main documents by their captions, which name theirs: a few
    // levels deep, as a crafted chain of thousands would make each caption hold the
    // whole chain.
    QString GetCaption(bool UseOwn);
    QString GetMainDataCaptions();

    // --- Set-transfer text ---------------------------------------------------------

    int TransferMainCount() const override;
    const ISetTransferDocument* TransferMain(int Index) const override;
    int TransferSubCount() const override;
    const ISetTransferDocument* TransferSub(int Index) const override;
    QString TransferAlias() const override;
    QString TransferFormSymbol() const override;
    int TransferFieldCount() const override;
    bool TransferField(int Index, TSetTransferField& Field) const override;

private:
    friend class TFormulDataList;
    // Member takes V; the revision moves on when they differed.
    template <class T> void setMarked(T& Member, const T& V)
    {
        if (Member == V)
            return;
        Member = V;
        MarkDataChanged();
    }
    TFormulField* newField(const QString& Symbol, const QString& SubSymbol, const TFormulField* Template,
                           int PositionNumber, const std::function<void(TFormulField*)>& Prepare);

    QString m_ID;
    bool m_Active = false;
    bool m_ActiveWhileLoading = false;
    bool m_Loading = false;
    int m_UpdateCount = 0;
    QString m_FormSymbol;
    QString m_Alias;
    std::unique_ptr<TVariantList> m_Variables;
    bool m_AcceptUndefinedField = true;
    std::unique_ptr<TAliases> m_Aliases;
    std::unique_ptr<TMainDataIDs> m_MainDataIDs;
    std::unique_ptr<TLinkedDataIDs> m_LinkedDataIDs;
    std::unique_ptr<TMainDatas> m_MainDatas;
    std::unique_ptr<TSubDatas> m_SubDatas;
    std::unique_ptr<TLinkedDatas> m_LinkedDatas;
    bool m_Destroying = false;
    bool m_ResetGuard = false;
    int m_Charset = 0;
    double m_FirstPrintDate = 0;
    double m_LastPrintDate = 0;
    QString m_HelpIndexPage;
    QString m_HelpFileName;
    QString m_HelpDefaultTab;
    std::shared_ptr<const THelpIndex> m_HelpIndex;
    QString m_Test;
    QChar m_TimeSeparator;
    QString m_TimeFormat;
    QChar m_DateSeparator;
    QString m_DateFormat;
    bool m_LinkGuard = false;
    bool m_CaptionGuard = false;
    QString captionAt(bool UseOwn, int Depth);
    QString mainCaptionsAt(int Depth);
    bool m_UpperCase = false;
    bool m_FontDef = true;
    QString m_FontName;
    std::uint8_t m_FontStyle = 0;
    TColor m_FontColor = 0;
    bool m_OwnFontColor = false;
    QString m_Note;
    TFormulDataList* m_DataList = nullptr;
    QPointer<QObject> m_Window;
    QChar m_DecimalSeparator;
    QChar m_ThousandSeparator;
    std::uint8_t m_CurrencyFormat = 3;
    std::uint8_t m_NegCurrFormat = 8;
    bool m_ReadOnly = false;
    std::uint8_t m_StrikeOut = 3;
    std::uint8_t m_StrikeOutType = 1;
    bool m_Changed = false;
    std::uint64_t m_DataRevision = 0;
    TTabsQueue m_TabsQueue;
    std::unique_ptr<TLayerList> m_Layers;
    std::unique_ptr<TCorrectList> m_Corrections;
    std::unique_ptr<TErrorList> m_Errors;
    TFormDefinitionPtr m_Definition;
    // Set while the definition is the document's own and being made.
    std::shared_ptr<TFormDefinition> m_OwnDefinition;
    TElementStates m_ElementStates;
    TElementState* elementState(const TSourceElement& E);
    TFormulFieldList m_Fields;
    QList<TDataLink*> m_DataLinks;
    QString m_Title;
    QString m_ShortTitle;
    QString m_ShortTitle2;
    QString m_UserCaption;
    QString m_ShortUserCaption;
    TFormulField* m_LastChangedField = nullptr;
    std::unique_ptr<TStringList> m_MemFileNames;
    bool m_Unopened = false;
    QStringList m_KeptText;
    QString m_KeptSymbol;
};
