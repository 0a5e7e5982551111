#pragma once
#include <QDialog>

#include "foundation/controls/UQORForm.h"

class QLabel;
class QTabWidget;

// "O programie": the program's name, version and build, and a credit for the
// library the program's windows are made with.
class Tform_info : public TQORForm {
    Q_OBJECT
public:
    explicit Tform_info(QWidget* Parent = nullptr);
    QTabWidget* PageControl1 = nullptr;
    QLabel* l_Apl = nullptr;
    QLabel* l_Version = nullptr;
    // The author's name: a click shows the psalm.
    QLabel* Label6 = nullptr;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};

// " ...": a psalm, reached through the author's name in "O programie".
class TPsalm : public QDialog {
    Q_OBJECT
public:
    explicit TPsalm(QWidget* Parent = nullptr);
};
// The psalm's text as the window shows it.
QString PsalmText();

// Shown modally over the active window and freed afterwards.
void ShowAboutWindow();
