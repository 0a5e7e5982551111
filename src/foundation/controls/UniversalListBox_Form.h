#pragma once
#include <QDialog>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include "foundation/TStringList.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

// The screen point of Control's bottom-left corner; for a window without a
// parent the corner of its own bounds.
QPoint ControlBottomLeft(const QWidget* Control);
// Where a Size window goes under a control whose bottom-left is Below: above the
// control when it would pass Area's bottom, moved left to end at Area's right
// edge when it would pass it.
QPoint FitBelowControl(QPoint Below, int ControlHeight, const QSize& Size, const QRect& Area);

// A list to pick one line from, with a quick search. Every line of the visible
// list carries its index in the full list.
class TForm_UniversalListBox : public QDialog {
    Q_OBJECT
public:
    explicit TForm_UniversalListBox(QWidget* Owner = nullptr);
    ~TForm_UniversalListBox() override;

    QListWidget* ListBox = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* e_Search = nullptr;
    QPushButton* b_OK = nullptr;
    QPushButton* b_Cancel = nullptr;
    QTimer* Timer1 = nullptr;

    void SetItems(const TStringList& Items);
    void ApplyFilter();
    // Filter (already upper case) occurs in Line once both have lost their blanks,
    // double quotes, commas, full stops, slashes, backquotes and hyphens.
    static bool MatchesFilter(const QString& Filter, const QString& Line);
    // The chosen line's index in the full list, -1 when none is selected.
    int GetSelectedIndex() const;
    const QStringList& FullItems() const { return m_items; }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void OKClick();

    QStringList m_items;
};

// The chosen line's text, empty when none.
QString GetUniversalListBoxText(const TForm_UniversalListBox* Form);
// Selects line ItemIndex of the visible list; false when there is no such line.
bool SetListBoxItemIndex(TForm_UniversalListBox* Form, int ItemIndex);

// Each gives the index in Items of the chosen line, or -1 (cancelled, nothing
// selected, or no Items, in which case no window opens).
int ShowListBoxAtCursor(const QString& Caption, const TStringList* Items);
int ShowListBoxAtCursorText(const QString& Caption, const TStringList* Items, QString& Text);
int ShowListBoxBelowControlText(QWidget* Control, const QString& Caption, const TStringList* Items, int ItemIndex,
                                QString& Text);
int ShowListBoxBelowControl(QWidget* Control, const QString& Caption, const TStringList* Items, int ItemIndex);
