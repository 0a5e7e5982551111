/*
 * Shows a page in an embedded HTML frame, either from a partner file held in memory or from the
 * program's own texts, and decides once per run whether the window appears at start-up. One window
 * is tracked through a QPointer that empties when the window is deleted, and closing deletes it,
 * so the next request builds a new one. At start-up CreateAuthorWindowAtStartup calls Loaded,
 * which queues the showing or closing. ShowAuthorWindow skips that decision and shows the window
 * at once.
 */
#include "help/OdAutora_Form.h"
#include "foundation/UCommand.h"

#include <QBuffer>
#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "formengine/UFormUtils.h"
#include "foundation/UApliParams.h"
#include "foundation/UQORClasses2.h"
#include "help/HTML_Form.h"
#include "help/HTML_Frame.h"
#include "platform/QORError.h"

using namespace Qt::Literals::StringLiterals;

namespace {
const QString kCheck = u"OdAutora_Check"_s;
const QString kPartner = u"odAutora.hta"_s;
const QString kPage = u"odAutora.htm"_s;

QPointer<Tform_OdAutora>& authorWindow()
{
    static QPointer<Tform_OdAutora> w;
    return w;
}

// Outlives the window: a window made later in the same run finds the decision taken and only has
// its checkbox set by Loaded.
bool& decisionTaken()
{
    static bool taken = false;
    return taken;
}

QFrame* circle(QWidget* Parent, const QString& Name)
{
    auto* c = new QFrame(Parent);
    c->setObjectName(Name);
    c->setFixedSize(9, 9);
    c->setStyleSheet(u"background: #0000ff; border-radius: 4px;"_s);
    return c;
}
}

// Works on the first match only and never changes the page's size. The replacement is longer than
// the 14 bytes it corrects, so it also covers the 16 that follow. A mended name no longer matches,
// so opening the window again does not shift or repeat the change.
void MendPartnerPage(QByteArray& Page)
{
    static const QByteArray wrong("Kardiohirurgii");
    static const QByteArray right("Kardiochirurgii</font></a></p>");
    const qsizetype at = Page.indexOf(wrong);
    if (at < 0)
        return;
    // As many bytes as the page still holds from there, at most the 30 of the mend.
    const qsizetype count = std::min<qsizetype>(right.size(), Page.size() - at);
    // For a match at byte 980 of a page of 1000 bytes, 20 bytes are copied and the rest of the
    // replacement is dropped.
    std::copy_n(right.constData(), count, Page.data() + at);
}

void RegisterAuthorWindowDefaults() { ApliParams()->SetParamDefault(kCheck, false); }

