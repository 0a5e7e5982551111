#pragma once
#include <QApplication>

// The program's application object. An error that escapes the handler of an event (a
// command, a key, a timer, a queued call) ends that handler alone: its text is shown in a
// box and every window goes on with its data as they stand.
class TZefoApplication : public QApplication {
public:
    TZefoApplication(int& argc, char** argv);
    bool notify(QObject* Receiver, QEvent* Event) override;
};
