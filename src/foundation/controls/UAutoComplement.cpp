/*
 * Offers remembered texts in a drop-down under an edit control while the user types, and can
 * complete the text in place. TAutoComplement filters the control's key presses and has TFrmAutoC
 * post itself a request; when that arrives, UpdateList() matches the last word of the text against
 * Entries, fills the list and adds the rest of a match as a selection. A chosen row travels back
 * through ListClick() or AcceptSelection(). The instances share one in-memory dictionary, with a
 * section for a key and the texts as names in it. m_typedText keeps what the user typed, so that
 * browsing the list can be undone.
 */
#include "foundation/controls/UAutoComplement.h"
#include "foundation/UCommand.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

#include "foundation/UMemIniFile.h"
#include "foundation/UQORUtils.h"
#include "foundation/controls/UQORForm.h"

using namespace Qt::StringLiterals;

namespace {
// These two sections hold settings, not texts: they map a dictionary key to the index of its last
// used entry, and to "1" when it is locked. A key's own section holds its texts as names with
// empty values.
const QString sectionLastUse = QStringLiteral("_LastUse");
const QString sectionKeyLock = QStringLiteral("KeyLock");

// Field key = dictionary key; the first matching row counts.
const char* const keyAliases[] = {
    "imie=imie1",
    "imie2=imie1",
    "imie_ojca=imie1",
    "imie_matki=imie1",
    "osobaRepr_imie=imie1",
    "osobaRepr_nazwisko=nazwisko",
    "imieRepr=imie1",
    "telRepr=tel",
    "telRepr=telefon",
    "nazwRepr=nazwisko",
    "nazwisko_rodowe=nazwisko",
    "nazwisko_rodowe_matki=nazwisko",
    "miejsce_ur=miejsc",
    "miejsc_ur=miejsc",
    "poczta=miejsc",
    "kod_pocztowy=kod_p",
    "miejscowosc=miejsc",
    "nazwa_pelna=nazwa",
    "urzad_nazwa=urzadSkarb",
    "wojewodztwo=woj",
};

// Null until first use and again once TDictionaryHolder has run, so go through
// AutoComplementDictionary() instead of reading it directly.
TMemIniFile* g_dictionary = nullptr;
bool g_dictSwitch = true;
bool g_fillSwitch = true;
TInputQueryFunc g_inputQuery;

// The drop-down's fill request, posted so that it runs after the keystroke.
const QEvent::Type requestEvent = QEvent::Type(QEvent::User + 1);
constexpr int kRequestRetryMs = 20;

// Frees the dictionary with the auto-free list and forgets it.
class TDictionaryHolder : public TObject {
public:
    ~TDictionaryHolder() override
    {
        delete g_dictionary;
        // With the pointer back at null, a later AutoComplementDictionary() makes a new dictionary
        // instead of returning the deleted one.
        g_dictionary = nullptr;
    }
};

bool inputQuery(const QString& caption, const QString& prompt, QString& value)
{
    if (g_inputQuery)
        return g_inputQuery(caption, prompt, value);
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), caption, prompt, QLineEdit::Normal, value, &ok);
    // The caller's value changes only on OK, so a cancelled box leaves it as it was.
    if (ok)
        value = text;
    return ok;
}
}

QString AutoComplementKeyAlias(const QString& Key)
{
    // The lookup takes one step and ignores letter case: "IMIE_OJCA" gives "imie1", and that
    // result is not looked up again. Because the first row wins, "telRepr" gives "tel".
    for (const char* row : keyAliases) {
        const QString pair = QLatin1String(row);
        if (NameOfPair(pair).compare(Key, Qt::CaseInsensitive) == 0)
            return ValueOfPair(pair);
    }
    return Key;
}

