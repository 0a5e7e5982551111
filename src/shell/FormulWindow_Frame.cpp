#include "shell/FormulWindow_Frame.h"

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

namespace {

const QString kCaption = u"UWAGA !"_s;
const QString kDefaultScaleDefs = u"30,50,100,125,150,200,300,400"_s;
// The error panel: never shorter than a line and its buttons' first row.
constexpr int kMinErrPanelHeight = 40;

QVariant param(const QString& Name)
{
    return ApliParams()->GetParam(Name);
}

int paramInt(const QString& Name, int Default = 0)
{
    const QVariant v = param(Name);
    bool ok = false;
    const int i = v.toInt(&ok);
    return ok ? i : Default;
}

double paramDouble(const QString& Name, double Default = 0)
{
    const QVariant v = param(Name);
    bool ok = false;
    const double d = v.toString().replace(u',', u'.').toDouble(&ok);
    return ok ? d : Default;
}

bool paramBool(const QString& Name, bool Default)
{
    const QVariant v = param(Name);
    if (!v.isValid() || v.toString().isEmpty())
        return Default;
    const QString s = v.toString();
    return s == u"1"_s || s.compare(u"true"_s, Qt::CaseInsensitive) == 0;
}

// "12,5" for 12.5; whole numbers without decimals.
QString scaleText(double Scale)
{
    QString s = QString::number(Scale, 'g', 10);
    s.replace(u'.', FieldFormat::DecimalSeparator);
    return s + u" %"_s;
}

// The document and every document above and below it, each once.
void collectSet(TFormulData* Data, std::set<TFormulData*>& Seen)
{
    if (!Data || !Seen.insert(Data).second)
        return;
    Data->ForEachRelated(TFormulData::rMain | TFormulData::rSub, [&](TFormulData* D) {
        Seen.insert(D);
        return false;
    });
}

// Every value of a document in one text, to tell whether any of them changed.
QString valuesOf(const TFormulData& Data)
{
    QString text;
    for (int i = 0; i < Data.Fields().Count(); ++i) {
        const TFormulField* f = Data.Fields().GetField(i);
        text += f->Symbol() + u'\x1f' + f->SubSymbol() + u'\x1f' + f->GetValueText() + u'\x1e';
    }
    return text;
}

bool askYes(const QString& Text, Button Default = Button::Yes)
{
    return Questions::ask(Text, kCaption, Button::Yes | Button::No, Default, Questions::Kind::Question)
           == Button::Yes;
}

// The hidden pattern of the page numbers a view puts above its pages.
void givePageNumbers(TFormulScrollBox* View, const QString& Name)
{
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

std::function<void(TFrame_FormulWindow*)>& OptionsDialogHook()
{
    static std::function<void(TFrame_FormulWindow*)> hook;
    return hook;
}

TPrintWindowHooks& PrintWindowHook()
{
    static TPrintWindowHooks hooks;
    return hooks;
}

TDocumentExports& DocumentExportsHook()
{
    static TDocumentExports hook;
    return hook;
}

std::vector<TFrame_FormulWindow*>& FormulWindowList()
{
    static std::vector<TFrame_FormulWindow*> list;
    return list;
}

QPoint FitBalloon(QPoint Corner, int ControlHeight, const QSize& Size, const QRect& Area)
{
    QPoint p(Corner.x(), Corner.y() - Size.height());
    if (!Area.isValid())
        return p;
    // No room above: below the control, unless there is still less room there. It is
    // never pushed back over the control, whose text the person is typing.
    const int below = Corner.y() + ControlHeight;
    const int roomAbove = Corner.y() - Area.top();
    const int roomBelow = Area.bottom() + 1 - below;
    if (p.y() < Area.top() && (roomBelow >= Size.height() || roomBelow > roomAbove))
        p.setY(below);
    p.setX(std::clamp(p.x(), Area.left(), std::max(Area.left(), Area.right() + 1 - Size.width())));
    return p;
}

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
    m_FormulData1->SetTitle(u"Nowy dokument"_s);

    m_Controller = new TFormulWindowController(this);
    m_Controller->OnDocumentCreated = [this](TFormulData* D, bool Show) { documentCreated(D, Show); };
    m_Controller->OnDocumentClosing = [this](TFormulData* D) { documentClosing(D); };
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
    m_Controller->OnQuerySaveChanges = [this] { return QuerySaveChanges(*this) != 2; };
    m_Controller->OnViewCommand = [this](int Code) { viewCommand(Code); };
    m_Controller->OnLoadFileError = [this](TFormulWindowController*, const QString& F) { DoLoadFileError(F); };
    m_Controller->OnStatusChanged = [this](TFormulWindowController* C) {
        if (m_StatusText)
            m_StatusText->setText(C->StatusText());
    };
    m_Controller->CalcManager().SetControlWindow(this);
    m_Controller->CalcManager().SetOnGetFormulWindow(
        [this](TFormulCalcManager&, TCustomFormulCalc* Calc) -> QObject* {
            return Calc ? ViewOfDocument(Calc->FormulData()) : nullptr;
        });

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
        if (!m_BalloonControl || m_BalloonText.isEmpty() || !isActiveWindow())
            return;
        // Its style sheet is made when it first shows, not with every window.
        if (m_FieldBalloon->styleSheet().isEmpty())
            m_FieldBalloon->setStyleSheet(u"background: #ffffe1; border: 1px solid #767676;"_s);
        m_FieldBalloon->setText(m_BalloonText);
        m_FieldBalloon->adjustSize();
        const QPoint corner = mapFromGlobal(m_BalloonControl->mapToGlobal(QPoint(m_BalloonControl->width(), 0)));
        m_FieldBalloon->move(FitBalloon(corner, m_BalloonControl->height(), m_FieldBalloon->size(), rect()));
        m_FieldBalloon->raise();
        m_FieldBalloon->show();
    });
    // While a dialog or another window is in front the balloon waits; it comes back with the window.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] {
        if (!isActiveWindow()) {
            m_FieldBalloon->hide();
            m_FieldBalloonTimer->stop();
        } else if (!m_FieldBalloon->isVisible() && !m_FieldBalloonTimer->isActive()) {
            ResetFieldBalloon();
        }
    }, Qt::QueuedConnection);

    buildComponents();
    m_UndoCaption = Command(u"menu_UndoData"_s)->text();
    m_RedoCaption = Command(u"menu_RedoData"_s)->text();

    // What the designed properties give, then the settings over them.
    ApliParams()->SetParamDefault(u"IconsWidth"_s, m_IconsSize.width());
    ApliParams()->SetParamDefault(u"IconsHeight"_s, m_IconsSize.height());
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
    qApp->installEventFilter(this);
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

TFrame_FormulWindow::~TFrame_FormulWindow()
{
    m_Destroying = true;
    qApp->removeEventFilter(this);
    // The thumbnails come home before the window that holds them goes.
    if (m_IconsWindow && m_IconsWindow->Form())
        delete m_IconsWindow->Form();
    // The manager watches the bar: it goes first.
    delete m_ControlBarManager;
    m_ControlBarManager = nullptr;
    m_Controller->OnDocumentClosing = nullptr;
    CloseAllDocuments();
    if (m_ErrPanelHeight > 0)
        ApliParams()->SetParam(u"ErrPanelH"_s, m_ErrPanelHeight);
    auto& list = FormulWindowList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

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

QAction* TFrame_FormulWindow::Command(const QString& Name) const
{
    return findChild<QAction*>(Name, Qt::FindDirectChildrenOnly);
}

void TFrame_FormulWindow::buildMenus()
{
    m_Menu = new QMenuBar(this);
    m_Menu->setObjectName(u"tb_Menu"_s);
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
        if (!key.isEmpty())
            a->setShortcut(QKeySequence(key));
        a->setEnabled(false);
        connect(a, &QAction::triggered, this, [this, command = name] { editCommand(command); });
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
    auto* posGroup = new QActionGroup(this);
    const QList<std::pair<QString, QString>> positions{{u"m_IconLeft"_s, u"Z lewej"_s},
                                                       {u"m_IconTop"_s, u"U góry"_s},
                                                       {u"m_IconRight"_s, u"Z prawej"_s},
                                                       {u"m_IconBottom"_s, u"U dołu"_s}};
    for (int i = 0; i < positions.size(); ++i) {
        QAction* a = addCommand(icons, positions[i].first, positions[i].second);
        a->setCheckable(true);
        posGroup->addAction(a);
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
    addCommand(doc, u"m_AddPage"_s, u"Dołącz stronę"_s)->setVisible(false);

    QMenu* help = m_Menu->addMenu(u"Pomo&c"_s);
    help->setObjectName(u"m_HelpMenu"_s);
    addCommand(help, u"menu_HelpToDoc2"_s, u"Pomoc do dokumentu"_s,
               u"Otwiera tekst opisu edytowanego dokumentu (jeśli jest dołączony)"_s);
    FillHelpMenu(help, this);
    // The open field's topic when it has one, else the document's help.
    for (const QString& name : {u"menu_HelpToDoc1"_s, u"menu_HelpToDoc2"_s})
        connect(Command(name), &QAction::triggered, this, [this] {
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
        ApliParams()->SetParam(u"IconsVisible"_s, IconsVisible());
    });
    connect(hideStatus, &QAction::triggered, this, [this](bool On) {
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
        if (EditorOpen() && m_ActiveManager->CanShowCalendar())
            m_ActiveManager->ShowCalendar(m_ActiveManager->Editor());
    });
}

void TFrame_FormulWindow::buildDataExchangeMenus(QMenu* Files)
{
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
        b->setEnabled(false);
        buttons->addWidget(b);
        return b;
    };
    QToolButton* adder = fieldButton(u"btn_adder"_s, u"Sumator"_s, QString());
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
    m_Menu->setParent(menuBand);
    // The rows share one height (the tallest band's): the menu stands in the middle of
    // its row instead of on top of an empty strip.
    menuRow->addWidget(m_Menu, 0, Qt::AlignVCenter);
    const QList<QList<QWidget*>> rows{{menuBand}, {buttons}, {pages, scale, fields}};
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
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, bar);
}

void TFrame_FormulWindow::buildComponents()
{
    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    m_TabControl = new QTabBar(this);
    m_TabControl->setObjectName(u"TabControl"_s);
    m_TabControl->setExpanding(false);
    m_TabControl->hide();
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
        if (m_IconPanel->width() > 0)
            m_IconsSize = m_IconPanel->size();
        ApliParams()->SetParam(u"IconsWidth"_s, m_IconsSize.width());
        ApliParams()->SetParam(u"IconsHeight"_s, m_IconsSize.height());
        const bool visible = m_IconPanel->isVisible() && m_IconPanel->width() > 0 && m_IconPanel->height() > 0;
        ShowIcons(visible);
        ApliParams()->SetParam(u"IconsVisible"_s, visible);
        FocusView();
    });

    m_ErrPanel = new TFormulErrPanel(this);
    m_ErrPanel->setObjectName(u"ErrPanel"_s);
    m_ErrPanel->SetShowInfo(true);
    m_ErrPanel->SetFieldNote([this](const TFormulField* Field) { return FieldCommand(Field).Note; });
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

    buildMenus();
    buildToolBars();
    buildIconMenus();
}

// --- Documents and tabs --------------------------------------------------------------------------

double TFrame_FormulWindow::initialScale() const
{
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
    view->setFocusPolicy(Qt::StrongFocus);
    view->SetFormulData(Data);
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
        const QSignalBlocker block(m_TabControl);
        const int i = m_TabControl->addTab(QString::number(m_TabControl->count() + 1));
        m_TabControl->setTabData(i, QVariant::fromValue(static_cast<QObject*>(view)));
    }
    m_TabControl->setVisible(m_TabControl->count() > 1);
    if (m_TabControl->count() == 1) {
        m_TabControl->setCurrentIndex(0);
        TabControlChange();
    }
    return view;
}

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

TFormulScrollBox* TFrame_FormulWindow::ViewOfDocument(const TFormulData* Document) const
{
    if (!Document)
        return nullptr;
    for (int i = 0; i < TabCount(); ++i)
        if (TabView(i) && TabView(i)->FormulData() == Document)
            return TabView(i);
    return nullptr;
}

void TFrame_FormulWindow::setActiveNone()
{
    m_ActiveManager = nullptr;
    m_ActiveView = nullptr;
    m_ActiveDocument = nullptr;
    m_Controller->SetActiveDocument(nullptr);
}

void TFrame_FormulWindow::removeViewsOf(TFormulData* Data)
{
    const QSignalBlocker block(m_TabControl);
    for (int i = TabCount() - 1; i >= 0; --i) {
        TFormulScrollBox* v = TabView(i);
        if (!v || v->FormulData() != Data)
            continue;
        m_TabControl->removeTab(i);
        m_Managers.erase(v);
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

void TFrame_FormulWindow::releaseDocument(TFormulData* Data)
{
    removeViewsOf(Data);
    m_Controller->CloseDocument(Data);
}

bool TFrame_FormulWindow::CloseDocument(TFormulData* Data, bool WithMainAndSub)
{
    if (!Data || Data == m_FormulData1.get() || m_Controller->IndexOfDocument(Data) < 0)
        return false;
    const bool hasView = ViewOfDocument(Data) != nullptr;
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
        while (!stack.empty()) {
            Frame& top = stack.back();
            if (top.Next < top.Subs.size()) {
                TFormulData* sub = top.Subs[top.Next++];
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
        m_TabControl->setCurrentIndex(std::min(selected, TabCount() - 1));
    }
    if (TabCount() > 0) {
        if (barVisible)
            m_TabControl->show();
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
    while (m_Controller->DocumentCount() > 0)
        CloseDocument(m_Controller->GetDocument(m_Controller->DocumentCount() - 1), false);
    setActiveNone();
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

void TFrame_FormulWindow::TabControlChange()
{
    if (m_Destroying)
        return;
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
        if ((!focus || !view->isAncestorOf(focus)) && focus != view && m_FocusHold == 0 && window()->isVisible()
            && view->focusPolicy() != Qt::NoFocus)
            view->setFocus();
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
    m_FieldBalloon->hide();
    ScheduleMenuUpdate(false);
}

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
    TabControlChange();
    return true;
}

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
                        break;
                    }
            }
        for (int t = TabCount() - 1; t >= 0; --t) {
            TFormulData* sub = TabDocument(t);
            if (!sub || sub == main || main->IndexOfSubData(sub) < 0)
                continue;
            if (t < i) {
                m_TabControl->moveTab(i, t);
                i = t;
                continue;
            }
            int a = -1;
            for (int k = 0; k < aliases.size(); ++k)
                if (aliases[k].compare(sub->GetAlias(), Qt::CaseInsensitive) == 0)
                    a = k;
            if (a >= 0 && i + a + 1 < TabCount())
                m_TabControl->moveTab(t, i + a + 1);
        }
    }
}

