#include "docwindow/FormWindows_Form.h"
#include "foundation/UCommand.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

#include "formengine/UFormulCalcManager.h"
#include "formengine/UFormulData.h"
#include "foundation/TStringList.h"
#include "foundation/UApliParams.h"
#include "foundation/controls/UControlBarManager.h"
#include "foundation/controls/UQORToolBar.h"
#include "foundation/controls/UPlacement.h"
#include "foundation/UVersionInfo.h"
#include "docwindow/FormulWindow_Frame.h"
#include "formview/UFormulScrollBox.h"
#include "docwindow/UDataFile.h"
#include "docwindow/UFormulWindowController.h"
#include "docwindow/UMainFormFormul.h"
#include "docwindow/USaveSet.h"

using namespace Qt::StringLiterals;

TFormWindowClass FormWindowClass = &CreateFormWindow;

std::vector<TForm_FormWindow*>& FormWindowList()
{
    static std::vector<TForm_FormWindow*> list;
    return list;
}

std::function<void()>& LastFormWindowGoneHook()
{
    static std::function<void()> hook;
    return hook;
}

bool CloseProgramWindows()
{
    std::vector<QPointer<TForm_FormWindow>> windows(FormWindowList().begin(), FormWindowList().end());
    std::vector<TSaveSetHost*> asked;
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (*it)
            asked.push_back(&(*it)->Frame());
    if (!CanCloseWindows(asked))
        return false;
    // Each answered already: its own close asks no second time.
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        if (*it)
            (*it)->close();
    return true;
}

QRect FirstStartWindowGeometry(const QRect& Available, bool& Maximised)
{
    // An A4 page at 100 % with the thumbnails, the scroll bar and the frame.
    constexpr int kWidth = 1040, kMinHeight = 720;
    Maximised = Available.width() < kWidth || Available.height() < kMinHeight;
    if (Maximised)
        return Available;
    QRect r(0, 0, kWidth, Available.height() * 9 / 10);
    r.moveCenter(Available.center());
    return r;
}

namespace {
// Keys the form maps itself. Inside an edit control the frame lets cut, copy and
// select-all reach the control first.
const TCommandKey kFormKeys[]{{TCommandId::CalcDoc, u"Ctrl+O"},
                              {TCommandId::OpenAdder, u"Ctrl+A"},
                              {TCommandId::Notes, u"Ctrl+N"},
                              {TCommandId::Calendar, u"Ctrl+D"},
                              {TCommandId::ScriptEdit, u"F12"}};

void bindCommandKeys(TFrame_FormulWindow& Frame)
{
    for (const TCommandKey& key : kFormKeys)
        Frame.Command(key.Id)->setShortcut(QKeySequence(CommandText(key.Key)));
}
}   // namespace

TForm_FormWindow* CreateFormWindow()
{
    return new TForm_FormWindow;
}