bool IsAutoComplementKeyLocked(const QString& Key)
{
    if (Key.compare(u"data_wypeln"_s, Qt::CaseInsensitive) == 0 || Key == u"-"_s)
        return true;
    // The settings page locks dictionary keys: a field key served by a locked one is locked too.
    const TMemIniFile& dict = AutoComplementDictionary();
    // Both names are asked because a lock may be stored under either: with imie1=1 in KeyLock, the
    // field keys imie1, imie2 and imie_ojca all count as locked.
    return dict.ReadString(sectionKeyLock, Key, QString()) == u"1"_s
        || dict.ReadString(sectionKeyLock, AutoComplementKeyAlias(Key), QString()) == u"1"_s;
}

TMemIniFile& AutoComplementDictionary()
{
    if (!g_dictionary) {
        g_dictionary = new TMemIniFile;
        // The holder goes on the auto-free list together with the new dictionary, so the
        // dictionary needs no owner among its users.
        AddToAutoFreeList(new TDictionaryHolder);
    }
    return *g_dictionary;
}

void GetAutoComplementStrings(TStringList& List) { AutoComplementDictionary().GetStrings(List); }

// A TAutoComplement that has already loaded its Entries keeps that copy; call its Reload() to make
// it see the new dictionary.
void SetAutoComplementStrings(const TStringList& List) { AutoComplementDictionary().SetStrings(List); }

QString GetAutoComplementCommaText()
{
    TStringList lines;
    GetAutoComplementStrings(lines);
    return lines.CommaText();
}

void SetAutoComplementCommaText(const QString& Text)
{
    TStringList lines;
    lines.SetCommaText(Text);
    SetAutoComplementStrings(lines);
}

bool AutoComplementDictSwitch() { return g_dictSwitch; }
void SetAutoComplementDictSwitch(bool On) { g_dictSwitch = On; }
bool AutoComplementFillSwitch() { return g_fillSwitch; }
void SetAutoComplementFillSwitch(bool On) { g_fillSwitch = On; }

QString ReplaceLineBreaks(const QString& Text)
{
    QString s = Text;
    // The pair has to go first: "a\r\nb" becomes "a b", while replacing the single characters
    // first would leave two blanks.
    s.replace(u"\r\n"_s, u" "_s);
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return s;
}

void SetAutoComplementInputQuery(TInputQueryFunc Query) { g_inputQuery = std::move(Query); }

// --- TFrmAutoC ------------------------------------------------------------------------

TFrmAutoC::TFrmAutoC(TAutoComplement* Owner)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), m_owner(Owner)
{
    setObjectName(u"FrmAutoC"_s);
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    Lista = new QListWidget(this);
    Lista->setObjectName(u"Lista"_s);
    Lista->setFrameShape(QFrame::Box);
    Lista->setContextMenuPolicy(Qt::CustomContextMenu);
    // The edit keeps the focus; the list moves by the keys the edit passes on.
    Lista->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(Lista);
    // The height of 108 stays in force, since UpdatePosition() later changes only the place and
    // the width.
    resize(120, 8 * 13 + 4);

    PopupMenu = new QMenu(this);
    PopupMenu->addAction(u"Edytuj"_s, this, GuardCommand([this] { m_owner->EditClick(); }));
    PopupMenu->addAction(u"Usuń"_s, this, GuardCommand([this] { m_owner->DeleteClick(); }));
    connectCommand(Lista, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& p) { PopupMenu->popup(Lista->viewport()->mapToGlobal(p)); });

    Timer1 = new QTimer(this);
    // The drop-down is a window of its own and does not follow the control, so a check five times
    // a second closes it when the form is moved or scrolled.
    Timer1->setInterval(200);
    connectCommand(Timer1, &QTimer::timeout, this, &TFrmAutoC::TimerTick);

    // Moving through the list (mouse or keys) puts the item into the control.
    connectCommand(Lista, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row changes made by the code itself, as when the list is filled or its selection
        // cleared, run under m_filling and must not write into the control.
        if (row >= 0 && !m_owner->m_filling)
            m_owner->ListClick();
    });
    connectCommand(Lista, &QListWidget::itemClicked, this, [this] { m_owner->ListClick(); });
    connectCommand(Lista, &QListWidget::itemDoubleClicked, this, [this] {
        m_owner->AcceptSelection();
        if (QWidget* c = m_owner->Control())
            c->setFocus();
        HideDropDown();
    });
    Lista->installEventFilter(this);
}

