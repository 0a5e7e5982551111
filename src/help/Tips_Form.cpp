/*
 * Shows one tip page at a time from a resource archive and steps through its pages. The first show
 * event loads the archive through tHTAFile, keeps its member names in m_directory and opens a page
 * picked at random. The frame's Next and Previous callbacks then search that list, starting from
 * the page the frame reports as current. A QPointer shared by the functions below holds the window
 * that ShowTipsWindow reuses while it lives.
 */
#include "help/Tips_Form.h"

#include <QBuffer>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "foundation/UResourceMan.h"
#include "platform/Random.h"
#include "help/HTML_Frame.h"
#include "help/UHTAFile.h"

using namespace Qt::Literals::StringLiterals;

namespace {
QPointer<TForm_Tips>& tipsWindow()
{
    // Becomes null by itself when the window is destroyed.
    static QPointer<TForm_Tips> w;
    return w;
}

QString pageOf(const QString& Address)
{
    // Drops an anchor, so that "a.htm#x" can match the directory name "a.htm".
    const qsizetype hash = Address.indexOf(u'#');
    return hash < 0 ? Address : Address.left(hash);
}
}

TForm_Tips::TForm_Tips(QWidget* Parent)
    : TQORForm(Parent, Qt::Window)
{
    setObjectName(u"Form_Tips"_s);
    setWindowTitle(u"Czy wiesz, że ... ?"_s);
    // Closing destroys the window, so the next ShowTipsWindow builds a new one and picks a tip
    // afresh.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(514, 544);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    HTMLFrame = new TFrame_HTML(this);
    HTMLFrame->setObjectName(u"HTMLFrame"_s);
    layout->addWidget(HTMLFrame);
    HTMLFrame->buttonPrint->hide();
    HTMLFrame->buttonFind->hide();
    HTMLFrame->buttonPowieksz->hide();
    HTMLFrame->buttonPomniejsz->hide();
    HTMLFrame->SetNoSelect(true);
    HTMLFrame->Viewer1->setStyleSheet(u"QTextBrowser { background: palette(button); border: none; }"_s);
    HTMLFrame->Viewer1->document()->setDefaultFont(QFont(u"Liberation Sans"_s, 10));
    HTMLFrame->OnNextClick = [this] { HTMLFramebuttonNextClick(); };
    HTMLFrame->OnPrevClick = [this] { HTMLFramebuttonPrevClick(); };
    HTMLFrame->Viewer1HistoryChange();
    connect(HTMLFrame->RxSpeedButton1, &QToolButton::clicked, this, &QWidget::close);
}

TForm_Tips::~TForm_Tips()
{
    // Only the registered window clears the pointer; another instance going away leaves it alone.
    if (tipsWindow() == this)
        tipsWindow() = nullptr;
}

bool TForm_Tips::isPage(const QString& Name) { return Name.toLower().endsWith(u".htm"_s); }

void TForm_Tips::showEvent(QShowEvent* Event)
{
    TQORForm::showEvent(Event);
    // Show events come again after a hide; the flag keeps the tip that is already open.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TForm_Tips::FormShow()
{
    const QString archive = QString::fromLatin1(TipsArchiveName);
    if (!ResourceExistsForFile(archive))
        return;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    LoadResourceToStream(archive, buffer);
    tHTAFile file;
    file.LoadFromBytes(buffer.data());
    // Members that are not pages stay in the list too; the step loops skip them.
    m_directory = file.MemberNames();
    QStringList pages;
    for (const QString& name : m_directory)
        if (isPage(name))
            pages.append(name);
    if (pages.isEmpty())
        return;
    // The last page is reached only by stepping.
    const int index = Random::next(int(pages.size()) - 1);
    HTMLFrame->OpenPage(this, archive, pages[index], QString());
}

int TForm_Tips::currentIndex() const
{
    const QString current = pageOf(HTMLFrame->CurrentPage());
    for (int i = 0; i < m_directory.size(); ++i)
        if (m_directory[i].compare(current, Qt::CaseInsensitive) == 0)
            return i;
    // No match, as before a page is open; both step loops have a branch for it.
    return -1;
}

void TForm_Tips::HTMLFramebuttonNextClick()
{
    const int n = int(m_directory.size());
    const int current = currentIndex();
    // After the current page, then round from the start up to it.
    for (int step = 1; step <= n; ++step) {
        // With n = 5 and current = 3 the order is 4, 0, 1, 2, 3; with no current page it is 0 to
        // 4.
        const int i = current < 0 ? step - 1 : (current + step) % n;
        if (isPage(m_directory[i])) {
            HTMLFrame->OpenPage(this, QString::fromLatin1(TipsArchiveName), m_directory[i], QString());
            return;
        }
    }
}

void TForm_Tips::HTMLFramebuttonPrevClick()
{
    const int n = int(m_directory.size());
    const int current = currentIndex();
    for (int step = 1; step <= n; ++step) {
        // C++ remainders keep the sign, hence the added n: with n = 5 and current = 0, step 1
        // gives -1, then 4.
        const int i = current < 0 ? n - step : ((current - step) % n + n) % n;
        if (isPage(m_directory[i])) {
            HTMLFrame->OpenPage(this, QString::fromLatin1(TipsArchiveName), m_directory[i], QString());
            return;
        }
    }
}

TForm_Tips* TipsWindow() { return tipsWindow(); }

TForm_Tips* ShowTipsWindow()
{
    if (!tipsWindow())
        tipsWindow() = new TForm_Tips;
    TForm_Tips* w = tipsWindow();
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}
