/*
 * Joins the print window to the document windows. The hooks filled by RegisterPrintWindow lead a
 * print request to OpenPrintWindow, which reuses the one shared window, or makes another while
 * that one prints. The form wraps the print frame: it hands the document down, asks before closing
 * and then hides instead of being destroyed. A print click stores the settings, hides the window
 * and runs the frame's job. Afterwards the window comes back, waits hidden for reuse or deletes
 * itself, depending on how the job ended and whether it is still the shared one.
 */
#include "printing/FormulPrint_Form.h"
#include "foundation/UCommand.h"
#include <algorithm>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "formengine/UFormulData.h"
#include "formview/AdderGrid_Form.h"
#include "formview/DocumentWindowHooks.h"
#include "foundation/UApliParams.h"
#include "foundation/controls/UPlacement.h"
#include "platform/HelpService.h"
#include "platform/Printers.h"
#include "printing/FormulPrint_Frame.h"
#include "printing/UPrintSettingMan.h"

using namespace Qt::StringLiterals;

// Returned by reference so that OpenPrintWindow can put a new window in it. The QPointer turns
// null by itself when the window is destroyed.
QPointer<TForm_FormulPrint>& FormulPrintWindow()
{
    static QPointer<TForm_FormulPrint> window;
    return window;
}

QList<TForm_FormulPrint*> PrintWindows()
{
    QList<TForm_FormulPrint*> list;
    if (FormulPrintWindow())
        list << FormulPrintWindow().data();
    // Finds the windows that lost their place in the shared pointer because they were printing
    // when another document was opened.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<TForm_FormulPrint*>(w); p && !list.contains(p))
            list << p;
    return list;
}

TForm_FormulPrint::TForm_FormulPrint(QWidget* Owner) : TQORForm(Owner, Qt::Window)
{
    setObjectName(u"Form_FormulPrint"_s);
    setWindowTitle(u"Wydruk"_s);
    resize(791, 678);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FormulPrint = new TFrame_FormulPrint(this);
    layout->addWidget(FormulPrint);
    connect(FormulPrint, &TFrame_FormulPrint::HideRequested, this, &QWidget::hide);
    // The window's own print buttons first store the settings and hide the window.
    for (QObject* button : {static_cast<QObject*>(FormulPrint->b_Print), static_cast<QObject*>(FormulPrint->b_Print2)})
        button->disconnect(FormulPrint);
    connectCommand(FormulPrint->b_Print, &QAbstractButton::clicked, this, [this] { FormulPrintb_PrintClick(); });
    connectCommand(FormulPrint->b_Print2, &QAbstractButton::clicked, this, [this] { FormulPrintb_PrintClick(); });
    // The window comes back where it was left.
    FormStorage2 = new TFormStorage(this);
    FormStorage2->setObjectName(u"FormStorage2"_s);
    FormStorage2->SetUseRegistry(true);
    FormStorage2->SetIniFileName(ApliParams()->GetKeyPath());
    FormStorage2->SetIniSection(u"PrintForm\\"_s);
    FormStorage2->Loaded();
}

TForm_FormulPrint::~TForm_FormulPrint()
{
    // The tool-bar manager goes first, while the form and its bars are still whole; the child
    // frame itself is destroyed only later, by the base class.
    FormulPrint->DropControlBarManager();
    if (FormulPrintWindow() == this)
        FormulPrintWindow() = nullptr;
}

TFormulData* TForm_FormulPrint::GetFormulData() const
{
    return FormulPrint->GetFormulData();
}

void TForm_FormulPrint::SetFormulData(TFormulData* Data)
{
    FormulPrint->SetFormulData(Data);
    UpdateCaption();
}

void TForm_FormulPrint::UpdateCaption()
{
    TFormulData* doc = GetFormulData();
    if (!doc)
        return;
    const auto& titleShowing = DocumentWindows().TitleShowing;
    if (!titleShowing)
        return;
    if (const std::optional<QString> title = titleShowing(doc))
        setWindowTitle(u"Wydruk: "_s + *title);
}

bool TForm_FormulPrint::FormCloseQuery()
{
    // A running print is asked about before the profile. Answer 1 keeps the window, 2 saves;
    // otherwise the changes are dropped and the flag cleared, so the next close does not ask
    // again.
    if (!FormulPrint->AskAbortPrint())
        return false;
    switch (FormulPrint->AskSaveProfile()) {
    case 1: return false;
    case 2: FormulPrint->SaveCurrentProfile(); return true;
    default: FormulPrint->Manager()->ResetChanged(false); return true;
    }
}