TFrmAutoC::~TFrmAutoC() = default;

void TFrmAutoC::PostUpdateRequest()
{
    // One request at a time: keys typed before it runs are all in the text it reads.
    if (m_requestPending)
        return;
    m_requestPending = true;
    // The depth at posting time is what event() compares with, to tell a loop nested inside the
    // key's handling from the one that delivered the key.
    m_requestLoopLevel = QThread::currentThread()->loopLevel();
    QCoreApplication::postEvent(this, new QEvent(requestEvent));
}

void TFrmAutoC::ShowDropDown()
{
    m_owner->UpdatePosition();
    if (QWidget* c = m_owner->Control()) {
        // Asking for the id creates the native window; before the first show windowHandle() would
        // otherwise be null and the transient parent could not be set.
        winId();
        if (QWindow* w = windowHandle())
            w->setTransientParent(c->window()->windowHandle());
    }
    show();
    Timer1->start();
}

void TFrmAutoC::HideDropDown()
{
    Timer1->stop();
    hide();
    // The tie to the form's window lasts only while the list is shown; ShowDropDown() sets it anew
    // for the window the control is then in.
    if (QWindow* w = windowHandle())
        w->setTransientParent(nullptr);
}

QStringList TFrmAutoC::ShownTexts() const
{
    QStringList texts;
    for (int i = 0; i < Lista->count(); ++i)
        texts << Lista->item(i)->data(Qt::UserRole + 1).toString();
    return texts;
}

bool TFrmAutoC::event(QEvent* Event)
{
    if (Event->type() == requestEvent) {
        // A loop run within the keystroke, as a question asked before the key may go in,
        // comes before the key has changed the text: the request waits for its end.
        if (QThread::currentThread()->loopLevel() > m_requestLoopLevel) {
            // m_requestPending stays true while waiting, so further keys add no second request.
            // The delay keeps the nested loop from spinning on an event that reposts itself at
            // once.
            QTimer::singleShot(kRequestRetryMs, this, [this] { QCoreApplication::postEvent(this, new QEvent(requestEvent)); });
            return true;
        }
        // Cleared before the list is filled, so that a key pressed from here on can post a request
        // of its own.
        m_requestPending = false;
        m_owner->UpdateList();
        return true;
    }
    return QWidget::event(Event);
}