Tform_OdAutora::Tform_OdAutora(QWidget* Parent)
    : TQORForm(Parent, Qt::Dialog)
{
    setObjectName(u"form_OdAutora"_s);
    setWindowTitle(u"Od autora"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(627, 422);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    Frame_HTML1 = new TFrame_HTML(this);
    Frame_HTML1->setObjectName(u"Frame_HTML1"_s);
    Frame_HTML1->SetNoToolbar(true);
    Frame_HTML1->setFixedHeight(330);
    layout->addWidget(Frame_HTML1);

    auto* linkRow = new QHBoxLayout;
    linkRow->setContentsMargins(12, 4, 12, 0);
    Shape3 = circle(this, u"Shape3"_s);
    Label3 = new QLabel(u"Dane adresowe OPP >>>"_s, this);
    Label3->setObjectName(u"Label3"_s);
    Label3->setToolTip(u"Kliknij, aby otworzyć."_s);
    Label3->setCursor(Qt::PointingHandCursor);
    Label3->setStyleSheet(u"font: bold 10pt 'Liberation Sans'; text-decoration: underline;"_s);
    Label3->installEventFilter(this);
    linkRow->addWidget(Shape3);
    linkRow->addWidget(Label3);
    linkRow->addStretch(1);
    layout->addLayout(linkRow);

    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(12, 0, 12, 0);
    Shape1 = circle(this, u"Shape1"_s);
    Shape1->hide();
    c_NoStart = new QCheckBox(u"Nie otwieraj tego okna przy starcie."_s, this);
    c_NoStart->setObjectName(u"c_NoStart"_s);
    OKBtn = new QPushButton(u"&Zamknij"_s, this);
    OKBtn->setObjectName(u"OKBtn"_s);
    bottom->addWidget(c_NoStart);
    bottom->addStretch(1);
    bottom->addWidget(OKBtn);
    layout->addLayout(bottom);

    // A child of the frame made after the frame's own widgets, so it lies above the viewer. It is
    // placed by hand: x 578 and y 297 leave 24 pixels to the right and 8 below in a frame of 627
    // by 330.
    b_dalej = new QToolButton(Frame_HTML1);
    b_dalej->setObjectName(u"b_dalej"_s);
    b_dalej->setFixedSize(25, 25);
    b_dalej->setArrowType(Qt::DownArrow);
    b_dalej->move(627 - 25 - 24, 330 - 25 - 8);

    connect(OKBtn, &QPushButton::clicked, this, &QWidget::close);
    // Bound to clicked, which setChecked does not emit, so loading the stored setting into the box
    // does not write it back.
    connectCommand(c_NoStart, &QCheckBox::clicked, this,
                   [this] { ApliParams()->SetParam(kCheck, c_NoStart->isChecked()); });
    connectCommand(b_dalej, &QToolButton::clicked, this, [this] { b_dalejClick(); });
    connectCommand(Frame_HTML1->Viewer1->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { ScrollChanged(); });
    // The range is watched as well as the value, because laying out or resizing the page can
    // change whether there is anything to scroll while the value stays 0.
    connectCommand(Frame_HTML1->Viewer1->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { ScrollChanged(); });
    Frame_HTML1->OnHotSpotTargetClick = [this](TFrame_HTML*, const QString&, const QString& URL, bool& Handled) {
        HotSpotTargetClick(URL, Handled);
    };
    // Stands last because it hides or resizes widgets made above and calls ScrollChanged, which
    // needs the viewer and the arrow.
    FormCreate();
}

Tform_OdAutora::~Tform_OdAutora()
{
    // Only the tracked window clears the pointer; a window made directly leaves another one
    // tracked.
    if (authorWindow() == this)
        authorWindow() = nullptr;
}

void Tform_OdAutora::FormCreate()
{
    // Three cases: a partner file over 10 bytes is mended in its own buffer and opened; a shorter
    // one opens no page; with none, the page comes from the program's texts.
    if (QBuffer* partner = GetMemFile(kPartner)) {
        if (partner->size() > 10) {
            MendPartnerPage(partner->buffer());
            Frame_HTML1->OpenPage(this, kPartner, kPage, QString());
            b_dalej->hide();
            // Disabling is what keeps the arrow away: ScrollChanged tests isEnabled and would
            // otherwise show it again as soon as the page can scroll.
            b_dalej->setEnabled(false);
        }
    } else {
        Frame_HTML1->OpenPage(this, u"teksty.hta"_s, kPage, QString());
    }
    // Without this file the link row is hidden and the frame takes over 28 pixels of its height.
    if (!GetMemFile(u"cele.htm"_s)) {
        Shape3->hide();
        Label3->hide();
        Frame_HTML1->setFixedHeight(330 + 28);
    }
    ScrollChanged();
}

void Tform_OdAutora::ScrollChanged()
{
    const QScrollBar* bar = Frame_HTML1->Viewer1->verticalScrollBar();
    // A page that fits has nothing further down for the arrow to bring.
    b_dalej->setVisible(b_dalej->isEnabled() && bar->value() == 0 && bar->maximum() > 0);
}

void Tform_OdAutora::Loaded()
{
    c_NoStart->setChecked(ApliParams()->GetParam(kCheck).toBool());
    if (!decisionTaken()) {
        QBuffer* partner = GetMemFile(kPartner);
        TinyPartnerPage = partner && partner->size() < 10;
        // A ticked box gives 1 and closes the window. Unticked, it gives 2 and shows it, unless
        // the partner file is under 10 bytes: then 0 leaves the window made but hidden.
        const int param = c_NoStart->isChecked() ? 1 : (!TinyPartnerPage ? 2 : 0);
        if (param != 0)
            QTimer::singleShot(0, this, GuardCommand([this, param] { Message1125(param); }));
    }
    decisionTaken() = true;
}

void Tform_OdAutora::Message1125(int Param)
{
    if (Param == 1)
        close();
    else if (Param == 2)
        show();
}

void Tform_OdAutora::b_dalejClick()
{
    QScrollBar* bar = Frame_HTML1->Viewer1->verticalScrollBar();
    // The scroll bar clamps the value: from 0 with a viewport of 300 and a maximum of 200 it stops
    // at 200. Leaving 0 also hides the arrow through ScrollChanged.
    bar->setValue(bar->value() + Frame_HTML1->Viewer1->viewport()->height());
}

void Tform_OdAutora::Label3Click()
{
    if (ShowOPPListHook())
        ShowOPPListHook()(this, QString());
}

// Enter adds a colour to the style and Leave writes the base style back whole, so the base must
// end in a semicolon. The release of any button counts as a click, and events still reach the base
// class.
bool Tform_OdAutora::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == Label3) {
        if (Event->type() == QEvent::MouseButtonRelease)
            Label3Click();
        else if (Event->type() == QEvent::Enter)
            Label3->setStyleSheet(Label3->styleSheet() + u" color: blue;"_s);
        else if (Event->type() == QEvent::Leave)
            Label3->setStyleSheet(u"font: bold 10pt 'Liberation Sans'; text-decoration: underline;"_s);
    }
    return TQORForm::eventFilter(Watched, Event);
}

void Tform_OdAutora::HotSpotTargetClick(const QString& URL, bool& Handled)
{
    // Set before the early return, so links to the page itself are claimed too, though they open
    // no help window. The comparison ignores case and takes any ending, such as an anchor after
    // the name.
    Handled = true;
    if (URL.toUpper().startsWith(kPage.toUpper()))
        return;
    try {
        ShowHelpWindow(this, GetMemFile(kPartner) ? kPartner : u"teksty.hta"_s, URL, QString());
    } catch (const EQORError&) {
        ShowTextNotAvailable();
    }
}

Tform_OdAutora* AuthorWindow() { return authorWindow(); }

Tform_OdAutora* CreateAuthorWindowAtStartup()
{
    if (!authorWindow())
        authorWindow() = new Tform_OdAutora();
    authorWindow()->Loaded();
    return authorWindow();
}

bool AuthorWindowDecided() { return decisionTaken(); }

void SetAuthorWindowDecided(bool Decided) { decisionTaken() = Decided; }

Tform_OdAutora* ShowAuthorWindow()
{
    // A new window gets its checkbox from the setting here, since Loaded is not called; a ticked
    // box therefore does not close a window the user asked for.
    if (!authorWindow()) {
        authorWindow() = new Tform_OdAutora();
        authorWindow()->c_NoStart->setChecked(ApliParams()->GetParam(kCheck).toBool());
    }
    authorWindow()->show();
    authorWindow()->raise();
    return authorWindow();
}
