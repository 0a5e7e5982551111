/*
 * Builds and runs one document window: menu, tool bars, a tab and page view per shown document, a
 * thumbnail panel, an error panel and a status bar. The constructor wires the controller's
 * callbacks, then buildComponents lays out the widgets and makes the menus before the tool bars,
 * which reuse their actions. Documents belong to the controller, which reports new ones to
 * documentCreated and closing ones to documentClosing. TabControlChange makes a tab's view,
 * document and edit manager the active ones together, and the commands work on that trio. State
 * changes ask ScheduleMenuUpdate for a delayed UpdateCommands, which recomputes what is enabled,
 * checked and captioned.
 */
#include "shell/FormulWindow_Frame.h"
#include "shell/FormulWindow_Shared.h"

#include <QAbstractItemView>
#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QWindow>
#include <QSet>
#include <QAbstractSpinBox>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedLayout>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolTip>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>

#include "formengine/UAliases.h"
#include "formengine/UFormUtils.h"
#include "formengine/UFormulCalc.h"
#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formengine/UPITUnitManager.h"
#include "formengine/UScaler.h"
#include "formengine/USourceElements.h"
#include "formview/AdderGrid_Form.h"
#include "formview/AutoField_Frame.h"
#include "formview/FieldToolbar_Frame.h"
#include "formview/Notes_Form.h"
#include "formview/UFormulEditManager.h"
#include "formview/UFormulEditor.h"
#include "formview/UFormulErrPanel.h"
#include "formview/UFormulElements.h"
#include "formview/UFormulPanel.h"
#include "formview/UFormulScrollBox.h"
#include "foundation/controls/UAutoComplement.h"
#include "foundation/controls/UControlBarManager.h"
#include "foundation/controls/UQORToolBar.h"
#include "foundation/controls/UniversalForm_Form.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/UQORFields.h"
#include "platform/Questions.h"
#include "shell/DocumentWindowServices.h"
#include "shell/UFormFontManager.h"
#include "shell/FontDoc_Form.h"
#include "shell/UCommandImages.h"
#include "shell/Scale_Form.h"
#include "shell/SelectMainData_Form.h"
#include "shell/UFormulWindowController.h"
#include "shell/UHelpMan.h"
#include "shell/UMainFormFormul.h"
#include "shell/FormWindows_Form.h"
#include "shell/MessageBoxAnswerer.h"
#include "shell/UDataExchange.h"
#include "shell/UDataFile.h"
#include "foundation/controls/PasteData_Form.h"
#include "foundation/controls/UMenuHistory.h"
#include "foundation/controls/UQORForm.h"
#include "foundation/UProduct.h"
#include "foundation/UQORUtils.h"
#include "platform/QORError.h"
#include "platform/TempDir.h"
#include "formengine/UDataText.h"

using namespace Qt::StringLiterals;
using Questions::Button;

namespace formulwindow {

// Title of the question boxes that askYes opens.
const QString kCaption = u"UWAGA !"_s;

QVariant param(const QString& Name)
{
    return ApliParams()->GetParam(Name);
}

// A parameter that is missing, empty or not a number fails toInt and gives Default, so callers
// need no check of their own.
int paramInt(const QString& Name, int Default)
{
    const QVariant v = param(Name);
    bool ok = false;
    const int i = v.toInt(&ok);
    return ok ? i : Default;
}

// The value is read as text so that both decimal signs work: "12,5" becomes "12.5" and gives 12.5.
// Text with a thousands sign as well, such as "1.234,5", turns into "1.234.5", fails the
// conversion and gives Default.
double paramDouble(const QString& Name, double Default)
{
    const QVariant v = param(Name);
    bool ok = false;
    const double d = v.toString().replace(u',', u'.').toDouble(&ok);
    return ok ? d : Default;
}

// Default counts only for a missing or empty value. Any other text than "1" or "true" in either
// case, such as "2" or "yes", is false even when Default is true.
bool paramBool(const QString& Name, bool Default)
{
    const QVariant v = param(Name);
    if (!v.isValid() || v.toString().isEmpty())
        return Default;
    const QString s = v.toString();
    return s == u"1"_s || s.compare(u"true"_s, Qt::CaseInsensitive) == 0;
}

// An answer other than Yes counts as no. Default is the button offered first, so a question about
// losing data can put No there.
bool askYes(const QString& Text, Button Default)
{
    return Questions::ask(Text, kCaption, Button::Yes | Button::No, Default, Questions::Kind::Question)
           == Button::Yes;
}

}   // namespace formulwindow

using namespace formulwindow;

namespace {

// The hidden pattern of the page numbers a view puts above its pages.
void givePageNumbers(TFormulScrollBox* View, const QString& Name)
{
    // The pattern is a child of View and lives as long as it does. createView passes the pattern
    // of m_FormulWindow1 on to the document views, so that one is shared and must not be changed
    // for the sake of a single view.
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
    QSize minimumSizeHint() const override { return QSize(0, QLabel::minimumSizeHint().height()); }
    QSize sizeHint() const override { return QSize(0, QLabel::sizeHint().height()); }

protected:
    // Replaces QLabel's own painting. text() keeps the full wording and only the painted line is
    // shortened to the present width, so the text grows back when the window is widened.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        // One line: the status bar has room for no more.
        QString line = text();
        // The line breaks go before the text is measured, as eliding works on a single line. The
        // change is made on a copy and does not reach the label's text.
        line.replace(u'\n', u' ');
        style()->drawItemText(&painter, area, int(alignment()), palette(), isEnabled(),
                              fontMetrics().elidedText(line, Qt::ElideRight, area.width()), foregroundRole());
    }
};

}   // namespace

// The hook lives in a static inside the function, so it exists whenever it is first asked for,
// whatever the start-up order. It is returned by reference to be assigned to, and is empty until
// then; buildMenus tests it both when making the menu item and again on the click.
std::function<void(TFrame_FormulWindow*)>& OptionsDialogHook()
{
    static std::function<void(TFrame_FormulWindow*)> hook;
    return hook;
}

// Bare pointers that own nothing: the constructor adds its window and the destructor takes it out,
// so an entry stands for a window that still exists. ScheduleMenuUpdate walks the list to reach
// the other windows.
std::vector<TFrame_FormulWindow*>& FormulWindowList()
{
    static std::vector<TFrame_FormulWindow*> list;
    return list;
}

// Finds the top left corner of a balloon of the given Size for a control whose top edge passes
// through Corner. With Corner (700, 10), a control 20 high, a balloon of 200 x 40 and an area of
// 800 x 600 from (0, 0), the first try is y = -30. Below the control there are 570 free, so y
// becomes 30, and x is pulled back from 700 to 600. An invalid Area leaves the first try as it is.
QPoint FitBalloon(QPoint Corner, int ControlHeight, const QSize& Size, const QRect& Area)
{
    QPoint p(Corner.x(), Corner.y() - Size.height());
    if (!Area.isValid())
        return p;
    // No room above: below the control, unless there is still less room there. It is
    // never pushed back over the control, whose text the person is typing.
    const int below = Corner.y() + ControlHeight;
    // Both distances are measured from the control's edges, not from the balloon. QRect::bottom()
    // is the last row inside the area, hence the + 1 to get the row after it.
    const int roomAbove = Corner.y() - Area.top();
    const int roomBelow = Area.bottom() + 1 - below;
    if (p.y() < Area.top() && (roomBelow >= Size.height() || roomBelow > roomAbove))
        p.setY(below);
    // std::clamp needs an upper bound that is not below the lower one. For a balloon wider than
    // the area the inner std::max makes both equal to the left edge, so its text begins where it
    // can be read.
    p.setX(std::clamp(p.x(), Area.left(), std::max(Area.left(), Area.right() + 1 - Size.width())));
    return p;
}