bool TFrmAutoC::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == Lista) {
        if (Event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(Event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_owner->AcceptSelection();
                HideDropDown();
                return true;
            }
            if (key == Qt::Key_Escape) {
                HideDropDown();
                return true;
            }
        } else if (Event->type() == QEvent::FocusOut) {
            // Focus going to the control, or the list's own menu being open, keeps the session
            // alive. Anywhere else removes the filter, and HookControl() has to run before keys
            // are seen again.
            QWidget* now = QApplication::focusWidget();
            if (now != m_owner->Control() && now != Lista && !PopupMenu->isVisible())
                m_owner->UnhookControl();
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

void TFrmAutoC::TimerTick()
{
    QWidget* c = m_owner->Control();
    // This must be the same point that UpdatePosition() moves the window to. If one formula
    // changes without the other, the list closes at the first tick.
    const bool moved =
        !c || c->mapToGlobal(QPoint(m_owner->Offset().x(), c->height() + m_owner->Offset().y())) != pos();
    if (!m_owner->Enable() || moved)
        HideDropDown();
}

// --- TAutoComplement ----------------------------------------------------------------------

TAutoComplement::TAutoComplement(QObject* Owner) : QObject(Owner), m_dropDown(std::make_unique<TFrmAutoC>(this)) {}

TAutoComplement::~TAutoComplement()
{
    // Done while m_dropDown still exists, because unhooking also hides it.
    UnhookControl();
}

void TAutoComplement::SetControl(QWidget* Value)
{
    // Setting the same control again does nothing, not even after UnhookControl(); call
    // HookControl() to resume on it.
    if (Value == m_control)
        return;
    UnhookControl();
    if (m_control)
        disconnect(m_control, nullptr, this, nullptr);
    m_control = Value;
    if (!m_control)
        return;
    // When this signal comes the QPointer is already null and the filter has gone with the
    // control, so just the flag and the window are left to reset.
    connect(m_control, &QObject::destroyed, this, [this] {
        m_hooked = false;
        m_dropDown->HideDropDown();
    });
    HookControl();
    UpdatePosition();
}

void TAutoComplement::SetKey(const QString& Value)
{
    // The lock is tested on the field key, before aliasing, because IsAutoComplementKeyLocked()
    // checks the alias itself as well. An empty m_key then turns off loading, storing and
    // positioning.
    m_key = IsAutoComplementKeyLocked(Value) ? QString() : AutoComplementKeyAlias(Value);
    LoadEntries();
    UpdatePosition();
}

bool TAutoComplement::Enable() const { return m_enable && AutoComplementDictSwitch(); }

void TAutoComplement::SetOffset(const QPoint& Value)
{
    m_offset = Value;
    UpdatePosition();
}

void TAutoComplement::LoadEntries()
{
    Entries.Clear();
    m_lastUse = -1;
    if (m_key.isEmpty())
        return;
    AutoComplementDictionary().ReadSection(m_key, Entries);
    // A key without a stored index gets 0, its first entry. SetLastUse() writes the value straight
    // back, so merely loading a key creates its line in _LastUse.
    SetLastUse(AutoComplementDictionary().ReadInteger(sectionLastUse, m_key, 0));
}

int TAutoComplement::AddEntry(const QString& Text)
{
    // A locked key has no section to write into.
    if (m_key.isEmpty())
        return -1;
    TMemIniFile& dict = AutoComplementDictionary();
    // The search can find a text that differs in letter case, hence the exact comparison further
    // down: with "kowalski" stored, adding "Kowalski" respells that entry and keeps its index.
    int index = Entries.IndexOf(Text);
    if (index < 0) {
        index = Entries.Add(Text);
        dict.WriteString(m_key, Text, QString());
    } else if (Entries[index] != Text) {
        // The INI keeps a name's first spelling: the section is written anew in its order.
        Entries.Put(index, Text);
        TStringList names;
        dict.ReadSection(m_key, names);
        for (int i = 0; i < names.Count(); ++i)
            if (names[i].compare(Text, Qt::CaseInsensitive) == 0)
                names.Put(i, Text);
        // Erasing first is what makes the new spelling take hold. The names go back in their old
        // order because the stored last use is an index into that order.
        dict.EraseSection(m_key);
        for (int i = 0; i < names.Count(); ++i)
            dict.WriteString(m_key, names[i], QString());
    }
    return index;
}

void TAutoComplement::SetLastUse(int Index)
{
    m_lastUse = Index;
    // A negative index clears the last use in memory only; the dictionary keeps the one stored
    // before.
    if (Index >= 0 && !m_key.isEmpty())
        AutoComplementDictionary().WriteInteger(sectionLastUse, m_key, Index);
}

void TAutoComplement::UpdatePosition()
{
    // Without a key there are no entries to show, so the window is left where it was.
    if (!m_control || !m_control->parentWidget() || m_key.isEmpty())
        return;
    m_dropDown->move(m_control->mapToGlobal(QPoint(m_offset.x(), m_control->height() + m_offset.y())));
    // Very narrow controls still get a list 50 pixels wide.
    m_dropDown->resize(std::max(m_control->width(), 50), m_dropDown->height());
}

void TAutoComplement::HookControl()
{
    if (!m_control || m_hooked)
        return;
    m_control->installEventFilter(this);
    m_hooked = true;
    // The scan starts one past the end, so the result is the start of the last word: 5 for "Jan
    // Ko".
    m_entryStart = m_oneText ? 1 : FindEntryStart(int(ControlText().size()) + 1);
}

void TAutoComplement::UnhookControl()
{
    m_dropDown->HideDropDown();
    if (m_control && m_hooked)
        m_control->removeEventFilter(this);
    m_hooked = false;
}

int TAutoComplement::FindEntryStart(int Pos) const
{
    const QString text = ControlText();
    if (m_oneText)
        Pos = 1;
    // Positions count from 1, so text[i - 1] is the character at i, and a Pos beyond the end is
    // skipped over. For "Jan Ko" and Pos 7 the blank is met at 4 and the result is 5; without a
    // blank it is 1.
    for (int i = Pos; i >= 1; --i)
        if (i <= text.size() && text[i - 1] == u' ')
            return i + 1;
    return 1;
}

void TAutoComplement::UpdateList()
{
    if (!Enable()) {
        m_dropDown->HideDropDown();
        return;
    }
    int start = 1;
    QString prefix;
    if (m_control) {
        // Only the last word is matched: "Jan Ko" gives start 5 and the prefix "KO". After a
        // trailing blank the prefix is empty, nothing matches and the list closes.
        start = FindEntryStart(int(ControlText().size()) + 1);
        m_typedText = ControlText();
        prefix = m_typedText.mid(start - 1).toUpper();
    }

    QListWidget* list = m_dropDown->Lista;
    QList<int> matches;
    if (!prefix.isEmpty())
        for (int i = 0; i < Entries.Count(); ++i)
            if (Entries[i].left(prefix.size()).toUpper() == prefix)
                matches << i;
    // Only the indexes are sorted; Entries keeps its own order, on which m_lastUse depends.
    std::stable_sort(matches.begin(), matches.end(),
                     [this](int a, int b) { return Entries[a].compare(Entries[b], Qt::CaseInsensitive) < 0; });
    // Clearing and filling move the current row, which would otherwise call ListClick() and
    // overwrite what the user is typing.
    m_filling = true;
    list->clear();
    for (int i : matches) {
        // The row shows the text on one line, while UserRole + 1 carries it with its line breaks;
        // SelectedItem() returns the latter.
        auto* item = new QListWidgetItem(ReplaceLineBreaks(Entries[i]), list);
        item->setData(Qt::UserRole, i);
        item->setData(Qt::UserRole + 1, Entries[i]);
    }
    list->setCurrentRow(-1);
    m_filling = false;

    // More than 30 matches are held back until the control has at least three characters, counted
    // over the whole text: 40 matches stay hidden for "Ko" and show for "Kow".
    if (matches.isEmpty() || (matches.size() > 30 && m_typedText.size() <= 2)) {
        m_dropDown->HideDropDown();
        return;
    }
    m_dropDown->ShowDropDown();

    // A key that did not go in (refused, or its question answered No) completes nothing.
    if (!AutoComplementFillSwitch() || !m_typed || !m_control || m_typedText == m_textBeforeKey)
        return;
    // The last used entry wins if it is among the matches, otherwise the first one in alphabetical
    // order.
    const QString candidate = m_lastUse >= 0 && m_lastUse < Entries.Count() && matches.contains(m_lastUse)
                                  ? Entries[m_lastUse]
                                  : Entries[matches.first()];
    // The typed part keeps its own letter case and only the rest is added: "Jan ko" with
    // "Kowalski" becomes "Jan kowalski". The added "walski" is selected (start 6, length 6), so
    // the next key replaces it.
    const QString completed = m_typedText + candidate.mid(prefix.size());
    SetControlText(completed);
    SetControlSelection(int(m_typedText.size()), int(completed.size() - m_typedText.size()));
}

bool TAutoComplement::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched != m_control)
        return QObject::eventFilter(Watched, Event);
    if (Event->type() == QEvent::FocusOut) {
        QWidget* now = QApplication::focusWidget();
        // Some window systems activate the drop-down itself when it shows.
        const bool toDropDown = QApplication::activeWindow() == m_dropDown.get();
        if (now != m_dropDown->Lista && now != m_control && !toDropDown)
            m_dropDown->HideDropDown();
    } else if (Event->type() == QEvent::KeyPress) {
        return ControlKeyPress(static_cast<QKeyEvent*>(Event));
    }
    return QObject::eventFilter(Watched, Event);
}