// --- Command state -------------------------------------------------------------------------------

void TFrame_FormulWindow::ScheduleMenuUpdate(bool AllWindows)
{
    if (AllWindows)
        for (TFrame_FormulWindow* f : FormulWindowList())
            if (f != this)
                f->ScheduleMenuUpdate(false);
    m_TimerMenuUpdate->start();
}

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

void TFrame_FormulWindow::UpdateCommands()
{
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
    auto set = [this](const QString& Name, bool Enabled) {
        if (QAction* a = Command(Name))
            a->setEnabled(Enabled);
    };

    QAction* undo = Command(u"menu_UndoData"_s);
    undo->setEnabled(docs && n > 0 && i > 0);
    const QString undoLabel = i >= 0 ? TFormulWindowController::UndoLabelOf(m_Controller->UndoEntry(i)) : QString();
    undo->setText(undoLabel.isEmpty() ? m_UndoCaption : u"Cofnij "_s + undoLabel);
    QAction* redo = Command(u"menu_RedoData"_s);
    redo->setEnabled(docs && n > 0 && i < n - 1);
    const QString redoLabel = i + 1 < n ? TFormulWindowController::UndoLabelOf(m_Controller->UndoEntry(i + 1)) : QString();
    redo->setText(redoLabel.isEmpty() ? m_RedoCaption : u"Przywróć "_s + redoLabel);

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
    Command(u"m_HiddenErr"_s)->setChecked(m_ErrPanel->GetShowHidden());
    Command(u"m_InfoErr"_s)->setChecked(m_ErrPanel->GetShowInfo());
    Command(u"m_HideStatusbar"_s)->setChecked(m_StatusBar->isHidden());
}

// --- Boxes ----------------------------------------------------------------------------------------

void TFrame_FormulWindow::FillPageList()
{
    {
        const QSignalBlocker block(m_Pages);
        m_Pages->clear();
        if (m_ActiveView)
            for (int i = 0; i < m_ActiveView->PanelCount(); ++i)
                m_Pages->addItem(QString::number(m_ActiveView->GetPanel(i)->ActivePage()));
    }
    SyncPageCombo();
    m_Pages->setEnabled(m_Pages->count() > 0);
    const bool several = m_Pages->count() > 1;
    for (const QString& name : {u"b_PrevPage"_s, u"b_NextPage"_s})
        if (auto* b = findChild<QToolButton*>(name))
            b->setEnabled(several);
}

void TFrame_FormulWindow::SyncPageCombo()
{
    if (!m_ActiveView)
        return;
    m_PageBoxUpdating = true;
    {
        const QSignalBlocker block(m_Pages);
        m_Pages->setCurrentIndex(m_Pages->findText(QString::number(m_ActiveView->GetCurrentPage())));
    }
    m_PageBoxUpdating = false;
}

void TFrame_FormulWindow::l_PagesClick()
{
    if (m_PageBoxUpdating || m_Pages->currentIndex() < 0 || !m_ActiveView)
        return;
    const int index = m_Pages->currentIndex();
    {
        const QSignalBlocker block(m_Pages);
        m_ActiveView->ScrollToPage(m_Pages->currentText().toInt());
        m_Pages->setCurrentIndex(index);
    }
}

namespace {
// Which fields the box leaves out (read-only, hidden, linked copies): the
// calculation may change these marks without changing the document's structure.
std::size_t listedFieldMarks(const TFormulData* Data)
{
    std::size_t marks = 0;
    if (Data)
        for (const TFormulField* f : Data->Fields())
            marks = marks * 31 + (f->ReadOnly() ? 1 : 0) + (f->Hidden() ? 2 : 0) + (f->LinkedTo() ? 4 : 0);
    return marks;
}
}   // namespace

void TFrame_FormulWindow::RefreshLists()
{
    bool pagesListed = m_ActiveView && m_Pages->count() == m_ActiveView->PanelCount();
    for (int i = 0; pagesListed && i < m_Pages->count(); ++i)
        pagesListed = m_Pages->itemText(i) == QString::number(m_ActiveView->GetPanel(i)->ActivePage());
    if (!pagesListed)
        FillPageList();
    else
        SyncPageCombo();
    if (m_ListedDocument != m_ActiveDocument
        || (m_ActiveDocument && m_ActiveDocument->Fields().StructureStamp() != m_ListedStamp)
        || listedFieldMarks(m_ActiveDocument) != m_ListedMarks)
        FillFieldList();
}

void TFrame_FormulWindow::FillFieldList()
{
    m_ListedDocument = m_ActiveDocument;
    m_ListedStamp = m_ActiveDocument ? m_ActiveDocument->Fields().StructureStamp() : 0;
    m_ListedMarks = listedFieldMarks(m_ActiveDocument);
    {
        const QSignalBlocker block(m_Fields);
        const QString typed = m_Fields->hasFocus() ? m_Fields->currentText() : QString();
        m_Fields->clear();
        if (m_ActiveDocument) {
            TStringList names;
            m_ActiveDocument->GetFieldNames(names);
            // A switch is one position of the printed form: it is listed once, by its printed
            // number, and opens at its first option; so every entry is what the form prints.
            QList<std::pair<QString, const TFormulField*>> entries;
            QSet<QString> switches;
            qsizetype width = 0;
            for (int i = 0; i < names.Count(); ++i) {
                const auto* f = dynamic_cast<const TFormulField*>(names.Objects(i));
                QString name = names[i];
                if (f && f->Kind() == fkSwitch && !f->SubSymbol().isEmpty()) {
                    name.chop(f->SubSymbol().size() + 1);
                    if (switches.contains(name))
                        continue;
                    switches.insert(name);
                }
                width = std::max(width, name.size());
                entries.append({name, f});
            }
            std::stable_sort(entries.begin(), entries.end(), [width](const auto& a, const auto& b) {
                return a.first.rightJustified(width).compare(b.first.rightJustified(width), Qt::CaseInsensitive) < 0;
            });
            // Items name their field by symbol: a reloaded definition leaves no stale field behind.
            for (const auto& [name, f] : std::as_const(entries))
                m_Fields->addItem(name, f ? QStringList{f->Symbol(), f->SubSymbol()} : QStringList());
        }
        m_Fields->setCurrentIndex(-1);
        m_Fields->setEditText(typed);
    }
    m_Fields->setEnabled(m_Fields->count() > 0);
}

TFormulField* TFrame_FormulWindow::fieldOfItem(int Index) const
{
    const QStringList key = m_Fields->itemData(Index).toStringList();
    if (!m_ActiveDocument || key.size() != 2)
        return nullptr;
    return m_ActiveDocument->FindField(key[0], key[1]);
}

void TFrame_FormulWindow::SyncFieldCombo()
{
    if (!EditorOpen())
        return;
    TFormulField* edited = m_ActiveManager->GetEditedField();
    int found = -1;
    for (int i = 0; i < m_Fields->count() && found < 0; ++i) {
        const TFormulField* item = fieldOfItem(i);
        // Any option of a switch shows the switch's one entry.
        if (item == edited
            || (item && edited && item->Kind() == fkSwitch && edited->Kind() == fkSwitch
                && item->Symbol() == edited->Symbol()))
            found = i;
    }
    const QSignalBlocker block(m_Fields);
    m_Fields->setCurrentIndex(found);
}

void TFrame_FormulWindow::l_FieldsEnter(Qt::FocusReason Reason)
{
    m_FieldBoxText = m_Fields->currentText();
    // Reached with the keyboard the choice is made there too: the list opens.
    if (Reason == Qt::TabFocusReason || Reason == Qt::BacktabFocusReason || Reason == Qt::ShortcutFocusReason)
        QTimer::singleShot(0, m_Fields, [box = QPointer<QComboBox>(m_Fields)] {
            if (box && box->isAncestorOf(box->window()->focusWidget())) {
                box->showPopup();
                // The list takes the focus from the box's text, which forgets its selection:
                // the number typed next must replace the position shown, not add to it.
                box->lineEdit()->selectAll();
            }
        });
}

bool TFrame_FormulWindow::l_FieldsKeyPress(int Key)
{
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter)
        return false;
    m_FieldBoxText = m_Fields->currentText();
    GoToChosenField();
    m_Fields->hidePopup();
    return true;
}

void TFrame_FormulWindow::l_FieldsClick()
{
    if (m_Fields->currentIndex() >= 0 && !m_IgnoreFieldClick)
        GoToChosenField();
    m_IgnoreFieldClick = false;
}

void TFrame_FormulWindow::GoToChosenField()
{
    if (!m_ActiveManager)
        return;
    const int i = m_Fields->findText(m_Fields->currentText());
    TFormulField* field = i >= 0 ? fieldOfItem(i) : nullptr;
    if (!field) {
        m_ActiveManager->StopEdit();
        return;
    }
    {
        const QSignalBlocker block(m_Fields);
        m_Fields->setCurrentIndex(i);
    }
    // A field on a page scrolled out of sight is brought into the view first.
    const int page = field->GetPage() != 0 ? field->GetPage()
                                           : (field->SourceElement() ? field->SourceElement()->Page : 0);
    if (TFormulPanel* panel = m_ActiveView->FindPanelByPage(page);
        panel && !panel->BoundsRect().intersects(m_ActiveView->viewport()->rect()))
        m_ActiveView->ScrollToPage(page);
    try {
        m_ActiveManager->GoToField(field->Symbol(), field->SubSymbol());
    } catch (...) {
        if (m_ActiveManager && m_ActiveManager->Editor())
            m_ActiveManager->Editor()->SetFocus();
        throw;
    }
}

void TFrame_FormulWindow::l_ScaleClick()
{
    if (m_ScaleBoxUpdating || !m_ActiveView)
        return;
    const int item = m_Scale->currentIndex();
    double scale = m_ActiveView->Scale();
    if (item == 0) {
        scale = TFormulScrollBox::FitScale;
        m_AdjustW->setChecked(true);
    } else if (item == 1) {
        m_AdjustW->setChecked(false);
        scale = m_CustomScale;
        const bool ok = OnAskScale ? OnAskScale(scale) : AskScale(scale, m_Scale);
        if (!ok) {
            SyncScaleCombo();
            return;
        }
        m_CustomScale = -2;   // the item shows the value again even when it did not change
        SetCustomScale(scale);
        ApliParams()->SetParam(u"UserScale"_s, scale);
        if (scale == 0)
            scale = m_ActiveView->Scale();
    } else if (item > 1) {
        m_AdjustW->setChecked(false);
        QString text = m_Scale->itemText(item);
        text.chop(2);
        bool ok = false;
        const double v = text.replace(FieldFormat::DecimalSeparator, u'.').toDouble(&ok);
        scale = ok ? v : m_ActiveView->Scale();
    } else {
        return;
    }
    m_ActiveView->SetScale(scale);
    storeScale(m_ActiveView->Scale());
    SyncScaleCombo();
    UpdateThumbnails();
    FocusView();
}

void TFrame_FormulWindow::storeScale(double Scale)
{
    if (paramInt(u"BeginDocScaleId"_s) == 3 && m_ActiveDocument)
        ApliParams()->SetParam(DocScaleKey(m_ActiveDocument->FormSymbol()), Scale);
    ApliParams()->SetParam(u"LastScale"_s, Scale);
}

void TFrame_FormulWindow::SyncScaleCombo()
{
    if (!m_ActiveView)
        return;
    m_ScaleBoxUpdating = true;
    const QSignalBlocker block(m_Scale);
    const double s = m_ActiveView->Scale();
    int item = -1;
    if (s < 0)
        item = 0;
    else {
        for (int i = 2; i < m_Scale->count() && item < 0; ++i)
            if (m_Scale->itemText(i) == scaleText(s))
                item = i;
        if (item < 0 && s == m_CustomScale)
            item = 1;
    }
    // Chosen, the free scale shows its value.
    if (item == 1)
        m_Scale->setItemText(1, QString::number(m_CustomScale, 'f', 1).replace(u'.', FieldFormat::DecimalSeparator) + u" %"_s);
    m_Scale->setCurrentIndex(item);
    m_AdjustW->setChecked(s < 0);
    m_ScaleBoxUpdating = false;
}

void TFrame_FormulWindow::UpdateThumbnails()
{
    const bool shown = m_IconPanel->isVisible() && m_IconPanel->width() > 0;
    if (!shown) {
        m_IconWindow->SetFormulData(nullptr);
        return;
    }
    if (m_IconWindow->FormulData() != m_ActiveDocument) {
        m_IconWindow->SetFormulData(m_ActiveDocument);
        if (m_ActiveDocument) {
            if (m_ActiveDocument->Active())
                m_IconWindow->CreatePanels(false);
            m_IconWindow->SetAALevel(2);
            m_IconWindow->SetScale(TFormulScrollBox::FitScale);
            m_IconWindow->RepaintPanels();
        }
    }
    for (int i = 0; i < m_IconWindow->PanelCount(); ++i) {
        TFormulPanel* thumb = m_IconWindow->GetPanel(i);
        QRect r;
        if (m_ActiveView)
            m_ActiveView->GetVisiblePageRect(m_ActiveView->FindPanelByPage(thumb->ActivePage()), r);
        thumb->SetFrameRect(r);
    }
}

void TFrame_FormulWindow::viewScrolled()
{
    UpdateThumbnails();
    ResetFieldBalloon();
    SyncPageCombo();
}

// --- View -------------------------------------------------------------------------------------------

void TFrame_FormulWindow::FillScaleList()
{
    {
        const QSignalBlocker block(m_Scale);
        m_Scale->clear();
        const double user = paramDouble(u"UserScale"_s);
        m_CustomScale = -2;   // makes the next call store its value
        SetCustomScale(user);
        if (m_CustomScale == 0)
            SetCustomScale(100);
        QString defs = param(u"ScaleDefs"_s).toString();
        if (defs.trimmed().isEmpty())
            defs = kDefaultScaleDefs;
        TStringList items;
        items.SetCommaText(defs);
        m_Scale->addItem(u"Dopasuj"_s);
        // The free scale reads as a question until a view stands at it.
        m_Scale->addItem(u"Dowolna"_s);
        for (int i = 0; i < items.Count(); ++i)
            if (!items[i].trimmed().isEmpty())
                m_Scale->addItem(ScaleTextToLocal(items[i]) + u" %"_s);
    }
    SyncScaleCombo();
}

