/*
 * Shows the program settings in one shared dialog, which the openers reuse for as long as it stays
 * open. While being built, the dialog runs the registered page factories; a page either puts
 * itself on a tab or gets one here, and its sections join the same list behind it. Applying walks
 * that list, saves the parameters and then runs the callback set by whoever opened the dialog
 * last. Closing by any button drops the shared pointer and deletes the dialog, so the next opening
 * builds its pages anew.
 */
#include "options/ApliParams_Form.h"
#include "foundation/UCommand.h"

#include <QApplication>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <exception>
#include <vector>

#include "formview/UFormulScrollBox.h"
#include "foundation/UApliParams.h"
#include "foundation/UQORUtils.h"
#include "foundation/controls/UPlacement.h"
#include "platform/QORError.h"
#include "platform/Questions.h"
#include "docwindow/FormulWindow_Frame.h"
#include "docwindow/UMainFormFormul.h"

using namespace Qt::StringLiterals;

namespace {
// A QPointer, so it turns null by itself when the dialog is destroyed some other way than through
// done, for example together with its owner window.
QPointer<TForm_ApliParams>& dialog()
{
    static QPointer<TForm_ApliParams> d;
    return d;
}

// The owner window: the active window when there is one, else the main window.
QWidget* ownerWindow()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return QORApplication().MainForm();
}

void reportApplyError(const std::exception& E)
{
    Questions::message(ExceptionMessageText(E), u"UWAGA !"_s, Questions::Kind::Error);
}

TForm_ApliParams* makeDialog()
{
    // The pointer is set only after the constructor has returned. Pages made inside it must
    // therefore reach the dialog through their owner, because ApliParamsDialog() still gives none
    // at that time.
    if (!dialog())
        dialog() = new TForm_ApliParams(ownerWindow());
    return dialog();
}
}   // namespace

// ---- Pages

TForm_ApliParams* ParamsDialogOf(const TParamsFrame* Frame)
{
    // The climb starts at the parent, so from a section it passes through the page before it meets
    // the dialog. A null Frame gives null.
    for (QObject* o = Frame ? Frame->parent() : nullptr; o; o = o->parent())
        if (auto* d = qobject_cast<TForm_ApliParams*>(o))
            return d;
    return nullptr;
}

// Frame needs its object name before this call, as the tab's name is derived from it:
// "Frame_DictParams" gives "Frame_DictParams_Tab".
void AddParamsPage(TForm_ApliParams* Dialog, TParamsFrame* Frame, const QString& Caption)
{
    if (!Dialog || !Frame)
        return;
    Dialog->AppendPage(Frame);
    auto* sheet = new QWidget;
    sheet->setObjectName(Frame->objectName() + u"_Tab"_s);
    auto* layout = new QVBoxLayout(sheet);
    // The layout makes Frame a child of the sheet, so from here on the sheet owns it and
    // SelectPage has to look for pages inside the tabs.
    layout->addWidget(Frame);
    Dialog->PageControl->addTab(sheet, Caption);
}

// ---- The dialog

