/*
 * Runs a modal list from which the user picks one line. The four public functions lead to
 * showAtCursor or showBelow, which build the form on the stack, fill it, place it and pass it to
 * runList. Typing in the search field restarts a timer, and when it fires ApplyFilter rebuilds the
 * visible rows from m_items. Each row carries its index in m_items, so the result does not depend
 * on the filter. SetItems must come before the placing, because it can widen the window.
 */
#include "foundation/controls/UniversalListBox_Form.h"
#include "foundation/UCommand.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/controls/UQORForm.h"

using namespace Qt::StringLiterals;

// Both ways give the first row of pixels under the control. QRect's bottom is the last row inside,
// hence the added 1: a window at y 100 with height 50 has bottom 149 and gives 150.
QPoint ControlBottomLeft(const QWidget* Control)
{
    if (!Control->parentWidget() || Control->isWindow())
        return Control->geometry().bottomLeft() + QPoint(0, 1);
    return Control->mapToGlobal(QPoint(0, Control->height()));
}

// For example, with Below at y 700, a control 20 high, a window 300 high and an area ending at
// 800, the window would reach 1000, so its top goes to 700 - 20 - 300 = 380 and it ends where the
// control begins. An invalid Area leaves the point as it is.
QPoint FitBelowControl(QPoint Below, int ControlHeight, const QSize& Size, const QRect& Area)
{
    QPoint p = Below;
    if (Area.isValid()) {
        if (Area.y() + Area.height() < p.y() + Size.height())
            p.setY(p.y() - ControlHeight - Size.height());
        if (Area.x() + Area.width() < p.x() + Size.width())
            p.setX(Area.x() + Area.width() - Size.width());
    }
    return p;
}