void TFrame_FormulWindow::l_ScaleDropDown()
{
    // Choosing the free scale again asks for a new value: the list says so.
    if (m_Scale->currentIndex() == 1) {
        const QSignalBlocker block(m_Scale);
        m_Scale->setItemText(1, u"Dowolna"_s);
    }
}

void TFrame_FormulWindow::SetCustomScale(double Scale)
{
    if (Scale == m_CustomScale)
        return;
    m_CustomScale = Scale;
    if (m_Scale->count() > 1) {
        const QSignalBlocker block(m_Scale);
        const int sel = m_Scale->currentIndex();
        m_Scale->setItemText(1, QString::number(Scale, 'f', 1).replace(u'.', FieldFormat::DecimalSeparator) + u" %"_s);
        m_Scale->setCurrentIndex(sel);
    }
}

void TFrame_FormulWindow::b_ZoomInClick()
{
    zoomStep(1);
}

void TFrame_FormulWindow::b_ZoomOutClick()
{
    zoomStep(-1);
}

void TFrame_FormulWindow::zoomStep(int Direction)
{
    auto selectFree = [this] {
        const QSignalBlocker block(m_Scale);
        m_Scale->setCurrentIndex(1);
    };
    selectFree();
    if (!m_ActiveView)
        return;
    m_ActiveView->ZoomBy(Direction * paramDouble(u"ScaleStep"_s, 15));
    SetCustomScale(m_ActiveView->Scale());
    storeScale(m_ActiveView->Scale());
    selectFree();
    UpdateThumbnails();
    m_AdjustW->setChecked(false);
    FocusView();
    UpdateFieldBalloon();
}

void TFrame_FormulWindow::b_AdjustWClick()
{
    FillScaleList();
    {
        const QSignalBlocker block(m_Scale);
        m_Scale->setCurrentIndex(0);
    }
    if (!m_ActiveView)
        return;
    m_ActiveView->SetScale(TFormulScrollBox::FitScale);
    storeScale(m_ActiveView->Scale());
    UpdateThumbnails();
    m_AdjustW->setChecked(true);
    FocusView();
}

void TFrame_FormulWindow::b_PrevPageClick()
{
    if (m_Pages->currentIndex() > 0) {
        m_Pages->setCurrentIndex(m_Pages->currentIndex() - 1);
        l_PagesClick();
    }
    FocusView();
}

void TFrame_FormulWindow::b_NextPageClick()
{
    if (m_Pages->currentIndex() < m_Pages->count() - 1) {
        m_Pages->setCurrentIndex(m_Pages->currentIndex() + 1);
        l_PagesClick();
    }
    FocusView();
}

void TFrame_FormulWindow::SetColCount(int Value)
{
    m_ColCount = std::max(1, Value);
    m_ColCountButton->setChecked(m_ColCount > 1);
    Command(u"m_2Cols"_s)->setChecked(m_ColCount > 1);
}

void TFrame_FormulWindow::m_2ColsClick()
{
    const bool two = Command(u"m_2Cols"_s)->isChecked();
    SetColCount(two ? 2 : 1);
    if (m_ActiveView) {
        m_ActiveView->SetColCount(m_ColCount);
        if (m_ActiveView->Scale() < 0)
            m_ActiveView->RescalePanels(0);
        m_ActiveView->ArrangePanels();
    }
    UpdateThumbnails();
    FocusView();
    ApliParams()->SetParam(u"ColCount"_s, m_ColCount);
}

void TFrame_FormulWindow::LoadIconsSettings()
{
    m_IconsSize = QSize(paramInt(u"IconsWidth"_s, 105), paramInt(u"IconsHeight"_s, 421));
    ApliParams()->SetParamDefault(u"IconsVisible"_s, true);
    ApliParams()->SetParamDefault(u"FieldsHints"_s, true);
    ShowIcons(paramBool(u"IconsVisible"_s, true));
    SetIconsInWindow(paramBool(u"IconsInForm"_s, false));
    SetIconsPos(paramInt(u"IconsPos"_s, 1));
    SetFieldsHints(paramBool(u"FieldsHints"_s, true));
}

void TFrame_FormulWindow::sizeIconPanel()
{
    if (m_IconsInForm || m_IconSplitter->indexOf(m_IconPanel) < 0)
        return;
    QList<int> sizes = m_IconSplitter->sizes();
    if (sizes.size() != 2)
        return;
    const bool portrait = m_IconSplitter->orientation() == Qt::Horizontal;
    const int thick = portrait ? m_IconsSize.width() : m_IconsSize.height();
    const int panelIndex = m_IconSplitter->indexOf(m_IconPanel);
    const int total = sizes[0] + sizes[1];
    sizes[panelIndex] = thick;
    sizes[1 - panelIndex] = std::max(total - thick, 1);
    m_IconSplitter->setSizes(sizes);
}

void TFrame_FormulWindow::ShowIcons(bool Visible)
{
    m_IconsButton->setChecked(Visible);
    Command(u"m_Icons"_s)->setChecked(Visible);
    if (auto* hide = findChild<QAction*>(u"pm_IconsHide0"_s))
        hide->setChecked(!Visible);
    if (auto* hide = findChild<QAction*>(u"pm_IconsHide1"_s))
        hide->setChecked(!Visible);
    if (Visible && !IconsVisible()) {
        m_IconPanel->show();
        SetIconsPos(m_IconsPos);
        sizeIconPanel();
        if (m_IconsInForm && m_IconsWindow)
            m_IconsWindow->SetVisible(true);
        UpdateThumbnails();
    } else if (!Visible && IconsVisible()) {
        if (m_IconsWindow)
            m_IconsWindow->SetVisible(false);
        if (!m_IconsInForm && m_IconPanel->width() > 0 && m_IconPanel->height() > 0)
            m_IconsSize = m_IconPanel->size();
        m_IconPanel->hide();
        UpdateThumbnails();
    }
}

bool TFrame_FormulWindow::IconsVisible() const
{
    if (m_IconsInForm)
        return m_IconsWindow && m_IconsWindow->Active() && m_IconsWindow->Visible() && !m_IconPanel->isHidden();
    return !m_IconPanel->isHidden() && m_IconPanel->width() > 0 && m_IconPanel->height() > 0;
}

void TFrame_FormulWindow::SetIconsPos(int Pos)
{
    m_IconsPos = Pos == 0 ? 1 : Pos;
    if (m_Destroying || m_IconsPos < 1 || m_IconsPos > 4)
        return;
    const bool portrait = m_IconsPos == 1 || m_IconsPos == 3;
    const bool first = m_IconsPos == 1 || m_IconsPos == 2;
    TForm_UniversalForm* window = m_IconsInForm && m_IconsWindow ? m_IconsWindow->Form() : nullptr;
    if (!m_IconsInForm) {
        m_IconSplitter->setOrientation(portrait ? Qt::Horizontal : Qt::Vertical);
        m_IconSplitter->insertWidget(first ? 0 : 1, m_IconPanel);
    }
    m_IconWindow->SetDistancePanels(portrait ? 15 : 10);
    m_IconWindow->SetPagesArrange(portrait ? pa_TopToDown : pa_LeftToRight);
    m_IconWindow->SetScale(TFormulScrollBox::FitScale);
    m_IconWindow->ArrangePanels();
    const QStringList names{u"m_IconLeft"_s, u"m_IconTop"_s, u"m_IconRight"_s, u"m_IconBottom"_s};
    Command(names[m_IconsPos - 1])->setChecked(true);
    const QStringList popup{u"pmIcon_Left"_s, u"pmIcon_Top"_s, u"pmIcon_Right"_s, u"pmIcon_bottom"_s};
    for (int i = 0; i < popup.size(); ++i)
        if (auto* a = findChild<QAction*>(popup[i]))
            a->setChecked(i == m_IconsPos - 1);
    if (auto* a = findChild<QAction*>(u"pm_Portrait"_s))
        a->setChecked(portrait);
    if (auto* a = findChild<QAction*>(u"pm_Landscape"_s))
        a->setChecked(!portrait);
    // A window of its own turns with its thumbnails: tall for a column, wide for a row.
    if (window) {
        const QSize size = window->size();
        if ((portrait && size.width() > size.height()) || (!portrait && size.height() > size.width()))
            window->resize(size.height(), size.width());
    }
}

void TFrame_FormulWindow::SetIconsInWindow(bool InWindow)
{
    Command(u"m_ToWindow"_s)->setChecked(InWindow);
    if (InWindow == m_IconsInForm)
        return;
    const bool visible = IconsVisible();
    m_IconsInForm = InWindow;
    if (m_IconsWindow)
        m_IconsWindow->SetVisible(visible);
    if (InWindow) {
        if (!m_IconsWindow)
            m_IconsWindow = new TUniversalForm(this);
        m_IconsMaxSize = m_IconPanel->maximumSize();
        m_IconPanel->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        TStringList placement;
        placement.SetCommaText(param(u"IconsForm"_s).toString());
        const auto at = [&placement](const QString& Key) { return placement.Values(Key).toInt(); };
        if (at(u"FW"_s) != 0 && at(u"FH"_s) != 0) {
            m_IconsWindow->SetFormLeft(at(u"FL"_s));
            m_IconsWindow->SetFormTop(at(u"FT"_s));
            m_IconsWindow->SetFormWidth(at(u"FW"_s));
            m_IconsWindow->SetFormHeight(at(u"FH"_s));
            m_IconsWindow->SetUsePosition(true);
        } else if (!m_IconPanel->isHidden() && m_IconPanel->width() > 0) {
            // Placed first beside the pages, as big as the panel was.
            const QPoint corner = mapToGlobal(QPoint(0, 0));
            m_IconsWindow->SetFormLeft(corner.x());
            m_IconsWindow->SetFormTop(corner.y());
            m_IconsWindow->SetFormWidth(m_IconPanel->width());
            m_IconsWindow->SetFormHeight(m_IconPanel->height());
            m_IconsWindow->SetUsePosition(true);
        }
        m_IconsWindow->SetVisible(visible);
        m_IconsWindow->SetChildControl(m_IconPanel);
        m_IconsWindow->SetParent(window());
        UpdateIconsWindowCaption();
        m_IconsWindow->OnCreateForm = [this](TUniversalForm* Sender) { IconsWindowCreated(Sender); };
        m_IconsWindow->OnDestroyForm = [this](TUniversalForm* Sender) { IconsWindowDestroyed(Sender); };
        m_IconsFormRect = QRect();
        m_IconsWindow->SetActive(true);
        // Where the window stood is read while it still stands.
        if (TForm_UniversalForm* form = m_IconsWindow->Form()) {
            form->OnDestroying = [this, form, going = std::move(form->OnDestroying)] {
                m_IconsFormRect = QRect(form->pos(), form->size());
                if (going)
                    going();
            };
        }
        SetIconsPos(m_IconsPos);
    } else if (m_IconsWindow) {
        if (m_IconsWindow->Form())
            delete m_IconsWindow->Form();
        else
            m_IconsWindow->SetActive(false);
    }
    if (m_Destroying)
        return;
    m_IconWindow->setContextMenuPolicy(Qt::CustomContextMenu);
    m_IconsButton->setChecked(IconsVisible());
}

void TFrame_FormulWindow::SetIconsWindowCaption(const QString& Text)
{
    if (m_IconsWindow)
        m_IconsWindow->SetCaption(Text);
}

void TFrame_FormulWindow::UpdateIconsWindowCaption()
{
    QWidget* form = window();
    SetIconsWindowCaption(form && form != this ? u"Miniaturki - "_s + form->windowTitle() : u"Miniaturki"_s);
}

void TFrame_FormulWindow::IconsWindowCreated(TUniversalForm* Sender)
{
    if (TForm_UniversalForm* form = Sender->Form())
        form->setSizeGripEnabled(true);
}

