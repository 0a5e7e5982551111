/*
 * A read-only edit with a button that drops a list of tickable rows; the ticked captions stand in
 * the edit as one comma-separated text. The free functions look up, add and remove entries in such
 * a text, and the combo edits its own text through them. A tick made by the user arrives in
 * ItemToggled, one made by code in SetChecked, and the menu's two actions rewrite the whole text;
 * a change ends in SetText, then OnChange. m_loading mutes ItemToggled while code sets ticks, and
 * m_buttonMarked tells the next button click whether it merely closed the list.
 */
#include "foundation/controls/UQORCheckedComboBox.h"
#include "foundation/UCommand.h"

#include <QAction>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/controls/UQORForm.h"

using namespace Qt::StringLiterals;

namespace {
constexpr int maxCommaText = 1256;
constexpr int buttonWidth = 16;
}

bool IsInCommaList(const QString& Item, const QString& List)
{
    // The search covers the first 1256 characters and matches whole entries, so "b" is not found
    // in "ab,c". Comparing with the uncut entry text first also finds a caption that itself
    // contains a comma, when it is the sole entry.
    const QString cut = List.left(maxCommaText);
    return Item == cut || cut.split(u',').contains(Item);
}

void RemoveFromCommaList(const QString& Item, const QString& List, QString& Result)
{
    // With commas framing both strings an entry matches only as a whole: ",b," is found in
    // ",a,b,c," but not in ",ab,c,". The first occurrence is the one removed.
    const QString sought = u',' + Item + u',';
    const QString framed = u',' + List + u',';
    const qsizetype at = framed.indexOf(sought);
    if (at < 0) {
        Result = List;
        return;
    }
    if (at == 0) {
        Result = List.mid(Item.size() + 1);
        return;
    }
    // Taking "b" out of "a,b,c": at is 2, after is "c" once the frame's closing comma is chopped,
    // and before is the first at - 1 = 1 character, "a", giving "a,c". For the last entry after is
    // empty, and no trailing comma remains.
    QString after = framed.mid(at + sought.size(), maxCommaText);
    if (after.endsWith(u','))
        after.chop(1);
    const QString before = List.left(at - 1);
    Result = after.isEmpty() ? before : before + u',' + after;
}

bool AddToCommaList(const QString& Item, QString& List)
{
    // The 1 is for the comma and counts for an empty list too: beside 1000 characters an item of
    // 254 still fits, one of 255 is refused. This check precedes the duplicate test, so near the
    // limit even an item already listed brings up the message.
    if (List.size() + Item.size() + 1 >= maxCommaText) {
        AppMessageBox(u"Brak miejsca na więcej zaznaczeń."_s, QString(), Questions::Button::Ok);
        return false;
    }
    if (List.isEmpty()) {
        List = Item;
        return true;
    }
    if (IsInCommaList(Item, List))
        return false;
    List += u',' + Item;
    return true;
}

bool RemoveFromCommaListVar(const QString& Item, QString& List)
{
    if (List.isEmpty())
        return false;
    QString result;
    RemoveFromCommaList(Item, List, result);
    const bool changed = result != List;
    List = result;
    return changed;
}

// --- TCheckedComboBox --------------------------------------------------------------------

TCheckedComboBox::TCheckedComboBox(QWidget* Parent)
    : QFrame(Parent), m_capSelectAll(u"Zaznacz wszystkie"_s), m_capDeSelectAll(u"Odznacz wszystkie"_s)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    resize(121, 24);

    m_edit = new QLineEdit(this);
    m_edit->setObjectName(u"Edit"_s);
    m_edit->setReadOnly(true);
    m_edit->setAutoFillBackground(true);
    m_edit->installEventFilter(this);
    m_button = new QToolButton(this);
    m_button->setObjectName(u"Button"_s);
    m_button->setArrowType(Qt::DownArrow);
    m_button->setFocusPolicy(Qt::NoFocus);
    connectCommand(m_button, &QToolButton::clicked, this, &TCheckedComboBox::DropDownClick);

    m_dropDown = new QWidget(this, Qt::Popup | Qt::FramelessWindowHint);
    m_dropDown->setObjectName(u"DropDown"_s);
    m_dropDown->setBackgroundRole(QPalette::Base);
    m_dropDown->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(m_dropDown);
    layout->setContentsMargins(0, 0, 0, 0);
    m_list = new QListWidget(m_dropDown);
    m_list->setObjectName(u"CheckList"_s);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_list);
    m_dropDown->installEventFilter(this);
    m_list->installEventFilter(this);

    m_menu = new QMenu(m_list);
    m_selectAll = m_menu->addAction(m_capSelectAll, this, &TCheckedComboBox::CheckAll);
    m_deselectAll = m_menu->addAction(m_capDeSelectAll, this, &TCheckedComboBox::UncheckAll);
    // A scroll area reports this position in its viewport's coordinates, hence the mapping through
    // the viewport.
    connectCommand(m_list, &QWidget::customContextMenuRequested, this,
                   [this](const QPoint& p) { m_menu->popup(m_list->viewport()->mapToGlobal(p)); });
    connectCommand(m_list, &QListWidget::itemChanged, this, &TCheckedComboBox::ItemToggled);

    m_items.OnChange = [this](TStringList&) { ItemsChanged(); };
    Relayout();
}