bool TAutoComplement::ControlKeyPress(QKeyEvent* Event)
{
    // Reset on each key and set again only for a printable one. After Backspace the list is
    // refreshed but nothing is completed, or the deleted letters would come straight back.
    m_typed = false;
    const int key = Event->key();
    QListWidget* list = m_dropDown->Lista;
    const bool shown = m_dropDown->isVisible();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        if (shown) {
            // Up from the first row leaves the list and brings back what the user typed; m_filling
            // keeps the row change from calling ListClick().
            if (key == Qt::Key_Up && list->currentRow() == 0) {
                SetControlText(m_typedText);
                m_filling = true;
                list->setCurrentRow(-1);
                list->clearSelection();
                m_filling = false;
                CaretToEnd();
            } else {
                // The list moves, the control does not see the key.
                const int row = list->currentRow() + (key == Qt::Key_Up ? -1 : 1);
                // Changing the row calls ListClick() through currentRowChanged, which writes the
                // item into the control. From no row (-1) Down goes to 0; beyond either end
                // nothing moves, yet the key is still consumed.
                if (row >= 0 && row < list->count())
                    list->setCurrentRow(row);
            }
            return true;
        }
        // In a wrapping memo the arrows are needed to move between lines. Elsewhere an arrow key
        // asks for the list and goes no further.
        if (IsWrappingMemo())
            return false;
        m_dropDown->PostUpdateRequest();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
        // Without the list the key is the editor's: a memo's line break, the
        // edit manager's commit or cancel.
        if (!shown)
            return false;
        // Enter keeps the text that moving through the list has put in; Escape goes back to the
        // typed text.
        if (key == Qt::Key_Escape && ControlText() != m_typedText)
            SetControlText(m_typedText);
        m_control->setFocus();
        m_dropDown->HideDropDown();
        return true;
    }
    if (key == Qt::Key_Backspace) {
        m_dropDown->PostUpdateRequest();
        // The control must still get the key to delete with; the posted request reads the text
        // afterwards.
        return false;
    }
    const QString text = Event->text();
    // Control characters and Delete (127) carry text too, but they are not typing and must not
    // trigger a completion.
    if (!text.isEmpty() && text[0].unicode() >= 32 && text[0].unicode() != 127) {
        m_typed = true;
        // Taken before the control handles the key. UpdateList() compares it with the text found
        // later to see whether the key was accepted.
        m_textBeforeKey = ControlText();
        m_dropDown->PostUpdateRequest();
    }
    return false;
}

