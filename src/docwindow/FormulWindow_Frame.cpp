/*
 * Builds the widgets of a document window and keeps them in step with the set of documents held by
 * its controller. The controller reports through callbacks set up in the constructor: a document
 * created to be shown gets a page view and a tab, and a closing one loses them. The tab's data
 * holds a pointer to the view, and the view knows its document, so tab, view and document can be
 * found from one another. TabControlChange is where a new tab takes effect: it switches the active
 * view, document and edit manager together, then refreshes the lists and panels around them. Code
 * that moves the tab index itself blocks the bar's signals and calls TabControlChange afterwards,
 * so that the work is done once.
 */
#include "docwindow/FormulWindow_Frame.h"
#include "foundation/UCommand.h"
#include "docwindow/FormulWindow_Shared.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedLayout>
#include <QStatusBar>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "formengine/UAliases.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/UFormulEditor.h"
#include "formview/UFormulElements.h"
#include "formview/UFormulErrPanel.h"
#include "formview/UFormulPanel.h"
#include "formview/UFormulScrollBox.h"
#include "foundation/UApliParams.h"
#include "foundation/UQORFields.h"
#include "foundation/controls/UAutoComplement.h"
#include "foundation/controls/UControlBarManager.h"
#include "foundation/controls/UQORToolBar.h"
#include "platform/Questions.h"
#include "docwindow/DocumentWindowServices.h"
#include "docwindow/UFormulWindowController.h"
#include "docwindow/ULoadProgress.h"

using namespace Qt::StringLiterals;
using Questions::Button;

namespace formulwindow {

const QString kCaption = u"UWAGA !"_s;

QVariant param(const QString& Name)
{
    return ApliParams()->GetParam(Name);
}

// A value that is missing or does not convert gives Default, so a caller cannot tell a stored
// value equal to Default from none.
int paramInt(const QString& Name, int Default)
{
    const QVariant v = param(Name);
    bool ok = false;
    const int i = v.toInt(&ok);
    return ok ? i : Default;
}

// A decimal comma is accepted: "1,25" is read as 1.25. Text with two separators fails: "1,234.5"
// becomes "1.234.5", which is no number, and Default is returned.
double paramDouble(const QString& Name, double Default)
{
    const QVariant v = param(Name);
    bool ok = false;
    const double d = v.toString().replace(u',', u'.').toDouble(&ok);
    return ok ? d : Default;
}

// Default counts only for a missing or empty value. Other text than "1" or "true", in whatever
// case, is false, so "yes" gives false even where Default is true.
bool paramBool(const QString& Name, bool Default)
{
    const QVariant v = param(Name);
    if (!v.isValid() || v.toString().isEmpty())
        return Default;
    const QString s = v.toString();
    return s == u"1"_s || s.compare(u"true"_s, Qt::CaseInsensitive) == 0;
}

bool askYes(const QString& Text, Button Default)
{
    return Questions::ask(Text, kCaption, Button::Yes | Button::No, Default, Questions::Kind::Question)
           == Button::Yes;
}

}   // namespace formulwindow

using namespace formulwindow;

namespace {

// The stack of document views, measured by the view on show alone. Every view of the
// window is alike; asking each of thousands for its hints at every change of tab made
// a walk through the tabs cost the square of their number.
class TShownViewLayout : public QStackedLayout {
public:
    using QStackedLayout::QStackedLayout;

    // With no view in the stack there is no item to measure, and the base class answers instead;
    // the other three overrides fall back the same way.
    QSize sizeHint() const override
    {
        const QLayoutItem* shown = shownItem();
        return shown ? shown->sizeHint() : QStackedLayout::sizeHint();
    }
    QSize minimumSize() const override
    {
        const QLayoutItem* shown = shownItem();
        return shown ? shown->minimumSize() : QStackedLayout::minimumSize();
    }
    bool hasHeightForWidth() const override
    {
        const QLayoutItem* shown = shownItem();
        return shown ? shown->hasHeightForWidth() : QStackedLayout::hasHeightForWidth();
    }
    int heightForWidth(int Width) const override
    {
        const QLayoutItem* shown = shownItem();
        // An item whose height does not depend on its width gives 0 here, in keeping with what
        // hasHeightForWidth reports for it.
        return shown ? (shown->hasHeightForWidth() ? shown->heightForWidth(Width) : 0)
                     : QStackedLayout::heightForWidth(Width);
    }

private:
    const QLayoutItem* shownItem() const
    {
        // The current index is -1 while the stack is empty.
        const int i = currentIndex();
        return i >= 0 ? itemAt(i) : nullptr;
    }
};

// The tab of every document of the set. A tab bar paints by asking each tab for all it
// shows, then leaves out those off the bar: a tab off the bar tells only where it stands.
class TDocumentTabs : public QTabBar {
public:
    using QTabBar::QTabBar;

protected:
    // The copy is filled before the base class paints, because its painting calls initStyleOption
    // for the tabs, and that const method can only read m_Plain.
    void paintEvent(QPaintEvent* Event) override
    {
        m_Plain.initFrom(this);
        QTabBar::paintEvent(Event);
    }
    void initStyleOption(QStyleOptionTab* Option, int Index) const override
    {
        const QRect at = tabRect(Index);
        // A tab without a valid rectangle is not taken as off the bar and goes the full way below.
        if (at.isValid() && !rect().intersects(at)) {
            // Assigns the QStyleOption part alone: the fields that QStyleOptionTab adds, such as
            // text and icon, stay as the caller had them. Rectangle and shape are set after it,
            // since the copy brings the bar's own rectangle.
            static_cast<QStyleOption&>(*Option) = m_Plain;
            Option->rect = at;
            Option->shape = shape();
            return;
        }
        QTabBar::initStyleOption(Option, Index);
    }

private:
    // The bar's own colours and state, taken once a paint.
    QStyleOption m_Plain;
};

// The hidden pattern of the page numbers a view puts above its pages.
void givePageNumbers(TFormulScrollBox* View, const QString& Name)
{
    // A child of View, so it is deleted with it. The label given to m_FormulWindow1 also serves
    // the document views: createView passes it on to them.
    auto* pattern = new TPageNumLabel(View);
    pattern->setObjectName(Name);
    pattern->setText(u"Strona 1"_s);
    QPalette colours = pattern->palette();
    colours.setColor(QPalette::Window, Qt::yellow);
    colours.setColor(QPalette::WindowText, Qt::black);
    pattern->setPalette(colours);
    QFont font(u"Arial"_s, 8);
    font.setBold(true);
    pattern->setFont(font);
    // Left unsized: the view takes its text's height when it first shows a page, so
    // that its font is not loaded before the window's first paint.
    pattern->hide();
    View->SetPageNumberCaption(pattern);
    View->SetPageNumberTemplate(u"Strona %s / %s"_s);
}

// The status bar's text: cut short with "..." where it does not fit, so that no
// text can widen the window.
class TStatusText : public QLabel {
public:
    using QLabel::QLabel;
    // A width of 0 asks the layout for no room, while the height still comes from QLabel so that
    // the line keeps its place.
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }
    QSize sizeHint() const override { return QSize(0, QLabel::sizeHint().height()); }

protected:
    // The text is cut anew at every paint, and text() itself stays whole, so a wider window shows
    // more of it without the text being set again.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        // One line: the status bar has room for no more.
        QString line = text();
        line.replace(u'\n', u' ');
        style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(),
                              fontMetrics().elidedText(line, Qt::ElideRight, area.width()), foregroundRole());
    }
};

}   // namespace

