#pragma once
#include <QChar>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "formengine/UFormulDataList.h"
#include "docwindow/UDataFile.h"

class QTimer;
class TAliases;
class TCustomFormulCalc;
class TFormulCalcManager;
class TFormulData;
class TFormulField;
class TLoadBudget;
class TPITFormulCalc;
class TStringList;
struct TBlockKeys;

// A piece of work put off until the current event has returned. It names what
// it acts on by document ID and field symbols, never by address: the document
// may be gone when the call runs.
struct TDeferredCommand {
    int Code = 0;
    QString DocumentID;
    QString Symbol;
    QString SubSymbol;
    std::function<void()> Callback;   // code 2
};

// The document set of one document window without any widget: its documents,
// their calculation manager, the set's file name and changed state, loading,
// recalculation triggers, deferred commands and the undo history of data.
// The window's view hooks itself in through the events below.
class TFormulWindowController : public QObject {
public:
    explicit TFormulWindowController(QObject* Owner = nullptr);
    ~TFormulWindowController() override;
    TFormulWindowController(const TFormulWindowController&) = delete;
    TFormulWindowController& operator=(const TFormulWindowController&) = delete;

    // --- Documents -----------------------------------------------------------------

    // In window order.
    int DocumentCount() const { return int(m_Documents.size()); }
    TFormulData* GetDocument(int I) const;
    int IndexOfDocument(const TFormulData* Data) const;
    TFormulData* FindByID(const QString& ID) const;
    TFormulDataList& DataList() { return m_DataList; }
    TFormulCalcManager& CalcManager() { return *m_CalcManager; }
    TFormulData* ActiveDocument() const;
    void SetActiveDocument(TFormulData* Data);

    // A new empty document at the end of the window's order.
    TFormulData* NewDocument(bool Show);
    // Frees the document and its calculation object.
    void CloseDocument(TFormulData* Data);
    void CloseAllDocuments();

    // The set's data file; empty for a new set.
    QString DataFileName() const;
    void SetDataFileName(const QString& FileName);
    // The data file as the set last read it or a save wrote it.
    TDataFileStamp& DataFileStamp() { return m_FileStamp; }
    bool IsSetChanged() const;
    // Stores the flag and clears every document's changed mark.
    void SetSetChanged(bool Value);

    // --- Loading -------------------------------------------------------------------

    // Lines: a data-transfer text (consumed), else FileName is read as a data file.
    // Within: the load the text is part of (the input file it was read from); none:
    // the file or text is a load of its own.
    // The last LoadDataFile gave back the set it had closed: the user declined to read the
    // file past its size question, and the set is open as it was, its changes unsaved.
    bool SetGivenBack() const { return m_SetGivenBack; }
    // Whether a data-transfer text holds a block of a form this program can open, its
    // definition found. Nothing is read into the set and nobody is asked.
    bool TextNamesKnownForm(const TStringList& Lines);
    bool LoadDataFile(const QString& FileName, bool Add, TStringList* Lines, bool FromFile, bool Show, bool Calc,
                      bool EntryOnly = false, TLoadBudget* Within = nullptr);
    // The number of lines the document used; 0: nothing loaded. What the document
    // takes is charged to Budget, its load's.
    // Keys, when given, gets the block's keys as its reader took them.
    int LoadDocumentText(TFormulData*& Data, const TStringList& Lines, const QString& FileName, TLoadBudget& Budget,
                         TBlockKeys* Keys = nullptr);
    // A load tells of the documents it kept unopened when it ends, in one box per form
    // symbol and reason; off, the caller names them itself (UnopenedReason).
    void SetTellsOfKeptDocuments(bool Value) { m_TellKept = Value; }
    // Why a document was kept unopened; empty for one that opened.
    static QString UnopenedReason(const TFormulData& Data);
    // The document, or nullptr when the definition was not read or is damaged.
    TFormulData* LoadDefinition(const QString& FileName, TFormulData* Data, bool Add, bool Calc, bool Show);
    void PrepareLoadedDocument(TFormulData* Data);
    int BindCalcAndLoadValues(TFormulData* Data, const TStringList& Lines, TLoadBudget& Budget);
    void BindCalcs(const QList<TFormulData*>& Documents);
    void LinkDocuments();
    bool OpenDataFile(const QString& FileName, bool NoQuestion);
    // Body of the New command with the files already chosen.
    bool NewFromDefinitions(const QStringList& FileNames);

