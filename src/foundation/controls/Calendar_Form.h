#pragma once
#include "foundation/controls/UQORForm.h"

class QCalendarWidget;
class QDateEdit;
class QPushButton;
class QWidget;

// A month calendar over a date edit; the date edit holds the picked date.
class TForm_Calendar : public TQORForm {
    Q_OBJECT
public:
    explicit TForm_Calendar(QWidget* Owner = nullptr);
    ~TForm_Calendar() override;

    QCalendarWidget* MonthCalendar1 = nullptr;
    QWidget* Panel1 = nullptr;
    QDateEdit* AdvSpinEdit1 = nullptr;
    QPushButton* b_OK = nullptr;
    QPushButton* b_Cancel = nullptr;

    // Days since 1899-12-30; 0 means today.
    void SetDate(double Date);
    double GetDate() const;
    // A double click at Pos (calendar coordinates) picks the date unless it
    // falls on the month title (the top fifth).
    void CalendarDblClick(const QPoint& Pos);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool m_calendarWrites = false;
    bool m_editWrites = false;
};

// Opens the calendar under Control; on OK Date (days since 1899-12-30, 0 for
// today) becomes the picked date and the result is true.
bool ShowCalendarDialog(QWidget* Control, double& Date);