// One hook shared by the whole program, returned by reference so that it can be assigned. It is
// empty until then, and calling an empty std::function throws, so test it first.
std::function<void(TFrame_FormulWindow*)>& OptionsDialogHook()
{
    static std::function<void(TFrame_FormulWindow*)> hook;
    return hook;
}

// The frames now alive: the constructor adds a frame and the destructor takes it out. The list
// does not own them.
std::vector<TFrame_FormulWindow*>& FormulWindowList()
{
    static std::vector<TFrame_FormulWindow*> list;
    return list;
}

// Corner is the top left corner of the control, and the balloon stands on it. With Corner (100,
// 20), a control 20 high, a balloon 80 by 30 and an area 800 by 600 from (0, 0), the place above
// would start at y = -10; there are 560 pixels below the control, so the balloon goes to y = 40.
QPoint FitBalloon(QPoint Corner, int ControlHeight, const QSize& Size, const QRect& Area)
{
    QPoint p(Corner.x(), Corner.y() - Size.height());
    if (!Area.isValid())
        return p;
    // No room above: below the control, unless there is still less room there. It is
    // never pushed back over the control, whose text the person is typing.
    const int below = Corner.y() + ControlHeight;
    const int roomAbove = Corner.y() - Area.top();
    // The 1 is added because QRect::bottom() is the last row inside the rectangle, not the edge
    // after it.
    const int roomBelow = Area.bottom() + 1 - below;
    // Where neither side has room enough, the larger one wins. For a balloon 50 high with 40 above
    // and 30 below, it stays above and loses its top 10 rows; with 45 below it would go there.
    if (p.y() < Area.top() && (roomBelow >= Size.height() || roomBelow > roomAbove))
        p.setY(below);
    // The inner max keeps the upper bound from falling under the lower one, for which std::clamp
    // is undefined. A balloon wider than the area therefore starts at its left edge.
    p.setX(std::clamp(p.x(), Area.left(), std::max(Area.left(), Area.right() + 1 - Size.width())));
    return p;
}

// Starts from the place FitBalloon gives and keeps it if it hides none of Values. Otherwise it
// tries three heights, each with three positions across plus two for every value. All rectangles
// must be in the same coordinates.
QPoint PlaceBalloon(QPoint Corner, const QRect& Keep, const QSize& Size, const QRect& Area,
                    const QList<QRect>& Values)
{
    const QPoint fit = FitBalloon(Corner, Keep.height(), Size, Area);
    // The hidden area in pixels, summed over the values: overlaps of 40 by 10 and 5 by 10 give
    // 450. Where two values overlap each other, the shared part counts twice. The sum is 64-bit so
    // that large rectangles cannot overflow it.
    const auto covers = [&](QPoint At) {
        const QRect r(At, Size);
        qint64 area = 0;
        for (const QRect& v : Values)
            if (const QRect both = r & v; !both.isEmpty())
                area += qint64(both.width()) * both.height();
        return area;
    };
    qint64 least = covers(fit);
    if (least == 0 || !Area.isValid())
        return fit;
    // Above, below and beside Keep; across, at the control's edge, at Keep's and in the
    // gaps between the values. The nearest of the places that cover least wins.
    QList<int> xs{Corner.x(), Keep.right() + 1, Keep.left() - Size.width()};
    for (const QRect& v : Values)
        xs << v.right() + 1 << v.left() - Size.width();
    const int ys[] = {Keep.top() - Size.height(), Keep.bottom() + 1, Keep.top()};
    QPoint best = fit;
    // Zero stands for the distance of fit from itself. No distance is below it, so a place that
    // hides just as much as fit cannot replace it; only one that hides less can.
    int nearest = 0;
    for (int y : ys)
        for (int x : xs) {
            // Moving a place back inside the area can push it onto Keep, so the test against Keep
            // has to come after this.
            const QPoint at(std::clamp(x, Area.left(), std::max(Area.left(), Area.right() + 1 - Size.width())),
                            std::clamp(y, Area.top(), std::max(Area.top(), Area.bottom() + 1 - Size.height())));
            if (QRect(at, Size).intersects(Keep))
                continue;
            const qint64 c = covers(at);
            const int distance = (at - fit).manhattanLength();
            if (c < least || (c == least && distance < nearest)) {
                least = c;
                best = at;
                nearest = distance;
            }
        }
    return best;
}

// Each character that is not a digit turns into the decimal separator: with a comma as separator,
// "12.5" becomes "12,5". The text should thus be a plain unsigned number, as a sign or a percent
// mark would be replaced as well.
QString ScaleTextToLocal(const QString& Text)
{
    QString s = Text.trimmed();
    for (QChar& c : s)
        if (!c.isDigit())
            c = FieldFormat::DecimalSeparator;
    return s;
}

// --- Creation ---------------------------------------------------------------------------------