TCheckedComboBox::~TCheckedComboBox()
{
    // The handler captures this, so it is detached before the members and child widgets it reaches
    // are taken down.
    m_items.OnChange = nullptr;
}

void TCheckedComboBox::SetItems(const QStringList& Items)
{
    m_items.BeginUpdate();
    m_items.Clear();
    m_items.AddStrings(Items);
    m_items.EndUpdate();
}

void TCheckedComboBox::ItemsChanged()
{
    // Setting flags and check states emits itemChanged, which would run ItemToggled for rows still
    // being built. Rows follow the order of m_items, so an index means the same in both; a rebuild
    // drops the ticks and the text without emitting OnChange.
    m_loading = true;
    m_list->clear();
    for (int i = 0; i < m_items.Count(); ++i) {
        auto* item = new QListWidgetItem(m_items[i], m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_loading = false;
    m_edit->setText(QString());
}

void TCheckedComboBox::SetNotFocusColor(const QColor& Value)
{
    m_notFocusColor = Value;
    QPalette p = m_edit->palette();
    p.setColor(QPalette::Base, Value);
    m_edit->setPalette(p);
}

void TCheckedComboBox::SetColumns(int Value)
{
    m_columns = Value;
    // Items run down a column, then on into the next.
    m_list->setFlow(QListView::TopToBottom);
    // Wrapping only lets the rows flow into further columns; the column count itself takes effect
    // in DropDownClick, through the number of lines.
    m_list->setWrapping(Value > 1);
}

void TCheckedComboBox::SetDropDownLines(int Value)
{
    // A value outside 6 to 50 is ignored rather than clamped: 5 leaves the earlier setting in
    // place.
    if (Value >= 6 && Value <= 50)
        m_dropDownLines = Value;
}

QString TCheckedComboBox::Text() const { return m_edit->text(); }

void TCheckedComboBox::SetText(const QString& Text)
{
    // Only the edit changes here; the ticks in the list stay as they are.
    m_edit->setText(Text);
    m_edit->setCursorPosition(0);
}

bool TCheckedComboBox::GetChecked(int Index) const
{
    return Index >= 0 && Index < m_list->count() && m_list->item(Index)->checkState() == Qt::Checked;
}

void TCheckedComboBox::SetChecked(int Index, bool Checked)
{
    if (Index < 0 || Index >= m_list->count() || GetChecked(Index) == Checked)
        return;
    QString text = Text();
    const QString item = m_list->item(Index)->text();
    // The text decides first: if it refuses the item for lack of room, or already holds it, the
    // row keeps its state and OnChange is not emitted.
    const bool changed = Checked ? AddToCommaList(item, text) : RemoveFromCommaListVar(item, text);
    if (!changed)
        return;
    // Without the guard, setCheckState would call ItemToggled, which would edit the text and emit
    // OnChange a second time.
    m_loading = true;
    m_list->item(Index)->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
    m_loading = false;
    SetText(text);
    Q_EMIT OnChange();
}

void TCheckedComboBox::ItemToggled(QListWidgetItem* Item)
{
    if (m_loading)
        return;
    QString text = Text();
    if (Item->checkState() == Qt::Checked) {
        // Only a refusal for lack of room takes the tick back.
        const bool noRoom = text.size() + Item->text().size() + 1 >= maxCommaText;
        // noRoom is measured beforehand because a successful add lengthens text. A caption already
        // in the text also gives false, yet its row keeps the tick.
        if (!AddToCommaList(Item->text(), text) && noRoom) {
            m_loading = true;
            Item->setCheckState(Qt::Unchecked);
            m_loading = false;
        }
    } else {
        RemoveFromCommaListVar(Item->text(), text);
    }
    SetText(text);
    Q_EMIT OnChange();
}

void TCheckedComboBox::CheckAll()
{
    // Muting ItemToggled spares a text edit and an OnChange for each row; the joined text is set
    // once and one OnChange follows.
    m_loading = true;
    QStringList all;
    for (int i = 0; i < m_list->count(); ++i) {
        m_list->item(i)->setCheckState(Qt::Checked);
        all << m_list->item(i)->text();
    }
    m_loading = false;
    SetText(all.join(u','));
    Q_EMIT OnChange();
}

void TCheckedComboBox::UncheckAll()
{
    m_loading = true;
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setCheckState(Qt::Unchecked);
    m_loading = false;
    SetText(QString());
    Q_EMIT OnChange();
}

int TCheckedComboBox::ItemHeight() const
{
    // An empty list has no row to measure, so the height then comes from the font.
    const int row = m_list->count() > 0 ? m_list->sizeHintForRow(0) : -1;
    return row > 0 ? row : m_list->fontMetrics().height() + 2;
}

void TCheckedComboBox::DropDownClick()
{
    // The click that closed the list only closes it.
    if (m_buttonMarked) {
        m_buttonMarked = false;
        return;
    }
    // Emitted before anything is measured, so a handler that fills the list or changes the columns
    // still affects this drop.
    Q_EMIT OnClick();
    // With several columns the line count is derived afresh and replaces the one set: 20 items in
    // 3 columns give 20 / 3 + 1 = 7 lines. The clamp below then raises small results to 6.
    if (m_columns > 1)
        m_dropDownLines = m_list->count() / m_columns + 1;
    m_dropDownLines = std::clamp(m_dropDownLines, 6, 50);

    m_selectAll->setText(m_capSelectAll);
    m_deselectAll->setText(m_capDeSelectAll);
    m_dropDown->setFont(font());
    QPoint pos = mapToGlobal(QPoint(0, height()));
    const int h = ItemHeight() * m_dropDownLines + 4;
    const QScreen* s = screen();
    // Too little space below flips the list above the control. With a screen height of 1080,
    // pos.y() 1000, h 148 and a control 24 high, 1060 < 1148, so the top moves to 828 and the list
    // ends at 976, the control's upper edge.
    if (s && s->geometry().height() - 20 < pos.y() + h)
        pos.setY(pos.y() - h - height());
    m_dropDown->setGeometry(QRect(pos, QSize(width(), h)));
    m_dropDown->show();
}

void TCheckedComboBox::CloseDropDown(bool MouseOnButton)
{
    m_buttonMarked = MouseOnButton;
    // Hiding sends a Hide event at once, and the filter would then overwrite m_buttonMarked from
    // the cursor position; it is therefore off during the call.
    m_dropDown->removeEventFilter(this);
    m_dropDown->hide();
    m_dropDown->installEventFilter(this);
}

bool TCheckedComboBox::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == m_dropDown && Event->type() == QEvent::Hide) {
        // Closed by a click outside: was it on our button?
        const QPoint p = m_button->mapFromGlobal(QCursor::pos());
        // The press that closes the popup may go on to click the button. The mark lets
        // DropDownClick swallow that click instead of reopening the list.
        m_buttonMarked = p.x() > 0 && p.x() < m_button->width() && p.y() > 0 && p.y() < m_button->height();
    } else if (Watched == m_list && Event->type() == QEvent::KeyPress
               && static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) {
        // The mark is cleared, so the next button click opens the list again.
        CloseDropDown(false);
        return true;
    } else if (Watched == m_edit && Event->type() == QEvent::FocusIn) {
        QPalette p = m_edit->palette();
        p.setColor(QPalette::Base, Qt::white);
        m_edit->setPalette(p);
        Q_EMIT OnEnter();
    } else if (Watched == m_edit && Event->type() == QEvent::FocusOut) {
        // Puts back the colour that the white of FocusIn replaced; m_notFocusColor still holds it.
        SetNotFocusColor(m_notFocusColor);
        Q_EMIT OnExit();
    }
    return QFrame::eventFilter(Watched, Event);
}