// Turns a typed or stored number into one with the local decimal sign: "12.5" becomes "12,5" where
// the separator is a comma. Each character that is not a digit is replaced, a minus or percent
// sign too, so "150%" becomes "150,"; pass plain positive numbers.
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
    // The callbacks are set before any widget is made, so code they run has to cope with widgets
    // that do not exist yet. The settings are read last, when there are widgets to apply them to.
    setObjectName(u"FormulWindowFrame"_s);
    FormulWindowList().push_back(this);
    InstallDocumentWindows();
    m_FormulData1->SetTitle(u"Nowy dokument"_s);

    m_Controller = new TFormulWindowController(this);
    m_Controller->OnDocumentCreated = [this](TFormulData* D, bool Show) { documentCreated(D, Show); };
    m_Controller->OnDocumentClosing = [this](TFormulData* D) { documentClosing(D); };
    // The document comes as a reference to its owning pointer. The print window can move it out
    // and keep the document alive for its pages; if it leaves the pointer alone, ownership stays
    // with the controller.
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
    // Only the result 2 holds the closing back; the other answers let the controller go on.
    m_Controller->OnQuerySaveChanges = [this] { return QuerySaveChanges(*this) != 2; };
    m_Controller->OnViewCommand = [this](int Code) { viewCommand(Code); };
    m_Controller->OnLoadFileError = [this](TFormulWindowController*, const QString& F) { DoLoadFileError(F); };
    m_Controller->OnStatusChanged = [this](TFormulWindowController* C) {
        // The label is made in buildComponents, later in this constructor, so a status change
        // before that has nowhere to go and is dropped. TabControlChange and RefreshTabCaptions
        // fetch the text again from the controller.
        if (m_StatusText)
            m_StatusText->setText(C->StatusText());
    };
    m_Controller->CalcManager().SetControlWindow(this);
    // Tells the calculation manager which view belongs to a calculation, through its document. The
    // answer is null for a missing calculation and for a document that has no tab in this window.
    m_Controller->CalcManager().SetOnGetFormulWindow(
        [this](TFormulCalcManager&, TCustomFormulCalc* Calc) -> QObject* {
            return Calc ? ViewOfDocument(Calc->FormulData()) : nullptr;
        });

    // Collects requests: starting a single-shot timer that is running restarts it, so a burst of
    // changes ends in one UpdateCommands, 10 ms after the last of them.
    m_TimerMenuUpdate = new QTimer(this);
    m_TimerMenuUpdate->setObjectName(u"TimerMenuUpdate"_s);
    m_TimerMenuUpdate->setSingleShot(true);
    m_TimerMenuUpdate->setInterval(10);
    connect(m_TimerMenuUpdate, &QTimer::timeout, this, [this] { UpdateCommands(); });
    m_FieldBalloonTimer = new QTimer(this);
    m_FieldBalloonTimer->setObjectName(u"FieldBalloonTimer"_s);
    m_FieldBalloonTimer->setSingleShot(true);
    m_FieldBalloonTimer->setInterval(300);
    // A child of the window, not a window of its own: it stays under dialogs and other windows.
    m_FieldBalloon = new QLabel(this);
    m_FieldBalloon->setObjectName(u"FieldBalloon"_s);
    m_FieldBalloon->setTextFormat(Qt::PlainText);
    m_FieldBalloon->setWordWrap(true);
    m_FieldBalloon->setMaximumWidth(400);
    m_FieldBalloon->setMargin(4);
    m_FieldBalloon->hide();
    connect(m_FieldBalloonTimer, &QTimer::timeout, this, [this] {
        m_FieldBalloonTimer->stop();
        // The conditions are tested when the delay of 300 ms is over, not when it starts, since
        // meanwhile the control or the text may have been cleared or the window may have gone
        // behind another.
        if (!m_BalloonControl || m_BalloonText.isEmpty() || !isActiveWindow())
            return;
        // Its style sheet is made when it first shows, not with every window.
        if (m_FieldBalloon->styleSheet().isEmpty())
            m_FieldBalloon->setStyleSheet(u"background: #ffffe1; border: 1px solid #767676;"_s);
        m_FieldBalloon->setText(m_BalloonText);
        // The label takes its final size first, as FitBalloon decides between above and below from
        // that size.
        m_FieldBalloon->adjustSize();
        // The top right corner of the control goes through screen coordinates into those of this
        // window. The balloon is a child of the window, while the control may sit several widgets
        // deep in a scrolled page.
        const QPoint corner = mapFromGlobal(m_BalloonControl->mapToGlobal(QPoint(m_BalloonControl->width(), 0)));
        m_FieldBalloon->move(FitBalloon(corner, m_BalloonControl->height(), m_FieldBalloon->size(), rect()));
        // Child widgets are stacked in the order they were made, and the balloon was made before
        // the panels, so without raise() it would open hidden behind the page views.
        m_FieldBalloon->raise();
        m_FieldBalloon->show();
    });
    // While a dialog or another window is in front the balloon waits; it comes back with the window.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] {
        // The connection is queued, so this runs after the focus change has been dealt with and
        // isActiveWindow() gives the settled answer. The second branch restarts the balloon only
        // if it is neither showing nor already waiting, so that moves of the focus inside the
        // window do not restart its delay.
        if (!isActiveWindow()) {
            m_FieldBalloon->hide();
            m_FieldBalloonTimer->stop();
        } else if (!m_FieldBalloon->isVisible() && !m_FieldBalloonTimer->isActive()) {
            ResetFieldBalloon();
        }
    }, Qt::QueuedConnection);

    // Everything below relies on this call: Command() finds the actions made in it, and the
    // settings go to the widgets it makes.
    buildComponents();
    // UpdateCommands overwrites both captions with the name of the step to undo or redo. The plain
    // wording is kept here so that it can be put back when there is no such name.
    m_UndoCaption = Command(u"menu_UndoData"_s)->text();
    m_RedoCaption = Command(u"menu_RedoData"_s)->text();

    // What the designed properties give, then the settings over them.
    ApliParams()->SetParamDefault(u"IconsWidth"_s, m_IconsSize.width());
    ApliParams()->SetParamDefault(u"IconsHeight"_s, m_IconsSize.height());
    // A stored height of zero or below is passed over and the height the member already has stays,
    // so the panel cannot come up with no height.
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
    // The list has to be filled before l_ScaleClick runs, since that is the handler for a choice
    // made in this list.
    FillScaleList();
    l_ScaleClick();
    FillPageList();
    FillFieldList();
    // The filter sits on the application, so this window sees events meant for other objects too,
    // other windows' included. The destructor has to remove it before the window's members go.
    qApp->installEventFilter(this);
    // Neither callback captures this window. Each finds the window through Data->Window(), which
    // documentCreated sets, so an error leads to the window that holds the document, whichever
    // window installed the handler last. A missing document, or an owner that is not such a
    // window, makes them do nothing.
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