    // The whole set as a data-transfer text ("[BEGINDATA]" blocks).
    void SaveAllToLines(TStringList& Lines);
    // A *.PIT transfer file loaded as the window's set in place of its documents:
    // the converter's result (the number of sets; 0 or -1 for an unusable text,
    // which loads nothing). Its text, the blocks its forms are copied into and the
    // documents read are one load of the file (ELoadTooCostly naming it past that).
    int ImportFormSetsFile(const QString& FileName, bool Show, bool Calc);
    // A definition read into Data alone, which stays outside the set (no calculation
    // object is left behind). False when the definition cannot be read.
    bool ReadDefinitionInto(const QString& DefinitionName, TFormulData& Data);

    // --- Recalculation and checks ---------------------------------------------------

    bool CalcAllErrors() const { return m_CalcAllErrors; }
    void SetCalcAllErrors(bool Value);
    // One full pass of Data inside a recalculation bracket.
    void CalculateDocument(TFormulData* Data, QObject* Sender);
    // A value was committed in ChangedField (nullptr: not from an editor).
    void EditorValueChanged(TFormulField* ChangedField);
    // The all-errors menu item toggled to Checked.
    void CalcDocClick(bool Checked);
    // True: go on with the output (no field of the active document is marked wrong, or
    // the person chose to go on).
    bool CheckBeforeOutput();
    void RefreshDocuments(bool Numbered);
    // The next refresh works every caption out anew, reading nothing it kept.
    void ForgetCaptions();
    // The set's documents came, went or were replaced (load, undo, redo, import, a change
    // of forms): captions are worked out again and the view follows (OnStructureChanged).
    void StructureChanged();
    // The status bar's text: the active document's description, and the
    // documents it is attached to.
    QString StatusText() const;
    void DoChangeFormuls();
    void ScheduleMenuUpdate();

    // --- Deferred work --------------------------------------------------------------

    void PostDeferredCommand(TDeferredCommand Command);
    void PostDeferredCommand(int Code, const QString& DocumentID = QString(), const QString& Symbol = QString(),
                             const QString& SubSymbol = QString());
    // Runs what is queued, in posting order; the number run.
    int ProcessDeferredCommands();
    int PendingDeferredCommands() const { return int(m_Deferred.size()); }
    void WMDeferredCommand(const TDeferredCommand& Command);

    // --- Undo of data ---------------------------------------------------------------