TForm_FormWindow::TForm_FormWindow(QWidget* Owner) : TQORForm(Owner, Qt::Window)
{
    setObjectName(u"Form_FormWindow"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(u"Okno formularza"_s);
    m_DesignedCaption = windowTitle();
    resize(640, 440);
    FormWindowList().push_back(this);

    // The position only, under the program's settings key.
    auto* placement = new TFormPlacement(this);
    placement->setObjectName(u"FormStorage1"_s);
    placement->SetUseRegistry(true);
    placement->SetIniFileName(ApliParams()->GetKeyPath());
    placement->SetIniSection(u"MainForm\\"_s);
    placement->SetOptions(fpPosition);
    placement->Loaded();
    // Nothing stored yet (first start): a size that shows a page, not the designed one.
    if (!placement->HasStoredSize())
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            bool maximised = false;
            setGeometry(FirstStartWindowGeometry(screen->availableGeometry(), maximised));
            if (maximised)
                setWindowState(windowState() | Qt::WindowMaximized);
        }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_Frame = new TFrame_FormulWindow(this);
    layout->addWidget(m_Frame);
    m_Frame->ControlBarManager()->SetParentForm(this);
    m_Frame->OnChangeFormuls = [this](TFrame_FormulWindow*) { RefreshCaption(); };
    // No file is named over the empty page while a message about the file being read is shown.
    m_Frame->Controller().OnSetClosedForFile = [this](TFormulWindowController*) {
        m_TitleOfClosedSet = m_Frame->FormulData1().Title();
        m_Frame->FormulData1().SetTitle(QString());
        RefreshCaption();
    };
    m_Frame->Controller().OnSetGivenBack = [this](TFormulWindowController*) {
        m_Frame->FormulData1().SetTitle(m_TitleOfClosedSet);
        RefreshCaption();
    };
    // The status bar has a grip of its own in the same corner: the window's stands in
    // for it only while the bar is hidden, so the corner never holds two.
    keepOneSizeGrip();
    m_Frame->StatusBar()->installEventFilter(this);

    bindCommandKeys(*m_Frame);
    auto* files = new QAction(this);
    files->setObjectName(u"key_Files"_s);
    files->setShortcut(QKeySequence(u"Ctrl+X"_s));
    connectCommand(files, &QAction::triggered, this, [this] {
        if (auto* bar = m_Frame->findChild<QMenuBar*>(u"tb_Menu"_s))
            if (auto* menu = m_Frame->findChild<QMenu*>(u"menu_Files"_s))
                bar->setActiveAction(menu->menuAction());
    });
    addAction(files);
    connectCommand(m_Frame->Command(TCommandId::Exit), &QAction::triggered, this, [] { CloseProgramWindows(); });

    // The form's own handlers of these commands re-caption the window afterwards.
    using enum TCommandId;
    for (TCommandId id : {New, Open, Add, Save, SaveAs, CloseDoc, DocDelete, ImportClipboard})
        connectCommand(m_Frame->Command(id), &QAction::triggered, this, [this] { UpdateCaption(); }, Qt::QueuedConnection);
    UpdateCaption();
}


TForm_FormWindow::~TForm_FormWindow()
{
    m_Destroying = true;
    delete m_Frame;
    m_Frame = nullptr;
    auto& list = FormWindowList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    UpdateAllCaptions();
    if (list.empty() && LastFormWindowGoneHook())
        LastFormWindowGoneHook()();
}

void TForm_FormWindow::keepOneSizeGrip()
{
    setSizeGripEnabled(m_Frame->StatusBar()->isHidden());
}

bool TForm_FormWindow::eventFilter(QObject* Watched, QEvent* Event)
{
    // Not while the frame goes: its bar hides on the way.
    if (!m_Destroying && m_Frame && Watched == m_Frame->StatusBar()
        && (Event->type() == QEvent::ShowToParent || Event->type() == QEvent::HideToParent))
        keepOneSizeGrip();
    return TQORForm::eventFilter(Watched, Event);
}

void TForm_FormWindow::setVisible(bool Visible)
{
    // The stored tool-bar layout is put in before the window shows, not from its show
    // event: there it hid the shown bars and showed them all again.
    if (Visible && !isVisible() && m_Frame)
        m_Frame->ControlBarManager()->SetActive(true);
    TQORForm::setVisible(Visible);
}

void TForm_FormWindow::showEvent(QShowEvent* Event)
{
    TQORForm::showEvent(Event);
    m_Frame->LoadIconsSettings();
    if (!m_Shown) {
        m_Shown = true;
        firstShow();
    }
    m_Frame->ControlBarManager()->SetActive(true);
}

void TForm_FormWindow::firstShow()
{
    // The selected document gets its view and focus once the window is on the screen.
    QTimer::singleShot(0, this, GuardCommand([this] { m_Frame->TabControlChange(); }));
    m_Frame->DoChangeFormuls();
    TFormulCalcManager& calc = m_Frame->Controller().CalcManager();
    calc.SetState(1);
    calc.CheckAll(false);
    calc.SetState(0);
    m_Frame->SetSetChanged(false);
    m_Frame->Controller().ClearUndo();
    UpdateAllCaptions();
}

void TForm_FormWindow::changeEvent(QEvent* Event)
{
    TQORForm::changeEvent(Event);
    if (Event->type() != QEvent::ActivationChange || !isActiveWindow() || !m_Frame)
        return;
    // Coming back to the window, the keyboard goes where it was: into the page or its
    // editor, or into a box of the tool bars that had it (the field box after a message).
    QWidget* focus = focusWidget();
    const QWidget* view = m_Frame->ActiveView();
    if (focus && focus != this && focus->isVisible() && focus->isEnabled() && view && focus != view
        && !view->isAncestorOf(focus))
        return;
    m_Frame->FocusView();
}