// The order matters throughout. The documents are closed while the controller, the tab bar and the
// other child widgets still exist, as Qt deletes these after this body has run.
TFrame_FormulWindow::~TFrame_FormulWindow()
{
    // Set first, because closing documents below leads to TabControlChange, which returns at once
    // on this flag instead of refilling lists and moving the focus in a window that is going away.
    m_Destroying = true;
    qApp->removeEventFilter(this);
    // The thumbnails come home before the window that holds them goes.
    if (m_IconsWindow && m_IconsWindow->Form())
        delete m_IconsWindow->Form();
    // The manager watches the bar: it goes first.
    delete m_ControlBarManager;
    m_ControlBarManager = nullptr;
    // From here on the controller no longer calls documentClosing. The views are still removed in
    // the right order, as CloseDocument goes through releaseDocument, which calls removeViewsOf
    // itself.
    m_Controller->OnDocumentClosing = nullptr;
    CloseAllDocuments();
    if (m_ErrPanelHeight > 0)
        ApliParams()->SetParam(u"ErrPanelH"_s, m_ErrPanelHeight);
    auto& list = FormulWindowList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Creates an action owned by the window, whatever menu shows it, because Command() looks for
// direct children of the window. Without a Menu the action is added to the window itself, so that
// its shortcut still works. Name is the key for all later look-ups and must be unique among the
// window's actions.
QAction* TFrame_FormulWindow::addCommand(QMenu* Menu, const QString& Name, const QString& Caption,
                                         const QString& Hint)
{
    auto* a = new QAction(Caption, this);
    a->setObjectName(Name);
    if (!Hint.isEmpty())
        a->setStatusTip(Hint);
    if (Menu)
        Menu->addAction(a);
    else
        addAction(a);
    return a;
}

// Returns null for an unknown name. buildMenus, buildToolBars and UpdateCommands use many results
// without a test, so a command that is renamed or removed has to be followed up in each place that
// uses its name as text.
QAction* TFrame_FormulWindow::Command(const QString& Name) const
{
    return findChild<QAction*>(Name, Qt::FindDirectChildrenOnly);
}

// Makes the commands and connects them. The handlers run only on a click, so they may use widgets
// such as the status bar's label or the control bar manager that are made elsewhere in the set-up.
void TFrame_FormulWindow::buildMenus()
{
    m_Menu = new QMenuBar(this);
    m_Menu->setObjectName(u"tb_Menu"_s);
    // On platforms with a menu bar shared by the whole screen, Qt would take the menu out of the
    // window. It has to stay a plain widget, as buildToolBars puts it in a band of the control
    // bar.
    m_Menu->setNativeMenuBar(false);

    QMenu* files = m_Menu->addMenu(u"&Plik"_s);
    files->setObjectName(u"menu_Files"_s);
    addCommand(files, u"menu_New"_s, u"&Nowy"_s);
    addCommand(files, u"menu_Open"_s, u"&Otwórz"_s);
    addCommand(files, u"menu_Add"_s, u"Dołącz"_s);
    QAction* save = addCommand(files, u"menu_Save"_s, u"&Zapisz"_s);
    save->setShortcut(QKeySequence(u"Ctrl+S"_s));
    addCommand(files, u"menu_SaveAs"_s, u"Zapisz jako"_s);
    addCommand(files, u"menu_CloseDoc"_s, u"Zamknij dokumenty"_s);
    files->addSeparator();
    QAction* print = addCommand(files, u"menu_Print"_s, u"Drukuj"_s);
    print->setShortcut(QKeySequence(u"Ctrl+P"_s));
    connect(print, &QAction::triggered, this, [this] { menu_PrintClick(); });
    buildDataExchangeMenus(files);
    files->addSeparator();
    addCommand(files, u"menu_NewWindow"_s, u"Nowe okno"_s, u"Otwiera nowe okno dla dokumentów"_s);
    // The options dialog plugs itself in; until then the item stays disabled.
    QAction* options = addCommand(files, u"menu_ApliParams"_s, u"Właściwości programu"_s);
    options->setEnabled(bool(OptionsDialogHook()));
    connect(options, &QAction::triggered, this, [this] {
        if (OptionsDialogHook())
            OptionsDialogHook()(this);
    });
    files->addSeparator();
    // The window it sits in closes the program through it.
    addCommand(files, u"menu_Exit"_s, u"Koniec"_s);
    // The recent files follow at the end of the menu.
    m_MenuHistory = new TMenuHistory(this);
    m_MenuHistory->setObjectName(u"MenuHistory1"_s);
    m_MenuHistory->SetApliParams(ApliParams());
    m_MenuHistory->SetMenu(files);
    m_MenuHistory->OnHistClick = [this](QAction*, const QString& Entry) { MenuHistory1HistClick(Entry); };
    m_MenuHistory->OnAllHistClick = [this](TMenuHistory*) { MenuHistory1AllHistClick(); };
    connect(files, &QMenu::aboutToShow, this, [this] { RefreshRecentFiles(); });

    QMenu* edit = m_Menu->addMenu(u"&Edycja"_s);
    edit->setObjectName(u"menu_Edit"_s);
    addCommand(edit, u"menu_UndoData"_s, u"Cofnij dane"_s);
    addCommand(edit, u"menu_RedoData"_s, u"Przywróć dane"_s);
    edit->addSeparator();
    // What an edit control with the focus does; the control keeps its own keys.
    const QList<std::tuple<QString, QString, QString>> editItems{
        {u"menu_Undo"_s, u"Cofnij"_s, u"Ctrl+Z"_s},   {u"menu_Cut"_s, u"Wytnij"_s, QString()},
        {u"menu_Copy"_s, u"Kopiuj"_s, u"Ctrl+C"_s},   {u"menu_Paste"_s, u"Wklej"_s, u"Ctrl+V"_s},
        {u"menu_Del"_s, u"Usuń"_s, QString()},        {u"menu_SelectAll"_s, u"Zaznacz wszystko"_s, QString()}};
    for (const auto& [name, caption, key] : editItems) {
        QAction* a = addCommand(edit, name, caption);
        // Cut, delete and select all show no key: an empty text leaves the action without a
        // shortcut.
        if (!key.isEmpty())
            a->setShortcut(QKeySequence(key));
        a->setEnabled(false);
        // The name is copied into the handler. The list it comes from is local to this function
        // and is gone by the time the command is chosen.
        connect(a, &QAction::triggered, this, [this, command = name] { editCommand(command); });
        // Separators after undo and delete give three groups: undo; cut, copy, paste and delete;
        // select all.
        if (name == u"menu_Undo"_s || name == u"menu_Del"_s)
            edit->addSeparator();
    }
    edit->addSeparator();
    addCommand(edit, u"menu_CopyData"_s, u"Kopiuj dane"_s, u"Kopiuje dane z otwartego formularza do schowka"_s);
    addCommand(edit, u"menu_PasteData"_s, u"Wklej dane"_s, u"Wkleja ze schowka dane do otwartego formularza"_s);
    connect(edit, &QMenu::aboutToShow, this, [this] { menu_EditClick(); });
    connect(Command(u"menu_CopyData"_s), &QAction::triggered, this, [this] { menu_CopyDataClick(); });
    connect(Command(u"menu_PasteData"_s), &QAction::triggered, this, [this] { menu_PasteDataClick(); });
    connect(Command(u"menu_Open"_s), &QAction::triggered, this, [this] { OpenDataFileByDialog(); });
    connect(Command(u"menu_NewWindow"_s), &QAction::triggered, this, [this] { OpenNewWindow(); });

    QMenu* view = m_Menu->addMenu(u"&Widok"_s);
    view->setObjectName(u"m_View"_s);
    addCommand(view, u"m_ZoomIn"_s, u"Powiększ"_s, u"Powiększa widok"_s);
    addCommand(view, u"m_ZoomOut"_s, u"Pomniejsz"_s, u"Pomniejsza widok"_s);
    addCommand(view, u"m_AdjustW"_s, u"Dopasuj szerokość"_s, u"Dopasowuje widok do szerokości okna"_s);
    QAction* cols = addCommand(view, u"m_2Cols"_s, u"Dwie kolumny"_s);
    cols->setCheckable(true);
    QMenu* icons = view->addMenu(u"Miniaturki"_s);
    QAction* iconsVisible = addCommand(icons, u"m_Icons"_s, u"Widoczne"_s);
    iconsVisible->setCheckable(true);
    // An action group is exclusive by default, so checking one position unchecks the one before
    // it.
    auto* posGroup = new QActionGroup(this);
    const QList<std::pair<QString, QString>> positions{{u"m_IconLeft"_s, u"Z lewej"_s},
                                                       {u"m_IconTop"_s, u"U góry"_s},
                                                       {u"m_IconRight"_s, u"Z prawej"_s},
                                                       {u"m_IconBottom"_s, u"U dołu"_s}};
    for (int i = 0; i < positions.size(); ++i) {
        QAction* a = addCommand(icons, positions[i].first, positions[i].second);
        a->setCheckable(true);
        posGroup->addAction(a);
        // Positions are numbered from 1 in the order of the list: 1 left, 2 top, 3 right, 4
        // bottom. Reordering the list would change what a number means.
        connect(a, &QAction::triggered, this, [this, i] { iconsPosChosen(i + 1); });
    }
    QAction* toWindow = addCommand(icons, u"m_ToWindow"_s, u"W osobnym oknie"_s);
    toWindow->setCheckable(true);
    connect(toWindow, &QAction::triggered, this, [this](bool On) { iconsToWindowChosen(On); });
    addCommand(view, u"m_Scale"_s, u"Skala"_s);
    addCommand(view, u"m_GotoPage"_s, u"Pokaż stronę"_s);
    view->addSeparator();
    QAction* hidden = addCommand(view, u"m_HiddenErr"_s, u"Wyświetlanie błędów ukrytych"_s,
                                 u"Ustawia wyświetlanie w okienku błędów wszystkich tekstów, także tych , które "
                                 u"zostały ukryte."_s);
    hidden->setCheckable(true);
    QAction* info = addCommand(view, u"m_InfoErr"_s, u"Informacje w okienku błędów"_s,
                               u"Powoduje że w okienku błędów będą mogły być wyświetlane także dodatkowe "
                               u"informacje."_s);
    info->setCheckable(true);
    // Matches SetShowInfo(true) in buildComponents. After that UpdateCommands reads the mark back
    // from the panel.
    info->setChecked(true);
    QAction* hideStatus = addCommand(view, u"m_HideStatusbar"_s, u"Ukryj stopkę"_s, u"Ukrywa pasek na dole okna"_s);
    hideStatus->setCheckable(true);

    QMenu* doc = m_Menu->addMenu(u"&Dokument"_s);
    doc->setObjectName(u"menu_Doc"_s);
    addCommand(doc, u"menu_ConnectToMainForm"_s, u"Załącz do głównego"_s);
    addCommand(doc, u"menu_DisconnectSubForm"_s, u"Odłącz od głównego"_s);
    addCommand(doc, u"menu_DocDelete"_s, u"Usuń"_s);
    doc->addSeparator();
    QAction* calc = addCommand(doc, u"menu_CalcDoc"_s, u"Przeliczaj i wykrywaj wszystkie błędy"_s);
    calc->setCheckable(true);
    QAction* upper = addCommand(doc, u"menu_UpperCase"_s, u"Teksty WIELKIMI literami"_s,
                                u"Powoduje że wszystkie teksty w dokumencie są wyświetlane WIELKIMI literami."_s);
    upper->setCheckable(true);
    addCommand(doc, u"menu_FontDoc"_s, u"Właściwości"_s, u"Zmiana czcionki danych, przekreśleń ..."_s);
    doc->addSeparator();
    addCommand(doc, u"menu_StopEdit"_s, u"Zakończ edycję pola"_s);
    addCommand(doc, u"menu_GoToField"_s, u"Idź do pola"_s);
    addCommand(doc, u"menu_OpenAdder"_s, u"Otwórz sumator"_s);
    QAction* noCalc = addCommand(doc, u"menu_SetNoCalc"_s, u"Zablokuj obliczanie pola"_s,
                                 u"Blokuje obliczenia - wymusza zawartość wpisaną przez użytkownika"_s);
    noCalc->setCheckable(true);
    addCommand(doc, u"menu_Notes"_s, u"Notatka"_s);
    addCommand(doc, u"menu_Calendar"_s, u"Wybór daty"_s);
    addCommand(doc, u"menu_HelpToDoc1"_s, u"Pomoc do dokumentu"_s,
               u"Otwiera tekst opisu edytowanego dokumentu (jeśli jest dołączony)"_s);
    addCommand(doc, u"menu_ScriptEdit"_s, u"Edycja skryptów"_s);
    // Offered as the program always offered them; neither does anything.
    addCommand(doc, u"menu_ZapiszTabZal"_s, u"Zapisz tablicę zależności pól"_s);
    // Created but hidden; it keeps its name for Command() without appearing in the menu.
    addCommand(doc, u"m_AddPage"_s, u"Dołącz stronę"_s)->setVisible(false);

    QMenu* help = m_Menu->addMenu(u"Pomo&c"_s);
    help->setObjectName(u"m_HelpMenu"_s);
    addCommand(help, u"menu_HelpToDoc2"_s, u"Pomoc do dokumentu"_s,
               u"Otwiera tekst opisu edytowanego dokumentu (jeśli jest dołączony)"_s);
    FillHelpMenu(help, this);
    // The open field's topic when it has one, else the document's help.
    for (const QString& name : {u"menu_HelpToDoc1"_s, u"menu_HelpToDoc2"_s})
        connect(Command(name), &QAction::triggered, this, [this] {
            // The tests run from left to right: HelpExec() is called only when there is a manager,
            // and its true result ends the matter before the document's own help is opened.
            if (!m_ActiveManager || m_ActiveManager->HelpExec() || !m_ActiveDocument)
                return;
            ShowDocumentHelp(this, m_ActiveDocument->HelpFileName(), m_ActiveDocument->HelpIndexPage(), QString());
        });

    // Keys of edit controls (cut, copy, select all, undo) stay theirs: the shortcuts
    // below are ones no edit control takes, and the form maps the rest itself.
    Command(u"menu_FontDoc"_s)->setEnabled(false);
    connect(Command(u"menu_Save"_s), &QAction::triggered, this, [this] { SaveClick(*this); });
    connect(Command(u"menu_SaveAs"_s), &QAction::triggered, this, [this] { SaveAsClick(*this); });
    connect(Command(u"menu_CloseDoc"_s), &QAction::triggered, this, [this] { menu_CloseDocClick(); });
    connect(Command(u"menu_UndoData"_s), &QAction::triggered, this, [this] { m_Controller->Undo(); });
    connect(Command(u"menu_RedoData"_s), &QAction::triggered, this, [this] { m_Controller->Redo(); });
    connect(Command(u"m_ZoomIn"_s), &QAction::triggered, this, [this] { b_ZoomInClick(); });
    connect(Command(u"m_ZoomOut"_s), &QAction::triggered, this, [this] { b_ZoomOutClick(); });
    connect(Command(u"m_AdjustW"_s), &QAction::triggered, this, [this] { b_AdjustWClick(); });
    connect(cols, &QAction::triggered, this, [this] { m_2ColsClick(); });
    connect(iconsVisible, &QAction::triggered, this, [this](bool On) {
        ShowIcons(On);
        // Stores what IconsVisible() reports after the change rather than the tick of the item, so
        // the setting follows the panel's real state.
        ApliParams()->SetParam(u"IconsVisible"_s, IconsVisible());
    });
    connect(hideStatus, &QAction::triggered, this, [this](bool On) {
        // The tick means hidden, so it is negated here but stored as it is; the constructor
        // negates StatBarHide in the same way when it reads it.
        m_StatusBar->setVisible(!On);
        ApliParams()->SetParam(u"StatBarHide"_s, On);
    });
    connect(Command(u"menu_ConnectToMainForm"_s), &QAction::triggered, this, [this] { menu_ConnectToMainFormClick(); });
    connect(Command(u"menu_DisconnectSubForm"_s), &QAction::triggered, this, [this] { menu_DisconnectSubFormClick(); });
    connect(Command(u"menu_DocDelete"_s), &QAction::triggered, this, [this] { menu_DocDeleteClick(); });
    connect(calc, &QAction::triggered, this, [this](bool On) {
        m_Controller->CalcDocClick(On);
        KeepErrorPanelOnScreen();
    });
    connect(info, &QAction::triggered, this, [this](bool On) {
        m_ErrPanel->SetShowInfo(On);
        m_ErrPanel->UpdateButtons();
    });
    connect(hidden, &QAction::triggered, this, [this](bool On) {
        m_ErrPanel->SetShowHidden(On);
        m_ErrPanel->UpdateButtons();
    });
    connect(upper, &QAction::triggered, this, [this] { menu_UpperCaseClick(); });
    connect(Command(u"menu_FontDoc"_s), &QAction::triggered, this, [this] { menu_FontDocClick(); });
    connect(Command(u"m_Scale"_s), &QAction::triggered, this, [this] {
        // The bar is looked up by name at the click because buildToolBars makes it, and the
        // manager, after the menus. The names of the three floated bars here must match those
        // given to newBar.
        m_ControlBarManager->FloatToolBar(findChild<QWidget*>(u"tb_Scale"_s));
    });
    connect(Command(u"m_GotoPage"_s), &QAction::triggered, this, [this] {
        m_ControlBarManager->FloatToolBar(findChild<QWidget*>(u"tb_GoToPage"_s));
    });
    connect(Command(u"menu_GoToField"_s), &QAction::triggered, this, [this] {
        m_ControlBarManager->FloatToolBar(findChild<QWidget*>(u"tb_GoToField"_s));
    });
    connect(Command(u"menu_StopEdit"_s), &QAction::triggered, this, [this] { menu_StopEditClick(); });
    connect(view, &QMenu::aboutToShow, this, [this] {
        ScheduleMenuUpdate(false);
        FillWindowMenu();
    });
    connect(Command(u"menu_OpenAdder"_s), &QAction::triggered, this, [this] { menu_OpenAdderClick(); });
    connect(noCalc, &QAction::triggered, this, [this](bool Checked) { menu_SetNoCalcClick(Checked); });
    connect(Command(u"menu_Notes"_s), &QAction::triggered, this, [this] { menu_NotesClick(); });
    connect(Command(u"menu_Calendar"_s), &QAction::triggered, this, [this] {
        // Tested again although UpdateCommands disables the item: that update comes with a delay,
        // and the editor may have closed since.
        if (EditorOpen() && m_ActiveManager->CanShowCalendar())
            m_ActiveManager->ShowCalendar(m_ActiveManager->Editor());
    });
}

void TFrame_FormulWindow::buildDataExchangeMenus(QMenu* Files)
{
    // Makes a command that opens a menu instead of using QMenu::addMenu. The group then has an
    // ordinary action, which UpdateCommands can disable by name and which the button bar can show,
    // as it does with menu_Sendmail. The menu takes the name with "Menu" added, so that the two
    // stay apart.
    auto submenu = [this, Files](const QString& Name, const QString& Caption) {
        QAction* item = addCommand(Files, Name, Caption);
        auto* menu = new QMenu(Caption, this);
        menu->setObjectName(Name + u"Menu"_s);
        item->setMenu(menu);
        return menu;
    };
    QMenu* exports = submenu(u"menu_Export"_s, u"Eksportuj"_s);
    addCommand(exports, u"menu_ExportClipboard"_s, u"Do schowka"_s, u"Zapisuje dane w schowku Windows'a"_s);
    addCommand(exports, u"menu_ExpFormulQOR"_s, u"Do Formularzy QOR"_s);
    // PDF and EMF come with the printing subsystem (DocumentExportsHook).
    addCommand(exports, u"menu_exportPDF"_s, u"Do PDF"_s)->setEnabled(false);
    addCommand(exports, u"menu_ExportEMF"_s, u"Do metapliku (EMF)"_s)->setEnabled(false);
    QMenu* imports = submenu(u"menu_Import"_s, u"Importuj"_s);
    addCommand(imports, u"menu_ImportClipboard"_s, u"Ze schowka"_s,
               u"Tworzy nowe dokumenty na podstawie danych ze schowka "_s);
    addCommand(imports, u"menu_ImpFormulQOR"_s, u"Z Formularzy QOR"_s,
               u"Tworzy nowe dokumenty na podstawie danych importowanych w Formularzy QOR"_s);
    QMenu* mail = submenu(u"menu_Sendmail"_s, u"Wyślij >>"_s);
    addCommand(mail, u"m_mailWithData"_s, u"e-mail z plikiem danych"_s);
    // Starts disabled like the two exports above; UpdateCommands enables it once
    // ExportToPDFForMail is set and a document is open.
    addCommand(mail, u"m_mailPDF"_s, u"e-mail z PDF"_s)->setEnabled(false);

    connect(Command(u"menu_ExportClipboard"_s), &QAction::triggered, this, [this] { menu_ExportClipboardClick(); });
    connect(Command(u"menu_ExpFormulQOR"_s), &QAction::triggered, this, [this] { menu_ExpFormulQORClick(); });
    connect(Command(u"menu_ImportClipboard"_s), &QAction::triggered, this, [this] { menu_ImportClipboardClick(); });
    connect(Command(u"menu_ImpFormulQOR"_s), &QAction::triggered, this, [this] { menu_ImpFormulQORClick(); });
    connect(Command(u"m_mailWithData"_s), &QAction::triggered, this, [this] { m_mailWithDataClick(); });
    connect(Command(u"m_mailPDF"_s), &QAction::triggered, this, [this] { m_mailPDFClick(); });
    connect(Command(u"menu_exportPDF"_s), &QAction::triggered, this, [this] { menu_exportPDFClick(); });
    connect(Command(u"menu_ExportEMF"_s), &QAction::triggered, this, [this] { menu_ExportEMFClick(); });
}

// Needs the menus, since its buttons show their actions and a null action would be added for a
// command not yet made. It also needs the window's vertical layout from buildComponents, into
// which the finished control bar goes.
void TFrame_FormulWindow::buildToolBars()
{
    m_ControlBar = new TControlBar(this);
    m_ControlBar->setObjectName(u"ControlBar"_s);
    auto newBar = [this](const QString& Name, const QString& Caption) {
        auto* bar = new TQORToolBar(m_ControlBar);
        bar->setObjectName(Name);
        bar->setWindowTitle(Caption);
        return bar;
    };
    auto* buttons = newBar(u"tb_Buttons"_s, u"Przyciski"_s);
    // These buttons are the menu's own actions, so captions, icons and the enabled state follow
    // the menu without further code.
    for (const QString& name : {u"menu_Save"_s, u"menu_Print"_s, u"menu_Add"_s, u"menu_Sendmail"_s})
        buttons->addAction(Command(name));
    buttons->addSeparator();
    auto* zoomIn = new QToolButton(buttons);
    zoomIn->setObjectName(u"b_ZoomIn"_s);
    zoomIn->setDefaultAction(Command(u"m_ZoomIn"_s));
    buttons->addWidget(zoomIn);
    auto* zoomOut = new QToolButton(buttons);
    zoomOut->setObjectName(u"b_ZoomOut"_s);
    zoomOut->setDefaultAction(Command(u"m_ZoomOut"_s));
    buttons->addWidget(zoomOut);
    // Has a tick the menu item lacks, so it is a button of its own and not bound to m_AdjustW's
    // action. For that reason UpdateCommands has to enable it separately.
    m_AdjustW = new QToolButton(buttons);
    m_AdjustW->setObjectName(u"b_AdjustW"_s);
    m_AdjustW->setText(u"Dopasuj"_s);
    m_AdjustW->setToolTip(u"Dopasowuje widok do szerokości okna"_s);
    m_AdjustW->setCheckable(true);
    connect(m_AdjustW, &QToolButton::clicked, this, [this] { b_AdjustWClick(); });
    buttons->addWidget(m_AdjustW);
    m_ColCountButton = new QToolButton(buttons);
    m_ColCountButton->setObjectName(u"b_ColCount"_s);
    m_ColCountButton->setText(u"1/2"_s);
    m_ColCountButton->setToolTip(u"Przełącza wyświetlanie 1 / 2 kolumny"_s);
    m_ColCountButton->setCheckable(true);
    connect(m_ColCountButton, &QToolButton::clicked, this, [this] {
        QAction* cols = Command(u"m_2Cols"_s);
        // setChecked() does not send triggered, so the handler is called by hand on the next line.
        // The action's tick is the state that counts; the button's own tick is set again in
        // TabControlChange.
        cols->setChecked(!cols->isChecked());
        m_2ColsClick();
    });
    buttons->addWidget(m_ColCountButton);
    m_IconsButton = new QToolButton(buttons);
    m_IconsButton->setObjectName(u"b_Icons"_s);
    m_IconsButton->setText(u"Miniaturki"_s);
    m_IconsButton->setCheckable(true);
    connect(m_IconsButton, &QToolButton::clicked, this, [this] {
        ShowIcons(!IconsVisible());
        ApliParams()->SetParam(u"IconsVisible"_s, IconsVisible());
    });
    m_IconsButton->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_IconsButton, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& P) { showIconsMenu(m_IconsButton, P); });
    buttons->addWidget(m_IconsButton);
    buttons->addSeparator();
    // The field commands: tool buttons take no focus, so the open editor stays.
    auto fieldButton = [this, buttons](const QString& Name, const QString& Caption, const QString& Hint) {
        auto* b = new QToolButton(buttons);
        b->setObjectName(Name);
        b->setText(Caption);
        b->setToolTip(Hint.isEmpty() ? Caption : Hint);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        // Disabled until an editor or a document gives the button something to act on.
        // UpdateCommands finds these buttons by name and sets both their state and their icon.
        b->setEnabled(false);
        buttons->addWidget(b);
        return b;
    };
    QToolButton* adder = fieldButton(u"btn_adder"_s, u"Sumator"_s, QString());
    // The icon for a field without adder data; UpdateCommands changes it to image 10 once the
    // field has some. The lock and note buttons below change in the same way, from 5 to 6 and from
    // 11 to 12.
    adder->setIcon(CommandImage(7));
    connect(adder, &QToolButton::clicked, this, [this] { menu_OpenAdderClick(); });
    QToolButton* lock = fieldButton(u"btn_lock"_s, u"Blokuj"_s, u"Zablokowanie / odblokowanie obliczeń pola"_s);
    lock->setIcon(CommandImage(5));
    connect(lock, &QToolButton::clicked, this, [this] { btn_lockClick(); });
    QToolButton* note = fieldButton(u"b_note"_s, u"Notatki"_s, QString());
    note->setIcon(CommandImage(11));
    connect(note, &QToolButton::clicked, this, [this] { menu_NotesClick(); });

    auto* pages = newBar(u"tb_GoToPage"_s, u"Strona"_s);
    auto* pagesLabel = new QLabel(u"&Strona: "_s, pages);
    m_Pages = new QComboBox(pages);
    m_Pages->setObjectName(u"l_Pages"_s);
    m_Pages->setToolTip(u"Skok do strony dokumentu"_s);
    m_Pages->setMinimumContentsLength(3);
    pagesLabel->setBuddy(m_Pages);
    pages->addWidget(pagesLabel);
    pages->addWidget(m_Pages);
    auto* prev = new QToolButton(pages);
    prev->setObjectName(u"b_PrevPage"_s);
    prev->setArrowType(Qt::UpArrow);
    auto* next = new QToolButton(pages);
    next->setObjectName(u"b_NextPage"_s);
    next->setArrowType(Qt::DownArrow);
    pages->addWidget(prev);
    pages->addWidget(next);
    // QComboBox sends activated only for a choice by the user. Filling the list or selecting an
    // entry from code therefore does not jump to a page; the same holds for the scale and field
    // lists.
    connect(m_Pages, &QComboBox::activated, this, [this] { l_PagesClick(); });
    connect(prev, &QToolButton::clicked, this, [this] { b_PrevPageClick(); });
    connect(next, &QToolButton::clicked, this, [this] { b_NextPageClick(); });

    auto* scale = newBar(u"tb_Scale"_s, u"Skala"_s);
    auto* scaleLabel = new QLabel(u"S&kala: "_s, scale);
    m_Scale = new QComboBox(scale);
    m_Scale->setObjectName(u"l_Scale"_s);
    m_Scale->setToolTip(u"Skalowanie widoku"_s);
    m_Scale->setMinimumContentsLength(8);
    scaleLabel->setBuddy(m_Scale);
    scale->addWidget(scaleLabel);
    scale->addWidget(m_Scale);
    connect(m_Scale, &QComboBox::activated, this, [this] { l_ScaleClick(); });
    m_Scale->view()->installEventFilter(this);

    auto* fields = newBar(u"tb_GoToField"_s, u"Pole"_s);
    auto* fieldsLabel = new QLabel(u"P&ole: "_s, fields);
    m_Fields = new QComboBox(fields);
    m_Fields->setObjectName(u"l_Fields"_s);
    m_Fields->setToolTip(u"Wybór pola do edycji"_s);
    m_Fields->setEditable(true);
    m_Fields->setInsertPolicy(QComboBox::NoInsert);
    // A number is taken as typed: completing "3" to "30" would open another position.
    m_Fields->setCompleter(nullptr);
    m_Fields->setMinimumContentsLength(6);
    fieldsLabel->setBuddy(m_Fields);
    fields->addWidget(fieldsLabel);
    fields->addWidget(m_Fields);
    connect(m_Fields, &QComboBox::activated, this, [this] { l_FieldsClick(); });
    m_Fields->installEventFilter(this);
    // After the list's own handler was installed, so that this one comes first.
    m_Fields->view()->installEventFilter(this);

    // The standard layout: the menu, the buttons, then the three boxes; the
    // manager puts back what the user arranged.
    auto* menuBand = new QWidget(m_ControlBar);
    menuBand->setObjectName(u"tb_Menu"_s);
    menuBand->setWindowTitle(u"Menu"_s);
    auto* menuRow = new QHBoxLayout(menuBand);
    menuRow->setContentsMargins(0, 0, 0, 0);
    // The menu bar was made as a child of the window and moves into the band here. Its actions
    // remain children of the window, so Command() still finds them.
    m_Menu->setParent(menuBand);
    // The rows share one height (the tallest band's): the menu stands in the middle of
    // its row instead of on top of an empty strip.
    menuRow->addWidget(m_Menu, 0, Qt::AlignVCenter);
    const QList<QList<QWidget*>> rows{{menuBand}, {buttons}, {pages, scale, fields}};
    // Lays the bands out by hand with gaps of 2. In a row whose bands are 120 and 150 wide they
    // start at 2 and 124, and a third would start at 276. A first row 24 high puts the second at 2
    // + 24 + 2 = 28.
    int top = 2;
    for (const QList<QWidget*>& row : rows) {
        int left = 2;
        int height = 0;
        for (QWidget* band : row) {
            const QSize size = band->sizeHint();
            band->setGeometry(left, top, size.width(), size.height());
            left += size.width() + 2;
            height = std::max(height, size.height());
        }
        top += height + 2;
    }
    RelayoutControlBar(m_ControlBar);
    m_ControlBar->SetAutoSize(true);

    auto* toolbarsMenu = new QMenu(u"Paski narzędzi"_s, this);
    toolbarsMenu->setObjectName(u"m_ToolBars"_s);
    // Puts the submenu before the first entry of the view menu. In an empty menu value(0) gives
    // null, and inserting before null means adding at the end.
    if (auto* view = findChild<QMenu*>(u"m_View"_s))
        view->insertMenu(view->actions().value(0), toolbarsMenu);
    m_ControlBarManager = new TControlBarManager(this);
    m_ControlBarManager->setObjectName(u"ControlBarManager"_s);
    m_ControlBarManager->SetCaption(u"Narzędzia edytora"_s);
    m_ControlBarManager->SetApliParams(ApliParams());
    m_ControlBarManager->SetSectionName(u"WindowParam"_s);
    m_ControlBarManager->SetParentControl(this);
    m_ControlBarManager->SetControlBar(m_ControlBar);
    m_ControlBarManager->SetParentMenu(toolbarsMenu);
    auto* bar = m_ControlBar;
    // Goes above the tab bar, which buildComponents had put first. The cast relies on the window's
    // layout being the QVBoxLayout made there.
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, bar);
}

