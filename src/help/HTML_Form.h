#pragma once
#include <QPointer>
#include <QString>

#include <vector>

#include "foundation/controls/UQORForm.h"

class TFrame_HTML;
class TFormPlacement;

// The help window "Pomoc": one help frame, its position kept under "HTMLForm\".
// Closing frees it; Esc brings the window of its owner control to the front.
class TForm_HTML : public TQORForm {
    Q_OBJECT
public:
    explicit TForm_HTML(QWidget* Parent = nullptr);
    ~TForm_HTML() override;

    TFrame_HTML* HTML = nullptr;
    void PrintPage();

    void SetOwnerControl(QWidget* Owner) { m_owner = Owner; }

protected:
    void reject() override;
    void closeEvent(QCloseEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void hideEvent(QHideEvent* Event) override;

private:
    // A link of the page that names another archive ("teksty.hta/qaa.html#top") is
    // followed in this window.
    void HTMLViewer1HotSpotTargetClick(const QString& Target, const QString& URL, bool& Handled);
    QPointer<QWidget> m_owner;
    TFormPlacement* m_placement = nullptr;
};

// The open help windows in the order they were made.
std::vector<TForm_HTML*> HelpWindows();
// The open window showing Archive (a ".hta" name, case ignored), or for any other
// name the first window without an archive; none when there is none.
TForm_HTML* FindHelpWindow(const QString& Archive);
// Finds or makes a help window and shows Page of Archive at Anchor; the flags
// apply to a new window only. Errors of opening the archive are passed on.
TForm_HTML* ShowHelpWindow(QWidget* Owner, const QString& Archive, const QString& Page, const QString& Anchor,
                           bool NoFrameSet = false, bool NoSelect = false, bool NoPrint = false,
                           const QString& Target = QString());
// Shows a page the program built in the window without an archive.
TForm_HTML* ShowHTMLTextWindow(QWidget* Owner, const QString& HTMLText, const QString& Anchor,
                               bool NoFrameSet = false);
// How many times a help page has been put in front of the user so far.
int HelpWindowsOpened();
// Closes every help window, the last made first.
void CloseHelpWindows();
// Start-up: the help service of the rooms below (platform/HelpService.h) shows its pages
// in these windows.
void InstallHelpService();