    // Kind: QChar() none, UndoBefore and UndoAfter around a structural change
    // (the digits '1' and '2' are taken for them too).
    static constexpr char16_t UndoBefore = 1;
    static constexpr char16_t UndoAfter = 2;
    void AddUndo(const QString& Label, QChar Kind = QChar());
    // One step: its kind mark and label, and the set as it then was in pieces: a block of the
    // set's lines around a change of its structure, else each document's data in window order.
    // A data step after another data step of the same documents holds only the documents it
    // changed (Places, their window places, with their Pieces); the others are as that step
    // has them. A piece that reads as in an earlier step is that step's, shared.
    struct TUndoEntry {
        QString Head;
        QStringList Pieces;
        QList<int> Places;
        bool Whole = true;
        std::uint64_t Serial = 0;
    };
    // The history as it stands; a command that added to it and then failed puts it back,
    // leaving no step that would undo nothing.
    struct TUndoState {
        QList<TUndoEntry> List;
        int Index = -1;
    };
    TUndoState UndoState() const { return {m_UndoList, m_UndoIndex}; }
    void RestoreUndoState(const TUndoState& State);
    // Change adds, removes, attaches or detaches documents: the whole set before and after
    // it is one step, so that undo and redo put the links back with the values. A Change
    // that answers false leaves the history as it was.
    bool StructuralStep(const QString& Label, const std::function<bool()>& Change);
    void ClearUndo();
    void Undo();
    void Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    // The label for the menu caption; empty when none.
    QString UndoLabel() const;
    int UndoIndex() const { return m_UndoIndex; }
    int UndoCount() const { return int(m_UndoList.size()); }
    // The step as one text: its head, "=" and its pieces joined by line breaks.
    QString UndoEntry(int I) const;
    // The label of step I, without copying the set it holds.
    QString UndoLabelAt(int I) const;
    bool Restoring() const { return m_Restoring; }
    void RestoreUndoEntry();
    // Lines of the whole set (as SaveAllToLines gives them) loaded in place of the open
    // documents, as a set the window held before: nothing is asked or reported, the
    // set's file name stays.
    void ReloadSet(const QStringList& Lines);
    // The undo timer fired: one entry for the burst of changes.
    void UndoTimerFired();
    static QString UndoLabelOf(const QString& Entry);
    static constexpr int MaxUndoEntries = 26;
    // Besides their number, the steps are bounded by what they hold: the oldest go first,
    // the current one stays.
    static constexpr qsizetype DefaultUndoBytesLimit = qsizetype(64) << 20;
    void SetUndoBytesLimit(qsizetype Bytes) { m_UndoBytesLimit = Bytes; }
    // What the history holds: every piece once, however many steps share it.
    qsizetype UndoBytes() const;

    // --- Events of the view ------------------------------------------------------------