// Nests the widgets. From the top: tab bar, a vertical splitter and the status bar. The vertical
// splitter holds the thumbnails and pages, side by side in a splitter of their own, above the
// error panel. The page views share one stack, in which TabControlChange brings the chosen one to
// the front.
void TFrame_FormulWindow::buildComponents()
{
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    m_TabControl = new QTabBar(this);
    m_TabControl->setObjectName(u"TabControl"_s);
    m_TabControl->setExpanding(false);
    m_TabControl->hide();
    // A tab changed by the user arrives here. Code that changes tabs usually blocks this signal
    // and calls TabControlChange itself, so that it runs once and only when the tabs are in order.
    connect(m_TabControl, &QTabBar::currentChanged, this, [this] { TabControlChange(); });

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
    m_IconWindow->viewport()->installEventFilter(this);
    m_IconWindow->installEventFilter(this);
    m_IconPanel->installEventFilter(this);
    m_IconPanel->hide();

    m_WindowPanel = new QWidget(this);
    m_WindowPanel->setObjectName(u"WindowPanel"_s);
    m_Views = new QStackedLayout(m_WindowPanel);
    // A hidden model for the real views: createView copies its top margin and its page number
    // settings to each view it makes. Changing them here changes them for documents opened later.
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
    connect(m_IconSplitter, &QSplitter::splitterMoved, this, [this] {
        // When the panel is dragged shut its width is 0, and keeping that would lose the size it
        // should have on coming back. The last usable size is therefore kept and stored.
        if (m_IconPanel->width() > 0)
            m_IconsSize = m_IconPanel->size();
        ApliParams()->SetParam(u"IconsWidth"_s, m_IconsSize.width());
        ApliParams()->SetParam(u"IconsHeight"_s, m_IconsSize.height());
        // Dragging the panel to nothing counts as hiding it: ShowIcons brings the button and the
        // menu into line, and the setting remembers the choice.
        const bool visible = m_IconPanel->isVisible() && m_IconPanel->width() > 0 && m_IconPanel->height() > 0;
        ShowIcons(visible);
        ApliParams()->SetParam(u"IconsVisible"_s, visible);
        FocusView();
    });

    m_ErrPanel = new TFormulErrPanel(this);
    m_ErrPanel->setObjectName(u"ErrPanel"_s);
    m_ErrPanel->SetShowInfo(true);
    // The panel asks for a field's note through this callback, so it needs no knowledge of the
    // window.
    m_ErrPanel->SetFieldNote([this](const TFormulField* Field) { return FieldCommand(Field).Note; });
    // Waits until the error list has been quiet for 100 ms: each change restarts the timer, so a
    // recalculation that adds many lines resizes the panel once.
    m_Timer1 = new QTimer(this);
    m_Timer1->setObjectName(u"Timer1"_s);
    m_Timer1->setSingleShot(true);
    m_Timer1->setInterval(100);
    connect(m_Timer1, &QTimer::timeout, this, [this] { UpdateErrorPanel(); });
    connect(m_ErrPanel->ListBox(), &TErrListBox::Changed, m_Timer1, qOverload<>(&QTimer::start));

    m_Splitter1 = new QSplitter(Qt::Vertical, this);
    m_Splitter1->setObjectName(u"Splitter1"_s);
    m_Splitter1->addWidget(m_IconSplitter);
    m_Splitter1->addWidget(m_ErrPanel);
    m_Splitter1->setStretchFactor(0, 1);
    // A panel dragged down to nothing would hide the messages it is there to show.
    m_Splitter1->setCollapsible(1, false);
    m_ErrPanel->setMinimumHeight(kMinErrPanelHeight);
    connect(m_Splitter1, &QSplitter::splitterMoved, this, [this] {
        // A hidden or zero height is not recorded, so the remembered value remains one the panel
        // can be reopened with. The destructor stores it for the next start.
        if (m_ErrPanel->isVisible() && m_ErrPanel->height() > 0)
            m_ErrPanelHeight = m_ErrPanel->height();
    });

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
    connect(hide, &QAction::triggered, this, [this] { m_HideClick(); });
    connect(m_StatusBar, &QWidget::customContextMenuRequested, this,
            [this, statusMenu](const QPoint& P) { statusMenu->popup(m_StatusBar->mapToGlobal(P)); });
    m_FormulMenu = new QMenu(this);
    m_FormulMenu->setObjectName(u"FormulMenu"_s);

    main->addWidget(m_TabControl);
    main->addWidget(m_Splitter1, 1);
    main->addWidget(m_StatusBar);

    // The order is fixed: the tool bars show actions made with the menus and insert their own
    // submenu into the view menu.
    buildMenus();
    buildToolBars();
    buildIconMenus();
}