void TFrame_FormulWindow::IconsWindowDestroyed(TUniversalForm* Sender)
{
    m_IconPanel->setMaximumSize(m_IconsMaxSize.isValid() ? m_IconsMaxSize : QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    if (!m_IconsFormRect.isEmpty()) {
        ApliParams()->SetParam(u"IconsForm"_s, u"FL=%1,FT=%2,FW=%3,FH=%4"_s.arg(m_IconsFormRect.left())
                                                   .arg(m_IconsFormRect.top())
                                                   .arg(m_IconsFormRect.width())
                                                   .arg(m_IconsFormRect.height()));
        m_IconsFormRect = QRect();
    }
    if (m_IconsWindow == Sender) {
        m_IconsWindow = nullptr;
        Sender->deleteLater();
    }
    if (m_Destroying)
        return;
    // The panel is back in the frame: it takes its place beside the pages, shown
    // as the thumbnails were shown in their window.
    const bool shown = Sender->Visible();
    m_IconsInForm = false;
    Command(u"m_ToWindow"_s)->setChecked(false);
    SetIconsPos(m_IconsPos);
    sizeIconPanel();
    ShowIcons(shown);
    UpdateThumbnails();
    ApliParams()->SetParam(u"IconsInForm"_s, false);
}

QMenu* TFrame_FormulWindow::IconsPopupMenu() const
{
    return m_IconsInForm ? m_PopupIconWindowMenu : m_PopupIconMenu;
}

void TFrame_FormulWindow::showIconsMenu(QWidget* Over, const QPoint& P)
{
    IconsPopupMenu()->popup(Over->mapToGlobal(P));
}

void TFrame_FormulWindow::iconsPosChosen(int Pos)
{
    SetIconsPos(Pos);
    ApliParams()->SetParam(u"IconsPos"_s, m_IconsPos);
}

void TFrame_FormulWindow::iconsToWindowChosen(bool InWindow)
{
    SetIconsInWindow(InWindow);
    ApliParams()->SetParam(u"IconsInForm"_s, m_IconsInForm);
}

void TFrame_FormulWindow::buildIconMenus()
{
    m_PopupIconMenu = new QMenu(this);
    m_PopupIconMenu->setObjectName(u"PopupIconMenu"_s);
    m_PopupIconWindowMenu = new QMenu(this);
    m_PopupIconWindowMenu->setObjectName(u"PopupIconWindowMenu"_s);
    // The items act after the menu has closed: one of them takes away the window it was opened over.
    auto item = [this](QMenu* Menu, const QString& Name, const QString& Caption, auto Handler) {
        QAction* a = addCommand(Menu, Name, Caption);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, Handler, Qt::QueuedConnection);
        return a;
    };
    auto hide = [this] {
        // The item is ticked while hidden: clicking it shows or hides as its tick was.
        Command(u"m_Icons"_s)->setChecked(!IconsVisible());
        ShowIcons(!IconsVisible());
        ApliParams()->SetParam(u"IconsVisible"_s, IconsVisible());
    };
    auto* group = new QActionGroup(this);
    group->addAction(item(m_PopupIconMenu, u"pmIcon_Left"_s, u"Z lewej"_s, [this] { iconsPosChosen(1); }));
    group->addAction(item(m_PopupIconMenu, u"pmIcon_Right"_s, u"Z prawej"_s, [this] { iconsPosChosen(3); }));
    group->addAction(item(m_PopupIconMenu, u"pmIcon_Top"_s, u"U góry"_s, [this] { iconsPosChosen(2); }));
    group->addAction(item(m_PopupIconMenu, u"pmIcon_bottom"_s, u"U dołu"_s, [this] { iconsPosChosen(4); }));
    m_PopupIconMenu->addSeparator();
    item(m_PopupIconMenu, u"pm_ToWindow"_s, u"W osobnym oknie"_s, [this] {
        ShowIcons(true);
        iconsToWindowChosen(true);
    })->setCheckable(false);
    m_PopupIconMenu->addSeparator();
    item(m_PopupIconMenu, u"pm_IconsHide0"_s, u"Ukryj"_s, hide);

    auto* turn = new QActionGroup(this);
    turn->addAction(item(m_PopupIconWindowMenu, u"pm_Portrait"_s, u"Pionowo"_s, [this] { iconsPosChosen(1); }));
    turn->addAction(item(m_PopupIconWindowMenu, u"pm_Landscape"_s, u"Poziomo"_s, [this] { iconsPosChosen(2); }));
    m_PopupIconWindowMenu->addSeparator();
    item(m_PopupIconWindowMenu, u"pm_IconsInFormul"_s, u"Razem z formularzem"_s, [this] {
        ShowIcons(true);
        iconsToWindowChosen(false);
    })->setCheckable(false);
    m_PopupIconWindowMenu->addSeparator();
    item(m_PopupIconWindowMenu, u"pm_IconsHide1"_s, u"Ukryj"_s, hide);

    m_IconWindow->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_IconWindow, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& P) { showIconsMenu(m_IconWindow->viewport(), P); });
}

void TFrame_FormulWindow::FocusView()
{
    if (EditorOpen() && m_ActiveManager->Editor()->Control()) {
        m_ActiveManager->Editor()->SetFocus();
        return;
    }
    if (m_ActiveView && m_ActiveView->isVisible())
        m_ActiveView->setFocus();
}

void TFrame_FormulWindow::viewCommand(int Code)
{
    switch (Code) {
    case 7:
        m_ColCountButton->setChecked(m_ColCount > 1);
        m_IconsButton->setChecked(IconsVisible());
        break;
    case 8:
        UpdateThumbnails();
        break;
    case 5:
        if (EditorOpen()) {
            bool handled = false;
            AdderFieldExec(CurrentField(), handled);
        }
        break;
    case 10:
        if (EditorOpen())
            m_ActiveManager->Editor()->UpdateToolbar();
        break;
    default:
        break;
    }
}

// --- Attaching, detaching, deleting and closing ---------------------------------------------------------

void TFrame_FormulWindow::menu_ConnectToMainFormClick()
{
    TFormulData* doc = m_ActiveDocument;
    if (!doc || m_ReadOnly)
        return;
    if (doc->MainDataCount() > 0) {
        Questions::message(u"Ten dokument jest już załączony jako załącznik do formularza %1 !"_s.arg(
                               doc->GetMainDataCaptions()),
                           kCaption, Questions::Kind::Error);
        return;
    }
    if (doc->IsPrinted()
        && !askYes(u"Ten dokument został już wydrukowany !\n\nCzy załączyć ten załącznik co może zmienić jego "
                   u"zawartość ?"_s))
        return;
    QString alias;
    const std::vector<TFormulData*> documents{doc};
    TFormulData* main = OnSelectMainData ? OnSelectMainData(documents, alias) : SelectMainData(this, documents, alias);
    // Without an alias the attachment could not be told from its main document.
    if (!main || alias.isEmpty())
        return;
    if (main->IsPrintedDeep(true)
        && !askYes(u"Niektóre dokumenty w zestawie zostały już wydrukowane.\n\nCzy załączyć ten załącznik co może "
                   u"zmienić ich zawartość ?"_s))
        return;
    m_Controller->CalcManager().AttachForm(doc, alias, true, main);
    doc->SetPrintedDeep(true, false);
    m_Controller->RefreshDocuments(true);
    RefreshTabCaptions();
    OrderTabs();
    m_Controller->AddUndo(Command(u"menu_ConnectToMainForm"_s)->text());
    ScheduleMenuUpdate(false);
}

void TFrame_FormulWindow::menu_DisconnectSubFormClick()
{
    TFormulData* doc = m_ActiveDocument;
    if (!doc || m_ReadOnly)
        return;
    if (doc->MainDataCount() == 0) {
        Questions::message(u"Ten dokument nie jest załączony do żadnego dokumentu więc nie można go odłączyć !"_s,
                           kCaption, Questions::Kind::Error);
        return;
    }
    for (int i = 0; i < doc->MainDataCount(); ++i)
        if (doc->GetMainData(i)->IsPrintedDeep(true)
            && !askYes(u"Niektóre dokumenty w zestawie zostały już wydrukowane.\n\nCzy odłączyć ten załącznik co "
                       u"może zmienić ich zawartość ?"_s))
            return;
    doc->SetPrintedDeep(true, false);
    m_Controller->CalcManager().DetachForm(doc, nullptr);
    m_Controller->RefreshDocuments(true);
    RefreshTabCaptions();
    m_Controller->AddUndo(Command(u"menu_DisconnectSubForm"_s)->text());
    ScheduleMenuUpdate(false);
}

void TFrame_FormulWindow::menu_DocDeleteClick()
{
    TFormulData* doc = m_ActiveDocument;
    if (!doc || m_ReadOnly)
        return;
    if (doc->MainDataCount() > 0 || doc->SubDataCount() > 0) {
        Questions::message(u"Ten dokument należy do zestawu. Aby go usunąć odłącz go od zestawu."_s, kCaption,
                           Questions::Kind::Error);
        return;
    }
    if (Questions::ask(u"Czy usunąć ten dokument bez zapisania jego danych ?"_s, kCaption, Button::Yes | Button::No,
                       Button::No, Questions::Kind::Question)
        == Button::No)
        return;
    CloseDocument(doc, false);
    m_Controller->SetSetChanged(true);
    m_Controller->RefreshDocuments(true);
    RefreshTabCaptions();
    ScheduleMenuUpdate(false);
    if (TabCount() < 2)
        m_TabControl->hide();
    if (TabCount() == 0) {
        m_Controller->SetSetChanged(false);
        m_FormulData1->ClearVariables();
        m_FormulData1->SetTitle(QString());
        m_Controller->SetDataFileName(QString());
    }
    if (OnChangeFormuls)
        OnChangeFormuls(this);
}

void TFrame_FormulWindow::menu_CloseDocClick()
{
    if (!EditorsCanClose() || QuerySaveChanges(*this) == 2)
        return;
    m_Controller->SetCalcAllErrors(false);
    CloseAllDocuments();
    FillPageList();
    FillFieldList();
    m_Controller->RefreshDocuments(true);
    ScheduleMenuUpdate(false);
    if (OnChangeFormuls)
        OnChangeFormuls(this);
}

// --- Display properties ------------------------------------------------------------------------------------

void TFrame_FormulWindow::SetUpperCase(bool Value)
{
    m_UpperCase = Value;
    if (m_ActiveDocument)
        m_ActiveDocument->SetUpperCase(Value);
}

bool TFrame_FormulWindow::GetUpperCase()
{
    if (m_ActiveDocument)
        m_UpperCase = m_ActiveDocument->UpperCase();
    return m_UpperCase;
}

void TFrame_FormulWindow::menu_UpperCaseClick()
{
    QAction* item = Command(u"menu_UpperCase"_s);
    SetUpperCase(item->isChecked());
    if (m_ActiveView) {
        m_ActiveView->UpdateFieldLabels();
        m_ActiveView->RepaintPanels();
    }
    m_Controller->AddUndo(item->text());
    ScheduleMenuUpdate(true);
}

void TFrame_FormulWindow::menu_FontDocClick()
{
    if (!m_ActiveDocument)
        return;
    TForm_FontDoc dialog(this);
    dialog.SetDocument(m_ActiveDocument);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (m_ActiveView) {
        m_ActiveView->UpdatePanelControls();
        m_ActiveView->UpdateFieldLabels();
        m_ActiveView->RepaintPanels();
    }
    m_Controller->AddUndo(Command(u"menu_FontDoc"_s)->text());
    ScheduleMenuUpdate(true);
}

// --- Published ------------------------------------------------------------------------------------------------

void TFrame_FormulWindow::SetReadOnly(bool Value)
{
    m_ReadOnly = Value;
    for (int i = 0; i < m_Controller->DocumentCount(); ++i)
        m_Controller->GetDocument(i)->SetReadOnly(Value);
    UpdateCommands();
}

void TFrame_FormulWindow::SetNoSave(bool Value)
{
    m_NoSave = Value;
    Command(u"menu_Save"_s)->setVisible(!Value);
    Command(u"menu_SaveAs"_s)->setVisible(!Value);
}

// --- Set file ---------------------------------------------------------------------------------------------------

std::vector<TFormulData*> TFrame_FormulWindow::SavingOrder() const
{
    std::vector<TFormulData*> order;
    for (int i = 0; i < TabCount(); ++i)
        if (TFormulData* d = TabDocument(i))
            order.push_back(d);
    for (TFormulData* d : DocumentList())
        if (std::find(order.begin(), order.end(), d) == order.end())
            order.push_back(d);
    return order;
}

std::vector<TFormulData*> TFrame_FormulWindow::DocumentList() const
{
    std::vector<TFormulData*> list;
    for (int i = 0; i < m_Controller->DocumentCount(); ++i)
        list.push_back(m_Controller->GetDocument(i));
    return list;
}

QString TFrame_FormulWindow::DataFileName() const
{
    return m_Controller->DataFileName();
}

void TFrame_FormulWindow::SetDataFileName(const QString& Name)
{
    m_Controller->SetDataFileName(Name);
    m_FormulData1->SetVariable(u"DataFileName"_s, Name);
}

bool TFrame_FormulWindow::SetChanged() const
{
    return m_Controller->IsSetChanged();
}

void TFrame_FormulWindow::SetSetChanged(bool Value)
{
    m_Controller->SetSetChanged(Value);
}

void TFrame_FormulWindow::AfterSave()
{
    if (OnAfterSave)
        OnAfterSave(this);
}

void TFrame_FormulWindow::SaveForm(bool& Handled, bool& Save)
{
    if (OnSaveForm)
        OnSaveForm(this, Handled, Save);
}

void TFrame_FormulWindow::MakeFileNameEvent(QString& FileName)
{
    if (OnMakeFileName)
        OnMakeFileName(this, FileName);
}

QString TFrame_FormulWindow::DefaultDataFileName() const
{
    return ::DefaultDataFileName;
}

void TFrame_FormulWindow::DoChangeFormuls()
{
    m_Controller->DoChangeFormuls();
}

QString TFrame_FormulWindow::StatusText() const
{
    return m_Controller->StatusText();
}

QString TFrame_FormulWindow::StatusBarText() const
{
    return m_StatusText->text();
}

// --- Keyboard ---------------------------------------------------------------------------------------------------

bool TFrame_FormulWindow::focusInEdit() const
{
    QWidget* f = QApplication::focusWidget();
    return qobject_cast<QLineEdit*>(f) || qobject_cast<QTextEdit*>(f) || qobject_cast<QPlainTextEdit*>(f)
           || qobject_cast<QAbstractSpinBox*>(f);
}

namespace {

int mnemonicKey(const QString& Text)
{
    const QKeySequence seq = QKeySequence::mnemonic(Text);
    return seq.isEmpty() ? 0 : seq[0].key();
}

} // namespace

bool TFrame_FormulWindow::forwardMnemonic(int Key)
{
    if (!m_ControlBarManager)
        return false;
    for (TUniversalForm* tool : m_ControlBarManager->ToolWindows()) {
        TForm_UniversalForm* form = tool->Form();
        if (!form || !form->isVisible() || !form->isEnabled())
            continue;
        for (QLabel* label : form->findChildren<QLabel*>())
            if (label->buddy() && label->isVisible() && label->buddy()->isEnabled() && mnemonicKey(label->text()) == Key) {
                // The box stays the window's focus when the window shows itself again.
                form->FocusControl = label->buddy();
                label->buddy()->setFocus(Qt::ShortcutFocusReason);
                form->activateWindow();
                // The window may take the focus only later, with another reason.
                if (label->buddy() == m_Fields)
                    l_FieldsEnter(Qt::ShortcutFocusReason);
                return true;
            }
        for (QMenuBar* bar : form->findChildren<QMenuBar*>())
            for (QAction* item : bar->actions())
                if (item->isVisible() && item->isEnabled() && mnemonicKey(item->text()) == Key) {
                    form->activateWindow();
                    bar->setActiveAction(item);
                    return true;
                }
    }
    return false;
}

