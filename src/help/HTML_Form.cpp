/*
 * Keeps the open help windows and shows pages or ready HTML text in them. The windows enter a
 * shared list in their constructor and leave it in their destructor; FindHelpWindow searches it so
 * that an archive already open is reused. ShowHelpWindow and ShowHTMLTextWindow do the showing,
 * and InstallHelpService hangs them on the help service, through which the rest of the program
 * asks for help. Links into another archive are opened by the window itself, in place.
 */
#include "help/HTML_Form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

#include "foundation/UApliParams.h"
#include "foundation/controls/UPlacement.h"
#include "platform/HelpService.h"
#include "platform/QORError.h"
#include "platform/Questions.h"
#include "help/HTML_Frame.h"

using namespace Qt::Literals::StringLiterals;

namespace {
// Made at first use and kept in order of creation, on which CloseHelpWindows relies. The list does
// not own the windows.
std::vector<QPointer<TForm_HTML>>& windows()
{
    static std::vector<QPointer<TForm_HTML>> list;
    return list;
}

// Counts requests that were answered, including a missing page, not the windows now open.
int g_opened = 0;

bool isArchiveName(const QString& Name)
{
    // Just the last suffix counts, in either case: "Guide.HTA" is an archive, "guide.hta.txt" is
    // not.
    return QFileInfo(Name).suffix().compare(u"hta"_s, Qt::CaseInsensitive) == 0;
}
}