// --- Documents and tabs --------------------------------------------------------------------------

double TFrame_FormulWindow::initialScale() const
{
    // Chooses the scale for a new view in two steps. BeginDocScaleId 0 fits the page, 1 takes
    // BeginDocScale, 2 takes LastScale, and other values leave 0. A zero, also one read from the
    // settings, hands the choice to BeginScaleId in the same manner.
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
    // Brings a plain scale into the permitted range, so a zero left by both steps is limited too.
    // Negative values pass untouched, since TabControlChange treats a negative scale as one the
    // view must work out anew.
    if (scale >= 0)
        scale = std::clamp(scale, TFormulScrollBox::MinScale, TFormulScrollBox::MaxScale);
    return scale;
}

// Makes the page view, edit manager and tab for a document. They are made in this order because
// activating the tab looks up the manager of its view. Later documents open in the background;
// only the first one is made active here.
TFormulScrollBox* TFrame_FormulWindow::createView(TFormulData* Data)
{
    auto* view = new TFormulScrollBox(m_WindowPanel);
    view->setObjectName(u"FormulView"_s);
    view->SetColCount(m_ColCount);
    view->SetTopMarg(m_FormulWindow1->TopMarg());
    view->SetPageNumberTemplate(m_FormulWindow1->PageNumberTemplate());
    view->SetPageNumberCaption(m_FormulWindow1->PageNumberCaption());
    view->SetScale(initialScale());
    view->setFocusPolicy(Qt::StrongFocus);
    view->SetFormulData(Data);
    // An inactive document gets its view and tab but no page panels yet.
    if (Data->Active())
        view->CreatePanels(false);
    view->OnScroll = [this](QObject*) { viewScrolled(); };
    // The page view's pop-up menu is built afresh each time it opens.
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint& P) {
        FormulMenuPopup(m_FormulMenu);
        if (!m_FormulMenu->isEmpty())
            m_FormulMenu->popup(view->mapToGlobal(P));
    });
    m_Views->addWidget(view);
    createEditManager(view, Data);
    m_AllViews.emplace_back(view);
    {
        // A tab added to an empty bar becomes current at once and sends currentChanged, before the
        // next lines have stored its view. TabControlChange would then find no view and clear the
        // active document.
        const QSignalBlocker block(m_TabControl);
        const int i = m_TabControl->addTab(QString::number(m_TabControl->count() + 1));
        // The tab carries its view as a plain QObject pointer, which TabView casts back. It does
        // not own the view, so removeViewsOf removes the tab before deleting the view.
        m_TabControl->setTabData(i, QVariant::fromValue(static_cast<QObject*>(view)));
    }
    m_TabControl->setVisible(m_TabControl->count() > 1);
    // With the signal blocked above, nobody has activated the first tab yet, so it is done by
    // hand. From two tabs on, the current tab stays as it is until something calls ShowDocument.
    if (m_TabControl->count() == 1) {
        m_TabControl->setCurrentIndex(0);
        TabControlChange();
    }
    return view;
}

