/*
 * Keeps the ordered set of documents of one window, pairs each with a calculation object on demand
 * and drives recalculation, captions and status text after a change. A committed value goes
 * through EditorValueChanged: the active document is calculated, the captions are refreshed and a
 * short timer is started for the undo entry. A change of the set goes through StructureChanged,
 * which tells the calculation manager before captions and view follow. Work that must wait for the
 * current event goes into a queue emptied by one queued call. The view takes part only through
 * optional callbacks, each tested before it is called.
 */
#include "docwindow/UFormulWindowController.h"
#include "docwindow/UFormulWindowController_Shared.h"
#include "foundation/UCommand.h"

#include <QScopeGuard>
#include <QTimer>

#include <algorithm>

#include "docwindow/UDataFile.h"
#include "formengine/UDataContract.h"
#include "formengine/UDataText.h"
#include "formengine/UFieldFaults.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "foundation/TStringList.h"
#include "platform/Questions.h"

using namespace Qt::StringLiterals;

TFormulWindowController::TFormulWindowController(QObject* Owner)
    : QObject(Owner), m_CalcManager(std::make_unique<TFormulCalcManager>())
{
    m_UndoTimer = new QTimer(this);
    m_UndoTimer->setSingleShot(true);
    // Starting a running timer restarts its 10 ms: changes at 0, 4 and 9 ms give one timeout, at
    // about 19 ms.
    m_UndoTimer->setInterval(10);
    connectCommand(m_UndoTimer, &QTimer::timeout, this, [this] { UndoTimerFired(); });
}

TFormulWindowController::~TFormulWindowController()
{
    // Closing calls the view's handlers and uses the calculation map, so it is done while all
    // members still exist.
    CloseAllDocuments();
}

// --- Documents ------------------------------------------------------------------------

TFormulData* TFormulWindowController::GetDocument(int I) const
{
    return I >= 0 && I < DocumentCount() ? m_Documents[size_t(I)].get() : nullptr;
}

int TFormulWindowController::IndexOfDocument(const TFormulData* Data) const
{
    for (int i = 0; i < DocumentCount(); ++i)
        if (m_Documents[size_t(i)].get() == Data)
            return i;
    return -1;
}

TFormulData* TFormulWindowController::FindByID(const QString& ID) const
{
    for (const auto& d : m_Documents)
        if (d->ID() == ID)
            return d.get();
    return nullptr;
}

TFormulData* TFormulWindowController::ActiveDocument() const
{
    // With nothing chosen the first document counts as active; an empty set gives nullptr.
    return m_Active ? m_Active : GetDocument(0);
}

void TFormulWindowController::SetActiveDocument(TFormulData* Data)
{
    // A pointer that is null or not in the set clears the choice, so m_Active never takes a
    // document from outside. The pointer is only compared, not read.
    m_Active = IndexOfDocument(Data) >= 0 ? Data : nullptr;
}

TFormulData* TFormulWindowController::NewDocument(bool Show)
{
    auto doc = std::make_unique<TFormulData>();
    doc->SetWindow(this);
    // The user's captions travel in the document's parameter block, in a batch run too.
    using datacontract::TKey;
    doc->OnSaveParams = [](TFormulData* D, TStringList* Lines) {
        const QString uc = D->GetVariable(u"UserCaption"_s).toString();
        const QString usc = D->GetVariable(u"ShortUserCaption"_s).toString();
        if (!uc.isEmpty())
            Lines->Add(datacontract::KeyLine(TKey::UserCaption, uc));
        if (!usc.isEmpty())
            Lines->Add(datacontract::KeyLine(TKey::ShortUserCaption, usc));
    };
    // Keys are matched without regard to case; any other key is left untouched.
    doc->OnLoadParam = [](TFormulData* D, QString& Key, QString& Value) {
        if (Key.compare(datacontract::Name(TKey::UserCaption), Qt::CaseInsensitive) == 0)
            D->SetVariable(u"UserCaption"_s, Value);
        else if (Key.compare(datacontract::Name(TKey::ShortUserCaption), Qt::CaseInsensitive) == 0)
            D->SetVariable(u"ShortUserCaption"_s, Value);
    };
    // Taken before the move, which leaves doc empty. The document is in the list before
    // OnDocumentCreated runs, so the handler can find it there.
    TFormulData* d = doc.get();
    m_Documents.push_back(std::move(doc));
    if (OnDocumentCreated)
        OnDocumentCreated(d, Show);
    return d;
}