TForm_HTML::TForm_HTML(QWidget* Parent)
    : TQORForm(Parent, Qt::Window)
{
    setObjectName(u"Form_HTML"_s);
    setWindowTitle(u"Pomoc"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(696, 480);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    HTML = new TFrame_HTML(this);
    HTML->setObjectName(u"HTML"_s);
    layout->addWidget(HTML);
    connect(HTML->RxSpeedButton1, &QToolButton::clicked, this, &QWidget::close);
    HTML->OnHotSpotTargetClick = [this](TFrame_HTML*, const QString& Target, const QString& URL, bool& Handled) {
        HTMLViewer1HotSpotTargetClick(Target, URL, Handled);
    };
    HTML->OnPageShown = [this](TFrame_HTML* Frame) {
        const QString title = Frame->GetDocumentTitle();
        // A page without a title leaves the caption of the page before it, or the initial one.
        if (!title.isEmpty())
            setWindowTitle(title);
    };
    m_placement = new TFormPlacement(this);
    m_placement->setObjectName(u"FormPlacement1"_s);
    m_placement->SetUseRegistry(true);
    m_placement->SetIniFileName(ApliParams()->GetKeyPath());
    m_placement->SetIniSection(u"HTMLForm\\"_s);
    m_placement->SetOptions(fpPosition);
    m_placement->Loaded();
    windows().push_back(this);
}

TForm_HTML::~TForm_HTML()
{
    auto& list = windows();
    // Also sweeps out entries whose window is already gone.
    std::erase_if(list, [this](const QPointer<TForm_HTML>& w) { return w.isNull() || w == this; });
}

void TForm_HTML::PrintPage() { HTML->buttonPrintClick(); }

void TForm_HTML::reject()
{
    // Esc closes the help and goes back to the window it was asked from.
    if (m_owner) {
        QWidget* window = m_owner->window();
        window->raise();
        window->activateWindow();
    }
    close();
}

void TForm_HTML::closeEvent(QCloseEvent* Event)
{
    // A dialog would only reject here, which for this window is Esc's own work: the close
    // button, the title bar and Alt+F4 close it.
    Event->accept();
}

void TForm_HTML::keyPressEvent(QKeyEvent* Event)
{
    // Taken before the base class sees it, so Ctrl+F opens the search wherever the key reaches
    // this window.
    if (Event->key() == Qt::Key_F && (Event->modifiers() & Qt::ControlModifier)) {
        HTML->buttonFindClick();
        return;
    }
    TQORForm::keyPressEvent(Event);
}

void TForm_HTML::hideEvent(QHideEvent* Event)
{
    HTML->FindDialog1->hide();
    TQORForm::hideEvent(Event);
}

// Handles links of the form archive, separator, page. A link without a separator, or whose first
// part is not an archive, leaves Handled untouched and so stays with the frame. A backslash is
// looked for just when there is no slash.
void TForm_HTML::HTMLViewer1HotSpotTargetClick(const QString& /*Target*/, const QString& URL, bool& Handled)
{
    qsizetype sep = URL.indexOf(u'/');
    if (sep < 0)
        sep = URL.indexOf(u'\\');
    if (sep < 0)
        return;
    const QString archive = URL.left(sep);
    if (!isArchiveName(archive))
        return;
    const QString rest = URL.mid(sep + 1);
    const qsizetype hash = rest.indexOf(u'#');
    const qsizetype query = rest.indexOf(u'?');
    QString page = rest;
    QString anchor;
    // Whichever mark comes first decides. "page.htm#part?x" gives page "page.htm" and anchor
    // "part"; in "page.htm?x#part" the query comes first, so the rest is dropped and there is no
    // anchor.
    if (query >= 0 && (hash < 0 || query < hash)) {
        page = rest.left(query);
    } else if (hash >= 0) {
        page = rest.left(hash);
        const QString tail = rest.mid(hash + 1);
        const qsizetype q2 = tail.indexOf(u'?');
        anchor = q2 < 0 ? tail : tail.left(q2);
    }
    // The other archive's page comes in this window, so Previous leads back here.
    Handled = true;
    // Handled is already set, so a failed link ends in this message and is not tried again by the
    // frame.
    try {
        HTML->OpenPage(m_owner, archive, page, anchor);
    } catch (const EQORError& e) {
        Questions::message(e.text(), u"UWAGA !"_s, Questions::Kind::Error);
    }
}

std::vector<TForm_HTML*> HelpWindows()
{
    // A copy, so a caller may delete windows while going through it, although each destructor
    // changes the shared list.
    std::vector<TForm_HTML*> result;
    for (const QPointer<TForm_HTML>& w : windows())
        if (w)
            result.push_back(w);
    return result;
}

TForm_HTML* FindHelpWindow(const QString& Archive)
{
    const bool archive = isArchiveName(Archive);
    for (TForm_HTML* w : HelpWindows()) {
        const QString open = w->HTML->ArchiveName();
        // A name that is not an archive, the empty one included, finds a window with no archive
        // open. That is how ready texts share one window.
        if (archive ? open.compare(Archive, Qt::CaseInsensitive) == 0 : open.isEmpty())
            return w;
    }
    return nullptr;
}

TForm_HTML* ShowHelpWindow(QWidget* Owner, const QString& Archive, const QString& Page, const QString& Anchor,
                           bool NoFrameSet, bool NoSelect, bool NoPrint, const QString& /*Target*/)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TForm_HTML* window = FindHelpWindow(Archive);
    // Owns a new window until its page has opened, so a failure below deletes it unseen. A reused
    // window is never held here and survives a failure with its state.
    std::unique_ptr<TForm_HTML> made;
    if (!window) {
        made = std::make_unique<TForm_HTML>();
        window = made.get();
        // These settings reach a new window only; a reused one keeps those it was made with.
        window->HTML->SetNoFrameSet(NoFrameSet);
        window->HTML->SetNoSelect(NoSelect);
        window->HTML->SetNoPrint(NoPrint);
        QWidget* main = QORApplication().MainForm();
        window->SetOwnerControl(main ? main : Owner);
    }
    bool shown = false;
    // Override cursors are stacked, so each way out has to take this one off again, or the wait
    // cursor would stay.
    try {
        shown = window->HTML->OpenPage(Owner, Archive, Page, Anchor);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    if (!shown) {
        // No empty window: the caller tells the user the text is not there. That answers
        // the key as a page would, so no other help follows.
        QApplication::restoreOverrideCursor();
        ++g_opened;
        throw EQORError(u"Nie ma strony pomocy \"%1\"."_s.arg(Page.isEmpty() ? Archive : Page));
    }
    // From here the window frees itself when closed, through WA_DeleteOnClose set in its
    // constructor.
    made.release();
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
    ++g_opened;
    QApplication::restoreOverrideCursor();
    return window;
}

TForm_HTML* ShowHTMLTextWindow(QWidget* Owner, const QString& HTMLText, const QString& Anchor, bool NoFrameSet)
{
    TForm_HTML* window = FindHelpWindow(QString());
    if (!window)
        window = new TForm_HTML;
    // Unlike in ShowHelpWindow, the setting and the owner are renewed on a reused window too.
    window->HTML->SetNoFrameSet(NoFrameSet);
    window->SetOwnerControl(Owner);
    window->HTML->ShowHTMLText(Owner, HTMLText, Anchor);
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    ++g_opened;
    return window;
}

int HelpWindowsOpened() { return g_opened; }

void InstallHelpService()
{
    THelpService& help = HelpService();
    // The window is not passed on. An EQORError for a missing page goes through to whoever called
    // ShowPage.
    help.ShowPage = [](QWidget* Owner, const QString& File, const QString& Page, const QString& Anchor) {
        ShowHelpWindow(Owner, File, Page, Anchor);
    };
    help.ShowText = [](QWidget* Owner, const QString& HTMLText) { ShowHTMLTextWindow(Owner, HTMLText, QString()); };
    // Printing works on a shown page, so the text also appears in the window.
    help.PrintText = [](QWidget* Owner, const QString& HTMLText) {
        if (TForm_HTML* w = ShowHTMLTextWindow(Owner, HTMLText, QString()))
            w->PrintPage();
    };
}

void CloseHelpWindows()
{
    // Works on the copy and goes from the newest window back. Deleting directly frees each at
    // once, without a close event.
    std::vector<TForm_HTML*> list = HelpWindows();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        delete *it;
}