TFrame_FormulWindow::TFrame_FormulWindow(QWidget* Parent)
    : QWidget(Parent), m_FormulData1(std::make_unique<TFormulData>())
{
    setObjectName(u"FormulWindowFrame"_s);
    FormulWindowList().push_back(this);
    InstallDocumentWindows();
    // The window owns this document itself. CloseDocument refuses it, and CloseAllDocuments only
    // clears its variables and title.
    m_FormulData1->SetTitle(u"Nowy dokument"_s);

    m_Controller = new TFormulWindowController(this);
    connectController();
    m_TimerMenuUpdate = new QTimer(this);
    m_TimerMenuUpdate->setObjectName(u"TimerMenuUpdate"_s);
    // Starting a running timer again puts off its single shot, so starts less than 10 ms apart end
    // in one UpdateCommands.
    m_TimerMenuUpdate->setSingleShot(true);
    m_TimerMenuUpdate->setInterval(10);
    connectCommand(m_TimerMenuUpdate, &QTimer::timeout, this, [this] { UpdateCommands(); });
    buildFieldBalloon();
    buildComponents();
    m_UndoCaption = Command(TCommandId::UndoData)->text();
    m_RedoCaption = Command(TCommandId::RedoData)->text();

    applyStoredSettings();
    qApp->installEventFilter(this);
    // The two handlers capture no window. They find the frame through the document's Window(), so
    // a handler set up by one frame also reaches a document that belongs to another.
    FormulErrorHandler = MakeFormulErrorHandler(
        [](TFormulData* Data) {
            if (auto* frame = qobject_cast<TFrame_FormulWindow*>(Data ? Data->Window() : nullptr))
                frame->ShowDocument(Data);
        },
        [](TFormulField* Field) {
            TFormulData* data = Field ? Field->FormulData() : nullptr;
            if (auto* frame = qobject_cast<TFrame_FormulWindow*>(data ? data->Window() : nullptr))
                frame->GoToErrorField(Field);
        });
}

void TFrame_FormulWindow::connectController()
{
    m_Controller->OnDocumentCreated = [this](TFormulData* D, bool Show) { documentCreated(D, Show); };
    m_Controller->OnDocumentClosing = [this](TFormulData* D) { documentClosing(D); };
    // A load that goes on for a while shows its progress until its batch of documents ends.
    auto progress = std::make_shared<std::unique_ptr<TLoadProgress>>();
    // Both callbacks hold the same shared pointer to the progress. The end of an inner batch drops
    // it too, and the next step reported then makes a new one.
    m_Controller->OnDocumentsBatch = [this, progress](bool Begin) {
        Begin ? beginTabBatch() : endTabBatch();
        if (!Begin)
            progress->reset();
    };
    m_Controller->OnLoadProgress = [this, progress](bool Calculating, qint64 Done, qint64 Total) {
        // Made at the first step reported and not when the batch begins, so a load that reports
        // none shows nothing.
        if (!*progress)
            *progress = std::make_unique<TLoadProgress>(this, u"Wczytywanie danych"_s);
        return (*progress)->Step(Calculating, Done, Total);
    };
    // The pointer comes by reference so that the hook can move the document out of it and keep it.
    // With no hook set, ownership stays with the caller.
    m_Controller->OnDocumentReleased = [](std::unique_ptr<TFormulData>& D) {
        if (PrintWindowHook().TakeDocument)
            PrintWindowHook().TakeDocument(D);
    };
    m_Controller->OnMenuUpdate = [this](TFormulWindowController*) { ScheduleMenuUpdate(false); };
    m_Controller->OnChangeFormuls = [this](TFormulWindowController*) {
        RefreshTabCaptions();
        if (OnChangeFormuls)
            OnChangeFormuls(this);
    };
    m_Controller->OnStructureChanged = [this](TFormulWindowController*) {
        RefreshTabCaptions();
        UpdateErrorPanel();
    };
    m_Controller->OnEditorsCanClose = [this] { return EditorsCanClose(); };
    // An answer of 2 is the one that stops the replacing; any other lets it go on.
    m_Controller->OnQuerySaveChanges = [this] { return QuerySaveBeforeReplacing(*this) != 2; };
    m_Controller->OnViewCommand = [this](int Code) { viewCommand(Code); };
    m_Controller->OnLoadFileError = [this](TFormulWindowController*, const QString& F) {
        // A load that closed the set and then failed leaves nothing to name.
        if (m_Controller->DocumentCount() == 0) {
            m_FormulData1->ClearVariables();
            m_FormulData1->SetTitle(QString());
            SetDataFileName(QString());
        }
        DoLoadFileError(F);
    };
    // The callbacks are set before buildComponents makes the label, hence the test.
    m_Controller->OnStatusChanged = [this](TFormulWindowController* C) {
        if (m_StatusText)
            m_StatusText->setText(C->StatusText());
    };
    m_Controller->CalcManager().SetControlWindow(this);
    // Null for no calculation, and also for a document created without a view.
    m_Controller->CalcManager().SetOnGetFormulWindow(
        [this](TFormulCalcManager&, TCustomFormulCalc* Calc) -> QObject* {
            return Calc ? ViewOfDocument(Calc->FormulData()) : nullptr;
        });
}

// What the designed properties give, then the settings over them.
void TFrame_FormulWindow::applyStoredSettings()
{
    ApliParams()->SetParamDefault(u"IconsWidth"_s, m_IconsSize.width());
    ApliParams()->SetParamDefault(u"IconsHeight"_s, m_IconsSize.height());
    // Only a positive height replaces the one the member starts with.
    const int errH = paramInt(u"ErrPanelH"_s);
    if (errH > 0)
        m_ErrPanelHeight = errH;
    m_StatusBar->setVisible(!paramBool(u"StatBarHide"_s, false));
    // A ratio of zero or below would squash every page to nothing.
    const double aspect = paramDouble(u"AspectRatio"_s, 100);
    FormulAspectRatio = aspect > 0 ? aspect : 100;
    FormulStrikeoutNoScreen = paramBool(u"StrikeoutNoScreen"_s, false);
    SetAutoComplementDictSwitch(paramBool(u"AutoDict"_s, true));
    SetColCount(paramInt(u"ColCount"_s, 1));
    m_ErrPanel->hide();
    ApplyFontParams();
    FillScaleList();
    l_ScaleClick();
    FillPageList();
    FillFieldList();
}

