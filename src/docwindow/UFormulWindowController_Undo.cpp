#include "docwindow/UFormulWindowController.h"

#include <QHash>
#include <QScopedValueRollback>
#include <QStringList>
#include <QTimer>

#include <unordered_set>

#include "formengine/UDataText.h"
#include "formengine/UFormulData.h"
#include "foundation/TStringList.h"

using namespace Qt::StringLiterals;

namespace {

const QChar kBefore(TFormulWindowController::UndoBefore);
const QChar kAfter(TFormulWindowController::UndoAfter);
const QString kBreak = u"\r\n"_s;

// An entry of the whole set around a change of its structure.
bool isStructural(const QString& Head)
{
    return Head.startsWith(kBefore) || Head.startsWith(kAfter);
}

bool isStructural(const TFormulWindowController::TUndoEntry& Entry)
{
    return isStructural(Entry.Head);
}

bool samePieces(const QStringList& A, const QStringList& B)
{
    if (A.size() != B.size())
        return false;
    for (qsizetype i = 0; i < A.size(); ++i)
        if (A[i].constData() != B[i].constData() && A[i] != B[i])
            return false;
    return true;
}

// Pieces that read as one of Earlier become that one, shared; the others are kept without
// room to spare.
void shareWith(QStringList& Pieces, const QStringList& Earlier)
{
    QHash<QStringView, qsizetype> index;   // made at the first piece not found in its place
    for (qsizetype i = 0; i < Pieces.size(); ++i) {
        QString& piece = Pieces[i];
        if (i < Earlier.size() && Earlier[i] == piece) {
            piece = Earlier[i];
            continue;
        }
        if (index.isEmpty())
            for (qsizetype j = 0; j < Earlier.size(); ++j)
                index.insert(QStringView(Earlier[j]), j);
        if (const auto found = index.constFind(QStringView(piece)); found != index.cend())
            piece = Earlier[*found];
        else
            piece.squeeze();
    }
}

}   // namespace

// --- Undo of data ----------------------------------------------------------------------------

// A data step holds each document's data; a structural one the set's lines, a block to a piece.
QStringList TFormulWindowController::snapshotLines(QChar Kind)
{
    QStringList pieces;
    if (Kind.isNull()) {
        for (const auto& d : m_Documents) {
            TStringList text;
            SaveAllDataToStrings(*d, &text, true, false, false, true);
            pieces << text.CommaText();
        }
        return pieces;
    }
    TStringList set;
    SaveAllToLines(set);
    QString block;
    for (int i = 0; i < set.Count(); ++i) {
        if (set[i] == u"[BEGINDATA]"_s && !block.isEmpty()) {
            pieces << block;
            block.clear();
        }
        if (!block.isEmpty())
            block += kBreak;
        block += set[i];
    }
    pieces << block;
    return pieces;
}

void TFormulWindowController::AddUndo(const QString& Label, QChar Kind)
{
    if (m_Restoring)
        return;
    if (Kind == u'1')
        Kind = kBefore;
    else if (Kind == u'2')
        Kind = kAfter;
    // The redo tail goes before trimming: trimming first can push the index
    // below the start and wipe the whole history.
    if (m_UndoIndex < 0) {
        m_UndoIndex = -1;
        m_UndoList.clear();
    } else {
        while (m_UndoList.size() > m_UndoIndex + 1)
            m_UndoList.removeLast();
    }
    TUndoEntry entry{(Kind.isNull() ? QString() : QString(Kind)) + Label, snapshotLines(Kind)};
    // Shared with the latest step that holds the set in the same pieces.
    for (qsizetype i = m_UndoList.size() - 1; i >= 0; --i)
        if (isStructural(m_UndoList[i]) == isStructural(entry)) {
            shareWith(entry.Pieces, m_UndoList[i].Pieces);
            break;
        }
    if (!m_UndoList.isEmpty() && m_UndoList.last().Head == entry.Head
        && samePieces(m_UndoList.last().Pieces, entry.Pieces))
        return;
    // A snapshot of data that has not changed since the last step is no step of its own.
    if (Kind.isNull() && Label.isEmpty() && !m_UndoList.isEmpty() && !isStructural(m_UndoList.last())
        && samePieces(m_UndoList.last().Pieces, entry.Pieces))
        return;
    m_UndoList << std::move(entry);
    m_UndoIndex = int(m_UndoList.size()) - 1;
    const auto dropOldest = [this] {
        m_UndoList.removeFirst();
        --m_UndoIndex;
        if (!m_UndoList.isEmpty() && m_UndoList.first().Head.startsWith(kAfter) && m_UndoList.size() > 1) {
            m_UndoList.removeFirst();
            --m_UndoIndex;
        }
    };
    while (m_UndoList.size() > MaxUndoEntries)
        dropOldest();
    while (m_UndoIndex > 0 && UndoBytes() > m_UndoBytesLimit)
        dropOldest();
    // Every step taken is offered at once by the undo command, whoever took it.
    ScheduleMenuUpdate();
}

