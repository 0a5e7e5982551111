#include "docwindow/UFormulWindowController.h"

#include <QScopedValueRollback>
#include <QStringList>
#include <QTimer>

#include "formengine/UDataText.h"
#include "formengine/UFormulData.h"
#include "foundation/TStringList.h"

using namespace Qt::StringLiterals;

namespace {

const QChar kBefore(TFormulWindowController::UndoBefore);
const QChar kAfter(TFormulWindowController::UndoAfter);

// An entry of the whole set around a change of its structure.
bool isStructural(const QString& Entry)
{
    return Entry.startsWith(kBefore) || Entry.startsWith(kAfter);
}

}   // namespace

// --- Undo of data ----------------------------------------------------------------------------

// Written straight after the entry's label: a set of thousands of documents would
// otherwise be held three times over while its snapshot is made.
void TFormulWindowController::snapshotLines(QChar Kind, QString& Text)
{
    bool first = true;
    const auto line = [&](const QString& Line) {
        if (!first)
            Text += u"\r\n"_s;
        first = false;
        Text += Line;
    };
    if (Kind.isNull()) {
        for (const auto& d : m_Documents) {
            TStringList text;
            SaveAllDataToStrings(*d, &text, true, false, false, true);
            line(text.CommaText());
        }
        return;
    }
    TStringList set;
    SaveAllToLines(set);
    for (int i = 0; i < set.Count(); ++i)
        line(set[i]);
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
    QString entry = (Kind.isNull() ? QString() : QString(Kind)) + Label + u'=';
    const qsizetype dataAt = entry.size();
    snapshotLines(Kind, entry);
    if (!m_UndoList.isEmpty() && m_UndoList.last() == entry)
        return;
    // A snapshot of data that has not changed since the last step is no step of its own.
    if (Kind.isNull() && Label.isEmpty() && !m_UndoList.isEmpty() && !isStructural(m_UndoList.last())
        && QStringView(m_UndoList.last()).sliced(m_UndoList.last().indexOf(u'=') + 1) == QStringView(entry).sliced(dataAt))
        return;
    entry.squeeze();
    m_UndoList << entry;
    m_UndoIndex = int(m_UndoList.size()) - 1;
    while (m_UndoList.size() > MaxUndoEntries) {
        m_UndoList.removeFirst();
        --m_UndoIndex;
        if (!m_UndoList.isEmpty() && m_UndoList.first().startsWith(kAfter) && m_UndoList.size() > 1) {
            m_UndoList.removeFirst();
            --m_UndoIndex;
        }
    }
    // Every step taken is offered at once by the undo command, whoever took it.
    ScheduleMenuUpdate();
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

QString TFormulWindowController::UndoLabel() const
{
    return CanUndo() ? UndoLabelOf(m_UndoList.value(m_UndoIndex)) : QString();
}

void TFormulWindowController::Undo()
{
    if (m_UndoIndex <= 0)
        return;
    // A field editor that cannot commit cancels the step before anything moves.
    if (OnEditorsCanClose && !OnEditorsCanClose())
        return;
    --m_UndoIndex;
    const bool structural = isStructural(m_UndoList.value(m_UndoIndex));
    RestoreUndoEntry();
    if (m_UndoList.value(m_UndoIndex).startsWith(kBefore) && m_UndoIndex > 0)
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
    if (m_UndoList[next].startsWith(kBefore)) {
        if (next + 1 >= m_UndoList.size())
            return;
        ++next;
    }
    if (OnEditorsCanClose && !OnEditorsCanClose())
        return;
    m_UndoIndex = next;
    RestoreUndoEntry();
    CalcDocClick(m_CalcAllErrors);
    if (isStructural(m_UndoList.value(m_UndoIndex)))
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
    const QString entry = m_UndoList.value(m_UndoIndex);
    const QStringList lines = entry.section(u'=', 1).split(u"\r\n"_s);
    if (isStructural(entry))
        ReloadSet(lines);
    else
        for (int i = int(lines.size()) - 1; i >= 0; --i) {
            TStringList text;
            text.SetCommaText(lines[i]);
            if (TFormulData* d = FindByID(text.Values(u"ID"_s)))
                LoadDataFromStrings(*d, &text, false, false, true);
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
