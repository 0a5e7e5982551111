/*
 * Shows the progress of a print job as HTML lines in a small tool window and passes on a request
 * to stop. TPrintInfo creates the window at the first BeginShow, hides it when the nesting count
 * is back to zero and reuses it for the next job. Lines collect in TPrintInfo, which hands the
 * whole list to the window after each change. The stop button and Esc both lead through DoBreak to
 * the OnBreak callback.
 */
#include "printing/UPrintInfo.h"
#include "foundation/UCommand.h"

#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>

using namespace Qt::StringLiterals;

// --- TPrintInfoForm -----------------------------------------------------------------------

TPrintInfoForm::TPrintInfoForm(TPrintInfo* Info)
    : TQORForm(nullptr, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), FInfo(Info)
{
    setObjectName(u"TPrintInfoForm"_s);
    setWindowTitle(u"Status wyduku"_s);
    // EndShow closes the window and a later BeginShow shows the same one again, so closing must
    // not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(356, 154);

    HTMLInfo = new QTextBrowser(this);
    HTMLInfo->setObjectName(u"HTMLInfo"_s);
    HTMLInfo->setFrameShape(QFrame::Box);
    HTMLInfo->setFrameShadow(QFrame::Plain);
    HTMLInfo->setOpenLinks(false);
    HTMLInfo->setTextInteractionFlags(Qt::NoTextInteraction);
    HTMLInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    HTMLInfo->setFont(QFont(u"Arial CE"_s, 8));
    HTMLInfo->document()->setDefaultStyleSheet(u"pre, code, tt, kbd { font-family: \"Courier New\"; }"_s);
    HTMLInfo->setFocusPolicy(Qt::NoFocus);

    BtnStop = new QPushButton(u"Przerwij"_s, this);
    BtnStop->setObjectName(u"BtnStop"_s);
    BtnStop->setCursor(Qt::ArrowCursor);
    BtnStop->setAutoDefault(false);
    connectCommand(BtnStop, &QPushButton::clicked, this, [this] {
        if (FInfo)
            FInfo->DoBreak();
    });

    AttachToMainForm(this);
    PlaceAtTopRight();
}

// The parent of TPrintInfo counts only if it is a widget; otherwise the main form decides, and
// with neither the primary screen is used.
QScreen* TPrintInfoForm::OwnerScreen() const
{
    const QWidget* owner = FInfo ? qobject_cast<const QWidget*>(FInfo->parent()) : nullptr;
    if (!owner) {
        const TQORApplication* app = TQORApplication::Instance();
        owner = app ? app->MainForm() : nullptr;
    }
    if (owner)
        if (QScreen* screen = owner->window()->screen())
            return screen;
    return QGuiApplication::primaryScreen();
}

void TPrintInfoForm::PlaceAtTopRight()
{
    const QScreen* screen = OwnerScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The window manager's frame counts too; it is known only once the window is shown.
    const QSize frame = frameGeometry().size() - size();
    // Noted before the move, because moving can bring moveEvent back here; it then finds the same
    // frame and does not place the window again.
    FPlacedFrame = frame;
    const QSize client = size().boundedTo(area.size() - frame).expandedTo(QSize(1, 1));
    if (client != size())
        resize(client);
    // With an area 1920 wide starting at 0, a client width of 356 and a frame of 2, the left edge
    // is 1920 - 358 = 1562.
    move(area.x() + area.width() - (client.width() + frame.width()), area.y());
}

TPrintInfoForm::~TPrintInfoForm() = default;

void TPrintInfoForm::ShowLines(const QStringList& Lines)
{
    // The lines are joined with nothing between them, so line breaks must come from their own
    // markup. New HTML starts at the top, hence the scroll to the end.
    HTMLInfo->setHtml(Lines.join(QString()));
    if (QScrollBar* bar = HTMLInfo->verticalScrollBar())
        bar->setValue(bar->maximum());
    // Paints at once, so the line is seen even if the job does not return to the event loop.
    repaint();
}

void TPrintInfoForm::ArrangeControls()
{
    const QRect client = rect();
    const int buttonHeight = BtnStop->sizeHint().height();
    const int buttonWidth = std::max(75, BtnStop->sizeHint().width());
    BtnStop->setGeometry((client.width() - buttonWidth) / 2, client.height() - 2 - buttonHeight, buttonWidth,
                         buttonHeight);
    const int left = 4;
    HTMLInfo->setGeometry(left, left, client.width() - 2 * left,
                          std::max(0, BtnStop->geometry().top() - 2 - left));
}

void TPrintInfoForm::reject()
{
    // The inherited reject is not called, so Esc by itself leaves the window open.
    BtnStop->click();
}

void TPrintInfoForm::closeEvent(QCloseEvent* Event)
{
    Event->accept();
    hide();
}

void TPrintInfoForm::showEvent(QShowEvent* Event)
{
    TQORForm::showEvent(Event);
    PlaceAtTopRight();
    ArrangeControls();
}

void TPrintInfoForm::moveEvent(QMoveEvent* Event)
{
    TQORForm::moveEvent(Event);
    // The window manager put its frame around the window after it was placed.
    if (isVisible() && frameGeometry().size() - size() != FPlacedFrame)
        PlaceAtTopRight();
}

void TPrintInfoForm::resizeEvent(QResizeEvent* Event)
{
    TQORForm::resizeEvent(Event);
    ArrangeControls();
}

// --- TPrintInfo -------------------------------------------------------------------------------

TPrintInfo::TPrintInfo(QObject* Owner) : QObject(Owner) {}

TPrintInfo::~TPrintInfo()
{
    // The form is constructed without a parent, so it is deleted here. If it is already gone the
    // pointer reads null and the delete does nothing.
    delete FForm.data();
}

void TPrintInfo::BeginShow()
{
    // Nested calls stop after counting, so they do not bring back a window the user has closed.
    ++FShowCount;
    if (FShowCount > 1)
        return;
    if (!FForm)
        FForm = new TPrintInfoForm(this);
    if (!FForm->isVisible()) {
        FForm->show();
        FForm->repaint();
    }
}

void TPrintInfo::EndShow()
{
    --FShowCount;
    if (FShowCount <= 0 && FForm)
        FForm->close();
}

// Text is taken as HTML. With AutoBR and Center both set, "abc" is stored as
// "<center>abc<br></center>".
void TPrintInfo::AddLine(const QString& Text)
{
    if (!FForm)
        return;
    QString line = Text;
    if (AutoBR)
        line += u"<br>"_s;
    if (Center)
        line = u"<center>"_s + line + u"</center>"_s;
    FLines << line;
    FForm->ShowLines(FLines);
}

void TPrintInfo::Clear()
{
    if (!FForm)
        return;
    FLines.clear();
    FForm->ShowLines(FLines);
}

void TPrintInfo::DoBreak()
{
    // This just notifies; ending the job is up to the callback.
    if (OnBreak)
        OnBreak(this);
}