QString TAutoComplement::SelectedItem() const
{
    const QListWidgetItem* item = m_dropDown->Lista->currentItem();
    // A current row that is not selected counts as none. Callers test the result with isNull().
    return item && item->isSelected() ? item->data(Qt::UserRole + 1).toString() : QString();
}

void TAutoComplement::ListClick()
{
    if (!m_control)
        return;
    m_entryStart = FindEntryStart(int(ControlText().size()) + 1);
    QString text = m_oneText ? QString() : ControlText();
    const QString item = SelectedItem();
    // Replaces the last word and keeps what stands before it: with "Jan Ko" and "Kowalski" the
    // start is 5, left(4) is "Jan " and the result "Jan Kowalski". With m_oneText the kept part is
    // empty, so the item replaces everything.
    if (!item.isNull())
        SetControlText(text.left(m_entryStart - 1) + ForControl(item));
    else if (m_oneText)
        SetControlText(text);
    CaretToEnd();
}

void TAutoComplement::AcceptSelection()
{
    const QString item = SelectedItem();
    // Unlike ListClick(), this puts the item in place of the whole text, whatever m_oneText says.
    if (m_control && !item.isNull())
        SetControlText(ForControl(item));
}

void TAutoComplement::EditClick()
{
    const QString item = SelectedItem();
    if (item.isNull()) {
        AppMessageBox(u"Najpierw wskaż pozycję do edytowania."_s, u"Uwaga !"_s, Questions::Button::Ok,
                      Questions::Kind::Information);
        return;
    }
    QString value = item;
    if (!inputQuery(u"Edytuj:"_s, QString(), value))
        return;
    TMemIniFile& dict = AutoComplementDictionary();
    // The text is itself the name in the section, so changing it means deleting one name and
    // writing another.
    dict.DeleteKey(m_key, item);
    dict.WriteString(m_key, value, QString());
    RefreshAfterChange();
}