void TFrame_FormulWindow::documentCreated(TFormulData* Data, bool Show)
{
    // The link back to the window, through which the error handler finds it from a document or
    // field.
    Data->SetWindow(this);
    Data->SetReadOnly(m_ReadOnly);
    // A document may be created before it is active, when it has no pages or fields to list. The
    // status text and both lists are therefore filled again once it has been activated.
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

// Only asks the controller: the view comes through its OnDocumentCreated callback, with WithView
// deciding whether documentCreated makes one.
TFormulData* TFrame_FormulWindow::NewDocument(bool WithView)
{
    return m_Controller->NewDocument(WithView);
}

// Gives null for an index outside the bar, including the -1 that TabIndex() returns when there are
// no tabs, so callers can pass that on untested.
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

int TFrame_FormulWindow::TabCount() const
{
    return m_TabControl->count();
}

int TFrame_FormulWindow::TabIndex() const
{
    return m_TabControl->currentIndex();
}

// Searches the tabs, so null means that the document has no tab here, although the controller may
// still hold it.
TFormulScrollBox* TFrame_FormulWindow::ViewOfDocument(const TFormulData* Document) const
{
    if (!Document)
        return nullptr;
    for (int i = 0; i < TabCount(); ++i)
        if (TabView(i) && TabView(i)->FormulData() == Document)
            return TabView(i);
    return nullptr;
}

// Clears the window's three active pointers and the controller's together; they must not point to
// different documents or outlive the view.
void TFrame_FormulWindow::setActiveNone()
{
    m_ActiveManager = nullptr;
    m_ActiveView = nullptr;
    m_ActiveDocument = nullptr;
    m_Controller->SetActiveDocument(nullptr);
}

// Takes a document out of the tabs while it still exists. The signal is blocked because removing
// the current tab selects another, and TabControlChange would then work with a half-removed view.
// The loop runs downwards, as removing a tab shifts those after it.
void TFrame_FormulWindow::removeViewsOf(TFormulData* Data)
{
    const QSignalBlocker block(m_TabControl);
    for (int i = TabCount() - 1; i >= 0; --i) {
        TFormulScrollBox* v = TabView(i);
        if (!v || v->FormulData() != Data)
            continue;
        m_TabControl->removeTab(i);
        // The edit manager is keyed by the view and leaves the map before the view is deleted.
        m_Managers.erase(v);
        // The thumbnails show the same document through a view of their own and have to let go of
        // it as well.
        if (m_IconWindow->FormulData() == Data)
            m_IconWindow->SetFormulData(nullptr);
        m_Views->removeWidget(v);
        // Closing a document in another tab (one a loading set could not open) leaves
        // the active view as it is.
        if (v == m_ActiveView)
            setActiveNone();
        delete v;
    }
}

// Called by the controller before a document goes. Whatever may hold a pointer to it lets go here:
// the print window first, then the views, the error panel and the active pointers. The last test
// also covers an active document that had no view.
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

// The views go first, as they still read the document while being taken down. When the controller
// then calls documentClosing, its removeViewsOf finds nothing left, which does no harm.
void TFrame_FormulWindow::releaseDocument(TFormulData* Data)
{
    removeViewsOf(Data);
    m_Controller->CloseDocument(Data);
}

// Closes one document or, with WithMainAndSub, the whole set it belongs to, and then selects a
// remaining tab. The result tells whether the document had a view: false comes back both when
// nothing was closed and when a document without a tab was.
bool TFrame_FormulWindow::CloseDocument(TFormulData* Data, bool WithMainAndSub)
{
    // Only documents the controller still lists are accepted, and this is settled before Data is
    // used. The window's own m_FormulData1 cannot be closed.
    if (!Data || Data == m_FormulData1.get() || m_Controller->IndexOfDocument(Data) < 0)
        return false;
    const bool hasView = ViewOfDocument(Data) != nullptr;
    // Remembered because the next step moves to the first tab. That move runs TabControlChange,
    // which commits an open edit while its document still exists.
    int selected = TabIndex();
    bool barVisible = false;
    if (hasView) {
        if (selected > 0) {
            const QSignalBlocker block(m_TabControl);
            m_TabControl->setCurrentIndex(0);
            TabControlChange();
        }
        barVisible = m_TabControl->isVisible();
    }

    // A released document is gone at once: a sub-document is used only while the
    // set still holds it (IDs may be empty, so they cannot name it).
    // Sub-documents first, the last first; on a stack of our own, as a set may chain
    // thousands of them, and each entered once, as damaged links may run in a circle.
    const auto releaseTree = [&](TFormulData* Root) {
        // One level of the walk: a document, a copy of its list of sub-documents taken on entry,
        // and the position of the next one to visit. The copy keeps the walk independent of
        // changes that releases make to the document's own list.
        struct Frame {
            TFormulData* Doc;
            std::vector<TFormulData*> Subs;
            size_t Next;
        };
        std::set<TFormulData*> entered;
        std::vector<Frame> stack;
        const auto enter = [&](TFormulData* D) {
            entered.insert(D);
            Frame f{D, {}, 0};
            for (int i = D->SubDataCount() - 1; i >= 0; --i)
                f.Subs.push_back(D->GetSubData(i));
            stack.push_back(std::move(f));
        };
        enter(Root);
        // A document is released once its list is used up, so it goes after its sub-documents. For
        // a root with sub-documents A and B, where A has C, the order is B, C, A, root.
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.Next < top.Subs.size()) {
                TFormulData* sub = top.Subs[top.Next++];
                // Adding to the vector may move its elements, so top must not be used after
                // enter(); the continue below sees to that. The controller is asked by pointer
                // alone, before the sub-document is touched, as an earlier release may have
                // removed it.
                if (sub != top.Doc && !entered.count(sub) && m_Controller->IndexOfDocument(sub) >= 0)
                    enter(sub);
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
        // Climbs to the top of the set through the first main document at each level. The set of
        // visited ones ends the climb if the links run in a circle: with A under B and B under A,
        // starting at A stops at B.
        std::set<TFormulData*> seen{top};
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
        m_TabControl->hide();
        setActiveNone();
    } else {
        const QSignalBlocker block(m_TabControl);
        // Keeps the place in the bar rather than the document. With four tabs and the last (3)
        // selected, closing one leaves three and selects min(3, 2) = 2.
        m_TabControl->setCurrentIndex(std::min(selected, TabCount() - 1));
    }
    if (TabCount() > 0) {
        // Shown again only if it was visible before. CloseAllDocuments hides the bar first, so it
        // stays hidden through the whole series of closings.
        if (barVisible)
            m_TabControl->show();
        // While the counter is above zero TabControlChange leaves the keyboard focus where it is.
        // It is a counter and not a flag, so that nested holds add up.
        ++m_FocusHold;
        TabControlChange();
        --m_FocusHold;
    } else {
        TabControlChange();
    }
    return true;
}

void TFrame_FormulWindow::CloseAllDocuments()
{
    m_TabControl->hide();
    // Closes from the end, one document at a time and without its relatives, which get their own
    // turn. The loop relies on each call taking a document off the controller's list, so
    // m_FormulData1, which CloseDocument refuses, must not be on it.
    while (m_Controller->DocumentCount() > 0)
        CloseDocument(m_Controller->GetDocument(m_Controller->DocumentCount() - 1), false);
    setActiveNone();
    // The window's own document is not closed but emptied, ready for what is opened next.
    m_FormulData1->ClearVariables();
    m_FormulData1->SetTitle(QString());
    m_Controller->SetDataFileName(QString());
    if (m_Destroying)
        return;
    if (TabCount() > 0) {
        m_TabControl->setVisible(TabCount() > 1);
        TabControlChange();
    }
}

// Makes the current tab the active one and brings the rest of the window into line with it. It can
// be called again for the same tab and also with no tabs, when the active pointers are cleared and
// the lists and error panel are refreshed for no document.
void TFrame_FormulWindow::TabControlChange()
{
    if (m_Destroying)
        return;
    // m_ActiveManager still belongs to the tab being left. A changed field is committed now, since
    // after the switch nothing here would reach that editor.
    if (m_ActiveManager && m_ActiveManager->IsEditorVisible() && m_ActiveManager->IsModified())
        m_ActiveManager->CommitIfModified();
    const int sel = TabIndex();
    TFormulScrollBox* view = TabView(sel);
    if (view)
        m_Views->setCurrentWidget(view);
    if (!view) {
        setActiveNone();
    } else {
        m_ActiveView = view;
        m_ActiveDocument = view->FormulData();
        m_ActiveManager = EditManagerOf(view);
        m_Controller->SetActiveDocument(m_ActiveDocument);
        QWidget* focus = QApplication::focusWidget();
        // The focus moves to the page only if it is not already on or inside it, which would take
        // it from an open editor. It also stays put while a hold is on, while the window is not
        // visible, or if the view takes no focus.
        if ((!focus || !view->isAncestorOf(focus)) && focus != view && m_FocusHold == 0 && window()->isVisible()
            && view->focusPolicy() != Qt::NoFocus)
            view->setFocus();
        // The number of columns belongs to the window. Views in background tabs keep their old
        // number until their tab is chosen and catch up here; a scale below zero is worked out
        // again first, as it depends on the columns.
        if (view->ColCount() != m_ColCount) {
            view->SetColCount(m_ColCount);
            if (view->Scale() < 0)
                view->RescalePanels(0);
            view->ArrangePanels();
        }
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
    // The balloon belongs to a field of the tab just left.
    m_FieldBalloon->hide();
    ScheduleMenuUpdate(false);
}

// An active document shows its own caption, an inactive one the number of its tab counted from 1.
// The lists and the status text are renewed too, as they may show the same names.
void TFrame_FormulWindow::RefreshTabCaptions()
{
    for (int i = 0; i < TabCount(); ++i) {
        TFormulData* d = TabDocument(i);
        if (!d)
            continue;
        m_TabControl->setTabText(i, d->Active() ? d->GetCaption(true) : QString::number(i + 1));
    }
    m_StatusText->setText(m_Controller->StatusText());
    RefreshLists();
}

// Relies on currentChanged to run TabControlChange, so choosing the tab that is already current
// does nothing and still gives true. ShowDocument differs in refreshing the window even then.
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
            // Blocked so that TabControlChange runs exactly once, by the call below, whether or
            // not the current tab really changes.
            const QSignalBlocker block(m_TabControl);
            m_TabControl->setCurrentIndex(i);
        }
    TabControlChange();
    return true;
}

