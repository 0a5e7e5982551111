#pragma once
#include <QApplication>

#include <memory>

class TModalKeyboard;

// The program's application object. Commands catch their own errors where they begin
// (connectCommand); an error that still escapes the handler of an event has unwound through
// Qt's frames, so it is logged with the event that let it through, shown, and counted.
class TZefoApplication : public QApplication {
public:
    TZefoApplication(int& argc, char** argv);
    ~TZefoApplication() override;
    bool notify(QObject* Receiver, QEvent* Event) override;

    // How many errors reached notify in this process; the tests fail on any.
    static int EscapedErrors();

private:
    std::unique_ptr<TModalKeyboard> m_ModalKeyboard;
};