    std::function<void(TFormulWindowController*)> OnChangeFormuls;
    std::function<void(TFormulWindowController*)> OnMenuUpdate;
    std::function<void(TFormulWindowController*)> OnStructureChanged;
    // The status text changed (after every refresh of the documents).
    std::function<void(TFormulWindowController*)> OnStatusChanged;
    std::function<void(TFormulWindowController*, const QString&)> OnLoadFileError;
    // A data file about to be read has closed the set it replaces, before the reading can
    // tell the user anything.
    std::function<void(TFormulWindowController*)> OnSetClosedForFile;
    // The set closed for a file (OnSetClosedForFile) came back: the user declined to read
    // the file in whole, or stopped its reading.
    std::function<void(TFormulWindowController*)> OnSetGivenBack;
    // A load shown in the window has read Done of its Total documents (Calculating: has
    // calculated them). False stops it: the window's set, its file name, its changed state
    // and its undo history stay as they were before the load, and the load answers false.
    std::function<bool(bool Calculating, qint64 Done, qint64 Total)> OnLoadProgress;
    // A data file of a kind this program does not accept.
    TDataFileDedicationHandler OnDedication;
    // The definitions dialog: the chosen file, empty when cancelled.
    std::function<QString(const QString& Title, const QString& ProposedName)> OnSelectDefinitionFile;
    // False when an open editor cannot commit its content.
    std::function<bool()> OnEditorsCanClose;
    // The save question before the set is replaced; false: the user cancelled.
    std::function<bool()> OnQuerySaveChanges;
    std::function<void(TFormulData*, bool Show)> OnDocumentCreated;
    // The documents a load read, holding the values as they were given, just before the
    // load calculates them.
    std::function<void(const QList<TFormulData*>&)> OnLoadedBeforeCalc;
    // Many documents are about to come or go at once (true: a load, the set closing) and
    // are done (false): the view may put off until then what it would redo for each.
    // A batch inside another is part of it.
    std::function<void(bool Begin)> OnDocumentsBatch;
    std::function<void(TFormulData*)> OnDocumentClosing;
    // The document has left the set; the handler may keep it (moving it away).
    std::function<void(std::unique_ptr<TFormulData>&)> OnDocumentReleased;
    // Codes the view handles itself (5, 7, 8, 10).
    std::function<void(int Code)> OnViewCommand;

private:
    std::unique_ptr<class QIODevice> openDefinitionContainer(const QString& FileName);
    static struct TDefinitionFileStamp definitionFileStamp(const QString& FileName);
    QString findDefinitionFile(const QString& ProjectFileName, const QString& ProjectSymbol);
    // The same without asking the user.
    QString lookUpDefinitionFile(const QString& ProjectFileName, const QString& ProjectSymbol);
    bool refuseIfAlreadyOpen(const QList<TFormulData*>& Loaded);
    // The steps of LoadDataFile: the blocks of a text or the records of a file read into
    // new documents (a file holding a definition opens as one: its result is given),
    // the documents read joining the set, and the views refreshed at the end.
    bool readDataBlocks(TStringList& Lines, const QString& FileName, bool Show, TFormulDataList& Reading,
                        QList<TFormulData*>& Loaded, TLoadBudget& Budget);
    std::optional<bool> readDataFileRecords(const QString& FileName, bool Add, bool Calc, bool Show,
                                            TFormulDataList& Reading, QList<TFormulData*>& Loaded,
                                            TLoadBudget& Budget);
    void joinLoadedDocuments(const QList<TFormulData*>& Loaded, bool Add, bool Calc, bool EntryOnly);
    bool finishLoad(bool Result);
    // Asks whether a load past its limit of the file named goes on without one.
    static bool mayReadPastLimit(const QString& LoadName, qint64 Limit);
    // A step of a load shown in the window told to OnLoadProgress; a stop raises
    // ELoadStopped, which the load takes back.
    struct ELoadStopped {};
    void loadStep(bool Calculating, qint64 Done, qint64 Total);
    qint64 m_LoadTotal = 0;   // documents the load in progress reads, as far as known
    qint64 m_LoadDone = 0;
    bool m_LoadStopped = false;
    class TDocumentsBatch;
    // Data gives way to a document without a view that keeps the block's text
    // unopened, with the reason, told when the load ends. The lines the block used.
    int keepUnopened(TFormulData*& Data, const TStringList& Lines, const QString& Reason);
    // The boxes for the documents the load kept unopened that are still in the set.
    void tellKeptDocuments();
    // The set's lines in the blocks of a structural step.
    QStringList snapshotLines();
    // A data step of the documents as they are now: what changed since the data step the
    // documents were last taken for, or all of them. False: no step to add.
    bool takeDataStep(TUndoEntry& Entry);
    // Entry's data put into the documents: only those that differ when the history knows
    // how the documents stand, else every one by its ID.
    void restoreDataStep(int Entry);
    bool takenMatchesSet() const;
    void takeAll(const QStringList& Pieces, std::uint64_t Serial);
    QString pieceAt(int Entry, int Place) const;
    QStringList wholePieces(int Entry) const;
    int indexOfStep(std::uint64_t Serial) const;
    void dropOldestStep();
    void applyDisplaySettings(TFormulData* Data);
    // The captions brought up to what the set reads now: the documents whose captions'
    // inputs moved, and the runs of equal texts they leave or join, are worked out again;
    // the whole set when its documents, their links or the numbering changed.
    void refreshCaptions(bool Numbered);
    // False when the set must be worked out whole; else the documents (places) whose
    // own inputs moved. The documents whose data moved give their own captions again.
    bool captionInputsMoved(bool Numbered, std::vector<int>& Moved);
    void workOutCaptions(bool Numbered);
    void workOutCaptionsOf(const std::vector<int>& Moved);
    // The steps of LoadDefinition: each record of the container, a document's
    // definition block and a help block attached to documents (the block being read
    // is the load's), and the documents' binding.
    struct TDefinitionLoad;
    void readDefinitionRecord(TDefinitionLoad& Load, const QByteArray& Payload, const QString& RecordName,
                              bool Damaged, bool SecondPass, int RecordIndex);
    void readDocumentDefinition(TDefinitionLoad& Load, const QString& RecordName, bool Damaged, int RecordIndex);
    void readAttachedHelp(TDefinitionLoad& Load, const QByteArray& Payload, const QString& RecordName,
                          bool SecondPass, int RecordIndex);
    void finishLoadedDefinition(TDefinitionLoad& Load, bool Calc);
    // The document's calculation object, made and registered with the manager when it
    // has none. The controller owns it until the document closes or is freed.
    TPITFormulCalc* bindCalc(TFormulData* Data);
    void freeCalc(const TFormulData* Data);