namespace {

// A key pressed while the field box's list is down: a number is typed into the box, not
// searched for in the list ("6" stays 6); the list shows the entry that fits. Enter
// takes the typed number; Up and Down move in the list, whose entry becomes the text.
// True when the key was used.
bool fieldListKey(QComboBox* Box, QKeyEvent* Key, const std::function<void()>& Choose)
{
    QLineEdit* edit = Box->lineEdit();
    if (!edit || (Key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    switch (Key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Box->hidePopup();
        Choose();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        QTimer::singleShot(0, Box, [box = QPointer<QComboBox>(Box)] {
            if (box && box->view()->isVisible() && box->view()->currentIndex().isValid())
                box->lineEdit()->setText(box->view()->currentIndex().data().toString());
        });
        return false;
    default:
        break;
    }
    const bool typing = Key->key() == Qt::Key_Backspace || Key->key() == Qt::Key_Delete
                        || Key->key() == Qt::Key_Left || Key->key() == Qt::Key_Right
                        || (!Key->text().isEmpty() && Key->text().at(0).isPrint());
    if (!typing)
        return false;
    QKeyEvent copy(Key->type(), Key->key(), Key->modifiers(), Key->text(), Key->isAutoRepeat(), ushort(Key->count()));
    QCoreApplication::sendEvent(edit, &copy);
    const int exact = Box->findText(edit->text());
    const int shown = exact >= 0 ? exact : Box->findText(edit->text(), Qt::MatchStartsWith);
    if (shown >= 0)
        Box->view()->setCurrentIndex(Box->model()->index(shown, Box->modelColumn()));
    else
        Box->view()->clearSelection();
    return true;
}

} // namespace

bool TFrame_FormulWindow::eventFilter(QObject* Watched, QEvent* Event)
{
    // The list would take Enter before the key itself comes, opening the entry it shows
    // ("60" for a typed "6"): the key is left to come, and then takes the number typed.
    if (Event->type() == QEvent::ShortcutOverride && Watched == m_Fields->view() && m_Fields->view()->isVisible()) {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Event->accept();
            return true;
        }
    }
    if (Event->type() == QEvent::KeyPress && Watched == m_Fields->view() && m_Fields->view()->isVisible()
        && fieldListKey(m_Fields, static_cast<QKeyEvent*>(Event), [this] {
               m_FieldBoxText = m_Fields->currentText();
               GoToChosenField();
           }))
        return true;
    if (Watched == m_IconWindow->viewport()
        && (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonRelease)) {
        auto* mouse = static_cast<QMouseEvent*>(Event);
        if (mouse->button() == Qt::LeftButton) {
            if (Event->type() == QEvent::MouseButtonPress)
                m_IconPress = mouse->position().toPoint();
            else if ((mouse->position().toPoint() - m_IconPress).manhattanLength() <= 3)
                IconWindowMouseUp(mouse->position().toPoint());
        }
    }
    if (Event->type() == QEvent::FocusOut && Watched == m_Fields && !m_Fields->view()->isVisible()
        && static_cast<QFocusEvent*>(Event)->reason() != Qt::PopupFocusReason
        && m_Fields->currentText() != m_FieldBoxText) {
        m_FieldBoxText = m_Fields->currentText();
        QTimer::singleShot(0, this, [this] { GoToChosenField(); });
    }
    if (Event->type() == QEvent::FocusIn && Watched == m_Fields)
        l_FieldsEnter(static_cast<QFocusEvent*>(Event)->reason());
    if ((Watched == m_IconPanel || Watched == m_IconWindow)
        && (Event->type() == QEvent::Resize || Event->type() == QEvent::Show))
        UpdateThumbnails();
    if (Event->type() == QEvent::Show && Watched == m_Scale->view())
        l_ScaleDropDown();
    if (Event->type() == QEvent::WindowTitleChange && Watched == window())
        UpdateIconsWindowCaption();
    if (Event->type() == QEvent::LocaleChange && Watched == window() && window() != this)
        LocaleChanged();
    // Cut, copy, paste, select-all and undo of an edit control win over any
    // command that shares their keys, except Ctrl+A while the adder is offered:
    // then the field editor's key opens the adder.
    if (Event->type() == QEvent::ShortcutOverride && focusInEdit() && Watched == QApplication::focusWidget()
        && isAncestorOf(QApplication::focusWidget())) {
        auto* key = static_cast<QKeyEvent*>(Event);
        if (key->modifiers() == Qt::ControlModifier && key->key() == Qt::Key_A
            && Command(u"menu_OpenAdder"_s)->isEnabled()) {
            Event->ignore();
            return true;
        }
        if (key->modifiers() == Qt::ControlModifier
            && (key->key() == Qt::Key_X || key->key() == Qt::Key_C || key->key() == Qt::Key_A
                || key->key() == Qt::Key_V || key->key() == Qt::Key_Z)) {
            Event->accept();
            return false;
        }
    }
    if (Event->type() != QEvent::KeyPress || !isVisible() || window() != QApplication::activeWindow())
        return QWidget::eventFilter(Watched, Event);
    auto* key = static_cast<QKeyEvent*>(Event);
    const auto mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    QWidget* target = qobject_cast<QWidget*>(Watched);
    // One key reaches the filter once per widget on its way up; only the first counts.
    if (!target || target != QApplication::focusWidget())
        return QWidget::eventFilter(Watched, Event);
    if (key->key() == Qt::Key_Tab && mods == Qt::NoModifier && m_Fields->isAncestorOf(target)) {
        m_Fields->hidePopup();
        if (m_Fields->currentText() != m_FieldBoxText) {
            m_FieldBoxText = m_Fields->currentText();
            GoToChosenField();
            return true;
        }
        return QWidget::eventFilter(Watched, Event);
    }
    if (m_Fields->isAncestorOf(target) && l_FieldsKeyPress(key->key()))
        return true;
    if (mods == Qt::AltModifier && forwardMnemonic(key->key()))
        return true;
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && (mods & Qt::ControlModifier)) {
        SelectNextTab(!(mods & Qt::ShiftModifier) && key->key() == Qt::Key_Tab);
        return true;
    }
    if (mods == Qt::ControlModifier && key->key() >= Qt::Key_1 && key->key() <= Qt::Key_9 && isEnabled()) {
        if (m_ActiveView)
            m_ActiveView->ScrollToPage(key->key() - Qt::Key_0);
        SyncPageCombo();
        return true;
    }
    if (key->key() == Qt::Key_F1 && Command(u"menu_HelpToDoc1"_s)->isEnabled()) {
        // Taken here, so that the window's context help does not open a second page.
        Command(u"menu_HelpToDoc1"_s)->trigger();
        return true;
    }
    return QWidget::eventFilter(Watched, Event);
}

// --- Field editing ------------------------------------------------------------------------------------------------

TFormulEditManager* TFrame_FormulWindow::EditManagerOf(const TFormulScrollBox* View) const
{
    const auto it = m_Managers.find(View);
    return it == m_Managers.end() ? nullptr : it->second.get();
}

void TFrame_FormulWindow::createEditManager(TFormulScrollBox* View, TFormulData* Data)
{
    auto manager = std::make_unique<TFormulEditManager>(this);
    TFormulEditManager* m = manager.get();
    m->SetFormulData(Data);
    m->SetFormulScrollBox(View);
    m->SetEnterTab(false);
    m->OnChange = [this](TFormulEditManager* S) { EditorChanged(S); };
    m->OnChangeValue = [this](TFormulEditManager* S) { EditorValueChanged(S); };
    m->OnBeforeOpenEditor = [this](TFormulEditManager* S, TFormulPanel*, TFormulField* F, const QRect& R,
                                   QWidget*& Control) { BeforeOpenEditor(S, F, R, Control); };
    m->OnAdderFieldExec = [this](TFormulEditManager*, TFormulField* F, bool& Handled) { AdderFieldExec(F, Handled); };
    m->OnNoteFieldExec = [this](TFormulEditManager*, TFormulField* F, bool& Handled) { NoteFieldExec(F, Handled); };
    m->OnReadOnlyQuery = [this](TFormulEditManager* S, bool& RO) { EditorReadOnlyQuery(S, RO); };
    m->OnFieldReadOnlyQuery = [this](TFormulEditManager* S, TFormulField* F, bool& RO, bool Silent) {
        FieldReadOnlyQuery(S, F, RO, Silent);
    };
    m->OnGetFieldFunction = [this](TFormulEditManager*, TFormulField* F, void*& Proc) {
        Proc = nullptr;
        TCustomFormulCalc* calc = F ? m_Controller->CalcManager().CalcOfField(F) : nullptr;
        if (calc && calc->GetFieldProc(F->Symbol(), F->SubSymbol()))
            Proc = calc;
    };
    m->OnFieldFunctionExec = [this](TFormulEditManager*, TFormulField* F, bool& Result) {
        if (F && F->FormulData())
            m_Controller->PostDeferredCommand(4, F->FormulData()->ID(), F->Symbol(), F->SubSymbol());
        Result = true;
    };
    m->OnGetFieldSelectList = [this](TFormulEditManager* S, TFormulField* F, TSelectList*& List) {
        GetFieldSelectList(S, F, List);
    };
    m->OnFieldSelectListExec = [this](TFormulEditManager* S, TFormulField* F, bool& Handled) {
        TCustomFormulCalc* calc = F ? m_Controller->CalcManager().CalcOfField(F) : nullptr;
        const TFormulInfoProc proc = calc ? FormulInfoProcList().FindProc(F->FormulData()->FormSymbol()) : nullptr;
        if (proc && !proc(122, this, calc, F, S).IsNil())
            Handled = true;
    };
    m->OnGetToolbarbuttons = [this](TFormulEditManager* S, TFormulField* F, TToolbarButtons& Mask) {
        Mask = GetToolbarButtons(S, F);
    };
    m->OnFieldLockExec = [this](TFormulEditManager* S, TFormulField* F, bool& Handled) { FieldLockExec(S, F, Handled); };
    m->OnFieldHelpExec = [this](TFormulEditManager*, TFormulField* F, bool& Result) {
        Result = true;
        if (F && F->FormulData() && !F->HelpTopic().isEmpty())
            ShowDocumentHelp(this, F->FormulData()->HelpFileName(), F->FormulData()->HelpIndexPage(), F->HelpTopic());
    };
    m_Managers[View] = std::move(manager);
}

bool TFrame_FormulWindow::EditorOpen() const
{
    return m_ActiveManager && m_ActiveManager->IsEditorVisible() && m_ActiveManager->Editor();
}

TFormulField* TFrame_FormulWindow::CurrentField() const
{
    return m_ActiveManager ? m_ActiveManager->GetCurrentField() : nullptr;
}

bool TFrame_FormulWindow::IsFieldLocked(const TFormulField* Field) const
{
    return Field && (Field->CalcBlocked() || !Field->AdderData().isEmpty());
}

void TFrame_FormulWindow::EditorChanged(TFormulEditManager* Sender)
{
    if (Sender != m_ActiveManager)
        return;
    SyncFieldCombo();
    ScheduleMenuUpdate(false);
    UpdateFieldBalloon();
}

void TFrame_FormulWindow::EditorValueChanged(TFormulEditManager* Sender)
{
    TFormulField* changed = Sender ? Sender->LastChangedField() : nullptr;
    // A printed set loses its print dates only once a value really differs from
    // what it held when the user agreed to edit it.
    TFormulData* data = changed ? changed->FormulData() : nullptr;
    if (const auto it = data ? m_EditPrinted.find(data->ID()) : m_EditPrinted.end();
        it != m_EditPrinted.end() && it->second != valuesOf(*data)) {
        std::set<TFormulData*> set;
        collectSet(data, set);
        for (TFormulData* d : set)
            m_EditPrinted.erase(d->ID());
        data->SetPrintedDeep(true, false);
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_Controller->EditorValueChanged(changed);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        m_ErrPanel->RefreshErrors();
        throw;
    }
    QApplication::restoreOverrideCursor();
    m_ErrPanel->RefreshErrors();
    RefreshTabCaptions();
    ScheduleMenuUpdate(false);
}

void TFrame_FormulWindow::BeforeOpenEditor(TFormulEditManager* Sender, TFormulField* Field, const QRect& R,
                                           QWidget*& Control)
{
    try {
        TFormulField* field = Field && Field->LinkedTo() ? Field->LinkedTo() : Field;
        TCustomFormulCalc* calc = field ? m_Controller->CalcManager().CalcOfField(field) : nullptr;
        if (!calc || !field->FormulData())
            return;
        if (const TFormulInfoProc proc = FormulInfoProcList().FindProc(field->FormulData()->FormSymbol())) {
            if (const TFormulInfoAnswer answer = proc(1, this, calc, field, Sender); answer.Frame) {
                Control = answer.Frame;
                return;
            }
        }
        // Every module has a frame procedure, but most fields get no frame of
        // their own: their sub-fields are still reached through the generated one.
        TFormulScrollBox* view = Sender && Sender->FormulScrollBox() ? Sender->FormulScrollBox() : m_ActiveView.data();
        if (field->LinkedFieldCount() > 0 && view)
            Control = TFrame_FormulField::Create<TFrame_AutoField>(view, calc, field, R, Sender);
    } catch (...) {
        // The ordinary editor takes the field.
    }
}

void TFrame_FormulWindow::EditorReadOnlyQuery(TFormulEditManager* Sender, bool& ReadOnly)
{
    TFormulData* doc = Sender ? Sender->FormulData() : nullptr;
    if (ReadOnly || !doc)
        return;
    ReadOnly = m_ReadOnly || doc->ReadOnly();
    if (ReadOnly || m_EditPrinted.count(doc->ID()))
        return;
    bool ask = false;
    QString text;
    if (doc->IsPrintedDeep(false)) {
        ask = true;
        text = u"Niektóre dokumenty w zestawie zostały już wydrukowane. Czy edytować ten dokument co może zmienić ich "
               u"zawartość ?"_s;
    } else if (doc->IsPrinted()) {
        ask = true;
        text = u"Ten dokument został już wydrukowany ! Czy ma być ponownie edytowany ?"_s;
    }
    if (!ask)
        return;
    if (!askYes(text)) {
        ReadOnly = true;
        return;
    }
    std::set<TFormulData*> set;
    collectSet(doc, set);
    for (TFormulData* d : set)
        m_EditPrinted[d->ID()] = valuesOf(*d);
}