// The order matters: the view hears of the closing while the document is still in the set with its
// calculation object, then that object is freed before the document it was made for.
// OnDocumentClosing must leave the documents up to this one in place, because the index is found
// before it runs.
void TFormulWindowController::CloseDocument(TFormulData* Data)
{
    const int i = IndexOfDocument(Data);
    if (i < 0)
        return;
    if (OnDocumentClosing)
        OnDocumentClosing(Data);
    freeCalc(Data);
    if (m_Active == Data)
        m_Active = nullptr;
    // Ownership is moved out first, so erase removes only an empty slot and the handler sees a set
    // without the document. If the handler takes the pointer, the reset below frees nothing.
    std::unique_ptr<TFormulData> doc = std::move(m_Documents[size_t(i)]);
    m_Documents.erase(m_Documents.begin() + i);
    if (OnDocumentReleased)
        OnDocumentReleased(doc);
    doc.reset();
}

void TFormulWindowController::CloseAllDocuments()
{
    if (m_Documents.empty())
        return;
    const TDocumentsBatch batch(*this);
    // Going from the back, erase shifts no other document: of three, places 2, 1 and 0 go in turn.
    while (!m_Documents.empty())
        CloseDocument(m_Documents.back().get());
}

QString TFormulWindowController::DataFileName() const
{
    return m_FileName;
}

void TFormulWindowController::SetDataFileName(const QString& FileName)
{
    m_FileName = FileName;
}

bool TFormulWindowController::IsSetChanged() const
{
    if (m_SetChanged)
        return true;
    return std::any_of(m_Documents.begin(), m_Documents.end(), [](const auto& d) { return d->Changed(); });
}

void TFormulWindowController::SetSetChanged(bool Value)
{
    // After a call with true, IsSetChanged answers true through this flag alone, since the
    // documents' own marks are cleared.
    m_SetChanged = Value;
    for (const auto& d : m_Documents)
        d->SetChanged(false);
}

TPITFormulCalc* TFormulWindowController::bindCalc(TFormulData* Data)
{
    // Makes an empty entry when there is none; the reference stays valid even if the map grows, as
    // unordered_map does not move its elements.
    TOwnedCalc& owned = m_Calcs[Data];
    if (!owned.Calc) {
        owned.Calc.reset(m_CalcManager->CreateCalc(nullptr, Data, false));
        // A document freed by its holder takes its object with it.
        owned.DataGone = connect(Data, &QObject::destroyed, this, [this, Data] { freeCalc(Data); });
    }
    return owned.Calc.get();
}

// Uses the document only as a key and never reads through it, so it can also run from the
// destroyed signal, when the document is already being torn down.
void TFormulWindowController::freeCalc(const TFormulData* Data)
{
    const auto it = m_Calcs.find(Data);
    if (it == m_Calcs.end())
        return;
    // Moved out so that the entry is gone from the map before the calculation object dies at the
    // end of this method.
    TOwnedCalc owned = std::move(it->second);
    m_Calcs.erase(it);
    disconnect(owned.DataGone);
}

void TFormulWindowController::SaveAllToLines(TStringList& Lines)
{
    std::vector<TFormulData*> docs;
    for (const auto& d : m_Documents)
        docs.push_back(d.get());
    SaveSetToStrings(docs, Lines, false, false, false);
}

// --- Recalculation and checks ----------------------------------------------------------

void TFormulWindowController::SetCalcAllErrors(bool Value)
{
    m_CalcAllErrors = Value;
}

void TFormulWindowController::CalculateDocument(TFormulData* Data, QObject* Sender)
{
    TCustomFormulCalc* calc = m_CalcManager->CalcOfData(Data);
    if (!calc)
        return;
    // Lives to the end of the method, so the whole pass lies inside the bracket.
    RecalcBracket bracket(*calc->CalcManager());
    calc->Calculate(TCalcSender(Sender), false, m_CalcAllErrors, true, false);
}

// Works on the active document, whichever field is passed. With a null field nothing is
// calculated, but captions are still refreshed and the undo timer started; without a calculation
// object none of this happens.
void TFormulWindowController::EditorValueChanged(TFormulField* ChangedField)
{
    TCustomFormulCalc* calc = m_CalcManager->CalcOfData(ActiveDocument());
    if (!calc)
        return;
    if (ChangedField) {
        RecalcBracket bracket(*m_CalcManager);
        calc->ResetState();
        calc->Calculate(TCalcSender(ChangedField), false, m_CalcAllErrors, true, false);
    }
    RefreshDocuments(true);
    // Values put back by undo or redo must not be recorded as new steps.
    if (!m_Restoring)
        m_UndoTimer->start();
}

void TFormulWindowController::CalcDocClick(bool Checked)
{
    TFormulData* active = ActiveDocument();
    // Tested before the flag is stored: without a calculation object the all-errors setting stays
    // as it was.
    if (!m_CalcManager->CalcOfData(active))
        return;
    SetCalcAllErrors(Checked);
    CalculateDocument(active, nullptr);
}

