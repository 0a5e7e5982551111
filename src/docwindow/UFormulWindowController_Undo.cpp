#include "docwindow/UFormulWindowController.h"

#include <QHash>
#include <QScopedValueRollback>
#include <QStringList>
#include <QTimer>

#include <algorithm>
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

namespace {

// A document's data as a data step holds it: one comma text.
QString documentPiece(TFormulData& Data)
{
    TStringList text;
    SaveAllDataToStrings(Data, &text, true, false, false, true);
    QString piece = text.CommaText();
    piece.squeeze();
    return piece;
}

void loadPiece(TFormulData& Data, const QString& Piece)
{
    TStringList text;
    text.SetCommaText(Piece);
    LoadDataFromStrings(Data, &text, false, false, true);
}

}   // namespace

// A structural step holds the set's lines, a block to a piece.
QStringList TFormulWindowController::snapshotLines()
{
    QStringList pieces;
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

int TFormulWindowController::indexOfStep(std::uint64_t Serial) const
{
    for (qsizetype i = m_UndoList.size() - 1; i >= 0; --i)
        if (m_UndoList[i].Serial == Serial)
            return int(i);
    return -1;
}

bool TFormulWindowController::takenMatchesSet() const
{
    if (m_Taken.size() != m_Documents.size())
        return false;
    for (size_t i = 0; i < m_Taken.size(); ++i)
        if (m_Taken[i].Document.data() != m_Documents[i].get())
            return false;
    return true;
}

void TFormulWindowController::takeAll(const QStringList& Pieces, std::uint64_t Serial)
{
    m_Taken.clear();
    m_Taken.reserve(m_Documents.size());
    for (size_t i = 0; i < m_Documents.size(); ++i)
        m_Taken.push_back({m_Documents[i].get(), m_Documents[i]->DataRevision(), Pieces[qsizetype(i)]});
    m_TakenStep = Serial;
}

// The piece of the document at Place as data step Entry holds it: its own, or that of the
// data step before it.
QString TFormulWindowController::pieceAt(int Entry, int Place) const
{
    for (int e = Entry; e >= 0; --e) {
        const TUndoEntry& step = m_UndoList[e];
        if (isStructural(step))
            continue;
        if (step.Whole)
            return step.Pieces.value(Place);
        const auto at = std::lower_bound(step.Places.cbegin(), step.Places.cend(), Place);
        if (at != step.Places.cend() && *at == Place)
            return step.Pieces[at - step.Places.cbegin()];
    }
    return QString();
}

QStringList TFormulWindowController::wholePieces(int Entry) const
{
    if (isStructural(m_UndoList[Entry]) || m_UndoList[Entry].Whole)
        return m_UndoList[Entry].Pieces;
    int from = Entry;
    while (from > 0 && (isStructural(m_UndoList[from]) || !m_UndoList[from].Whole))
        --from;
    QStringList pieces = m_UndoList[from].Pieces;
    for (int e = from + 1; e <= Entry; ++e) {
        const TUndoEntry& step = m_UndoList[e];
        if (isStructural(step))
            continue;
        for (qsizetype i = 0; i < step.Places.size(); ++i)
            if (step.Places[i] < pieces.size())
                pieces[step.Places[i]] = step.Pieces[i];
    }
    return pieces;
}

bool TFormulWindowController::takeDataStep(TUndoEntry& Entry)
{
    int base = int(m_UndoList.size()) - 1;
    while (base >= 0 && isStructural(m_UndoList[base]))
        --base;
    const bool lastIsBase = base >= 0 && base == m_UndoList.size() - 1;
    // Identical consecutive steps are one; a labelled step after data alike adds its label.
    const auto sameAsBase = [&] { return lastIsBase && (Entry.Head.isEmpty() || m_UndoList[base].Head == Entry.Head); };
    if (base >= 0 && m_UndoList[base].Serial == m_TakenStep && takenMatchesSet()) {
        // Only the documents changed since are written, and kept when they read otherwise.
        Entry.Whole = false;
        for (size_t i = 0; i < m_Taken.size(); ++i) {
            TTaken& taken = m_Taken[i];
            TFormulData& d = *m_Documents[i];
            if (d.DataRevision() == taken.Revision)
                continue;
            QString piece = documentPiece(d);
            taken.Revision = d.DataRevision();
            if (piece == taken.Piece)
                continue;
            Entry.Places << int(i);
            Entry.Pieces << piece;
        }
        if (Entry.Places.isEmpty() && sameAsBase())
            return false;
        for (qsizetype i = 0; i < Entry.Places.size(); ++i)
            m_Taken[size_t(Entry.Places[i])].Piece = Entry.Pieces[i];
        m_TakenStep = Entry.Serial;
        return true;
    }
    for (const auto& d : m_Documents)
        Entry.Pieces << documentPiece(*d);
    if (base >= 0) {
        const QStringList earlier = wholePieces(base);
        shareWith(Entry.Pieces, earlier);
        if (samePieces(earlier, Entry.Pieces) && sameAsBase()) {
            takeAll(Entry.Pieces, m_UndoList[base].Serial);
            return false;
        }
    }
    takeAll(Entry.Pieces, Entry.Serial);
    return true;
}

void TFormulWindowController::dropOldestStep()
{
    // The first data step after it holds the whole set once it is gone.
    if (!isStructural(m_UndoList.first()))
        for (int i = 1; i < m_UndoList.size(); ++i)
            if (!isStructural(m_UndoList[i])) {
                if (!m_UndoList[i].Whole) {
                    TUndoEntry& step = m_UndoList[i];
                    step.Pieces = wholePieces(i);
                    step.Places.clear();
                    step.Whole = true;
                }
                break;
            }
    m_UndoList.removeFirst();
    --m_UndoIndex;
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
    TUndoEntry entry;
    entry.Head = (Kind.isNull() ? QString() : QString(Kind)) + Label;
    entry.Serial = ++m_UndoSerial;
    if (Kind.isNull()) {
        if (!takeDataStep(entry))
            return;
    } else {
        entry.Pieces = snapshotLines();
        // Shared with the latest step that holds the set in the same pieces.
        for (qsizetype i = m_UndoList.size() - 1; i >= 0; --i)
            if (isStructural(m_UndoList[i])) {
                shareWith(entry.Pieces, m_UndoList[i].Pieces);
                break;
            }
        if (!m_UndoList.isEmpty() && m_UndoList.last().Head == entry.Head
            && samePieces(m_UndoList.last().Pieces, entry.Pieces))
            return;
    }
    m_UndoList << std::move(entry);
    m_UndoIndex = int(m_UndoList.size()) - 1;
    const auto dropOldest = [this] {
        dropOldestStep();
        if (!m_UndoList.isEmpty() && m_UndoList.first().Head.startsWith(kAfter) && m_UndoList.size() > 1)
            dropOldestStep();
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
                 + e.Pieces.size() * qsizetype(sizeof(QString)) + e.Places.size() * qsizetype(sizeof(int));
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
    return m_UndoList[I].Head + u'=' + wholePieces(I).join(kBreak);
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
        restoreDataStep(m_UndoIndex);
    }
    // Loading clears the documents' changed marks, yet the set's file stays the same and the
    // data put back may differ from it: closing must still ask.
    m_SetChanged = true;
}

void TFormulWindowController::restoreDataStep(int Entry)
{
    const TUndoEntry& target = m_UndoList[Entry];
    const int taken = indexOfStep(m_TakenStep);
    // The first data step holding the whole set that a step builds on.
    const auto chainStart = [this](int E) {
        while (E > 0 && (isStructural(m_UndoList[E]) || !m_UndoList[E].Whole))
            --E;
        return E;
    };
    if (taken < 0 || !takenMatchesSet() || chainStart(taken) != chainStart(Entry)) {
        // Every document by its ID, from the last to the first.
        const QStringList lines = wholePieces(Entry);
        bool inOrder = lines.size() == qsizetype(m_Documents.size());
        for (int i = int(lines.size()) - 1; i >= 0; --i) {
            TStringList text;
            text.SetCommaText(lines[i]);
            TFormulData* d = FindByID(text.Values(u"ID"_s));
            if (d)
                LoadDataFromStrings(*d, &text, false, false, true);
            inOrder = inOrder && d == m_Documents[size_t(i)].get();
        }
        if (!inOrder) {
            m_Taken.clear();
            m_TakenStep = 0;
            return;
        }
        // What each document now reads is not known until it is written again.
        takeAll(lines, target.Serial);
        for (TTaken& t : m_Taken)
            t.Revision = 0;
        return;
    }
    // Between the two steps only the documents their steps name changed, and those changed
    // since the documents were taken.
    QList<int> places;
    for (int e = std::min(taken, Entry) + 1; e <= std::max(taken, Entry); ++e)
        if (!isStructural(m_UndoList[e]))
            places << m_UndoList[e].Places;
    for (size_t i = 0; i < m_Taken.size(); ++i)
        if (m_Taken[i].Revision != m_Documents[i]->DataRevision())
            places << int(i);
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    for (qsizetype k = places.size() - 1; k >= 0; --k) {
        const int p = places[k];
        TTaken& t = m_Taken[size_t(p)];
        TFormulData& d = *m_Documents[size_t(p)];
        const QString piece = pieceAt(Entry, p);
        const bool known = t.Revision == d.DataRevision();
        if ((known ? t.Piece : documentPiece(d)) != piece) {
            loadPiece(d, piece);
            // What the document reads after loading is not known until it is written again.
            t.Revision = 0;
        } else {
            t.Revision = d.DataRevision();
        }
        t.Piece = piece;
    }
    m_TakenStep = target.Serial;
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