void TFrame_FormulWindow::FieldReadOnlyQuery(TFormulEditManager*, TFormulField* Field, bool& ReadOnly, bool Silent)
{
    if (!Field)
        return;
    if (m_ReadOnly || (Field->FormulData() && Field->FormulData()->ReadOnly())) {
        ReadOnly = true;
        if (!Silent)
            Questions::message(u"Formularz jest tylko do odczytu."_s, kCaption, Questions::Kind::Error);
        return;
    }
    // As for the mouse, which opens no box the form marks read-only: the keys change none.
    if (Field->ReadOnly() && Field->LinkedFieldCount() == 0)
        ReadOnly = true;
    if (Field->CalcBlocked()) {
        ReadOnly = true;
        if (!Silent)
            if (QWidget* focus = QApplication::focusWidget())
                QToolTip::showText(focus->mapToGlobal(QPoint(0, focus->height())),
                                   u"<b>UWAGA !</b><br>Pole jest zablokowane. Aby edytować to pole usuń odblokuj "
                                   u"obliczenia pola."_s,
                                   focus, QRect(), 5000);
    }
    if (!Field->AdderData().isEmpty()) {
        ReadOnly = true;
        if (!Silent
            && Questions::ask(u"To pole zawiera dane wprowadzone w sumatorze i nie jest dostępne do bezpośredniej "
                              u"edycji. Czy otworzyć sumator ?"_s,
                              kCaption, Button::Yes | Button::No, Button::Yes, Questions::Kind::Information)
                   == Button::Yes)
            m_Controller->PostDeferredCommand(5, Field->FormulData() ? Field->FormulData()->ID() : QString(),
                                              Field->Symbol(), Field->SubSymbol());
    }
}

void TFrame_FormulWindow::GetFieldSelectList(TFormulEditManager* Sender, TFormulField* Field, TSelectList*& List)
{
    TCustomFormulCalc* calc = Field ? m_Controller->CalcManager().CalcOfField(Field) : nullptr;
    if (!calc || !List)
        return;
    const TFormulInfoProc proc =
        Field->FormulData() ? FormulInfoProcList().FindProc(Field->FormulData()->FormSymbol()) : nullptr;
    if (proc && !proc(22, this, calc, Field, Sender).IsNil()) {
        List->Clear();
        List->Items.Add(u"ok"_s);
        return;
    }
    if (!calc->FillChoiceList(Field->Symbol(), Field->SubSymbol(), List))
        List->Clear();
}

std::uint16_t TFrame_FormulWindow::GetToolbarButtons(TFormulEditManager* Sender, TFormulField* Field)
{
    TToolbarButtons mask = 0;
    if (!Field || !Sender)
        return mask;
    if (Sender->GetFieldFunction(Field))
        mask |= ToolbarButton(tbFieldFunction);
    if (Sender->GetSelectList(Field))
        mask |= ToolbarButton(tbSelectList);
    if (!Field->HelpTopic().isEmpty())
        mask |= ToolbarButton(tbHelp);
    if (Field->Kind() == 4 && !Field->CalcBlocked() && !m_ReadOnly)
        mask |= ToolbarButton(tbCalendar);
    if (Field->CalcBlocked() && !m_ReadOnly)
        mask |= ToolbarButton(tbFieldLock);
    if (!Field->AdderData().isEmpty())
        mask |= ToolbarButton(tbAdder);
    if (!Field->Note().isEmpty())
        mask |= ToolbarButton(tbNote);
    return mask;
}

void TFrame_FormulWindow::FieldLockExec(TFormulEditManager* Sender, TFormulField* Field, bool& Handled)
{
    Handled = true;
    if (!Field)
        return;
    if (Questions::ask(u"To pole ma zablokowane obliczenia. Czy odblokować ?"_s, u"Pytanie ?"_s,
                       Button::Yes | Button::No, Button::No, Questions::Kind::Question)
        != Button::Yes)
        return;
    Field->SetCalcBlocked(false);
    m_Controller->CalcManager().RecalcAll(nullptr, false, m_Controller->CalcAllErrors(), nullptr, true, false);
    if (Sender && Sender->Editor())
        Sender->Editor()->SetReadOnly(IsFieldLocked(Field));
    m_Controller->AddUndo(Command(u"menu_SetNoCalc"_s)->text() + u' ' + Field->GetNumberText());
    ScheduleMenuUpdate(false);
    if (Sender && Sender->IsEditorVisible())
        m_Controller->PostDeferredCommand(10);
}

void TFrame_FormulWindow::menu_StopEditClick()
{
    if (m_ActiveManager)
        m_ActiveManager->StopEdit();
    if (m_ActiveView && m_ActiveView->isVisible())
        m_ActiveView->setFocus();
}

void TFrame_FormulWindow::SetFieldCommandHook(std::function<TFieldCommand(const TFormulField* Field)> Hook)
{
    m_FieldCommandHook = std::move(Hook);
    m_ErrPanel->RefreshLater();
}

TFrame_FormulWindow::TFieldCommand TFrame_FormulWindow::FieldCommand(const TFormulField* Field) const
{
    TFieldCommand found = Field && m_FieldCommandHook ? m_FieldCommandHook(Field) : TFieldCommand{};
    if (!found.Command || !found.Command->isEnabled())
        return {};
    return found;
}

void TFrame_FormulWindow::GoToErrorField(TFormulField* Field)
{
    TFormulData* data = Field ? Field->FormulData() : nullptr;
    if (!data || !ShowDocument(data))
        return;
    // Once the click that asked for it is over: the command may close the documents and
    // rebuild the panel whose line was clicked.
    if (const TFieldCommand elsewhere = FieldCommand(Field); elsewhere.Command) {
        QTimer::singleShot(0, elsewhere.Command.data(), &QAction::trigger);
        return;
    }
    try {
        for (auto it = m_Managers.rbegin(); it != m_Managers.rend(); ++it) {
            TFormulEditManager* m = it->second.get();
            if (m->FormulData() == data && ActivateView(m->FormulScrollBox()))
                m->GoToField(Field->Symbol(), Field->SubSymbol());
        }
    } catch (...) {
        // A jump that fails leaves the user where the click was.
    }
}

void TFrame_FormulWindow::UpdateErrorPanel()
{
    m_Timer1->stop();
    QPointer<QWidget> focus = QApplication::focusWidget();
    if (m_ErrPanel->ListBox()->count() > 0) {
        if (m_ErrPanel->isHidden()) {
            // A hidden splitter child comes back at its size hint, which for the
            // panel is nothing: it gets the room it had, out of the view's share.
            m_ErrPanel->show();
            QList<int> sizes = m_Splitter1->sizes();
            const int total = sizes.value(0) + sizes.value(1);
            if (total > 0) {
                const int h = std::clamp(m_ErrPanelHeight, kMinErrPanelHeight, std::max(kMinErrPanelHeight, total / 2));
                m_Splitter1->setSizes({total - h, h});
            } else {
                m_ErrPanel->resize(m_ErrPanel->width(), m_ErrPanelHeight);
            }
        }
    } else {
        m_ErrPanel->hide();
    }
    KeepErrorPanelOnScreen();
    if (focus)
        focus->setFocus();
    if (m_ErrPanel->ErrorsChanged())
        m_ErrPanel->Blink();
    m_ErrPanel->SaveErrors();
}

void TFrame_FormulWindow::KeepErrorPanelOnScreen()
{
    QWidget* form = window();
    if (m_ErrPanel->ListBox()->count() == 0 || m_ErrPanel->isHidden() || !form->isVisible() || !form->screen())
        return;
    const QRect work = form->screen()->availableGeometry();
    const QPoint middle = m_ErrPanel->mapToGlobal(QPoint(m_ErrPanel->width() / 2, m_ErrPanel->height() / 2));
    const int below = middle.y() - work.top();
    if (below <= work.height())
        return;
    const int over = below - work.height();
    const QRect frame = form->frameGeometry();
    const int room = frame.top() - work.top();
    if (over < room) {
        form->move(frame.left(), frame.top() - over);
        return;
    }
    form->move(frame.left(), work.top());
    const int shorter = over - std::max(0, room);
    form->resize(form->width(), std::max(form->minimumHeight(), form->height() - shorter));
}

void TFrame_FormulWindow::AdderFieldExec(TFormulField* Field, bool& Handled)
{
    if (!Field || !EditorOpen())
        return;
    TFormulEditor* editor = m_ActiveManager->Editor();
    QPointer<QWidget> focus = QApplication::focusWidget();
    TForm_AdderGrid adder(window());
    adder.SetEditor(editor);
    adder.SetField(Field);
    QString name = DataFileName();
    if (name.isEmpty())
        name = ::DefaultDataFileName;
    if (name.isEmpty())
        name = MakeDataFileName();
    adder.SetDocumentCaption(u"%1 z: %2"_s.arg(Field->FormulData() ? Field->FormulData()->GetCaption(true) : QString(),
                                                name));
    adder.SetReadOnly(Field->CalcBlocked() || m_ReadOnly);
    if (adder.exec() == QDialog::Accepted && !m_ReadOnly && EditorOpen()) {
        editor = m_ActiveManager->Editor();
        editor->SetModified(true);
        // The adder's own lock would refuse the total it hands over.
        const int lock = Field->LockCount();
        Field->SetLockCount(lock - 1);
        try {
            editor->StoreValue(Field, adder.FormatValue(adder.Sum()), editor->Control());
        } catch (...) {
            Field->SetLockCount(lock);
            throw;
        }
        Field->SetLockCount(lock);
        editor->SetReadOnly(IsFieldLocked(Field));
        m_Controller->PostDeferredCommand(10);
        if (focus)
            focus->setFocus();
    }
    Handled = true;
}

void TFrame_FormulWindow::NoteFieldExec(TFormulField* Field, bool& Handled)
{
    Handled = true;
    if (!m_ActiveDocument)
        return;
    QPointer<QWidget> focus = QApplication::focusWidget();
    TForm_Notes notes(window());
    notes.SetFormulData(m_ActiveDocument);
    if (EditorOpen())
        notes.SetEditor(m_ActiveManager->Editor());
    notes.SetAllNotesView(Field == nullptr);
    notes.SetField(Field);
    notes.SetReadOnly(m_ReadOnly);
    if (notes.exec() != QDialog::Accepted || m_ReadOnly)
        return;
    if (EditorOpen()) {
        m_ActiveManager->Editor()->SetModified(true);
        m_Controller->PostDeferredCommand(10);
    }
    if (focus)
        focus->setFocus();
    m_Controller->AddUndo(Command(u"menu_Notes"_s)->text());
    ScheduleMenuUpdate(false);
}

void TFrame_FormulWindow::menu_OpenAdderClick()
{
    QAction* item = Command(u"menu_OpenAdder"_s);
    if (!item->isEnabled() || !EditorOpen())
        return;
    bool handled = false;
    AdderFieldExec(CurrentField(), handled);
    ScheduleMenuUpdate(false);
}

void TFrame_FormulWindow::menu_SetNoCalcClick(bool Checked)
{
    QAction* item = Command(u"menu_SetNoCalc"_s);
    TFormulField* field = CurrentField();
    if (!(item->isVisible() || item->isEnabled()) || !field)
        return;
    // What was typed and not yet stored goes in first: the lock keeps it.
    if (Checked && EditorOpen() && m_ActiveManager->IsModified() && !m_ActiveManager->CommitIfModified())
        return;
    field = CurrentField();
    if (!field)
        return;
    item->setChecked(Checked);
    field->SetCalcBlocked(Checked);
    if (EditorOpen())
        m_ActiveManager->Editor()->SetReadOnly(IsFieldLocked(field));
    if (!Checked)
        m_Controller->CalcManager().RecalcAll(nullptr, false, m_Controller->CalcAllErrors(), nullptr, true, false);
    m_Controller->AddUndo(item->text() + u' ' + field->GetNumberText());
    ScheduleMenuUpdate(false);
    if (EditorOpen())
        m_Controller->PostDeferredCommand(10);
    UpdateFieldBalloon();
}

void TFrame_FormulWindow::btn_lockClick()
{
    QAction* item = Command(u"menu_SetNoCalc"_s);
    menu_SetNoCalcClick(!item->isChecked());
    FocusView();
}

void TFrame_FormulWindow::menu_NotesClick()
{
    if (!Command(u"menu_Notes"_s)->isEnabled())
        return;
    bool handled = false;
    NoteFieldExec(EditorOpen() ? CurrentField() : nullptr, handled);
    ScheduleMenuUpdate(false);
    FocusView();
}

void TFrame_FormulWindow::IconWindowMouseUp(QPoint P)
{
    FocusView();
    if (!m_ActiveView)
        return;
    const int half = m_IconWindow->DistancePanels() / 2;
    const bool across = m_IconWindow->Style() == fsbs_Horz;
    TFormulPanel* thumb = m_IconWindow->PanelAtPoint(P, across ? half : 0, across ? 0 : half);
    TFormulPanel* page = thumb ? m_ActiveView->FindPanelByPage(thumb->ActivePage()) : nullptr;
    if (!page)
        return;
    QPoint units = thumb->UnrotatePoint(P - QPoint(thumb->Left(), thumb->Top()));
    thumb->GetScaler()->DeviceToUnitsPoint(units, true);
    TScaler* scaler = page->GetScaler();
    const QPoint size = page->UnrotatePoint(QPoint(page->Width(), page->Height()));
    const double w = std::abs(scaler->DeviceToUnits(size.x(), true, true));
    const double h = std::abs(scaler->DeviceToUnits(size.y(), false, true));
    // The spot is pulled a tenth away from the page's centre, so that what lies
    // near an edge does not end at the edge of the view.
    QPoint target(int(std::lround(1.1 * units.x() - (1.1 * w - w) / 2)),
                  int(std::lround(1.1 * units.y() - (1.1 * h - h) / 2)));
    scaler->UnitsToDevicePoint(target, true);
    m_ActiveView->ScrollToPoint(page, target, 1);
    UpdateThumbnails();
    SyncPageCombo();
    scaler->UnitsToDevicePoint(units, true);
    const QPoint spot(std::clamp(units.x(), 0, page->Width()), std::clamp(units.y(), 0, page->Height()));
    QToolTip::showText(m_ActiveView->viewport()->mapToGlobal(QPoint(page->Left(), page->Top()) + spot),
                       u"Tutaj"_s, m_ActiveView, QRect(), 1000);
}

void TFrame_FormulWindow::SetFieldsHints(bool Value)
{
    m_FieldsHints = Value;
    UpdateFieldBalloon();
}

void TFrame_FormulWindow::ResetFieldBalloon()
{
    m_FieldBalloon->hide();
    m_FieldBalloonTimer->stop();
    m_BalloonControl = nullptr;
    m_BalloonText.clear();
    UpdateFieldBalloon();
}