void TForm_FormWindow::closeEvent(QCloseEvent* Event)
{
    // Closing runs as a command: an error on the way (a save, say) is told and the window stays.
    bool canClose = false;
    Command::Run([&] { canClose = CanCloseWindow(*m_Frame); });
    if (!canClose) {
        Event->ignore();
        return;
    }
    m_Frame->ControlBarManager()->SaveLayout();
    TQORForm::closeEvent(Event);
}

void TForm_FormWindow::keyPressEvent(QKeyEvent* Event)
{
    // A document window is no dialog: Esc does not close it.
    if (Event->key() == Qt::Key_Escape) {
        Event->accept();
        return;
    }
    TQORForm::keyPressEvent(Event);
}

void TForm_FormWindow::SetReadOnly(bool Value)
{
    m_ReadOnly = Value;
    m_Frame->SetReadOnly(Value);
    UpdateCaption();
}

void TForm_FormWindow::RefreshCaption()
{
    UpdateCaption();
}

void TForm_FormWindow::UpdateCaption()
{
    if (m_Destroying || !m_Frame)
        return;
    QString name = m_Frame->DataFileName();
    if (name.isEmpty())
        name = m_Frame->FormulData1().GetDescription(true);
    const QString ext = u"."_s + DataFileDefaultExt();
    if (name.endsWith(ext, Qt::CaseInsensitive))
        name.chop(ext.size());
    if (!name.isEmpty())
        name += u" - "_s;
    // The program's own file does not change while it runs: read once, not at every caption.
    static const QString fileProduct = TVersionInfo(QCoreApplication::applicationFilePath()).GetProductName();
    QString product = fileProduct;
    if (product.isEmpty())
        product = QCoreApplication::applicationName();
    name += product;
    const auto& frames = FormulWindowList();
    if (frames.size() > 1) {
        const auto at = std::find(frames.begin(), frames.end(), m_Frame);
        if (at != frames.end())
            name += u" ("_s + QString::number(int(at - frames.begin()) + 1) + u')';
    }
    if (m_ReadOnly)
        name += u" (Tylko do przeglądania)"_s;
    setWindowTitle(name);
    CaptionUpdated();
}

void TForm_FormWindow::UpdateAllCaptions()
{
    for (TForm_FormWindow* f : FormWindowList())
        f->UpdateCaption();
}

namespace {
// The command line's hold on a window that frees itself when the user closes it.
class TFormWindowLink : public TCommandLineWindow {
public:
    explicit TFormWindowLink(TForm_FormWindow* Form) : m_Form(Form) {}
    ~TFormWindowLink() override { delete m_Form.data(); }

    bool LoadDataFile(const QString& FileName, bool Add, TStringList* Lines, bool FromFile, bool Show, bool Calc,
                      TLoadBudget* Within) override
    {
        if (!m_Form)
            return false;
        bool ok = false;
        try {
            ok = m_Form->Frame().Controller().LoadDataFile(FileName, Add, Lines, FromFile, Show, Calc, false, Within);
        } catch (...) {
            // The documents read before a failing record stay open: their tabs get captions too.
            if (m_Form)
                m_Form->Frame().DoChangeFormuls();
            throw;
        }
        if (m_Form)
            m_Form->Frame().DoChangeFormuls();
        return ok;
    }
    void LoadDefinition(const QString& FileName, bool Add, bool Calc, bool Show) override
    {
        if (!m_Form)
            return;
        m_Form->Frame().Controller().LoadDefinition(FileName, nullptr, Add, Calc, Show);
        m_Form->Frame().DoChangeFormuls();
    }
    bool SaveAll(TStringList* Strings, bool WithEmpty, bool SysValues, bool ExtSymbols, bool KeepChanged) override
    {
        return m_Form && ::SaveAll(m_Form->Frame(), Strings, WithEmpty, SysValues, ExtSymbols, KeepChanged);
    }
    void Show() override
    {
        if (m_Form)
            m_Form->show();
    }
    bool CloseQuery() override { return !m_Form || CanCloseWindow(m_Form->Frame()); }

private:
    QPointer<TForm_FormWindow> m_Form;
};
}

std::unique_ptr<TCommandLineWindow> CreateDocumentWindow()
{
    TForm_FormWindow* form = FormWindowClass ? FormWindowClass() : nullptr;
    if (!form)
        return nullptr;
    return std::make_unique<TFormWindowLink>(form);
}
