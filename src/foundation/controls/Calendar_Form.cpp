/*
 * Lets the user pick a day in a small modal window and returns it as a day serial. The month view
 * and the date edit are kept in step by two handlers, each raising a flag that silences the other
 * while it writes. The result is read from the edit, so a typed date and a clicked one end the
 * same way. Enter in the edit and a double click on a day both go through the OK button.
 * ShowCalendarDialog runs the whole sequence: set the date, size, place, execute, read back.
 */
#include "foundation/controls/Calendar_Form.h"
#include "foundation/UCommand.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

#include "foundation/controls/UniversalListBox_Form.h"
#include "platform/Clock.h"

using namespace Qt::StringLiterals;

TForm_Calendar::TForm_Calendar(QWidget* Owner)
    : TQORForm(Owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(u"Form_Calendar"_s);
    setWindowTitle(u"Kalendarz"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window is always as large as the calendar and the panel under it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    MonthCalendar1 = new QCalendarWidget(this);
    MonthCalendar1->setObjectName(u"MonthCalendar1"_s);
    MonthCalendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    layout->addWidget(MonthCalendar1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(u"Panel1"_s);
    auto* bottom = new QHBoxLayout(Panel1);
    bottom->setContentsMargins(4, 4, 4, 4);
    AdvSpinEdit1 = new QDateEdit(Panel1);
    AdvSpinEdit1->setObjectName(u"AdvSpinEdit1"_s);
    AdvSpinEdit1->setDisplayFormat(u"dd-MM-yyyy"_s);
    AdvSpinEdit1->setFrame(false);
    b_OK = new QPushButton(u"OK"_s, Panel1);
    b_OK->setObjectName(u"b_OK"_s);
    b_OK->setDefault(true);
    b_Cancel = new QPushButton(u"Anuluj"_s, Panel1);
    b_Cancel->setObjectName(u"b_Cancel"_s);
    bottom->addWidget(AdvSpinEdit1, 1);
    bottom->addWidget(b_OK);
    bottom->addWidget(b_Cancel);
    layout->addWidget(Panel1);

    connect(b_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(b_Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connectCommand(MonthCalendar1, &QCalendarWidget::selectionChanged, this, [this] {
        if (m_editWrites)
            return;
        // While the flag is up, the dateChanged raised by setDate returns at once instead of
        // writing the date back to the calendar.
        m_calendarWrites = true;
        AdvSpinEdit1->setDate(MonthCalendar1->selectedDate());
        m_calendarWrites = false;
    });
    connectCommand(AdvSpinEdit1, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (m_calendarWrites)
            return;
        m_editWrites = true;
        MonthCalendar1->setSelectedDate(d);
        m_editWrites = false;
    });
    // Mouse events of a scrolling view arrive at its viewport, not at the view itself, so the
    // filter has to sit there to see double clicks.
    if (auto* view = MonthCalendar1->findChild<QTableView*>())
        view->viewport()->installEventFilter(this);
    AdvSpinEdit1->installEventFilter(this);
}

TForm_Calendar::~TForm_Calendar() = default;

void TForm_Calendar::SetDate(double Date)
{
    const QDate d = Date == 0 ? Clock::today() : DateTimeSerial::toDate(Date);
    MonthCalendar1->setSelectedDate(d);
    // Needed although the calendar's handler also writes the edit: when the calendar already shows
    // d, as a new one does for today, no selectionChanged comes and the edit would keep its own
    // start date.
    AdvSpinEdit1->setDate(d);
}

double TForm_Calendar::GetDate() const { return DateTimeSerial::fromDate(AdvSpinEdit1->date()); }

void TForm_Calendar::CalendarDblClick(const QPoint& Pos)
{
    // With a height of 200 the limit is 40: a double click at y 40 is ignored, one at y 41
    // accepts.
    if (Pos.y() > MonthCalendar1->height() / 5)
        b_OK->click();
}

bool TForm_Calendar::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == AdvSpinEdit1 && Event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            b_OK->click();
            return true;
        }
        if (key == Qt::Key_Escape) {
            reject();
            return true;
        }
    } else if (Event->type() == QEvent::MouseButtonDblClick) {
        auto* widget = static_cast<QWidget*>(Watched);
        const QPoint pos = widget->mapTo(MonthCalendar1, static_cast<QMouseEvent*>(Event)->position().toPoint());
        // The calendar's own handling runs first, so the date under the mouse is picked.
        const bool handled = TQORForm::eventFilter(Watched, Event);
        // Event is gone by the time the queued call runs, so the position is worked out beforehand
        // and captured by value.
        QMetaObject::invokeMethod(this, GuardCommand([this, pos] { CalendarDblClick(pos); }), Qt::QueuedConnection);
        return handled;
    }
    return TQORForm::eventFilter(Watched, Event);
}

bool ShowCalendarDialog(QWidget* Control, double& Date)
{
    if (!Control)
        return false;
    TForm_Calendar form;
    SetOwnerWindow(&form, Control->window());
    form.SetDate(Date);
    // The size must be settled before the move, since the placement below is computed from
    // form.size().
    form.adjustSize();
    const QScreen* screen = Control->screen();
    const QRect area = screen ? screen->geometry() : QRect();
    form.move(FitBelowControl(ControlBottomLeft(Control), Control->height(), form.size(), area));
    if (form.exec() != QDialog::Accepted)
        return false;
    // Reached on OK alone, so a cancelled dialog leaves the caller's Date as it was. A Date passed
    // in as 0 comes back as the serial of the day shown.
    Date = form.GetDate();
    return true;
}