void TFrame_FormulWindow::UpdateFieldBalloon()
{
    if (!m_ActiveManager)
        return;
    auto hide = [this] {
        m_FieldBalloon->hide();
        m_FieldBalloonTimer->stop();
    };
    QWidget* control = EditorOpen() ? m_ActiveManager->Editor()->Control() : nullptr;
    if (!m_FieldsHints || !control || !m_ActiveView) {
        hide();
        return;
    }
    const QRect bounds(control->mapTo(m_ActiveView->viewport(), QPoint(0, 0)), control->size());
    if ((bounds & m_ActiveView->viewport()->rect()).isEmpty()) {
        hide();
        return;
    }
    TFormulField* field = m_ActiveManager->GetEditedField();
    if (const TSourceElement* e = field ? field->SourceElement() : nullptr;
        e && field->FormulData() && (e->Symbol != field->Symbol() || e->SubSymbol != field->SubSymbol()))
        if (TFormulField* described = field->FormulData()->FindField(e->Symbol, e->SubSymbol))
            field = described;
    const QString text = field ? field->GetHint() : QString();
    if (text.isEmpty()) {
        hide();
        return;
    }
    if (control != m_BalloonControl || text != m_BalloonText) {
        m_FieldBalloon->hide();
        m_FieldBalloonTimer->start();
    }
    m_BalloonControl = control;
    m_BalloonText = text;
}

// --- Data exchange ------------------------------------------------------------------------------------------