    std::vector<std::unique_ptr<TFormulData>> m_Documents;
    TFormulDataList m_DataList;
    std::unique_ptr<TFormulCalcManager> m_CalcManager;
    // The one owner of the documents' calculation objects (the manager only knows them);
    // declared after the documents and the manager, so they go first.
    struct TOwnedCalc {
        std::unique_ptr<TPITFormulCalc> Calc;
        QMetaObject::Connection DataGone;
    };
    std::unordered_map<const TFormulData*, TOwnedCalc> m_Calcs;
    TFormulData* m_Active = nullptr;
    QString m_FileName;
    TDataFileStamp m_FileStamp;
    bool m_SetChanged = false;
    bool m_CalcAllErrors = false;
    bool m_LoadShow = false;   // Show of the load in progress
    bool m_ReadingSet = false;   // a data file's documents are being read
    bool m_TellKept = true;
    QList<TFormulData*> m_KeptInLoad;
    // Blocks of texts are numbered on from one load to the next: a batch reads its input
    // set by set.
    int m_BlocksRead = 0;
    int m_BatchDepth = 0;   // batches of documents open inside each other
    QList<TDeferredCommand> m_Deferred;
    bool m_DeferredPosted = false;
    QList<TUndoEntry> m_UndoList;
    int m_UndoIndex = -1;
    std::uint64_t m_UndoSerial = 0;
    // The documents in window order as the data step m_TakenStep holds them, each with its
    // revision when its text was known to be that step's piece (0: not known since). A
    // document whose revision still stands is not written again to be compared.
    struct TTaken {
        QPointer<TFormulData> Document;
        std::uint64_t Revision = 0;
        QString Piece;
    };
    std::vector<TTaken> m_Taken;
    std::uint64_t m_TakenStep = 0;
    // What each caption was last worked out from, in window order, and what it came to.
    // Captions are numbered across the set in four steps (the top documents' short and long
    // captions, then all documents'), each step numbering the runs of equal texts.
    struct TCaptionInputs {
        // Pointers that turn null when their object dies: a later one at the same address
        // is never taken for it.
        QPointer<TFormulData> Document;
        QPointer<TCustomFormulCalc> Calc;
        std::uint64_t Revision = 0;
        QString Own;   // the document's caption of itself: its calculation's, else its data's
        QString OwnShort;
        QString Title;
        QString ShortTitle;
        const TAliases* Aliases = nullptr;   // the document's own, which lives as long as it
        bool Top = false;                    // takes part in the first two steps
        std::array<QString, 4> Text;         // each step's text of it, before numbering
        std::array<QString, 4> Given;        // and what the step gave it
    };
    std::vector<TCaptionInputs> m_CaptionInputs;
    // Each step's texts as numbered: case-insensitively sorted, equal ones in window order,
    // each with its document's place.
    std::array<std::vector<std::pair<QString, int>>, 4> m_CaptionOrder;
    std::uint64_t m_CaptionRelations = 0;
    int m_CaptionTopLevel = -1;
    bool m_CaptionsNumbered = false;
    qsizetype m_UndoBytesLimit = DefaultUndoBytesLimit;
    bool m_Restoring = false;
    bool m_SetGivenBack = false;
    QTimer* m_UndoTimer = nullptr;
};