void TForm_FormulPrint::closeEvent(QCloseEvent* Event)
{
    if (!FormCloseQuery()) {
        Event->ignore();
        return;
    }
    Event->accept();
    hide();
}

void TForm_FormulPrint::reject()
{
    close();
}

void TForm_FormulPrint::showEvent(QShowEvent* Event)
{
    TQORForm::showEvent(Event);
    KeepFormOnScreen(this);
    FormulPrint->RelayoutPreview();
    if (FormulPrint->IsSimpleView())
        FormulPrint->b_Print2->setFocus();
    else
        FormulPrint->setFocus();
}

void TForm_FormulPrint::keyPressEvent(QKeyEvent* Event)
{
    if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) && FormulPrint->c_Pages->hasFocus()) {
        FormulPrint->b_PagesApply->click();
        return;
    }
    if (Event->key() == Qt::Key_P && (Event->modifiers() & Qt::ControlModifier)) {
        Command::Run([this] { FormulPrintb_PrintClick(); });
        return;
    }
    TQORForm::keyPressEvent(Event);
}

void TForm_FormulPrint::FormulPrintb_PrintClick()
{
    // The window can be destroyed while events are processed or the job runs, so what follows
    // looks at it only through this guarded pointer. TAfter does its work in a destructor and
    // therefore also when the job throws.
    QPointer<TForm_FormulPrint> self(this);
    FormulPrint->StoreSettings();
    // Without a printer the job only says so: the preview stays for the person to read on.
    if (Printers::Index() >= 0) {
        hide();
        QCoreApplication::processEvents();
    }
    struct TAfter {
        QPointer<TForm_FormulPrint>& Self;
        ~TAfter()
        {
            if (!Self)
                return;
            // Nothing printed: the preview comes back for another try.
            if (Self->FormulPrint->JobGivenUp() && Self->GetFormulData()) {
                Self->show();
                Self->raise();
            }
            if (FormulPrintWindow() == Self)
                Self->FormulPrint->StoreSettings();
            else if (!Self->isVisible())
                Self->deleteLater();
        }
    } after{self};
    FormulPrint->b_PrintClick();
}

TForm_FormulPrint* OpenPrintWindow(QWidget*, TFormulData* Data)
{
    if (!Data)
        return FormulPrintWindow();
    QPointer<TForm_FormulPrint>& window = FormulPrintWindow();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A printing window keeps its own document and finishes; the new window takes over the shared
    // pointer. The old one then finds in TAfter that it is no longer shared and deletes itself
    // once hidden.
    if (!window || window->FormulPrint->Printing())
        window = new TForm_FormulPrint;
    window->SetFormulData(Data);
    QApplication::restoreOverrideCursor();
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void RegisterPrintWindow()
{
    TPrintWindowHooks& hooks = PrintWindowHook();
    hooks.Show = [](QWidget* Window, TFormulData* Data) { OpenPrintWindow(Window, Data); };
    hooks.DocumentClosing = [](TFormulData* Data) {
        // Dropping the document also hides the window, through HideRequested. Printing windows are
        // passed over here; TakeDocument hands them the document itself.
        for (TForm_FormulPrint* w : PrintWindows())
            if (w->GetFormulData() == Data && !w->FormulPrint->Printing())
                w->SetFormulData(nullptr);
    };
    hooks.TakeDocument = [](std::unique_ptr<TFormulData>& Data) {
        for (TForm_FormulPrint* w : PrintWindows())
            if (Data && w->GetFormulData() == Data.get() && w->FormulPrint->Printing()) {
                // After the move Data is null, so the test in the loop keeps a second window from
                // being offered the same document.
                Data->SetDataList(nullptr);
                w->FormulPrint->TakeDocument(std::move(Data));
            }
    };
    hooks.CanClose = [](QWidget* Window) {
        for (TForm_FormulPrint* w : PrintWindows()) {
            if (w->FormulPrint->Printing() || !w->GetFormulData())
                continue;
            const auto& documents = DocumentWindows().Documents;
            const std::vector<TFormulData*> docs = documents ? documents(Window) : std::vector<TFormulData*>();
            // Only a visible window showing one of this document window's documents asks; a
            // refusal there stops the closing at once.
            if (std::find(docs.begin(), docs.end(), w->GetFormulData()) != docs.end() && w->isVisible()
                && !w->FormCloseQuery())
                return false;
        }
        return true;
    };
    AdderPrintProc() = [](QWidget* Owner, const QString& HTMLText) {
        if (HelpService().PrintText)
            HelpService().PrintText(Owner, HTMLText);
    };
}