std::optional<QString> TFrame_FormulWindow::chooseFile(const TFrameFileRequest& Request)
{
    if (OnChooseFile)
        return OnChooseFile(Request);
    QFileDialog dialog(window(), Request.Title, Request.Folder, QtFilter(Request.Filter));
    if (Request.Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (!Request.DefaultExt.isEmpty())
        dialog.setDefaultSuffix(Request.DefaultExt);
    if (!Request.FileName.isEmpty())
        dialog.selectFile(Request.FileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void TFrame_FormulWindow::menu_ExportClipboardClick()
{
    if (!m_ActiveDocument)
        return;
    // Written straight from the documents: a copy on the clipboard is no save of the
    // set, so no after-save step runs and no changed mark moves.
    QGuiApplication::clipboard()->setText(SetToClipboardText(SavingOrder()));
    ScheduleMenuUpdate(false);
    Questions::message(u"Export do schowka został wykonany !"_s, u"Informacja"_s, Questions::Kind::Information);
}

void TFrame_FormulWindow::menu_ImportClipboardClick()
{
    if (QuerySaveChanges(*this) == 2)
        return;
    TStringList lines;
    const TClipboardSet check = ClipboardTextToSet(QGuiApplication::clipboard()->text(), lines);
    if (check != TClipboardSet::Ok) {
        Questions::message(ClipboardSetMessage(check), kCaption, Questions::Kind::Information);
        return;
    }
    const TWaitCursor wait;
    m_Controller->LoadDataFile(QString(), false, &lines, false, true, true);
    afterSetReplaced();
}

void TFrame_FormulWindow::afterSetReplaced()
{
    m_FormulData1->SetTitle(u"Nowy dokument"_s);
    m_Controller->StructureChanged();
    // The history belongs to the set that went: its steps would bring back documents
    // this set does not have.
    m_Controller->ClearUndo();
    UpdateErrorPanel();
    ScheduleMenuUpdate(false);
}

int TFrame_FormulWindow::ImportFormSetsText(const TStringList& Lines, bool Show, bool Calc)
{
    return m_Controller->ImportFormSetsText(Lines, Show, Calc);
}

void TFrame_FormulWindow::menu_CopyDataClick()
{
    if (!m_ActiveDocument)
        return;
    QGuiApplication::clipboard()->setText(DocumentDataText(*m_ActiveDocument));
    ScheduleMenuUpdate(false);
}

void TFrame_FormulWindow::menu_PasteDataClick()
{
    TFormulData* doc = m_ActiveDocument;
    const QString text = QGuiApplication::clipboard()->text();
    if (!doc || text.isEmpty())
        return;
    TStringList all;
    all.SetText(text);
    const QStringList lines = all.ToStringList();
    const TPasteText check = CheckPasteText(lines);
    if (check != TPasteText::Ok) {
        Questions::message(PasteTextMessage(check), u"Wklej ze schowka..."_s, Questions::Kind::Error);
        return;
    }
    const QString docId = doc->ID();
    TStringList names;
    doc->GetFieldNames(names);
    const QStringList fieldList = names.ToStringList();
    TForm_PasteData dialog(window());
    dialog.SetFieldList(fieldList.join(u"\r\n"_s));
    if (!fieldList.isEmpty()) {
        TFormulField* edited = EditorOpen() ? m_ActiveManager->GetEditedField() : nullptr;
        dialog.SelectField(edited ? (edited->NumberText().isEmpty() ? edited->Symbol() : edited->NumberText())
                                  : fieldList.constFirst());
    }
    dialog.SetDataText(lines.join(u"\r\n"_s));
    const bool ok = OnPasteDialog ? OnPasteDialog(dialog) : dialog.exec() == QDialog::Accepted;
    // The document may have gone while the dialog was open.
    doc = m_Controller->FindByID(docId);
    if (!doc)
        return;
    if (ok) {
        QString selected;
        dialog.GetSelectedText(selected);
        TStringList chosen;
        chosen.SetText(selected);
        QString start;
        dialog.GetStartField(start);
        // Without a chosen field the lines go from the first field of the list.
        const int from = std::max(0, int(fieldList.indexOf(start)));
        // The list shows the fields' numbers; the text names a field by the key its data use.
        QStringList keys;
        for (const QString& name : fieldList) {
            const TFormulField* f = doc->Fields().FindByNumberText(name);
            if (!f)
                f = doc->Fields().FindByFullSymbol(name);
            keys << (f ? f->GetNumberText() : name);
        }
        PasteIntoDocument(*doc, PasteLines(chosen.ToStringList(), dialog.GetPasteWithoutNumbers(), keys, from));
        if (!m_Controller->CalcManager().CalcOfData(doc))
            return;
        const TWaitCursor wait;
        m_Controller->CalculateDocument(doc, nullptr);
        m_ErrPanel->RefreshErrors();
        m_Controller->RefreshDocuments(true);
    }
    m_Controller->AddUndo(Command(u"menu_PasteData"_s)->text());
    ScheduleMenuUpdate(false);
}

void TFrame_FormulWindow::menu_ImpFormulQORClick()
{
    if (QuerySaveChanges(*this) == 2)
        return;
    TFrameFileRequest request;
    request.Title = u"Import formularzy z Formularzy QOR."_s;
    request.Folder = GetDocumentsDir(true);
    request.Filter = u"Plik eksportowy programu Zefo'XXXX|*.PIT|Wszystkie pliki|*.*"_s;
    const std::optional<QString> file = chooseFile(request);
    if (!file || file->isEmpty())
        return;
    int result = -1;
    try {
        TStringList lines;
        lines.LoadTextFromFile(*file);
        const TWaitCursor wait;
        result = ImportFormSetsText(lines, true, false);
    } catch (const EQORError& e) {
        Questions::message(e.text(), kCaption, Questions::Kind::Error);
    }
    if (result > 0)
        afterSetReplaced();
    else
        Questions::message(u"Plik %1 ma nieznany format lub jest uszkodzony"_s.arg(*file), kCaption,
                           Questions::Kind::Warning);
    Questions::message(u"Import został zakończony !"_s, u"Informacja"_s, Questions::Kind::Information);
}

void TFrame_FormulWindow::menu_ExpFormulQORClick()
{
    if (!m_ActiveDocument)
        return;
    TFrameFileRequest request;
    request.Title = u"Export do formularzy QOR"_s;
    request.Filter = u"Plik dla Formularzy QOR|*.PIT|Wszystkie pliki|*.*"_s;
    request.DefaultExt = u"PIT"_s;
    request.Save = true;
    request.Folder = GetDocumentsDir(true);
    request.FileName = QFileInfo(ProposedExportFile(u"PIT"_s)).fileName();
    const std::optional<QString> file = chooseFile(request);
    if (!file || file->isEmpty())
        return;
    TStringList lines;
    // A text that could not be written is no export: nothing goes to the file.
    if (ExportFormSetsText(m_ActiveDocument, lines) != 1) {
        Questions::message(u"Eksport do: \"%1\" nie został wykonany!"_s.arg(*file), kCaption, Questions::Kind::Error);
        return;
    }
    try {
        lines.SaveToFile(*file, FileAccess::OwnerOnly);
    } catch (const EQORError& e) {
        Questions::message(e.text(), kCaption, Questions::Kind::Error);
        return;
    }
    Questions::message(u"Eksport do: \"%1\" został wykonany!"_s.arg(*file), u"Informacja"_s,
                       Questions::Kind::Information);
}

bool ReportMailHandOver(int Result)
{
    if (Result != 0)
        Questions::message(u"Nie udało się przekazać wiadomości do programu pocztowego."_s, u"UWAGA !"_s,
                           Questions::Kind::Warning);
    return Result == 0;
}

void TFrame_FormulWindow::m_mailWithDataClick()
{
    if (OnMailWithData) {
        OnMailWithData(this);
        return;
    }
    if (!m_ActiveDocument)
        return;
    QString name = QFileInfo(::DefaultDataFileName).fileName();
    if (name.isEmpty())
        name = MakeDataFileName();
    const QString path = WriteMailCopy(name, u"Formularz"_s);
    if (path.isEmpty())
        return;
    ReportMailHandOver(SendMapiMail(
        QString(), QString(), u"Formularz(e)"_s, nullptr, true, u'"' + path + u'"',
        u"To jest list zawierający plik z danymi formularza, który może być otwarty przy pomocy programu \""_s
            + ProductApplicationTitle() + u'"'));
}

namespace {

// A file named after the set in a fresh private folder, kept until the program ends:
// the mail program reads it after the hand-off returns. A name made of the taxpayers'
// names may hold a dot ("J. Kowalski"): only the extension Ext itself is replaced.
QString mailFilePath(QString Name, const QString& Fallback, const QString& Ext)
{
    Name = ReplaceFileNameChars(Name, u'_').trimmed();
    if (Name.endsWith(Ext, Qt::CaseInsensitive))
        Name.chop(Ext.size());
    if (Name.isEmpty())
        Name = Fallback;
    const QString folder = PrivateTempDir::newFilePath(u"mail-"_s);
    if (!QDir().mkpath(folder))
        return QString();
    return QDir(folder).filePath(Name + Ext);
}

}   // namespace

QString TFrame_FormulWindow::WriteMailCopy(const QString& Name, const QString& Fallback)
{
    try {
        const QString path = mailFilePath(Name, Fallback, u'.' + DataFileDefaultExt());
        if (path.isEmpty() || WriteDataFile(path, SavingOrder(), false, false, false) != TDataFileWriteResult::Saved)
            return QString();
        return path;
    } catch (const std::exception& e) {
        Questions::message(ExceptionMessageText(e), kCaption, Questions::Kind::Error);
        return QString();
    }
}

std::vector<TFormulData*> TFrame_FormulWindow::TabDocuments() const
{
    std::vector<TFormulData*> out;
    for (int i = 0; i < TabCount(); ++i)
        if (TFormulData* d = TabDocument(i))
            out.push_back(d);
    return out;
}

void TFrame_FormulWindow::m_mailPDFClick()
{
    const auto& exportForMail = DocumentExportsHook().ExportToPDFForMail;
    if (!exportForMail || !m_ActiveDocument || m_ActiveDocument->GetPageCount() < 1)
        return;
    QString name = QFileInfo(::DefaultDataFileName).completeBaseName();
    if (name.isEmpty())
        name = MakeDataFileName();
    QString path = mailFilePath(name, u"Formularz"_s, u".PDF"_s);
    if (path.isEmpty())
        return;
    QWidget* parent = m_ActiveView ? m_ActiveView->parentWidget() : this;
    if (!exportForMail(m_ActiveDocument, parent, TabDocuments(), path))
        return;
    ReportMailHandOver(SendMapiMail(QString(), QString(), u"Formularz(e) w PDF"_s, nullptr, true, u'"' + path + u'"',
                                    u"To jest list wysłany przez użytkownika programu \""_s + ProductApplicationTitle()
                                        + u"\" z plikiem PDF zawierającym formularze, "_s
                                        + u"który może być otwarty m.in. przy pomocy programu Acrobat Reader."_s));
}

void TFrame_FormulWindow::menu_PrintClick()
{
    TFormulData* doc = m_ActiveDocument;
    if (!doc)
        return;
    if (TCustomFormulCalc* calc = m_Controller->CalcManager().CalcOfData(doc)) {
        const bool changed = doc->Changed();
        m_Controller->CalcManager().BeginRecalc();
        calc->Calculate(TCalcSender(static_cast<QObject*>(this)), false, true, true, false);
        m_Controller->CalcManager().EndRecalc();
        doc->SetChanged(changed);
        m_ErrPanel->RefreshErrors();
        UpdateErrorPanel();
    }
    bool printed = true;
    if (OnPrint)
        OnPrint(this, printed);
    if (!printed)
        return;
    if (!m_Controller->CheckBeforeOutput()) {
        KeepErrorPanelOnScreen();
        return;
    }
    if (PrintWindowHook().Show)
        PrintWindowHook().Show(this, doc);
}

bool TFrame_FormulWindow::PrintWindowCanClose()
{
    return !PrintWindowHook().CanClose || PrintWindowHook().CanClose(this);
}

QString TFrame_FormulWindow::ProposedExportFile(const QString& Extension)
{
    // The documents folder and the set's own name, as a save of the set proposes.
    QString name = DataFileName();
    if (name.isEmpty())
        name = DefaultDataFileName();
    if (name.isEmpty())
        name = MakeDataFileName();
    if (name.isEmpty())
        return QString();
    const QString folder = GetDocumentsDir(true);
    const QString file = QFileInfo(name).completeBaseName() + u'.' + Extension;
    return folder.isEmpty() ? file : QDir(folder).filePath(file);
}

void TFrame_FormulWindow::menu_exportPDFClick()
{
    const auto& exportToPDF = DocumentExportsHook().ExportToPDF;
    if (!exportToPDF || !m_ActiveDocument || m_ActiveDocument->GetPageCount() < 1)
        return;
    exportToPDF(m_ActiveDocument, m_ActiveView ? m_ActiveView->parentWidget() : this, TabDocuments(),
                ProposedExportFile(u"PDF"_s));
}

void TFrame_FormulWindow::menu_ExportEMFClick()
{
    const auto& exportToEMF = DocumentExportsHook().ExportToEMF;
    if (!exportToEMF || !m_ActiveDocument || m_ActiveDocument->GetPageCount() < 1)
        return;
    exportToEMF(m_ActiveDocument, m_ActiveView ? m_ActiveView->parentWidget() : this, TabDocuments(),
                ProposedExportFile(u"EMF"_s));
}

// --- Other commands ------------------------------------------------------------------------------------------

bool TFrame_FormulWindow::OpenDataFile(const QString& FileName, bool NoQuestion)
{
    const bool ok = m_Controller->OpenDataFile(FileName, NoQuestion);
    m_FormulData1->SetTitle(FileName.endsWith(u".AFDef"_s, Qt::CaseInsensitive) ? u"Nowy dokument"_s : FileName);
    m_ErrPanel->RefreshErrors();
    UpdateErrorPanel();
    ScheduleMenuUpdate(false);
    return ok;
}

bool TFrame_FormulWindow::OpenDataFileByDialog()
{
    if (!EditorsCanClose() || QuerySaveChanges(*this) == 2)
        return false;
    TFrameFileRequest request;
    request.Title = u"Wybierz dane do wczytania"_s;
    request.Folder = GetDocumentsDir(true);
    request.Filter = DataFileDialogFilter();
    request.DefaultExt = DataFileDefaultExt();
    const std::optional<QString> file = chooseFile(request);
    if (!file || file->isEmpty())
        return false;
    m_Controller->SetCalcAllErrors(false);
    return OpenDataFile(*file, false);
}

void TFrame_FormulWindow::RefreshRecentFiles()
{
    m_MenuHistory->AddPathPrefix(GetDocumentsDir(false));
    m_MenuHistory->AddPathPrefix(GetDefinitionsDir(false));
    m_MenuHistory->UpdateMenu();
}

void TFrame_FormulWindow::MenuHistory1HistClick(const QString& Entry)
{
    if (!Entry.isEmpty())
        OpenDataFile(Entry, false);
}

void TFrame_FormulWindow::MenuHistory1AllHistClick()
{
    if (!EditorsCanClose() || QuerySaveChanges(*this) == 2)
        return;
    QString entry;
    if (m_MenuHistory->ShowAllHistory(entry) && !entry.isEmpty())
        OpenDataFile(entry, false);
}

QWidget* TFrame_FormulWindow::OpenNewWindow()
{
    TForm_FormWindow* form = FormWindowClass ? FormWindowClass() : nullptr;
    if (!form)
        return nullptr;
    DoOpenNewWindow(form);
    form->show();
    return form;
}

void TFrame_FormulWindow::DoOpenNewWindow(QWidget* Form)
{
    if (OnOpenNewWindow)
        OnOpenNewWindow(this, Form);
}

void TFrame_FormulWindow::DoLoadFileError(const QString& FileName)
{
    if (OnLoadFileError)
        OnLoadFileError(this, FileName);
}

void TFrame_FormulWindow::ApplyParamsToAllWindows()
{
    ApplyFontParams();
    for (TFrame_FormulWindow* frame : std::vector<TFrame_FormulWindow*>(FormulWindowList()))
        frame->ApplyParams();
}

void TFrame_FormulWindow::ApplyParams()
{
    RefreshTabCaptions();
    ScheduleMenuUpdate(false);
    if (QLayout* l = layout())
        l->invalidate();
    const double aspect = paramDouble(u"AspectRatio"_s, 100);
    FormulAspectRatio = aspect > 0 ? aspect : 100;
    if (m_ActiveView)
        m_ActiveView->ResetScalers();
    m_IconWindow->ResetScalers();
    UpdateThumbnails();
    FillScaleList();
    if (OnParamsUse)
        OnParamsUse(this);
}

void TFrame_FormulWindow::ApplyFontParams()
{
    QFont font = this->font();
    if (param(u"FontName"_s).isValid())
        font.setFamily(SettingsFontFamily(param(u"FontName"_s).toString()));
    const int size = paramInt(u"FontSize"_s);
    if (size > 0)
        font.setPointSize(std::min(size, 72));
    if (param(u"FontStyle"_s).isValid()) {
        const int style = paramInt(u"FontStyle"_s);
        font.setBold(style & 1);
        font.setItalic(style & 2);
        font.setUnderline(style & 4);
        font.setStrikeOut(style & 8);
    }
    setFont(font);
    // The bands are held to the old font's height, and their contents no longer fit in
    // it: each takes the height its contents now ask for before the rows are laid out.
    if (m_ControlBar)
        for (QWidget* band : m_ControlBar->Bands()) {
            band->setMinimumHeight(0);
            band->setMaximumHeight(QWIDGETSIZE_MAX);
            band->resize(band->width(), band->sizeHint().height());
            if (QLayout* layout = band->layout()) {
                layout->invalidate();
                layout->activate();
            }
        }
    RelayoutControlBar(m_ControlBar);
}

QWidget* TFrame_FormulWindow::FocusedEdit() const
{
    QWidget* f = QApplication::focusWidget();
    return f && focusInEdit() && window()->isAncestorOf(f) ? f : nullptr;
}

namespace {

QLineEdit* lineEditOf(QWidget* W)
{
    if (auto* e = qobject_cast<QLineEdit*>(W))
        return e;
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(W))
        return spin->findChild<QLineEdit*>();
    return nullptr;
}

}   // namespace

void TFrame_FormulWindow::menu_EditClick()
{
    const QStringList names{u"menu_Undo"_s, u"menu_Cut"_s, u"menu_Copy"_s,
                            u"menu_Paste"_s, u"menu_Del"_s, u"menu_SelectAll"_s};
    for (const QString& n : names)
        Command(n)->setEnabled(false);
    QWidget* edit = FocusedEdit();
    if (!edit)
        return;
    bool hasText = false;
    bool selection = false;
    bool canUndo = false;
    if (QLineEdit* e = lineEditOf(edit)) {
        hasText = !e->text().isEmpty();
        selection = e->hasSelectedText();
        canUndo = e->isUndoAvailable();
    } else if (auto* t = qobject_cast<QPlainTextEdit*>(edit)) {
        hasText = !t->document()->isEmpty();
        selection = t->textCursor().hasSelection();
        canUndo = t->document()->isUndoAvailable();
    } else if (auto* t = qobject_cast<QTextEdit*>(edit)) {
        hasText = !t->document()->isEmpty();
        selection = t->textCursor().hasSelection();
        canUndo = t->document()->isUndoAvailable();
    }
    Command(u"menu_SelectAll"_s)->setEnabled(hasText);
    for (const QString& n : {u"menu_Cut"_s, u"menu_Del"_s, u"menu_Copy"_s})
        Command(n)->setEnabled(selection);
    Command(u"menu_Paste"_s)->setEnabled(QGuiApplication::clipboard()->mimeData()
                                         && QGuiApplication::clipboard()->mimeData()->hasText());
    Command(u"menu_Undo"_s)->setEnabled(canUndo);
}

void TFrame_FormulWindow::editCommand(const QString& Name)
{
    QWidget* edit = FocusedEdit();
    if (!edit)
        return;
    if (QLineEdit* e = lineEditOf(edit)) {
        if (Name == u"menu_Undo"_s)
            e->undo();
        else if (Name == u"menu_Cut"_s)
            e->cut();
        else if (Name == u"menu_Copy"_s)
            e->copy();
        else if (Name == u"menu_Paste"_s)
            e->paste();
        else if (Name == u"menu_Del"_s)
            e->del();
        else if (Name == u"menu_SelectAll"_s)
            e->selectAll();
        return;
    }
    auto run = [&Name](auto* t) {
        if (Name == u"menu_Undo"_s)
            t->undo();
        else if (Name == u"menu_Cut"_s)
            t->cut();
        else if (Name == u"menu_Copy"_s)
            t->copy();
        else if (Name == u"menu_Paste"_s)
            t->paste();
        else if (Name == u"menu_Del"_s)
            t->textCursor().removeSelectedText();
        else if (Name == u"menu_SelectAll"_s)
            t->selectAll();
    };
    if (auto* t = qobject_cast<QPlainTextEdit*>(edit))
        run(t);
    else if (auto* t = qobject_cast<QTextEdit*>(edit))
        run(t);
}

void TFrame_FormulWindow::FormulMenuPopup(QMenu* Menu)
{
    Menu->clear();
    auto copyItem = [Menu](QAction* Item) {
        if (Item->isSeparator()) {
            Menu->addSeparator();
            return;
        }
        QAction* a = Menu->addAction(Item->icon(), Item->text());
        a->setVisible(Item->isVisible());
        a->setEnabled(Item->isEnabled());
        a->setCheckable(Item->isCheckable());
        a->setChecked(Item->isChecked());
        a->setStatusTip(Item->statusTip());
        if (Item->menu())
            a->setMenu(Item->menu());
        else
            QObject::connect(a, &QAction::triggered, Item, [Item] { Item->trigger(); });
    };
    QWidget* edit = FocusedEdit();
    // The click that opened the menu gave the page the focus; the open field editor
    // is still the edit control the user works in, and gets the focus back.
    if (!edit && EditorOpen() && m_ActiveManager->Editor()->Control()) {
        QWidget* control = m_ActiveManager->Editor()->Control();
        if (control->isVisible() && (qobject_cast<QLineEdit*>(control) || qobject_cast<QPlainTextEdit*>(control)
                                     || qobject_cast<QTextEdit*>(control))) {
            control->setFocus(Qt::PopupFocusReason);
            edit = FocusedEdit();
        }
    }
    if (edit) {
        bool readOnly = false;
        if (QLineEdit* e = lineEditOf(edit))
            readOnly = e->isReadOnly();
        else if (auto* t = qobject_cast<QPlainTextEdit*>(edit))
            readOnly = t->isReadOnly();
        else if (auto* t = qobject_cast<QTextEdit*>(edit))
            readOnly = t->isReadOnly();
        QWidget* control = EditorOpen() ? m_ActiveManager->Editor()->Control() : nullptr;
        if (!readOnly && control && (edit == control || control->isAncestorOf(edit))) {
            const TFormulField* f = CurrentField();
            readOnly = f && (f->CalcBlocked() || f->ReadOnly());
        }
        menu_EditClick();
        for (const QString& n : {u"menu_Cut"_s, u"menu_Paste"_s, u"menu_Del"_s})
            if (readOnly)
                Command(n)->setEnabled(false);
        if (auto* editMenu = findChild<QMenu*>(u"menu_Edit"_s))
            for (QAction* item : editMenu->actions())
                copyItem(item);
        Menu->addSeparator();
    }
    if (auto* docMenu = findChild<QMenu*>(u"menu_Doc"_s))
        for (QAction* item : docMenu->actions())
            copyItem(item);
}

void TFrame_FormulWindow::ClearWindowMenu()
{
    for (QAction* a : std::as_const(m_WindowMenuItems))
        delete a;
    m_WindowMenuItems.clear();
}

void TFrame_FormulWindow::FillWindowMenu()
{
    auto* view = findChild<QMenu*>(u"m_View"_s);
    if (!view || view->actions().isEmpty())
        return;
    ClearWindowMenu();
    auto add = [this, view](const QString& Caption, int Tag) {
        auto* a = new QAction(Caption, this);
        if (Tag >= 0) {
            a->setData(Tag);
            connect(a, &QAction::triggered, this, [this, a] { WindowMenuItemClick(a); });
        } else {
            a->setSeparator(true);
        }
        view->addAction(a);
        m_WindowMenuItems << a;
        return a;
    };
    const std::vector<TFrame_FormulWindow*>& frames = FormulWindowList();
    if (frames.size() > 1) {
        add(QString(), -1);
        for (size_t i = 0; i < frames.size(); ++i) {
            QWidget* form = frames[i]->window();
            if (form && form != frames[i])
                add(form->windowTitle(), 10000 + int(i));
        }
    }
    add(QString(), -1);
    for (int i = 0; i < TabCount(); ++i) {
        QAction* a = add(m_TabControl->tabText(i), i + 1);
        a->setCheckable(true);
        a->setChecked(i == TabIndex());
    }
}

void TFrame_FormulWindow::WindowMenuItemClick(QAction* Item)
{
    const int tag = Item ? Item->data().toInt() : 0;
    if (tag <= 0)
        return;
    if (tag < 10000) {
        if (tag - 1 >= TabCount())
            return;
        {
            const QSignalBlocker block(m_TabControl);
            m_TabControl->setCurrentIndex(tag - 1);
        }
        TabControlChange();
        return;
    }
    const std::vector<TFrame_FormulWindow*>& frames = FormulWindowList();
    const size_t i = size_t(tag - 10000);
    if (i >= frames.size())
        return;
    QWidget* form = frames[i]->window();
    form->show();
    if (form->isMinimized())
        form->showNormal();
    form->raise();
    form->activateWindow();
}

void TFrame_FormulWindow::m_HideClick()
{
    m_StatusBar->hide();
    ApliParams()->SetParam(u"StatBarHide"_s, true);
    ScheduleMenuUpdate(false);
}

void TFrame_FormulWindow::ShowDefinitionHelp(const QString& DefinitionName, QWidget* Owner)
{
    if (!Owner)
        Owner = this;
    QString symbol = DefinitionName;
    if (symbol.endsWith(u".AFDef"_s, Qt::CaseInsensitive))
        symbol.chop(6);
    for (TFormulData* d : DocumentList())
        if (d->FormSymbol().compare(DefinitionName, Qt::CaseInsensitive) == 0
            || d->FormSymbol().compare(symbol, Qt::CaseInsensitive) == 0) {
            ShowDocumentHelp(Owner, d->HelpFileName(), d->HelpIndexPage(), QString());
            return;
        }
    const TWaitCursor wait;
    TFormulData temporary;
    const QString file = DefinitionName.contains(u'.') ? DefinitionName : DefinitionName + u".AFDef"_s;
    if (m_Controller->ReadDefinitionInto(file, temporary))
        ShowDocumentHelp(Owner, temporary.HelpFileName(), temporary.HelpIndexPage(), QString());
}

void TFrame_FormulWindow::LocaleChanged()
{
    // Numbers and dates are written in the program's own fixed form, so nothing is
    // read from the system; the values are applied again all the same.
    for (TFormulData* d : DocumentList())
        d->RevalidateFields();
    RepaintViews();
}

void TFrame_FormulWindow::RepaintViews()
{
    for (const QPointer<TFormulScrollBox>& v : m_AllViews)
        if (v)
            v->viewport()->update();
}