// Goes round at the ends: with three tabs, forward from 2 leads to 0 and backward from 0 to 2. If
// no tab is current (-1), forward gives the first and backward the last.
void TFrame_FormulWindow::SelectNextTab(bool Forward)
{
    const int n = TabCount();
    if (n == 0)
        return;
    int i = TabIndex();
    i = Forward ? (i >= n - 1 ? 0 : i + 1) : (i <= 0 ? n - 1 : i - 1);
    {
        const QSignalBlocker block(m_TabControl);
        m_TabControl->setCurrentIndex(i);
    }
    TabControlChange();
}

// Puts the tabs of sub-documents behind their main document, in the order of the main document's
// alias list. Only aliases that an attached sub-document uses are counted: with P, Q and R listed
// but only P and R attached, R is second and goes to place i + 2, directly after P.
void TFrame_FormulWindow::OrderTabs()
{
    for (int i = 0; i < TabCount(); ++i) {
        TFormulData* main = TabDocument(i);
        if (!main || main->SubDataCount() == 0)
            continue;
        QStringList aliases;
        if (const TAliases* list = main->Aliases())
            for (int a = 0; a < list->AliasCount(); ++a) {
                const QString name = list->GetAliasName(a);
                for (int s = 0; s < main->SubDataCount(); ++s)
                    if (main->GetSubData(s)->GetAlias().compare(name, Qt::CaseInsensitive) == 0) {
                        aliases << name;
                        // One match is enough: an alias takes one place even if several
                        // sub-documents share it.
                        break;
                    }
            }
        for (int t = TabCount() - 1; t >= 0; --t) {
            TFormulData* sub = TabDocument(t);
            if (!sub || sub == main || main->IndexOfSubData(sub) < 0)
                continue;
            // The sub-document stands before its main one. The main tab moves to its place, which
            // pushes the sub-document one to the right, and i follows so that the places below are
            // counted from the new position.
            if (t < i) {
                m_TabControl->moveTab(i, t);
                i = t;
                continue;
            }
            int a = -1;
            for (int k = 0; k < aliases.size(); ++k)
                if (aliases[k].compare(sub->GetAlias(), Qt::CaseInsensitive) == 0)
                    a = k;
            // A sub-document whose alias is not in the list (a = -1) stays where it is, and so
            // does one whose place would lie past the last tab.
            if (a >= 0 && i + a + 1 < TabCount())
                m_TabControl->moveTab(t, i + a + 1);
        }
    }
}