TFrame_FormulWindow::~TFrame_FormulWindow()
{
    // From here TabControlChange returns at once, and CloseAllDocuments stops before it would show
    // the bar or choose a tab again.
    m_Destroying = true;
    qApp->removeEventFilter(this);
    // The thumbnails come home before the window that holds them goes.
    if (m_IconsWindow && m_IconsWindow->Form())
        delete m_IconsWindow->Form();
    // The manager watches the bar: it goes first.
    delete m_ControlBarManager;
    m_ControlBarManager = nullptr;
    // The controller no longer reports closing documents or batches. The views still come down in
    // order, since releaseDocument calls removeViewsOf itself.
    m_Controller->OnDocumentClosing = nullptr;
    m_Controller->OnDocumentsBatch = nullptr;
    // The documents have to go now: the controller is a child of this widget and is deleted only
    // by the QWidget destructor, when the members used for closing are already gone.
    CloseAllDocuments();
    if (m_ErrPanelHeight > 0)
        ApliParams()->SetParam(u"ErrPanelH"_s, m_ErrPanelHeight);
    auto& list = FormulWindowList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TFrame_FormulWindow::buildComponents()
{
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    m_TabControl = new TDocumentTabs(this);
    m_TabControl->setObjectName(u"TabControl"_s);
    m_TabControl->setExpanding(false);
    // Hidden until createView counts more than one document.
    m_TabControl->hide();
    connectCommand(m_TabControl, &QTabBar::currentChanged, this, [this] { TabControlChange(); });

    buildViewArea();
    buildErrorPanel();
    buildStatusBar();
    main->addWidget(m_TabControl);
    main->addWidget(m_Splitter1, 1);
    main->addWidget(m_StatusBar);

    buildMenus();
    buildToolBars();
    buildIconMenus();
}

// The thumbnails beside the page views, which stand one above another.
void TFrame_FormulWindow::buildViewArea()
{
    m_IconPanel = new QWidget(this);
    m_IconPanel->setObjectName(u"p_Icon"_s);
    auto* iconLayout = new QVBoxLayout(m_IconPanel);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    m_IconWindow = new TFormulScrollBox(m_IconPanel);
    m_IconWindow->setObjectName(u"IconWindow"_s);
    m_IconWindow->SetPanelsCursor(Qt::PointingHandCursor);
    m_IconWindow->SetScale(TFormulScrollBox::FitScale);
    m_IconWindow->SetTopMarg(15);
    m_IconWindow->SetDistancePanels(15);
    givePageNumbers(m_IconWindow, u"IconPageNumberLabel"_s);
    iconLayout->addWidget(m_IconWindow);
    // A scroll area gets its mouse and paint events through the viewport, so a filter on the box
    // alone would miss them.
    m_IconWindow->viewport()->installEventFilter(this);
    m_IconWindow->installEventFilter(this);
    m_IconPanel->installEventFilter(this);
    m_IconPanel->hide();

    m_WindowPanel = new QWidget(this);
    m_WindowPanel->setObjectName(u"WindowPanel"_s);
    m_Views = new TShownViewLayout(m_WindowPanel);
    // createView and TabControlChange turn updates off for views out of sight. Whatever makes a
    // view current, it must have them on again, or it would not be repainted.
    connectCommand(m_Views, &QStackedLayout::currentChanged, this, [this] {
        if (QWidget* shown = m_Views->currentWidget())
            shown->setUpdatesEnabled(true);
    });
    // Stays hidden and outside the stack: it is the pattern from which createView takes the top
    // margin and the page number settings.
    m_FormulWindow1 = new TFormulScrollBox(m_WindowPanel);
    m_FormulWindow1->setObjectName(u"FormulWindow1"_s);
    m_FormulWindow1->SetTopMarg(30);
    givePageNumbers(m_FormulWindow1, u"PageNumberLabel"_s);
    m_FormulWindow1->hide();

    m_IconSplitter = new QSplitter(Qt::Horizontal, this);
    m_IconSplitter->setObjectName(u"sp_Icon"_s);
    m_IconSplitter->setChildrenCollapsible(true);
    m_IconSplitter->addWidget(m_IconPanel);
    m_IconSplitter->addWidget(m_WindowPanel);
    m_IconSplitter->setStretchFactor(1, 1);
    connectCommand(m_IconSplitter, &QSplitter::splitterMoved, this, [this] {
        // Dragging the splitter can close the panel altogether. Its last real size is then kept,
        // so that a width of 0 is not stored as the size to come back to.
        if (m_IconPanel->width() > 0)
            m_IconsSize = m_IconPanel->size();
        ApliParams()->SetParam(u"IconsWidth"_s, m_IconsSize.width());
        ApliParams()->SetParam(u"IconsHeight"_s, m_IconsSize.height());
        const bool visible = m_IconPanel->isVisible() && m_IconPanel->width() > 0 && m_IconPanel->height() > 0;
        ShowIcons(visible);
        ApliParams()->SetParam(u"IconsVisible"_s, visible);
        FocusView();
    });
}

void TFrame_FormulWindow::buildStatusBar()
{
    m_StatusBar = new QStatusBar(this);
    m_StatusBar->setObjectName(u"StatusBar"_s);
    // The document's text stands in a label of its own: the hints of menus and
    // buttons pass over it for a moment and leave it as it was.
    m_StatusText = new TStatusText(m_StatusBar);
    m_StatusText->setObjectName(u"StatusText"_s);
    m_StatusText->setTextFormat(Qt::PlainText);
    m_StatusBar->addWidget(m_StatusText, 1);
    m_StatusBar->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* statusMenu = new QMenu(m_StatusBar);
    statusMenu->setObjectName(u"pm_StatusBar"_s);
    QAction* hide = statusMenu->addAction(u"Ukryj stopkę"_s);
    hide->setObjectName(u"m_Hide"_s);
    connectCommand(hide, &QAction::triggered, this, [this] { m_HideClick(); });
    connectCommand(m_StatusBar, &QWidget::customContextMenuRequested, this,
                   [this, statusMenu](const QPoint& P) { statusMenu->popup(m_StatusBar->mapToGlobal(P)); });
    // One menu serves all views; it is filled for the view that was clicked just before it pops
    // up.
    m_FormulMenu = new QMenu(this);
    m_FormulMenu->setObjectName(u"FormulMenu"_s);
}

// --- Documents and tabs --------------------------------------------------------------------------

double TFrame_FormulWindow::initialScale() const
{
    // Zero means that nothing is chosen yet. BeginDocScaleId is asked first, and an unknown id or
    // a scale of 0 passes the choice on to BeginScaleId. With BeginDocScaleId 2, LastScale 0,
    // BeginScaleId 1 and BeginScale "1,5", the result is 1.5 before the clamp.
    double scale = 0;
    switch (paramInt(u"BeginDocScaleId"_s)) {
    case 0: scale = TFormulScrollBox::FitScale; break;
    case 1: scale = paramDouble(u"BeginDocScale"_s); break;
    case 2: scale = paramDouble(u"LastScale"_s); break;
    default: scale = 0; break;
    }
    if (scale == 0) {
        switch (paramInt(u"BeginScaleId"_s)) {
        case 0: scale = TFormulScrollBox::FitScale; break;
        case 1: scale = paramDouble(u"BeginScale"_s); break;
        default: break;
        }
    }
    // Negative scales are left out of the clamp. TabControlChange treats them apart as well,
    // rescaling such a view when its number of columns changes.
    if (scale >= 0)
        scale = std::clamp(scale, TFormulScrollBox::MinScale, TFormulScrollBox::MaxScale);
    return scale;
}

TFormulScrollBox* TFrame_FormulWindow::createView(TFormulData* Data)
{
    auto* view = new TFormulScrollBox(m_WindowPanel);
    view->setObjectName(u"FormulView"_s);
    view->SetColCount(m_ColCount);
    view->SetTopMarg(m_FormulWindow1->TopMarg());
    view->SetPageNumberTemplate(m_FormulWindow1->PageNumberTemplate());
    view->SetPageNumberCaption(m_FormulWindow1->PageNumberCaption());
    view->SetScale(initialScale());
    view->SetFormulData(Data);
    if (Data->Active())
        view->CreatePanels(false);
    view->OnScroll = [this](QObject*) { viewScrolled(); };
    view->OnResize = [this](QObject*) { viewResized(); };
    // The page view's pop-up menu is built afresh each time it opens.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connectCommand(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& P) {
        FormulMenuPopup(m_FormulMenu);
        if (!m_FormulMenu->isEmpty())
            m_FormulMenu->popup(view->mapToGlobal(P));
    });
    m_Views->addWidget(view);
    // Out of sight, a view takes no part when the stack turns updates off and on for the
    // change of view: that would pass every widget of thousands of views each time.
    if (m_Views->currentWidget() != view)
        view->setUpdatesEnabled(false);
    m_AllViews.emplace_back(view);
    m_DocumentViews[Data] = view;
    // In a batch with the bar hidden, the first tab is added at once and the later ones wait in
    // m_PendingTabs for endTabBatch. A bar left on show for the keyboard focus takes its tabs
    // directly.
    if (m_TabBatch > 0 && m_TabControl->count() > 0 && m_TabControl->isHidden())
        m_PendingTabs.emplace_back(view);
    else
        addTab(view);
    // Waiting tabs count too, or a batch would seem to hold one document and the bar would stay
    // hidden after it.
    setTabBarVisible(m_TabControl->count() + m_PendingTabs.size() > 1);
    // addTab blocks the bar's signals, so the first tab becomes current without notice, and
    // setting index 0 again emits nothing. TabControlChange has to be called by hand to make the
    // view active.
    if (m_TabControl->count() == 1 && m_PendingTabs.empty()) {
        m_TabControl->setCurrentIndex(0);
        TabControlChange();
    }
    return view;
}