void TAutoComplement::DeleteClick()
{
    const QString item = SelectedItem();
    if (item.isNull()) {
        AppMessageBox(u"Najpierw wskaż pozycję do usunięcia."_s, u"Uwaga !"_s, Questions::Button::Ok,
                      Questions::Kind::Information);
        return;
    }
    AutoComplementDictionary().DeleteKey(m_key, item);
    RefreshAfterChange();
}

void TAutoComplement::RefreshAfterChange()
{
    // The typed text has to be back before UpdateList(), which takes its prefix from the control;
    // otherwise it would search for the item just changed or deleted.
    SetControlText(m_typedText);
    m_filling = true;
    m_dropDown->Lista->setCurrentRow(-1);
    m_dropDown->Lista->clearSelection();
    m_filling = false;
    CaretToEnd();
    // UpdateList() matches against Entries, not the dictionary, so the change has to be loaded
    // first.
    LoadEntries();
    UpdateList();
}

// --- The control's text -----------------------------------------------------------------

QString TAutoComplement::ControlText() const
{
    if (auto* e = qobject_cast<QLineEdit*>(m_control))
        return e->text();
    if (auto* m = qobject_cast<QPlainTextEdit*>(m_control))
        return m->toPlainText();
    if (auto* t = qobject_cast<QTextEdit*>(m_control))
        return t->toPlainText();
    return QString();
}

void TAutoComplement::SetControlText(const QString& Text)
{
    // An unchanged text is not set again, which spares the caret, the undo history and the
    // modified flag.
    if (Text == ControlText())
        return;
    if (auto* e = qobject_cast<QLineEdit*>(m_control)) {
        e->setText(Text);
        // setText() clears the modified flag, so it is set afterwards; an editor relying on it
        // would otherwise miss the change.
        e->setModified(true);
    } else if (auto* m = qobject_cast<QPlainTextEdit*>(m_control)) {
        m->setPlainText(Text);
        m->document()->setModified(true);
    } else if (auto* t = qobject_cast<QTextEdit*>(m_control)) {
        t->setPlainText(Text);
        t->document()->setModified(true);
    }
}

void TAutoComplement::SetControlSelection(int Start, int Length)
{
    if (auto* e = qobject_cast<QLineEdit*>(m_control)) {
        e->setSelection(Start, Length);
        return;
    }
    auto select = [&](auto* edit) {
        QTextCursor c = edit->textCursor();
        // The first call places the anchor and the second drags the caret to the end, so the
        // selection is replaced by the next typed character.
        c.setPosition(Start);
        c.setPosition(Start + Length, QTextCursor::KeepAnchor);
        edit->setTextCursor(c);
    };
    if (auto* m = qobject_cast<QPlainTextEdit*>(m_control))
        select(m);
    else if (auto* t = qobject_cast<QTextEdit*>(m_control))
        select(t);
}

void TAutoComplement::CaretToEnd() { SetControlSelection(int(ControlText().size()), 0); }

bool TAutoComplement::IsWrappingMemo() const
{
    // Qt's memos wrap by default, so a memo counts as wrapping unless it was set to NoWrap. A line
    // edit is never one.
    if (auto* m = qobject_cast<QPlainTextEdit*>(m_control))
        return m->lineWrapMode() != QPlainTextEdit::NoWrap;
    if (auto* t = qobject_cast<QTextEdit*>(m_control))
        return t->lineWrapMode() != QTextEdit::NoWrap;
    return false;
}

QString TAutoComplement::ForControl(const QString& Text) const
{
    // Line breaks survive only in a wrapping memo; other controls get the text on one line.
    return IsWrappingMemo() ? Text : ReplaceLineBreaks(Text);
}