// --- Command state -------------------------------------------------------------------------------

void TFrame_FormulWindow::ScheduleMenuUpdate(bool AllWindows)
{
    // The other windows are called with false; with true each would call the rest again without
    // end.
    if (AllWindows)
        for (TFrame_FormulWindow* f : FormulWindowList())
            if (f != this)
                f->ScheduleMenuUpdate(false);
    m_TimerMenuUpdate->start();
}

// Asks the editors of all views in this window, not just the active one. It stops at the first
// that refuses, by which time those asked before it have already ended their editing.
bool TFrame_FormulWindow::EditorsCanClose()
{
    for (auto& [view, manager] : m_Managers)
        if (!manager->StopEdit())
            return false;
    return true;
}

bool TFrame_FormulWindow::CalcAllErrors() const
{
    return m_Controller->CalcAllErrors();
}

// Sets the state of commands and buttons from the documents, the editor and the undo list. It
// changes nothing in the documents and can be called at any time after the set-up. New commands
// that depend on a document or field belong here, as handlers elsewhere only schedule this update.
void TFrame_FormulWindow::UpdateCommands()
{
    // A direct call makes a waiting one needless.
    m_TimerMenuUpdate->stop();
    const bool docs = TabCount() > 0;
    const bool ro = m_ReadOnly;
    const bool doc = m_ActiveDocument != nullptr;
    const bool ed = m_ActiveManager != nullptr;
    const bool open = EditorOpen();
    TFormulField* field = open ? CurrentField() : nullptr;
    TFormulField* edited = open ? m_ActiveManager->GetEditedField() : nullptr;
    const bool named = !DataFileName().isEmpty();
    const int n = m_Controller->UndoCount();
    const int i = m_Controller->UndoIndex();
    // Passes over unknown names, unlike the direct uses of Command() in this method, which need
    // the action for more than its enabled state.
    auto set = [this](const QString& Name, bool Enabled) {
        if (QAction* a = Command(Name))
            a->setEnabled(Enabled);
    };

    QAction* undo = Command(u"menu_UndoData"_s);
    // Entry i is the present position and entry 0 the starting point, so undo needs i > 0 and redo
    // an entry after i. With three entries and i = 2, undo is on and redo off; at i = 1 both are
    // on and redo is named after entry 2.
    undo->setEnabled(docs && n > 0 && i > 0);
    // The index is tested before an entry is fetched, as it may be -1. Without a label the plain
    // caption saved in the constructor returns.
    const QString undoLabel = i >= 0 ? TFormulWindowController::UndoLabelOf(m_Controller->UndoEntry(i)) : QString();
    undo->setText(undoLabel.isEmpty() ? m_UndoCaption : u"Cofnij "_s + undoLabel);
    QAction* redo = Command(u"menu_RedoData"_s);
    redo->setEnabled(docs && n > 0 && i < n - 1);
    const QString redoLabel = i + 1 < n ? TFormulWindowController::UndoLabelOf(m_Controller->UndoEntry(i + 1)) : QString();
    redo->setText(redoLabel.isEmpty() ? m_RedoCaption : u"Przywróć "_s + redoLabel);

    // The clipboard can give null, hence the test of clip before it is asked for text.
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    set(u"menu_CopyData"_s, docs);
    set(u"menu_PasteData"_s, docs && clip && clip->hasText());
    set(u"menu_Save"_s, docs && !ro);
    set(u"menu_CloseDoc"_s, docs);
    set(u"menu_SaveAs"_s, docs && named && !ro);
    set(u"menu_Print"_s, docs);
    set(u"menu_Add"_s, docs && !ro);
    set(u"menu_Export"_s, docs);
    set(u"menu_Sendmail"_s, docs);
    // The hooks are read at each update, so the exports become available in a window that was
    // opened before they were set.
    const TDocumentExports& exports = DocumentExportsHook();
    set(u"menu_exportPDF"_s, docs && bool(exports.ExportToPDF));
    set(u"menu_ExportEMF"_s, docs && bool(exports.ExportToEMF));
    set(u"m_mailPDF"_s, docs && bool(exports.ExportToPDFForMail));
    for (const QString& name : {u"menu_ConnectToMainForm"_s, u"menu_DisconnectSubForm"_s, u"menu_DocDelete"_s})
        set(name, docs && !ro);
    set(u"menu_GoToField"_s, ed);
    for (const QString& name : {u"m_ZoomIn"_s, u"m_ZoomOut"_s, u"m_AdjustW"_s})
        set(name, docs);
    m_AdjustW->setEnabled(docs);
    set(u"menu_CalcDoc"_s, ed && !ro);
    Command(u"menu_CalcDoc"_s)->setChecked(m_Controller->CalcAllErrors());
    set(u"menu_StopEdit"_s, open);
    const bool adder = open && edited && (edited->Kind() == 1 || edited->Kind() == 5);
    set(u"menu_OpenAdder"_s, adder);
    if (auto* b = findChild<QToolButton*>(u"btn_adder"_s)) {
        b->setEnabled(adder);
        b->setIcon(CommandImage(adder && field && !field->AdderData().isEmpty() ? 10 : 7));
    }
    QAction* upper = Command(u"menu_UpperCase"_s);
    upper->setEnabled(ed);
    upper->setChecked(GetUpperCase());
    set(u"menu_FontDoc"_s, ed);
    QAction* lock = Command(u"menu_SetNoCalc"_s);
    // Locking needs an open editor in a document that may be changed. The tick means that
    // calculation is blocked, and the caption then offers the opposite; the button takes over the
    // state and icon from the action.
    lock->setEnabled(ed && !ro && open);
    const bool locked = lock->isEnabled() && field && field->CalcBlocked();
    lock->setChecked(locked);
    lock->setText(locked ? u"Odblokuj obliczanie pola"_s : u"Zablokuj obliczanie pola"_s);
    lock->setIcon(CommandImage(locked ? 6 : 5));
    if (auto* b = findChild<QToolButton*>(u"btn_lock"_s)) {
        b->setEnabled(lock->isEnabled());
        b->setIcon(lock->icon());
    }
    set(u"menu_Notes"_s, doc && !ro);
    // The note icon is marked for a note on the document or on the field being edited. doc is
    // tested first, as m_ActiveDocument may be null.
    const bool noted = doc && (!m_ActiveDocument->Note().isEmpty() || (field && !field->Note().isEmpty()));
    Command(u"menu_Notes"_s)->setIcon(CommandImage(noted ? 12 : 11));
    if (auto* b = findChild<QToolButton*>(u"b_note"_s)) {
        b->setEnabled(doc && !ro);
        b->setIcon(CommandImage(noted ? 12 : 11));
    }
    const bool help = doc && !m_ActiveDocument->HelpFileName().isEmpty();
    set(u"menu_HelpToDoc1"_s, help);
    set(u"menu_HelpToDoc2"_s, help);
    set(u"menu_ScriptEdit"_s, ed);
    set(u"menu_Calendar"_s, open && edited && (edited->Kind() == 0 || edited->Kind() == 4) && !ro);
    // Read back from the panel and not from the last click, so the ticks stay right if the panel's
    // settings change in another way.
    Command(u"m_HiddenErr"_s)->setChecked(m_ErrPanel->GetShowHidden());
    Command(u"m_InfoErr"_s)->setChecked(m_ErrPanel->GetShowInfo());
    // isHidden() tells whether the bar itself was hidden. isVisible() would not do, as it is also
    // false while the window has not been shown yet.
    Command(u"m_HideStatusbar"_s)->setChecked(m_StatusBar->isHidden());
}