bool TFormulWindowController::CheckBeforeOutput()
{
    TFormulData* active = ActiveDocument();
    if (!active || FieldFaults(*active).empty())
        return true;
    // The question asks whether to go back to editing, so Yes stops the output (false) and No lets
    // it go on (true).
    return Questions::ask(u"UWAGA ! Wykryto błędy. Czy powrócić do edycji danych ?"_s, kCaption,
                          Questions::Button::Yes | Questions::Button::No, Questions::Button::Yes,
                          Questions::Kind::Warning) != Questions::Button::Yes;
}

void TFormulWindowController::RefreshDocuments(bool Numbered)
{
    // Each document read would number all read before it again: the set is numbered once,
    // when its reading ends.
    if (m_ReadingSet)
        return;
    // Captions change no link: the set's top documents are counted once, not per caption.
    m_DataList.FreezeTopLevelCount(true);
    // Thaws the count on every way out, an exception from refreshCaptions included.
    const auto thaw = qScopeGuard([this] { m_DataList.FreezeTopLevelCount(false); });
    refreshCaptions(Numbered);

    if (OnStatusChanged)
        OnStatusChanged(this);
}

QString TFormulWindowController::StatusText() const
{
    TFormulData* active = ActiveDocument();
    if (!active)
        return QString();
    // A description holds names from the data: the line shows a readable part of each.
    QString text = ReadablePart(active->GetDescription(true));
    if (active->MainDataCount() > 0) {
        QStringList mains;
        for (int i = 0; i < active->MainDataCount(); ++i)
            mains << ReadablePart(active->GetMainData(i)->GetDescription(true));
        // Document A attached to B and C reads "A do: B, C".
        text += u" do: "_s + mains.join(u", "_s);
    }
    return text;
}

void TFormulWindowController::StructureChanged()
{
    DoChangeFormuls();
    // Documents may have come with other definitions: nothing kept is read.
    ForgetCaptions();
    RefreshDocuments(true);
    if (OnStructureChanged)
        OnStructureChanged(this);
    ScheduleMenuUpdate();
}

void TFormulWindowController::DoChangeFormuls()
{
    m_CalcManager->FormulsChanged();
    if (OnChangeFormuls)
        OnChangeFormuls(this);
}

void TFormulWindowController::ScheduleMenuUpdate()
{
    if (OnMenuUpdate)
        OnMenuUpdate(this);
}

// --- Deferred work ------------------------------------------------------------------------

void TFormulWindowController::PostDeferredCommand(TDeferredCommand Command)
{
    m_Deferred << std::move(Command);
    // One queued call serves the whole queue: three commands posted during one event give one call
    // that runs all three.
    if (m_DeferredPosted)
        return;
    m_DeferredPosted = true;
    QMetaObject::invokeMethod(this, GuardCommand([this] { ProcessDeferredCommands(); }), Qt::QueuedConnection);
}

void TFormulWindowController::PostDeferredCommand(int Code, const QString& DocumentID, const QString& Symbol,
                                                  const QString& SubSymbol)
{
    TDeferredCommand c;
    c.Code = Code;
    c.DocumentID = DocumentID;
    c.Symbol = Symbol;
    c.SubSymbol = SubSymbol;
    PostDeferredCommand(std::move(c));
}

int TFormulWindowController::ProcessDeferredCommands()
{
    // Cleared before the loop, so a command posted while another runs asks for a new call. The
    // loop may already have run it by then, and that call finds the queue empty and returns 0.
    m_DeferredPosted = false;
    int run = 0;
    while (!m_Deferred.isEmpty()) {
        // Taken off the queue before it runs, so a nested call does not run it again.
        const TDeferredCommand c = m_Deferred.takeFirst();
        WMDeferredCommand(c);
        ++run;
    }
    return run;
}

void TFormulWindowController::WMDeferredCommand(const TDeferredCommand& Command)
{
    switch (Command.Code) {
    case 2:
        if (Command.Callback)
            Command.Callback();
        break;
    case 3:
        CheckBeforeOutput();
        break;
    case 4:
        // The ID is looked up only now; when no calculation object is found for it, the command is
        // dropped silently.
        if (TCustomFormulCalc* calc = m_CalcManager->CalcOfData(FindByID(Command.DocumentID)))
            calc->RunFieldProc(Command.Symbol, Command.SubSymbol);
        break;
    case 5:
    case 7:
    case 8:
    case 10:
        if (OnViewCommand)
            OnViewCommand(Command.Code);
        break;
    default:
        break;
    }
}
