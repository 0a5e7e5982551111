/*
 * Shows a list of messages with buttons and a menu to jump to a message's place, hide it or filter
 * the list. TErrListBox keeps the messages apart from the rows: Rebuild works out which messages
 * are wanted and in what order, and each row stores the index of its message, through which
 * GetItemRec finds the record again. The delegate asks DoFontItem for font and colour both when
 * measuring and when painting. TErrPanel turns clicks into calls on the list, and flashes the list
 * background on request until the user turns to it or the steps run out.
 */
#include "formview/UErrPanel.h"
#include "foundation/UCommand.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QTextOption>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <vector>

#include "foundation/controls/UDeferredIcon.h"
#include "platform/Questions.h"

using namespace Qt::StringLiterals;

// ---- glyphs

namespace {
QPixmap canvas(int size = 16)
{
    QPixmap pm(size, size);
    // A new pixmap starts with undefined contents, so it has to be cleared before a glyph is drawn
    // on it.
    pm.fill(Qt::transparent);
    return pm;
}

QPixmap drawGoto()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(2, 6);
    arrow.lineTo(8, 6);
    arrow.lineTo(8, 2);
    arrow.lineTo(14, 8);
    arrow.lineTo(8, 14);
    arrow.lineTo(8, 10);
    arrow.lineTo(2, 10);
    arrow.closeSubpath();
    p.fillPath(arrow, QColor(0, 110, 0));
    return pm;
}

QPixmap drawDelete()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 0, 0), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
    return pm;
}

QPixmap drawUndelete()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 130, 0), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QList<QPointF>{{3, 8}, {7, 12}, {13, 4}});
    return pm;
}

QPixmap drawInfo()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(30, 80, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(7, 3.5, 2, 2));
    p.drawRect(QRectF(7, 6.5, 2, 6));
    return pm;
}

QPixmap drawVisible()
{
    QPixmap pm = canvas();
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath eye;
    eye.moveTo(1, 8);
    eye.quadTo(8, 1, 15, 8);
    eye.quadTo(8, 15, 1, 8);
    p.setPen(QPen(Qt::black, 1.2));
    p.setBrush(Qt::white);
    p.drawPath(eye);
    p.setBrush(Qt::black);
    p.drawEllipse(QRectF(5.5, 5.5, 5, 5));
    return pm;
}
}

namespace {
QIcon drawGlyph(const QString& Name)
{
    // Case and one trailing 1 are ignored, so "Goto_glyph" and "GOTO_GLYPH1" both give the arrow.
    // A name that matches nothing gives a null icon.
    QString n = Name.toUpper();
    if (n.endsWith(u'1'))
        n.chop(1);
    if (n == u"GOTO_GLYPH")
        return QIcon(drawGoto());
    if (n == u"DELETE_GLYPH")
        return QIcon(drawDelete());
    if (n == u"UNDELETE_GLYPH")
        return QIcon(drawUndelete());
    if (n == u"INFO_GLYPH")
        return QIcon(drawInfo());
    if (n == u"VISIBLE_GLYPH")
        return QIcon(drawVisible());
    return {};
}
}

// Drawn when first shown: the panel and its menu are built hidden with every window.
QIcon ErrPanelGlyph(const QString& Name)
{
    // Name is captured by value because the drawing can run after the caller's string is gone.
    return DeferredIcon([Name] { return drawGlyph(Name); });
}

// ---- word-wrapped list

namespace {
constexpr int kTextIndent = 2;

class WWDelegate : public QStyledItemDelegate {
public:
    explicit WWDelegate(TWWListBox* List) : QStyledItemDelegate(List), m_list(List) {}

    QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        // Measures with the font that paint() will use; a bold line measured in the plain font
        // could wrap differently and be cut off.
        QFont font = m_list->font();
        QColor colour;
        m_list->DoFontItem(Index.row(), font, colour);
        const QFontMetrics fm(font);
        const QString text = Index.data(Qt::DisplayRole).toString();
        if (!m_list->WordWrap())
            return QSize(fm.horizontalAdvance(text) + 2 * kTextIndent, fm.height());
        // The row leaves one indent free of the viewport and the text is measured one indent
        // narrower still, which matches the rectangle paint() draws into: a viewport of 200 gives
        // a row of 198 and text wrapped at 196. The large height only keeps the measurement from
        // being limited.
        const int width = qMax(1, m_list->viewport()->width() - kTextIndent);
        const QRect r = fm.boundingRect(QRect(0, 0, width - kTextIndent, 100000),
                                        Qt::TextWordWrap | Qt::AlignVCenter, text);
        Q_UNUSED(Option);
        // An empty text still gets the height of one line.
        return QSize(width, qMax(r.height(), fm.height()));
    }