void TFrame_FormulWindow::addTab(TFormulScrollBox* View)
{
    // The first tab added becomes current at once. Unblocked, the signal would run
    // TabControlChange before the tab data below is set, and TabView would find no view.
    const QSignalBlocker block(m_TabControl);
    const int i = m_TabControl->addTab(QString::number(m_TabControl->count() + 1));
    // Stored as QObject* because TabView reads it back as that very type; a QVariant holding
    // another pointer type might not convert.
    m_TabControl->setTabData(i, QVariant::fromValue(static_cast<QObject*>(View)));
    // Each tab added lays out every tab shown, even on a hidden bar: the tabs of a
    // batch wait hidden until it ends.
    if (m_TabBatch > 0 && m_TabControl->isHidden() && i != m_TabControl->currentIndex()) {
        m_TabControl->setTabVisible(i, false);
        m_TabsHeld = true;
    }
}

// A document created with Show false gets neither view nor tab: ViewOfDocument gives null for it,
// but it is still tied to this window and its read-only state.
void TFrame_FormulWindow::documentCreated(TFormulData* Data, bool Show)
{
    Data->SetWindow(this);
    Data->SetReadOnly(m_ReadOnly);
    Data->OnAfterActivate = [this](TFormulData*) {
        m_StatusText->setText(m_Controller->StatusText());
        FillPageList();
        FillFieldList();
        ScheduleMenuUpdate(false);
    };
    Data->OnAfterDeactivate = [this](TFormulData*) { ScheduleMenuUpdate(false); };
    if (Show)
        createView(Data);
}

TFormulData* TFrame_FormulWindow::NewDocument(bool WithView)
{
    return m_Controller->NewDocument(WithView);
}

// Null for an index out of range, including the -1 of an empty bar. The tab holds a plain pointer,
// so a tab must be removed before its view is deleted, as removeViewsOf does.
TFormulScrollBox* TFrame_FormulWindow::TabView(int Index) const
{
    if (Index < 0 || Index >= m_TabControl->count())
        return nullptr;
    return qobject_cast<TFormulScrollBox*>(m_TabControl->tabData(Index).value<QObject*>());
}

TFormulData* TFrame_FormulWindow::TabDocument(int Index) const
{
    TFormulScrollBox* v = TabView(Index);
    return v ? v->FormulData() : nullptr;
}

// Tabs still waiting for the end of a batch are not counted.
int TFrame_FormulWindow::TabCount() const
{
    return m_TabControl->count();
}

int TFrame_FormulWindow::TabIndex() const
{
    return m_TabControl->currentIndex();
}

