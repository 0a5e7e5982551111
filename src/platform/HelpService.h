#pragma once
#include <QString>

#include <functional>

class QWidget;

// The program's help window as the rooms below it see it (the return modules' help
// buttons, the update's news, the adder's printout). The help window's room installs
// the steps at start-up; until then each is empty and a caller says the text is not
// available, or shows nothing.
struct THelpService {
    // Opens Page of the help file File (an archive or a page) at Anchor; raises
    // EQORError when it cannot.
    std::function<void(QWidget* Owner, const QString& File, const QString& Page, const QString& Anchor)> ShowPage;
    // Shows a page the program built, in a help window without an archive.
    std::function<void(QWidget* Owner, const QString& HTMLText)> ShowText;
    // Shows such a page and prints it.
    std::function<void(QWidget* Owner, const QString& HTMLText)> PrintText;
};
THelpService& HelpService();
