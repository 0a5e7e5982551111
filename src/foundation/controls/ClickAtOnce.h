#pragma once

#include <QObject>

// A button's letter (Alt+letter) clicks it at once. Qt's own click by the letter waits a tenth
// of a second to show the button pressed, and the keys a fast typist types on meanwhile found
// the window as it was before the click: a group not yet open, a window about to close.
// Installed on buttons, or on the application for every button of the program.
class TClickAtOnce : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
};