void TCheckedComboBox::resizeEvent(QResizeEvent* Event)
{
    QFrame::resizeEvent(Event);
    Relayout();
}

void TCheckedComboBox::changeEvent(QEvent* Event)
{
    QFrame::changeEvent(Event);
    if (Event->type() == QEvent::FontChange) {
        Relayout();
        update();
    }
}

void TCheckedComboBox::Relayout()
{
    // The height follows the font as a one-line edit's does.
    const int h = m_edit->sizeHint().height();
    // setFixedHeight can cause a resize that leads back here; skipping it when the height already
    // fits ends that loop.
    if (minimumHeight() != h || maximumHeight() != h)
        setFixedHeight(h);
    // The button overlaps the edit by one pixel: at width 121 the edit is 104 wide and the button
    // starts at 103. A control narrower than the button gets an edit of width 0, not a negative
    // one.
    const int editWidth = std::max(0, width() - buttonWidth - 1);
    m_edit->setGeometry(0, 0, editWidth, h);
    m_button->setGeometry(editWidth - 1, 1, buttonWidth, h - 2);
}

// --- TQORCheckedComboBox -------------------------------------------------------------

TQORCheckedComboBox::TQORCheckedComboBox(QWidget* Parent) : TCheckedComboBox(Parent)
{
    // The base constructor has already made the menu actions with its own captions; DropDownClick
    // refreshes their texts at each drop. The ampersand marks the shortcut letter.
    SetCapSelectAll(u"&Zaznacz wszystko"_s);
    SetCapDeSelectAll(u"&Usuń wszystkie zaznaczenia"_s);
}