    void paint(QPainter* P, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override
    {
        const bool selected = Option.state & QStyle::State_Selected;
        QFont font = m_list->font();
        QColor colour;
        m_list->DoFontItem(Index.row(), font, colour);
        const QPalette& pal = Option.palette;
        P->save();
        // Rows paint their own background from the palette's base colour, so the flash colour set
        // by TErrPanel::SetListColor shows behind the rows as well as below them.
        P->fillRect(Option.rect, selected ? pal.highlight() : pal.base());
        // A selected line keeps the highlight text colour.
        P->setPen(selected ? pal.highlightedText().color() : colour);
        P->setFont(font);
        const QRect r = Option.rect.adjusted(kTextIndent, 0, 0, 0);
        const int flags = Qt::AlignVCenter | (Option.direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft)
                        | (m_list->WordWrap() ? Qt::TextWordWrap : 0);
        P->drawText(r, flags, Index.data(Qt::DisplayRole).toString());
        if (Option.state & QStyle::State_HasFocus) {
            P->setPen(QPen(pal.text().color(), 1, Qt::DotLine));
            // A one-pixel outline extends one pixel past the rectangle on the right and bottom, so
            // it is drawn smaller to stay inside the row.
            P->drawRect(Option.rect.adjusted(0, 0, -1, -1));
        }
        P->restore();
    }

private:
    TWWListBox* m_list;
};
}