// Looks in the map and not through the tabs, so it also finds a view whose tab is still waiting in
// a batch.
TFormulScrollBox* TFrame_FormulWindow::ViewOfDocument(const TFormulData* Document) const
{
    const auto found = m_DocumentViews.find(Document);
    return found != m_DocumentViews.end() ? found->second : nullptr;
}

// Batches may nest: the count rises with each, and only the outermost notes the state of the bar
// and hides it.
void TFrame_FormulWindow::beginTabBatch()
{
    if (m_TabBatch++ > 0)
        return;
    // Asks isHidden() because isVisible() would also be false for a bar that is merely in a window
    // not yet shown.
    m_TabBarWanted = !m_TabControl->isHidden();
    // A bar the keyboard is in stays: hiding it would move the focus.
    if (!m_TabControl->hasFocus())
        m_TabControl->hide();
}

void TFrame_FormulWindow::endTabBatch()
{
    if (m_TabBatch > 1) {
        --m_TabBatch;
        return;
    }
    // Added in one go, with nothing between them that would take the memory each
    // layout of the tabs needs.
    for (const QPointer<TFormulScrollBox>& view : std::exchange(m_PendingTabs, {}))
        if (view)
            addTab(view);
    // Set back only after the waiting tabs are in, since addTab holds the new ones invisible just
    // while the count is above zero.
    m_TabBatch = 0;
    if (m_TabsHeld) {
        m_TabsHeld = false;
        // Only the hidden ones: showing a shown tab would mark the bar's layout as current.
        for (int i = 0; i < TabCount(); ++i)
            if (!m_TabControl->isTabVisible(i))
                m_TabControl->setTabVisible(i, true);
    }
    m_TabControl->setVisible(m_TabBarWanted);
}

// Within a batch the wish is only noted, and endTabBatch carries it out; showing the bar earlier
// would bring back the layout for every tab added.
void TFrame_FormulWindow::setTabBarVisible(bool Visible)
{
    if (m_TabBatch > 0)
        m_TabBarWanted = Visible;
    else
        m_TabControl->setVisible(Visible);
}

// In a batch the bar may be hidden for the time being, so the answer is whether it would be on
// show: wanted, and in a visible window.
bool TFrame_FormulWindow::tabBarVisible() const
{
    return m_TabBatch > 0 ? m_TabBarWanted && isVisible() : m_TabControl->isVisible();
}

// The three pointers are cleared together, and the controller is told, so that none still points
// into a view or document about to go.
void TFrame_FormulWindow::setActiveNone()
{
    m_ActiveManager = nullptr;
    m_ActiveView = nullptr;
    m_ActiveDocument = nullptr;
    m_Controller->SetActiveDocument(nullptr);
}

// Undoes what createView did. Calling it again for the same document does nothing, which matters
// because releaseDocument calls it before the controller closes the document and documentClosing
// may follow with a second call.
void TFrame_FormulWindow::removeViewsOf(TFormulData* Data)
{
    const auto found = m_DocumentViews.find(Data);
    if (found == m_DocumentViews.end())
        return;
    TFormulScrollBox* v = found->second;
    m_DocumentViews.erase(found);
    std::erase(m_PendingTabs, v);
    // Removing the current tab makes the bar choose another. With signals on, TabControlChange
    // would run while this view is half taken apart; refreshing is left to the caller.
    const QSignalBlocker block(m_TabControl);
    // From the last tab: a set closes from its last document.
    for (int i = TabCount() - 1; i >= 0; --i)
        if (TabView(i) == v) {
            m_TabControl->removeTab(i);
            break;
        }
    // The edit manager works on the view, so it goes before the view does.
    m_Managers.erase(v);
    if (m_IconWindow->FormulData() == Data)
        m_IconWindow->SetFormulData(nullptr);
    m_Views->removeWidget(v);
    // Closing a document in another tab (one a loading set could not open) leaves
    // the active view as it is.
    if (v == m_ActiveView)
        setActiveNone();
    // Comes last: by now no tab, no entry of m_DocumentViews and no active pointer leads to the
    // view.
    delete v;
}

void TFrame_FormulWindow::documentClosing(TFormulData* Data)
{
    if (PrintWindowHook().DocumentClosing)
        PrintWindowHook().DocumentClosing(Data);
    removeViewsOf(Data);
    if (m_ErrPanel->FormulData() == Data)
        m_ErrPanel->SetFormulData(nullptr);
    if (m_ActiveDocument == Data)
        setActiveNone();
}

// The views go first, as they still point to the document that the controller is about to close.
void TFrame_FormulWindow::releaseDocument(TFormulData* Data)
{
    removeViewsOf(Data);
    m_Controller->CloseDocument(Data);
}