qsizetype TFormulWindowController::UndoBytes() const
{
    std::unordered_set<const QChar*> held;
    qsizetype bytes = 0;
    for (const TUndoEntry& e : m_UndoList) {
        bytes += qsizetype(sizeof(TUndoEntry)) + e.Head.size() * qsizetype(sizeof(QChar))
                 + e.Pieces.size() * qsizetype(sizeof(QString));
        for (const QString& piece : e.Pieces)
            if (held.insert(piece.constData()).second)
                bytes += piece.size() * qsizetype(sizeof(QChar));
    }
    return bytes;
}

void TFormulWindowController::ClearUndo()
{
    m_UndoList.clear();
    m_UndoIndex = -1;
    AddUndo(QString());
}

bool TFormulWindowController::CanUndo() const
{
    return !m_Documents.empty() && !m_UndoList.isEmpty() && m_UndoIndex > 0;
}

bool TFormulWindowController::CanRedo() const
{
    return !m_Documents.empty() && m_UndoIndex < int(m_UndoList.size()) - 1;
}

QString TFormulWindowController::UndoLabelOf(const QString& Entry)
{
    // The entry holds the whole set after its label: nothing of that is copied.
    const qsizetype end = Entry.indexOf(u'=');
    QString label = end < 0 ? Entry : Entry.left(end);
    if (label.startsWith(kBefore) || label.startsWith(kAfter))
        label.remove(0, 1);
    return label;
}

QString TFormulWindowController::UndoLabelAt(int I) const
{
    if (I < 0 || I >= m_UndoList.size())
        return QString();
    const QString& head = m_UndoList[I].Head;
    return isStructural(head) ? head.mid(1) : head;
}

QString TFormulWindowController::UndoEntry(int I) const
{
    if (I < 0 || I >= m_UndoList.size())
        return QString();
    return m_UndoList[I].Head + u'=' + m_UndoList[I].Pieces.join(kBreak);
}

QString TFormulWindowController::UndoLabel() const
{
    return CanUndo() ? UndoLabelAt(m_UndoIndex) : QString();
}

void TFormulWindowController::Undo()
{
    if (m_UndoIndex <= 0)
        return;
    // A field editor that cannot commit cancels the step before anything moves.
    if (OnEditorsCanClose && !OnEditorsCanClose())
        return;
    --m_UndoIndex;
    const bool structural = isStructural(m_UndoList[m_UndoIndex]);
    RestoreUndoEntry();
    if (m_UndoList[m_UndoIndex].Head.startsWith(kBefore) && m_UndoIndex > 0)
        --m_UndoIndex;
    CalcDocClick(m_CalcAllErrors);
    // Captions and the status line show the data as they now are.
    if (structural)
        StructureChanged();
    else
        RefreshDocuments(true);
    ScheduleMenuUpdate();
}

void TFormulWindowController::Redo()
{
    int next = m_UndoIndex + 1;
    if (next >= m_UndoList.size())
        return;
    // A "before" entry left last by a failed command has no "after" to go to.
    if (m_UndoList[next].Head.startsWith(kBefore)) {
        if (next + 1 >= m_UndoList.size())
            return;
        ++next;
    }
    if (OnEditorsCanClose && !OnEditorsCanClose())
        return;
    m_UndoIndex = next;
    RestoreUndoEntry();
    CalcDocClick(m_CalcAllErrors);
    if (isStructural(m_UndoList[m_UndoIndex]))
        StructureChanged();
    else
        RefreshDocuments(true);
    ScheduleMenuUpdate();
}

void TFormulWindowController::RestoreUndoEntry()
{
    if (m_UndoIndex < 0 || m_UndoList.isEmpty())
        return;
    const QScopedValueRollback restoring(m_Restoring, true);
    const TUndoEntry entry = m_UndoList[m_UndoIndex];
    if (isStructural(entry)) {
        QStringList lines;
        for (const QString& block : entry.Pieces)
            lines << block.split(kBreak);
        ReloadSet(lines);
    } else {
        const QStringList& lines = entry.Pieces;
        for (int i = int(lines.size()) - 1; i >= 0; --i) {
            TStringList text;
            text.SetCommaText(lines[i]);
            if (TFormulData* d = FindByID(text.Values(u"ID"_s)))
                LoadDataFromStrings(*d, &text, false, false, true);
        }
    }
    // Loading clears the documents' changed marks, yet the set's file stays the same and the
    // data put back may differ from it: closing must still ask.
    m_SetChanged = true;
}

void TFormulWindowController::ReloadSet(const QStringList& Lines)
{
    const QScopedValueRollback restoring(m_Restoring, true);
    const QString fileName = m_FileName;
    TStringList set;
    set.AddStrings(Lines);
    LoadDataFile(QString(), false, &set, false, true, true);
    m_FileName = fileName;
}

void TFormulWindowController::RestoreUndoState(const TUndoState& State)
{
    m_UndoList = State.List;
    m_UndoIndex = State.Index;
    ScheduleMenuUpdate();
}

bool TFormulWindowController::StructuralStep(const QString& Label, const std::function<bool()>& Change)
{
    const TUndoState history = UndoState();
    AddUndo(Label, QChar(UndoBefore));
    const bool done = Change();
    if (done)
        AddUndo(Label, QChar(UndoAfter));
    else
        RestoreUndoState(history);
    return done;
}

void TFormulWindowController::UndoTimerFired()
{
    m_UndoTimer->stop();
    AddUndo(QString());
}