TForm_ApliParams::TForm_ApliParams(QWidget* Owner) : TQORForm(Owner)
{
    setObjectName(u"Form_ApliParams"_s);
    setWindowTitle(u"Właściwości programu"_s);
    auto* layout = new QVBoxLayout(this);
    PageControl = new TParamsPageControl(this);
    PageControl->setObjectName(u"PageControl"_s);
    layout->addWidget(PageControl, 1);
    p_bottom = new QWidget(this);
    p_bottom->setObjectName(u"p_bottom"_s);
    auto* buttons = new QHBoxLayout(p_bottom);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch(1);
    const auto button = [&](const QString& Name, const QString& Text) {
        auto* b = new QPushButton(Text, p_bottom);
        b->setObjectName(Name);
        // With autoDefault on, a focused button would take the Enter key over from OK.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    b_OK = button(u"b_OK"_s, u"OK"_s);
    b_OK->setDefault(true);
    b_Use = button(u"b_Use"_s, u"Zastosuj"_s);
    b_Cancel = button(u"b_Cancel"_s, u"Anuluj"_s);
    layout->addWidget(p_bottom);
    connectCommand(b_OK, &QPushButton::clicked, this, &TForm_ApliParams::b_OKClick);
    connectCommand(b_Use, &QPushButton::clicked, this, &TForm_ApliParams::b_UseClick);
    connectCommand(b_Cancel, &QPushButton::clicked, this, &TForm_ApliParams::b_CancelClick);
    // Comes last because the pages made there add their tabs to PageControl.
    FormCreate();
}

TForm_ApliParams::~TForm_ApliParams() = default;

void TForm_ApliParams::FormCreate()
{
    FormStorage1 = new TFormStorage(this);
    FormStorage1->setObjectName(u"FormStorage1"_s);
    FormStorage1->SetUseRegistry(true);
    FormStorage1->SetIniFileName(ApliParams()->GetKeyPath());
    FormStorage1->SetIniSection(u"ParamsForm\\"_s);
    FormStorage1->SetOptions(fpPosition);
    FormStorage1->SetStoredProps({u"PageControl.TabIndex"_s});
    FormStorage1->Loaded();
    // A page registered while the dialog is being made is taken next time.
    const std::vector<TRegisteredParamsPage> registered = RegisteredParamsPages();
    // Copied like the pages: the loops hold references into both vectors, and a registration
    // during the loop could otherwise leave them dangling.
    const std::vector<TRegisteredParamsSection> added = RegisteredParamsSections();
    for (const TRegisteredParamsPage& page : registered) {
        TParamsFrame* frame = page.Make(this);
        if (!frame)
            continue;
        // A page that called AddParamsPage in its own constructor, as TFrame_DictParams does, is
        // already listed. Any other gets a tab captioned with its class name.
        if (!m_Pages.contains(frame))
            AddParamsPage(this, frame, QString::fromLatin1(page.Class->className()));
        // Sections go in right after their page, so page P with sections S1 and S2, followed by
        // page Q, stores in the order P, S1, S2, Q.
        for (const TRegisteredParamsSection& section : added) {
            if (qstrcmp(section.PageClassName, page.Class->className()) != 0)
                continue;
            if (TParamsFrame* s = section.Make(frame)) {
                frame->AddSection(s);
                m_Pages.append(s);
            }
        }
    }
    // Wide enough for every tab caption at once.
    resize(sizeHint().expandedTo(QSize(600, 420)));
}

// Compares the exact class, so a derived page is not found by its base. Sections are in the list
// too, and a section's class opens the tab that holds it.
void TForm_ApliParams::SelectPage(const QMetaObject* PageClass)
{
    if (!PageClass)
        return;
    for (const QPointer<TParamsFrame>& page : m_Pages) {
        if (!page || page->metaObject() != PageClass)
            continue;
        for (int i = 0; i < PageControl->count(); ++i)
            if (PageControl->widget(i)->isAncestorOf(page)) {
                PageControl->setCurrentIndex(i);
                return;
            }
    }
}

void TForm_ApliParams::Apply()
{
    // Pages may change what another page stores ("Ogólne" applies at once), so the list is
    // walked as it stands.
    for (qsizetype i = 0; i < m_Pages.size(); ++i)
        if (TParamsFrame* page = m_Pages.at(i))
            page->OnUse();
    // The result is kept until the callback has run, so the windows follow the values now in
    // memory even when saving them failed.
    const bool saved = ApliParams()->Save(false);
    if (m_OnApply)
        m_OnApply(this);
    if (!saved)
        throw EQORError(u"Nie udało się zapisać ustawień programu."_s);
}

void TForm_ApliParams::b_UseClick()
{
    try {
        Apply();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        reportApplyError(e);
    }
}

void TForm_ApliParams::b_OKClick()
{
    // A failing page is told and the dialog stays, so that nothing is lost unseen.
    try {
        // Must finish before accept(), which through done drops the dialog along with whatever was
        // typed into its pages.
        Apply();
    } catch (const EAbort&) {
        return;
    } catch (const std::exception& e) {
        reportApplyError(e);
        return;
    }
    accept();
}

void TForm_ApliParams::b_CancelClick() { reject(); }

// accept() and reject() both end here. The pointer is cleared first, so an opening requested
// during the base call gets a new dialog, and only if it still points to this one. Deletion is
// deferred because the button's handler, and exec() when modal, are still running on this object.
void TForm_ApliParams::done(int Result)
{
    // Every opening shows the stored values afresh: the dialog goes with its pages.
    if (dialog() == this)
        dialog() = nullptr;
    TQORForm::done(Result);
    deleteLater();
}

TForm_ApliParams* ApliParamsDialog() { return dialog(); }

bool ShowParamsDialog(const QMetaObject* PageClass, TForm_ApliParams::TApplyCallback OnApply)
{
    TForm_ApliParams* d = makeDialog();
    // Replaces the callback of an earlier opener, also in a dialog that is already visible; its
    // next apply then serves this caller, who gets false at once.
    d->SetOnApply(std::move(OnApply));
    d->SelectPage(PageClass);
    if (d->isVisible()) {
        // Already shown without waiting: it is the one the user works in.
        d->raise();
        d->activateWindow();
        return false;
    }
    return d->exec() == QDialog::Accepted;
}

void ShowParamsDialogFor(TFrame_FormulWindow* Frame)
{
    TForm_ApliParams* d = makeDialog();
    // The dialog does not block the windows, so the frame may be closed before "Zastosuj" is
    // pressed. The guarded pointer is then null and the first open window stands in; with no
    // window left, only the repaint call remains.
    QPointer<TFrame_FormulWindow> frame = Frame;
    d->SetOnApply([frame](TForm_ApliParams*) {
        TFrame_FormulWindow* target = frame;
        if (!target && !FormulWindowList().empty())
            target = FormulWindowList().front();
        // The frame's own step sets the font of its own window only.
        for (TFrame_FormulWindow* each : FormulWindowList())
            each->ApplyFontParams();
        if (target)
            target->ApplyParamsToAllWindows();
        RepaintAllDocumentViews();
    });
    d->show();
    d->raise();
    d->activateWindow();
}

void RepaintAllDocumentViews()
{
    // The search goes through all levels below the frame. Labels are updated first so that the
    // repaint already shows them.
    for (TFrame_FormulWindow* frame : FormulWindowList())
        for (TFormulScrollBox* view : frame->findChildren<TFormulScrollBox*>()) {
            view->UpdateFieldLabels();
            view->RepaintPanels();
        }
}