namespace {
QRect workAreaAt(const QPoint& p)
{
    // A point can lie on no screen at all; the primary screen then stands in. Without any screen
    // the rectangle is invalid, which both placing functions take as no limit.
    QScreen* screen = QGuiApplication::screenAt(p);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// At the mouse pointer, Top and Left already set from it: kept inside the work area.
void keepAtCursorInside(QWidget& form, const QPoint& mouse)
{
    const QRect area = workAreaAt(form.pos());
    if (!area.isValid())
        return;
    QPoint p = form.pos();
    // The flip is measured from the pointer, not from the shifted corner: with the mouse at 900, a
    // top of 890, a height of 300 and an area ending at 1040, the top becomes 600 and the window
    // ends at the pointer.
    if (area.y() + area.height() < p.y() + form.height())
        p.setY(mouse.y() - form.height());
    if (p.y() < 0)
        p.setY(0);
    if (area.x() + area.width() < p.x() + form.width())
        p.setX(area.x() + area.width() - form.width());
    if (p.x() < 0)
        p.setX(0);
    form.move(p);
}

// The form must still hold its rows after exec(), as both the text and the index are read from the
// selection. Text is written just on acceptance; the callers have emptied it beforehand.
int runList(TForm_UniversalListBox& form, QString* text)
{
    if (form.exec() != QDialog::Accepted)
        return -1;
    if (text)
        *text = GetUniversalListBoxText(&form);
    return form.GetSelectedIndex();
}

int showAtCursor(const QString& caption, const TStringList* items, QString* text, QPoint shift)
{
    // Emptied before the check of items, so a return of -1 comes with an empty text.
    if (text)
        text->clear();
    if (!items)
        return -1;
    TForm_UniversalListBox form;
    form.setWindowTitle(caption);
    form.SetItems(*items);
    SetOwnerWindow(&form, QApplication::activeWindow());
    const QPoint mouse = QCursor::pos();
    form.move(mouse + shift);
    keepAtCursorInside(form, mouse);
    return runList(form, text);
}

int showBelow(QWidget* control, const QString& caption, const TStringList* items, int itemIndex, QString* text)
{
    if (text)
        text->clear();
    if (!items)
        return -1;
    TForm_UniversalListBox form;
    form.setWindowTitle(caption);
    form.SetItems(*items);
    SetOwnerWindow(&form, control->window());
    const QPoint below = ControlBottomLeft(control);
    // Uses the size left by SetItems; placed earlier, a widened window could pass the right edge.
    form.move(FitBelowControl(below, control->height(), form.size(), workAreaAt(below)));
    // The search is still empty here, so row numbers equal indexes in items. A negative or too
    // large index leaves the list without a preselection.
    if (itemIndex >= 0)
        SetListBoxItemIndex(&form, itemIndex);
    return runList(form, text);
}
}

TForm_UniversalListBox::TForm_UniversalListBox(QWidget* Owner) : QDialog(Owner, Qt::Tool)
{
    setObjectName(u"Form_UniversalListBox"_s);
    resize(360, 300);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ListBox = new QListWidget(this);
    ListBox->setObjectName(u"ListBox"_s);
    layout->addWidget(ListBox, 1);

    auto* panel = new QWidget(this);
    panel->setObjectName(u"Panel1"_s);
    auto* bottom = new QHBoxLayout(panel);
    bottom->setContentsMargins(4, 4, 4, 4);
    Label1 = new QLabel(u"&Szukaj"_s, panel);
    e_Search = new QLineEdit(panel);
    e_Search->setObjectName(u"e_Search"_s);
    Label1->setBuddy(e_Search);
    b_OK = new QPushButton(u"Wybierz"_s, panel);
    b_OK->setObjectName(u"b_OK"_s);
    b_OK->setDefault(true);
    b_Cancel = new QPushButton(u"Zamknij"_s, panel);
    b_Cancel->setObjectName(u"b_Cancel"_s);
    bottom->addWidget(Label1);
    e_Search->setMinimumWidth(160);
    bottom->addWidget(e_Search, 1);
    bottom->addWidget(b_OK);
    bottom->addWidget(b_Cancel);
    layout->addWidget(panel);

    Timer1 = new QTimer(this);
    Timer1->setInterval(500);
    // The timer repeats by nature, so it is stopped first to filter once for each pause.
    connectCommand(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        ApplyFilter();
    });
    // Each change starts the 500 ms anew, so a long list is rebuilt after the typing pauses, not
    // at each letter.
    connectCommand(e_Search, &QLineEdit::textChanged, this, [this] {
        Timer1->stop();
        Timer1->start();
    });
    connectCommand(b_OK, &QPushButton::clicked, this, &TForm_UniversalListBox::OKClick);
    connect(b_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Goes through the button, so a double click takes the same path as OKClick.
    connectCommand(ListBox, &QListWidget::itemDoubleClicked, this, [this] { b_OK->click(); });
    // Focus stays in the search field; the filter sends the list's keys on from there.
    e_Search->installEventFilter(this);
    e_Search->setFocus();
}

TForm_UniversalListBox::~TForm_UniversalListBox() = default;

void TForm_UniversalListBox::SetItems(const TStringList& Items)
{
    m_items = Items.ToStringList();
    ApplyFilter();
    // Wide enough for the longest line (long names such as tax offices), as far
    // as the screen allows.
    int widest = 0;
    const QFontMetrics metrics = ListBox->fontMetrics();
    for (const QString& line : std::as_const(m_items))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // Room beside the text: the frame on both sides, the vertical scroll bar and 12 pixels more.
    const int frame = 2 * ListBox->frameWidth() + ListBox->verticalScrollBar()->sizeHint().width() + 12;
    // The window never shrinks for short lines, and the screen limit comes last: text and frame of
    // 540 widen a 360 window to 540, while on a 1920 wide area nothing goes past 1728.
    int wanted = std::max(width(), widest + frame);
    if (const QScreen* screen = this->screen())
        wanted = std::min(wanted, screen->availableGeometry().width() * 9 / 10);
    resize(wanted, height());
}

// Rebuilds the rows from the full list. Filter and lines are put in upper case by the same Polish
// rules, so case does not matter. A filter made of separators alone matches each line, since
// nothing is left of it to look for.
void TForm_UniversalListBox::ApplyFilter()
{
    // The selection is read before clear() because the rows carry it. It is an index in the full
    // list, so it still names the same line after the row numbers change; -1 matches no line.
    const QString filter = QLocale(QLocale::Polish).toUpper(e_Search->text());
    // The highlighted line stays highlighted while the search keeps it.
    const int highlighted = GetSelectedIndex();
    ListBox->clear();
    for (int i = 0; i < m_items.size(); ++i) {
        if (!filter.isEmpty() && !MatchesFilter(filter, QLocale(QLocale::Polish).toUpper(m_items[i])))
            continue;
        auto* item = new QListWidgetItem(m_items[i], ListBox);
        item->setData(Qt::UserRole, i);
        if (i == highlighted)
            ListBox->setCurrentItem(item);
    }
    // One line left by the search is the one meant: Enter takes it.
    if (!filter.isEmpty() && ListBox->count() == 1)
        ListBox->setCurrentRow(0);
}

namespace {
QString withoutSeparators(QString Text)
{
    // The hyphen too: "Warszawa-Mokotów" is typed as "warszawa mokotów".
    static const QRegularExpression separators(u"[ \",./`-]"_s);
    return Text.remove(separators);
}
}   // namespace

bool TForm_UniversalListBox::MatchesFilter(const QString& Filter, const QString& Line)
{
    // Typed words find their line whatever blanks and punctuation either holds.
    return withoutSeparators(Line).contains(withoutSeparators(Filter));
}

int TForm_UniversalListBox::GetSelectedIndex() const
{
    const QListWidgetItem* item = ListBox->currentItem();
    // The current row can be unselected, and such a row counts as no choice.
    return item && item->isSelected() ? item->data(Qt::UserRole).toInt() : -1;
}

void TForm_UniversalListBox::OKClick()
{
    // Accepting needs a selected line, so runList gets a valid index after acceptance.
    if (GetSelectedIndex() < 0)
        reject();
    else
        accept();
}

bool TForm_UniversalListBox::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == e_Search && Event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(Event);
        // The keypad flag is masked out, so Enter on the keypad works like the main one. With
        // Shift, Ctrl or Alt held, the key stays with the search field, for selecting text for
        // instance.
        const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
        if (mods == Qt::NoModifier) {
            switch (key->key()) {
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
            case Qt::Key_End:
            case Qt::Key_Home:
            case Qt::Key_Up:
            case Qt::Key_Down: {
                // The list gets a copy, and returning true keeps the original from the edit field.
                // Home and End therefore move in the list, not in the typed text.
                QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers());
                QApplication::sendEvent(ListBox, &copy);
                return true;
            }
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Typed faster than the filter's pause: it applies now.
                if (Timer1->isActive()) {
                    Timer1->stop();
                    ApplyFilter();
                }
                // Several lines left and none highlighted: the user still has to choose.
                if (GetSelectedIndex() < 0 && ListBox->count() > 1)
                    return true;
                b_OK->click();
                return true;
            default:
                break;
            }
        }
    }
    return QDialog::eventFilter(Watched, Event);
}