// True means that a document with a view was closed. False covers both a refusal (null, the
// window's own document, one not in the set) and a document closed that had no view, so it is no
// sign of failure.
bool TFrame_FormulWindow::CloseDocument(TFormulData* Data, bool WithMainAndSub)
{
    if (!Data || Data == m_FormulData1.get() || m_Controller->IndexOfDocument(Data) < 0)
        return false;
    const bool hasView = ViewOfDocument(Data) != nullptr;
    int selected = TabIndex();
    bool barVisible = false;
    if (hasView) {
        // TabControlChange commits a modified editor of the current view before anything is
        // deleted. The old index is kept in selected and used again at the end.
        if (selected > 0) {
            const QSignalBlocker block(m_TabControl);
            m_TabControl->setCurrentIndex(0);
            TabControlChange();
        }
        barVisible = tabBarVisible();
    }

    // A released document is gone at once: a sub-document is used only while the
    // set still holds it (IDs may be empty, so they cannot name it).
    // Sub-documents first, the last first; on a stack of our own, as a set may chain
    // thousands of them, and each entered once, as damaged links may run in a circle.
    const auto releaseTree = [&](TFormulData* Root) {
        struct Frame {
            TFormulData* Doc;
            std::vector<TFormulData*> Subs;
            size_t Next;
        };
        std::set<TFormulData*> entered;
        std::vector<Frame> stack;
        // The sub-documents are copied on entry, last first, so the walk does not depend on the
        // document's own list while they are being closed.
        const auto enter = [&](TFormulData* D) {
            entered.insert(D);
            Frame f{D, {}, 0};
            for (int i = D->SubDataCount() - 1; i >= 0; --i)
                f.Subs.push_back(D->GetSubData(i));
            stack.push_back(std::move(f));
        };
        // A document is released after its sub-documents. For a root with the subs A and B, where
        // A has a sub C, the order is B, C, A, root.
        enter(Root);
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.Next < top.Subs.size()) {
                TFormulData* sub = top.Subs[top.Next++];
                if (sub != top.Doc && !entered.count(sub) && m_Controller->IndexOfDocument(sub) >= 0)
                    enter(sub);
                // enter may have reallocated the stack, which leaves top dangling, so the next
                // turn fetches it again.
                continue;
            }
            TFormulData* done = top.Doc;
            stack.pop_back();
            if (m_Controller->IndexOfDocument(done) >= 0)
                releaseDocument(done);
        }
    };
    if (WithMainAndSub && Data->MainDataCount() > 0) {
        TFormulData* top = Data;
        std::set<TFormulData*> seen{top};
        // Climbs by the first main document. If A and B name each other as main, the climb from A
        // reaches B, finds A already seen and stops there with B as the top.
        while (top->MainDataCount() > 0 && seen.insert(top->GetMainData(0)).second)
            top = top->GetMainData(0);
        releaseTree(top);
    } else if (WithMainAndSub) {
        releaseTree(Data);
    } else {
        releaseDocument(Data);
    }

    if (!hasView)
        return false;
    if (TabCount() == 0) {
        setTabBarVisible(false);
        setActiveNone();
    } else {
        const QSignalBlocker block(m_TabControl);
        // The same position is taken again: with five tabs, closing the one at index 3 selects the
        // tab that followed it, and closing the last, at 4, selects index 3.
        m_TabControl->setCurrentIndex(std::min(selected, TabCount() - 1));
    }
    if (TabCount() > 0) {
        // A bar that was on show stays even over a single tab.
        if (barVisible)
            setTabBarVisible(true);
        // While the hold is above zero, TabControlChange does not give the view the keyboard
        // focus.
        ++m_FocusHold;
        TabControlChange();
        --m_FocusHold;
    } else {
        // Called with no tabs as well, to empty the lists, the error panel and the status text.
        TabControlChange();
    }
    return true;
}

void TFrame_FormulWindow::CloseAllDocuments()
{
    setTabBarVisible(false);
    // Goes from the end, where removeViewsOf starts looking for the tab. The loop relies on each
    // call taking one document out of the set.
    while (m_Controller->DocumentCount() > 0)
        CloseDocument(m_Controller->GetDocument(m_Controller->DocumentCount() - 1), false);
    setActiveNone();
    m_FormulData1->ClearVariables();
    m_FormulData1->SetTitle(QString());
    m_Controller->SetDataFileName(QString());
    if (m_Destroying)
        return;
    if (TabCount() > 0) {
        setTabBarVisible(TabCount() > 1);
        TabControlChange();
    }
}

void TFrame_FormulWindow::TabControlChange()
{
    if (m_Destroying)
        return;
    // Done before anything else changes, while m_ActiveManager is still the manager of the view
    // being left.
    if (m_ActiveManager && m_ActiveManager->IsEditorVisible() && m_ActiveManager->IsModified())
        m_ActiveManager->CommitIfModified();
    const int sel = TabIndex();
    TFormulScrollBox* view = TabView(sel);
    const QPointer<TFormulScrollBox> left = m_ActiveView;
    if (view)
        m_Views->setCurrentWidget(view);
    // The new view is already in front here, and that order matters: releaseUnseenView does
    // nothing to a view that is still visible.
    if (left && left != view) {
        releaseUnseenView(left);
        if (left != m_Views->currentWidget())
            left->setUpdatesEnabled(false);
    }
    if (!view) {
        setActiveNone();
    } else {
        m_ActiveView = view;
        m_ActiveDocument = view->FormulData();
        m_ActiveManager = EditManagerFor(view);
        m_Controller->SetActiveDocument(m_ActiveDocument);
        QWidget* focus = QApplication::focusWidget();
        // The focus moves only if it is not already in the view, no hold is set, the window is
        // visible and the view accepts focus. An editor inside the view thus keeps the focus it
        // has.
        if ((!focus || !view->isAncestorOf(focus)) && focus != view && m_FocusHold == 0 && window()->isVisible()
            && view->focusPolicy() != Qt::NoFocus)
            view->setFocus();
        // The number of columns belongs to the window; a view that missed a change while out of
        // sight catches up when its tab is chosen.
        if (view->ColCount() != m_ColCount) {
            view->SetColCount(m_ColCount);
            if (view->Scale() < 0)
                view->RescalePanels(0);
            view->ArrangePanels();
        }
        // Cheap when nothing a caption reads moved since the last refresh.
        m_Controller->RefreshDocuments(true);
    }
    FillPageList();
    FillFieldList();
    SyncScaleCombo();
    SyncFieldCombo();
    if (IconsVisible())
        m_Controller->PostDeferredCommand(8);
    m_ErrPanel->SetFormulData(m_ActiveDocument);
    m_ErrPanel->RefreshLater();
    m_ColCountButton->setChecked(m_ColCount > 1);
    m_StatusText->setText(m_Controller->StatusText());
    m_FieldBalloon->hide();
    ScheduleMenuUpdate(false);
}

// A set of thousands of documents is walked through tab by tab: what a view made to be seen
// goes when it is no longer, unless an editor stands on its pages.
void TFrame_FormulWindow::releaseUnseenView(TFormulScrollBox* View)
{
    if (View->isVisible())
        return;
    const auto found = m_Managers.find(View);
    if (found != m_Managers.end() && found->second->Editor())
        return;
    View->ReleasePanels();
    // So does its edit manager, made again when the view comes back; later, as the change
    // of tab may have come from inside it.
    if (found != m_Managers.end()) {
        // Ownership is given up first, because erasing the entry would otherwise delete the
        // manager on the spot.
        found->second.release()->deleteLater();
        m_Managers.erase(found);
    }
}

