#pragma once
#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QWidget;

// The program's own help: an archive of pages beside the program or built in,
// whose member "alias.txt" maps help context numbers to pages ("1004=druk.htm#drukuj").
inline constexpr auto ProgramHelpArchive = "zefo2007.hta";

// Opens the help at its first page. A missing help gives, unless Quiet, the box
// "Nie odnalazłem pliku ..."; false then.
bool ShowProgramHelp(bool UseHtmlHelp, QWidget* Window, bool Quiet);
// The page of a help context number; the first page for a number the help does not know.
bool ShowContextHelp(int Context, QWidget* Window);
// The page ("page#anchor") the help gives for a context number; empty when none.
QString ContextHelpPage(int Context);
// The update history beside the program ("<program>hist.hta", else "<program>hist.htm").
bool ShowUpdateHistory(QWidget* Window);
// The table of double-taxation treaties of the year; only 2007 has one.
void ShowTreatyTable(QWidget* Owner, int Year);

// The help of a document: its help file (an archive or a page) at its index page,
// at the field's topic when given; a help that cannot be opened says so.
void ShowDocumentHelp(QWidget* Owner, const QString& HelpFileName, const QString& IndexPage, const QString& Topic);

// Gives every window, control and menu item the program's help knows its context
// number when the window is first activated, and answers F1 with that page.
class THelpMan : public QObject {
    Q_OBJECT
public:
    THelpMan();
    ~THelpMan() override;

    // The window that has become active; a window is handled once.
    void ActiveFormChanged(QWidget* Window);
    void AssignMenuContexts(const QList<QAction*>& Items, const QString& TableName);
    static void AssignPrintMenuContext(QAction* Item);
    static void AssignWindowMenuContext(QAction* Item);
    // The context of a widget (its own or its nearest parent's), 0 when none.
    static int ContextOf(const QWidget* Widget);
    static int ContextOf(const QAction* Item);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    bool m_pending = false;
};

THelpMan* HelpManager();
// Start-up of the help: the report window, the help manager, the settings the help
// windows own; every help window closes when the program ends.
void StartHelp();
// The help items of a document window's Help menu.
void FillHelpMenu(QMenu* Help, QWidget* Window);