QString GetUniversalListBoxText(const TForm_UniversalListBox* Form)
{
    const int index = Form ? Form->GetSelectedIndex() : -1;
    // The index comes from the rows, which SetItems and ApplyFilter fill from this same list, so
    // it is within range.
    return index >= 0 ? Form->FullItems().at(index) : QString();
}

bool SetListBoxItemIndex(TForm_UniversalListBox* Form, int ItemIndex)
{
    if (!Form || ItemIndex < 0 || ItemIndex >= Form->ListBox->count())
        return false;
    Form->ListBox->setCurrentRow(ItemIndex);
    return true;
}

int ShowListBoxAtCursor(const QString& Caption, const TStringList* Items)
{
    // The shift puts the window's corner up and left of the pointer: a mouse at (400, 300) gives
    // (350, 290). The text variant below uses (380, 300).
    return showAtCursor(Caption, Items, nullptr, QPoint(-50, -10));
}

int ShowListBoxAtCursorText(const QString& Caption, const TStringList* Items, QString& Text)
{
    return showAtCursor(Caption, Items, &Text, QPoint(-20, 0));
}

int ShowListBoxBelowControlText(QWidget* Control, const QString& Caption, const TStringList* Items, int ItemIndex,
                                QString& Text)
{
    // Without a control the list opens at the pointer and ItemIndex is not used, so nothing is
    // preselected.
    if (!Control)
        return ShowListBoxAtCursorText(Caption, Items, Text);
    return showBelow(Control, Caption, Items, ItemIndex, &Text);
}

int ShowListBoxBelowControl(QWidget* Control, const QString& Caption, const TStringList* Items, int ItemIndex)
{
    if (!Control)
        return ShowListBoxAtCursor(Caption, Items);
    return showBelow(Control, Caption, Items, ItemIndex, nullptr);
}