void TFrame_FormulWindow::RefreshTabCaptions()
{
    {
        // Captions change no link: the set's top documents are counted once, not per tab.
        TFormulDataList& set = m_Controller->DataList();
        set.FreezeTopLevelCount(true);
        // The guard lifts the freeze on any way out of the block, and the status text and lists
        // are refreshed after it.
        const auto thaw = qScopeGuard([&set] { set.FreezeTopLevelCount(false); });
        std::vector<std::pair<int, QString>> changed;
        for (int i = 0; i < TabCount(); ++i) {
            TFormulData* d = TabDocument(i);
            if (!d)
                continue;
            // The caption is asked of an active document only; the tab of another shows its
            // position, counted from 1.
            QString text = d->Active() ? d->GetCaption(true) : QString::number(i + 1);
            if (text != m_TabControl->tabText(i))
                changed.emplace_back(i, std::move(text));
        }
        // The texts that differ are gathered first, so the bar is hidden only when several change,
        // and an unchanged set leaves it alone.
        const bool batch = changed.size() > 1;
        if (batch)
            beginTabBatch();
        const auto batchEnd = qScopeGuard([this, batch] {
            if (batch)
                endTabBatch();
        });
        for (const auto& [i, text] : changed)
            m_TabControl->setTabText(i, text);
    }
    m_StatusText->setText(m_Controller->StatusText());
    RefreshLists();
}

// Moves the tab with signals on, so TabControlChange runs through the bar's signal, and not at all
// if the view's tab is already current. False means that no tab holds the view.
bool TFrame_FormulWindow::ActivateView(TFormulScrollBox* View)
{
    if (!View)
        return false;
    for (int i = 0; i < TabCount(); ++i) {
        if (TabView(i) != View)
            continue;
        if (TabIndex() != i)
            m_TabControl->setCurrentIndex(i);
        return true;
    }
    return false;
}

bool TFrame_FormulWindow::ShowDocument(TFormulData* Document)
{
    TFormulScrollBox* v = ViewOfDocument(Document);
    if (!v)
        return false;
    for (int i = 0; i < TabCount(); ++i)
        if (TabView(i) == v) {
            const QSignalBlocker block(m_TabControl);
            m_TabControl->setCurrentIndex(i);
        }
    // Called directly with the signal blocked, so the window is refreshed even when the document's
    // tab was already the current one.
    TabControlChange();
    return true;
}

void TFrame_FormulWindow::SelectNextTab(bool Forward)
{
    const int n = TabCount();
    if (n == 0)
        return;
    int i = TabIndex();
    // Wraps round at both ends: with three tabs, forward from 2 gives 0 and back from 0 gives 2.
    i = Forward ? (i >= n - 1 ? 0 : i + 1) : (i <= 0 ? n - 1 : i - 1);
    {
        const QSignalBlocker block(m_TabControl);
        m_TabControl->setCurrentIndex(i);
    }
    TabControlChange();
}

// Puts a document's sub-documents right after it, in the order of its aliases. With the tabs M, B,
// A and the aliases A, B of M, the walk from the last tab moves A to index 1, which leaves M, A,
// B.
void TFrame_FormulWindow::OrderTabs()
{
    for (int i = 0; i < TabCount(); ++i) {
        TFormulData* main = TabDocument(i);
        if (!main || main->SubDataCount() == 0)
            continue;
        // Only aliases that some sub-document bears are taken, so one without a document leaves no
        // gap in the positions counted below.
        QStringList aliases;
        if (const TAliases* list = main->Aliases())
            for (int a = 0; a < list->AliasCount(); ++a) {
                const QString name = list->GetAliasName(a);
                for (int s = 0; s < main->SubDataCount(); ++s)
                    if (main->GetSubData(s)->GetAlias().compare(name, Qt::CaseInsensitive) == 0) {
                        aliases << name;
                        break;
                    }
            }
        for (int t = TabCount() - 1; t >= 0; --t) {
            TFormulData* sub = TabDocument(t);
            if (!sub || sub == main || main->IndexOfSubData(sub) < 0)
                continue;
            // A sub-document standing before its main one: the main tab moves in front of it, and
            // i follows. From S, M the move gives M, S with i = 0, and the outer loop goes on from
            // there.
            if (t < i) {
                m_TabControl->moveTab(i, t);
                i = t;
                continue;
            }
            int a = -1;
            for (int k = 0; k < aliases.size(); ++k)
                if (aliases[k].compare(sub->GetAlias(), Qt::CaseInsensitive) == 0)
                    a = k;
            // A sub-document that matches no alias stays where it is, as does one whose place
            // would lie past the last tab.
            if (a >= 0 && i + a + 1 < TabCount())
                m_TabControl->moveTab(t, i + a + 1);
        }
    }
}

// --- Command state -------------------------------------------------------------------------------

bool TFrame_FormulWindow::EditorsCanClose()
{
    // The field being edited is noted before StopEdit closes the editor, for ResumeEditing to
    // return to. It is kept by its symbols and not by pointer, so it is looked up afresh. The
    // first manager that refuses to stop ends the loop with false.
    m_PausedEdit = {};
    if (EditorOpen())
        if (const TFormulField* f = m_ActiveManager->GetEditedField())
            m_PausedEdit = {m_ActiveManager, m_ActiveManager->FormulData(), f->Symbol(), f->SubSymbol()};
    for (auto& [view, manager] : m_Managers)
        if (!manager->StopEdit())
            return false;
    return true;
}

void TFrame_FormulWindow::ResumeEditing()
{
    // Taken out as it is read, so one pause is resumed at most once, even when the checks below
    // turn it down.
    const TPausedEdit paused = std::exchange(m_PausedEdit, {});
    // The guarded pointers are set only while their objects live, so equal means the same one.
    if (!paused.Manager || paused.Manager != m_ActiveManager || !paused.Document
        || paused.Document != m_ActiveDocument || m_ActiveManager->FormulData() != m_ActiveDocument
        || EditorOpen() || !isVisible())
        return;
    m_ActiveManager->GoToField(paused.Symbol, paused.SubSymbol);
    // Going to the field need not open an editor, so this is tested again before the editor is
    // used.
    if (EditorOpen())
        m_ActiveManager->Editor()->SetFocus();
}

bool TFrame_FormulWindow::CalcAllErrors() const
{
    return m_Controller->CalcAllErrors();
}