TWWListBox::TWWListBox(QWidget* Parent) : QListWidget(Parent)
{
    // The view does not take ownership of a delegate; this one is deleted with the list because
    // the list is its parent.
    setItemDelegate(new WWDelegate(this));
    setResizeMode(QListView::Adjust);
    // Wrapped rows differ in height, so the view has to ask for the size of each one instead of
    // reusing the first.
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

void TWWListBox::SetWordWrap(bool Value)
{
    if (m_wordWrap == Value)
        return;
    m_wordWrap = Value;
    setHorizontalScrollBarPolicy(Value ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    RemeasureItems();
}

void TWWListBox::DoFontItem(int, QFont& Font, QColor& Colour) const
{
    // The default look, bold and black for every row. TErrListBox starts from it and changes it by
    // the kind of message.
    Font = font();
    Font.setBold(true);
    Colour = Qt::black;
}

void TWWListBox::RemeasureItems()
{
    // Makes the view ask the delegate for row sizes again; a repaint alone would keep the old
    // heights.
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void TWWListBox::resizeEvent(QResizeEvent* Event)
{
    QListWidget::resizeEvent(Event);
    // The wrapping width follows the viewport, so a new width can change how many lines a row
    // needs.
    RemeasureItems();
}

// ---- message list

TErrListBox::TErrListBox(QWidget* Parent) : TWWListBox(Parent), m_blinkTimer(new QTimer(this))
{
    m_blinkTimer->setInterval(1000);
    // Each tick stops the timer and asks for a repaint; DoFontItem starts it again if it meets a
    // line of kind 3. The blinking therefore ends by itself once no such line is measured or
    // painted, without anyone having to stop it.
    connectCommand(m_blinkTimer, &QTimer::timeout, this, [this] {
        ++m_blinkCounter;
        m_blinkTimer->stop();
        viewport()->update();
    });
}

TErrListBox::~TErrListBox() = default;

void TErrListBox::SetSortedErr(bool Value)
{
    if (m_sortedErr == Value)
        return;
    m_sortedErr = Value;
    Rebuild();
}

void TErrListBox::DoFontItem(int Index, QFont& Font, QColor& Colour) const
{
    TWWListBox::DoFontItem(Index, Font, Colour);
    // The row need not have a message behind it; the default look is then kept.
    const TErrRec* rec = GetItemRec(Index);
    if (!rec)
        return;
    switch (rec->Kind) {
    case 0:
        // Information stays grey, but dark enough to read on the list's white.
        Colour = QColor(0x50, 0x50, 0x50);
        Font.setBold(false);
        break;
    case 1:
        // The lightest findings (a wrong NIP or PESEL, a birth date that does not match)
        // read in the same weight as the other messages, not as faint as information.
    case 2:
        break;
    case 3:
        // An even tick count gives red and an odd one black, so all lines of kind 3 change
        // together once a second.
        Colour = m_blinkCounter % 2 == 0 ? QColor(Qt::red) : QColor(Qt::black);
        // Painting an error line keeps the blinking going.
        if (!m_blinkTimer->isActive())
            m_blinkTimer->start();
        break;
    default:
        Font.setBold(false);
        break;
    }
}

void TErrListBox::Rebuild()
{
    // Taken before any row is changed or removed, since that can move the current row.
    const QString selectedId = GetSelectedId();
    const int selectedRow = currentRow();
    // The lines as they should be, by message index.
    std::vector<int> wanted;
    // Collects the indexes of the messages that pass both filters, in list order. A negative kind
    // takes every kind, otherwise one pass takes just its own.
    const auto walk = [&](int kind) {
        for (int i = 0; i < m_messages.Count(); ++i) {
            const TErrRec* rec = m_messages.Rec(i);
            if (rec->Visible == 0 && !m_showHidden)
                continue;
            if (rec->Kind == 0 && !m_showInfo)
                continue;
            if (kind >= 0 && rec->Kind != kind)
                continue;
            wanted.push_back(i);
        }
    };
    // Sorting is one pass per kind from 3 down to 0, which keeps the original order within a kind:
    // messages of kinds 2, 3, 0, 3 come out as indexes 1, 3, 0, 2.
    if (m_sortedErr)
        for (int kind = 3; kind >= 0; --kind)
            walk(kind);
    else
        walk(-1);
    // Lines that stay are changed in place, so that only what differs is painted again.
    const int keep = std::min(count(), int(wanted.size()));
    for (int r = 0; r < keep; ++r) {
        QListWidgetItem* it = item(r);
        const int i = wanted[size_t(r)];
        if (it->text() != m_messages.Strings(i))
            it->setText(m_messages.Strings(i));
        if (it->data(Qt::UserRole).toInt() != i)
            it->setData(Qt::UserRole, i);
        // The kind decides colour and weight: a line whose kind changed is painted again.
        if (it->data(Qt::UserRole + 1).toInt() != m_messages.Rec(i)->Kind)
            it->setData(Qt::UserRole + 1, m_messages.Rec(i)->Kind);
    }
    // Surplus rows are dropped from the end, so the rows already updated keep their places.
    // takeItem hands the item over, and it must be deleted here.
    while (count() > int(wanted.size()))
        delete takeItem(count() - 1);
    for (size_t r = size_t(keep); r < wanted.size(); ++r) {
        auto* it = new QListWidgetItem(m_messages.Strings(wanted[r]));
        // UserRole holds the message index that GetItemRec needs and UserRole + 1 the kind. Both
        // must be set on every row, because the search below uses the record without a null check.
        it->setData(Qt::UserRole, wanted[r]);
        it->setData(Qt::UserRole + 1, m_messages.Rec(wanted[r])->Kind);
        addItem(it);
    }
    // The row showing the remembered id wins; failing that, the old row number is used if it still
    // exists. With neither, the selection is left as the view has it.
    int select = -1;
    if (!selectedId.isEmpty())
        for (int r = 0; r < count() && select < 0; ++r)
            if (GetItemRec(r)->Id == selectedId)
                select = r;
    if (select < 0 && selectedRow >= 0 && selectedRow < count())
        select = selectedRow;
    if (select >= 0 && select != currentRow())
        setCurrentRow(select);
}

void TErrListBox::AddErr(const QString& Id, const QString& Text, std::initializer_list<QVariant> Params,
                         TErrorProc Proc, std::uint8_t Kind)
{
    AddErrParams(Id, Text, TArrayParams(Params), Proc, Kind);
}

void TErrListBox::AddErrParams(const QString& Id, const QString& Text, const TArrayParams& Params, TErrorProc Proc,
                               std::uint8_t Kind)
{
    const int index = m_messages.AddErr(Id, Text, Params, Proc, Kind);
    // A negative index means that no record was added, so there is nothing to hide, show or
    // announce.
    if (index < 0)
        return;
    TErrRec* rec = m_messages.Rec(index);
    // Hidden ids are kept apart from the messages and outlive ClearErrors, so a message that is
    // found again after a new check stays hidden.
    if (m_hidden.Contains(rec->Id))
        rec->Visible = 0;
    // Inside an update the rows are left alone; EndUpdate rebuilds them once for all messages
    // added.
    if (m_updating > 0)
        return;
    Rebuild();
    DoChange();
}

void TErrListBox::ClearErrors()
{
    m_messages.Clear();
    if (m_updating > 0)
        return;
    clear();
    DoChange();
}

void TErrListBox::BeginUpdate()
{
    // Updates can nest, and only the outermost call sets the messages aside. They move to m_before
    // and m_messages starts empty, to be filled again before EndUpdate; until then the rows on the
    // screen still come from the old list.
    if (m_updating++ > 0)
        return;
    m_before.Clear();
    m_before.Swap(m_messages);
}

void TErrListBox::EndUpdate()
{
    // A call without a matching BeginUpdate is ignored, and inner calls only lower the count: two
    // begins and two ends count 1, 2, 1, 0, and the last one does the work.
    if (m_updating == 0 || --m_updating > 0)
        return;
    // An update that ends with the same messages leaves the rows untouched, which avoids flicker
    // and keeps the selection. The comparison has to come before m_before is cleared; the change
    // is announced either way.
    if (!m_messages.SameAs(m_before))
        Rebuild();
    m_before.Clear();
    DoChange();
}

void TErrListBox::HideErr(const QString& Id)
{
    // The row number is kept instead of the id, because the hidden line may vanish. Hiding row 2
    // of 5 puts the former row 3 in its place and selects it, so several lines can be hidden one
    // after another.
    const int row = currentRow();
    m_messages.SetVisible(Id, 0);
    m_hidden.Add(Id.toUpper());
    Rebuild();
    DoChange();
    if (row >= 0 && row < count())
        setCurrentRow(row);
}

void TErrListBox::UnhideErr(const QString& Id)
{
    // Here the line stays in the list but may move, so it is found again by id. With repeated ids
    // the last match ends up selected.
    const QString selected = GetSelectedId();
    m_messages.SetVisible(Id, 1);
    m_hidden.Remove(Id);
    Rebuild();
    DoChange();
    for (int r = 0; r < count(); ++r)
        if (!selected.isEmpty() && GetItemRec(r)->Id == selected)
            setCurrentRow(r);
}

void TErrListBox::SetShowHidden(bool Value)
{
    if (m_showHidden == Value)
        return;
    m_showHidden = Value;
    Rebuild();
    DoChange();
}

void TErrListBox::SetShowInfo(bool Value)
{
    if (m_showInfo == Value)
        return;
    // A filter on what is shown: messages of kind 0 stay in m_messages, and Rebuild brings them
    // back when this is switched on again.
    m_showInfo = Value;
    Rebuild();
    DoChange();
}

QString TErrListBox::GetSelectedId() const
{
    const TErrRec* rec = GetItemRec(currentRow());
    return rec ? rec->Id : QString();
}

TErrRec* TErrListBox::GetItemRec(int Index) const
{
    // Rows and messages are numbered differently once filters or sorting apply, so the message
    // index comes from the row's data. A row of -1 has no item and gives null.
    const QListWidgetItem* it = item(Index);
    return it ? m_messages.Rec(it->data(Qt::UserRole).toInt()) : nullptr;
}

void TErrListBox::DblClick()
{
    const TErrRec* rec = GetItemRec(currentRow());
    // Messages that name no procedure, or a program without a procedure list, make the double
    // click do nothing; an unknown name ends the same way below.
    if (!rec || rec->ErrorProcName.isEmpty() || !ErrorProcList())
        return;
    const TErrorProc proc = ErrorProcList()->FindProc(rec->ErrorProcName);
    if (!proc)
        return;
    // The procedure may rebuild this list: it gets its own copies.
    const QString id = rec->Id;
    const TArrayParams params = rec->Params;
    proc(this, id, 0, params);
}

void TErrListBox::mouseDoubleClickEvent(QMouseEvent* Event)
{
    TWWListBox::mouseDoubleClickEvent(Event);
    Command::Run([this] { DblClick(); });
}

void TErrListBox::keyPressEvent(QKeyEvent* Event)
{
    // Enter acts as a double click on the current row. The signal is emitted by hand so that its
    // listeners hear of the key as they do of the mouse. With Ctrl or Alt the key goes to the base
    // class.
    if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) && currentRow() >= 0
        && !(Event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        Event->accept();
        Q_EMIT doubleClicked(currentIndex());
        Command::Run([this] { DblClick(); });
        return;
    }
    TWWListBox::keyPressEvent(Event);
}

// ---- panel

namespace {
QToolButton* makeButton(QWidget* parent, const QString& name, const QString& glyph, const QString& hint, QSize size)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(ErrPanelGlyph(glyph));
    b->setToolTip(hint);
    b->setFixedSize(size);
    b->setAutoRaise(true);
    return b;
}

const QString kHideHint = u"Wskaż tekst o błędzie i ukryj go, jeśli uważasz, że jest niepotrzebny."_s;
const QString kUnhideHint = u"Wskaż ukryty tekst i uwidocznij go."_s;
}

TErrPanel::TErrPanel(QWidget* Parent) : QFrame(Parent)
{
    m_goTo = makeButton(this, u"b_GoTo"_s, u"Goto_glyph"_s,
                        u"Wskaż tekst o błędzie i naciśnij, aby przejść do miejsca błędu."_s, QSize(23, 22));
    m_hide = makeButton(this, u"b_Hide"_s, u"Delete_glyph"_s, kHideHint, QSize(23, 22));
    m_info = makeButton(this, u"b_Info"_s, u"INFO_GLYPH"_s, u"Wyświetlanie dodatkowych informacji."_s, QSize(15, 15));
    m_showHidden = makeButton(this, u"b_ShowHidden"_s, u"VISIBLE_GLYPH"_s,
                              u"Wyświetlanie ukrytych tekstów o błędach."_s, QSize(15, 15));
    // No row is current yet; UpdateButtons enables both buttons when one is.
    m_goTo->setEnabled(false);
    m_hide->setEnabled(false);
    m_info->setCheckable(true);
    m_info->setChecked(true);
    m_showHidden->setCheckable(true);
    m_info->setIconSize(QSize(11, 11));
    m_showHidden->setIconSize(QSize(11, 11));

    m_list = new TErrListBox(this);
    m_list->setObjectName(u"ErrListBox"_s);
    // Both objects are watched because focus events arrive at the list itself while mouse events
    // arrive at its viewport.
    m_list->installEventFilter(this);
    m_list->viewport()->installEventFilter(this);
    SetListColor(Qt::white);

    m_menu = new QMenu(this);
    m_menuHide = m_menu->addAction(ErrPanelGlyph(u"DELETE_GLYPH1"_s), u"Ukryj tekst"_s, this, GuardCommand([this] { HideClick(); }));
    m_menuGoTo = m_menu->addAction(ErrPanelGlyph(u"GOTO_GLYPH1"_s), u"Przejdź do miejsca błędu"_s, this,
                                   GuardCommand([this] { GoToClick(); }));
    m_menuInfo = m_menu->addAction(ErrPanelGlyph(u"INFO_GLYPH"_s), u"Wyświetlanie dodatkowych informacji"_s, this,
                                   GuardCommand([this] { ShowInfoClick(true); }));
    m_menuHidden = m_menu->addAction(ErrPanelGlyph(u"VISIBLE_GLYPH1"_s), u"Wyświetlanie ukrytych tekstów o błędach"_s,
                                     this, GuardCommand([this] { ShowHiddenClick(true); }));
    m_menuInfo->setCheckable(true);
    m_menuHidden->setCheckable(true);
    // The check marks are copied from the current settings each time the menu opens, since the
    // buttons and the setters change them without touching the menu.
    connectCommand(m_menu, &QMenu::aboutToShow, this, [this] {
        m_menuInfo->setChecked(GetShowInfo());
        m_menuHidden->setChecked(GetShowHidden());
    });
    const auto popup = [this](QWidget* w) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connectCommand(w, &QWidget::customContextMenuRequested, this,
                       [this, w](const QPoint& at) { m_menu->popup(w->mapToGlobal(at)); });
    };
    popup(this);
    popup(m_list);

    connectCommand(m_goTo, &QToolButton::clicked, this, [this] { GoToClick(); });
    connectCommand(m_hide, &QToolButton::clicked, this, [this] { HideClick(); });
    connectCommand(m_info, &QToolButton::clicked, this, [this] { ShowInfoClick(false); });
    connectCommand(m_showHidden, &QToolButton::clicked, this, [this] { ShowHiddenClick(false); });
    connect(m_list, &TErrListBox::Changed, this, &TErrPanel::ErrChange);
    // Covers selection by keyboard and by code; mouse clicks are also caught in eventFilter.
    connectCommand(m_list, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    // Runs last because it places the buttons and the list, which all have to exist.
    LayoutControls();
}

QColor TErrPanel::ListColor() const
{
    return m_list->palette().color(QPalette::Base);
}

void TErrPanel::SetListColor(const QColor& Colour)
{
    QPalette pal = m_list->palette();
    pal.setColor(QPalette::Base, Colour);
    m_list->setPalette(pal);
    m_list->viewport()->update();
}

bool TErrPanel::Flashing() const
{
    // The timer is created by the first Blink(), so before that there is none to ask.
    return m_flash && m_flash->isActive();
}

void TErrPanel::Blink()
{
    // No flash when nobody would see it or when the user is already in the list.
    if (!isVisible() || m_list->hasFocus())
        return;
    if (!m_flash) {
        m_flash = new QTimer(this);
        connectCommand(m_flash, &QTimer::timeout, this, &TErrPanel::FlashStep);
    }
    // A call during a flash starts the sequence again from the beginning instead of adding a
    // second one.
    m_flash->stop();
    m_flash->setInterval(m_flashInterval);
    m_flashStep = 0;
    m_flash->start();
}

void TErrPanel::StopBlink()
{
    if (m_flash)
        m_flash->stop();
    // Skips a needless repaint when the list is already white, which matters because this also
    // runs on focus and on double clicks.
    if (ListColor() != QColor(Qt::white))
        SetListColor(Qt::white);
    m_flashStep = 0;
}

void TErrPanel::FlashStep()
{
    ++m_flashStep;
    // Steps 1, 3 and 5 are white, 2 and 4 yellow, and step 6 ends the sequence, so one Blink()
    // shows yellow twice and leaves the list white.
    if (m_flashStep == 6) {
        StopBlink();
        return;
    }
    SetListColor(m_flashStep % 2 ? QColor(Qt::white) : QColor(Qt::yellow));
}

void TErrPanel::SaveErrors()
{
    // The snapshot lives in the list and is separate from the copy BeginUpdate sets aside, so
    // updates do not disturb it. It is what ErrorsChanged compares with.
    TErrList& snapshot = m_list->Snapshot();
    snapshot.Clear();
    snapshot.Assign(m_list->Messages());
}

bool TErrPanel::ErrorsChanged() const
{
    const TErrList& now = m_list->Messages();
    const TErrList& before = m_list->Snapshot();
    if (now.Count() != before.Count())
        return true;
    // Texts and ids are compared position by position, so a new order counts as a change, while a
    // message that was only hidden or shown does not.
    for (int i = 0; i < now.Count(); ++i)
        if (now.Rec(i)->Text != before.Rec(i)->Text || now.Rec(i)->Id != before.Rec(i)->Id)
            return true;
    return false;
}

void TErrPanel::SetShowInfo(bool Value)
{
    // Button and list are set together so that they cannot disagree. setChecked does not emit
    // clicked, so this does not come back through ShowInfoClick.
    m_info->setChecked(Value);
    m_list->SetShowInfo(Value);
}

void TErrPanel::SetShowHidden(bool Value)
{
    m_showHidden->setChecked(Value);
    m_list->SetShowHidden(Value);
}

void TErrPanel::UpdateButtons()
{
    const bool selected = m_list->currentRow() >= 0 && m_list->currentRow() < m_list->count();
    m_goTo->setEnabled(selected);
    m_hide->setEnabled(selected);
    if (!m_showHidden->isEnabled())
        m_showHidden->setChecked(false);
    // Without a record the hide button keeps its last icon and hint; it was disabled above if no
    // row is current.
    const TErrRec* rec = m_list->GetItemRec(m_list->currentRow());
    if (!rec)
        return;
    // One button and one menu item serve both directions, so their icon and text follow the state
    // of the selected message. HideClick makes the same test when it acts.
    const bool hidden = rec->Visible == 0;
    m_hide->setIcon(ErrPanelGlyph(hidden ? u"UNDELETE_GLYPH"_s : u"DELETE_GLYPH"_s));
    m_hide->setToolTip(hidden ? kUnhideHint : kHideHint);
    m_menuHide->setText(hidden ? u"Uwidocznij tekst"_s : u"Ukryj tekst"_s);
    m_menuHide->setIcon(ErrPanelGlyph(hidden ? u"UNDELETE_GLYPH1"_s : u"DELETE_GLYPH1"_s));
}

namespace {
void askForSelection()
{
    Questions::message(u"Najpierw wskaż tekst w spisie błędów."_s, u"Uwaga !"_s, Questions::Kind::Information);
}
}

void TErrPanel::GoToClick()
{
    if (m_list->currentRow() < 0) {
        askForSelection();
        return;
    }
    StopBlink();
    // Emitted by hand so that listeners see the button as a double click on the row; DblClick then
    // runs the message's own procedure.
    Q_EMIT m_list->doubleClicked(m_list->currentIndex());
    m_list->DblClick();
}

void TErrPanel::HideClick()
{
    if (m_list->currentRow() < 0) {
        askForSelection();
        return;
    }
    if (const TErrRec* rec = m_list->GetItemRec(m_list->currentRow())) {
        // A copy, because hiding and unhiding change the records and rebuild the rows while the id
        // is still in use.
        const QString id = rec->Id;
        if (rec->Visible)
            m_list->HideErr(id);
        else
            m_list->UnhideErr(id);
    }
    // The selection may now be on another message, or on the same one in its other state, so the
    // button's role is worked out again.
    UpdateButtons();
}

void TErrPanel::ShowInfoClick(bool FromMenu)
{
    // A click on the checkable button has already flipped it, so its state is the wanted one. The
    // menu has not touched the button, so there the opposite of its state is wanted.
    SetShowInfo(FromMenu ? !m_info->isChecked() : m_info->isChecked());
    UpdateButtons();
}

void TErrPanel::ShowHiddenClick(bool FromMenu)
{
    SetShowHidden(FromMenu ? !m_showHidden->isChecked() : m_showHidden->isChecked());
    UpdateButtons();
}

void TErrPanel::LayoutControls()
{
    const QList<QWidget*> buttons{m_goTo, m_hide, m_info, m_showHidden};
    int x = 3, y = 3, right = 0;
    for (QWidget* b : buttons) {
        // A button that would cross the lower edge starts a new column, unless it is the first of
        // its column, so even a very low panel places all of them. At height 60 the two large
        // buttons end at 50, and the small ones move to x = 29, at y = 3 and y = 21.
        if (y != 3 && y + b->height() > height()) {
            x = right + 3;
            y = 3;
        }
        b->move(x, y);
        right = qMax(right, x + b->width());
        y += b->height() + 3;
    }
    // The list takes what is left of the widest column reached; the width is held at 0 when the
    // buttons need more room than the panel has.
    m_list->setGeometry(right + 2, 0, qMax(0, width() - right - 2), height());
}

void TErrPanel::resizeEvent(QResizeEvent* Event)
{
    QFrame::resizeEvent(Event);
    LayoutControls();
}

bool TErrPanel::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == m_list && Event->type() == QEvent::FocusIn)
        StopBlink();
    if (Watched == m_list->viewport()) {
        if (Event->type() == QEvent::MouseButtonDblClick)
            StopBlink();
        // A click on the row that is already current gives no currentRowChanged, so the buttons
        // are brought up to date here too.
        if (Event->type() == QEvent::MouseButtonRelease)
            UpdateButtons();
    }
    // The events are only observed and go on to the list, which still handles focus, selection and
    // double clicks itself.
    return QFrame::eventFilter(Watched, Event);
}
