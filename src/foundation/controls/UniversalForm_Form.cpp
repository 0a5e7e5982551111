/*
 * Floats a widget in its own tool window and later puts it back where it was. SwitchOn makes the
 * window, records the child's parent, bounds and visibility, moves the child in, places the window
 * and posts its showing. There are two ways back: SwitchOff, asked for by the program, and
 * WindowDestroying, run from the window's destructor. Both go through TakeForm, which cuts the
 * hooks between the two objects, and then ReturnChild.
 */
#include "foundation/controls/UniversalForm_Form.h"
#include "foundation/UCommand.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>

using namespace Qt::StringLiterals;

// --- TForm_UniversalForm --------------------------------------------------------------

TForm_UniversalForm::TForm_UniversalForm(QWidget* Owner)
    : TQORForm(Owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(u"Form_UniversalForm"_s);
    setAttribute(Qt::WA_DeleteOnClose);
}

TForm_UniversalForm::~TForm_UniversalForm()
{
    // Teardown can still cause resize or show events, and neither may reach the component now.
    OnResized = nullptr;
    OnShown = nullptr;
    // The hook is moved out before it runs because it leads to TakeForm, which clears
    // OnDestroying; called in place, the function would destroy itself while running.
    if (auto hook = std::move(OnDestroying)) {
        OnDestroying = nullptr;
        hook();
    }
}

void TForm_UniversalForm::PostShow()
{
    // Queued, so the window appears once control is back in the event loop. With this as the
    // context, the call is dropped if the window is deleted first.
    QMetaObject::invokeMethod(this, GuardCommand([this] { ShowNow(); }), Qt::QueuedConnection);
}

void TForm_UniversalForm::ShowNow()
{
    // The attribute is read when the window is shown, so it has to be set before show().
    setAttribute(Qt::WA_ShowWithoutActivating, ShowNoActivate || !FocusControl);
    show();
    if (!ShowNoActivate && FocusControl) {
        activateWindow();
        FocusControl->setFocus();
    }
}

void TForm_UniversalForm::showEvent(QShowEvent* Event)
{
    TQORForm::showEvent(Event);
    // Only a shown window knows its frame.
    if (OnShown)
        OnShown();
}

void TForm_UniversalForm::closeEvent(QCloseEvent* Event) { Event->accept(); }

void TForm_UniversalForm::resizeEvent(QResizeEvent* Event)
{
    TQORForm::resizeEvent(Event);
    if (OnResized)
        OnResized();
}

// --- TUniversalForm -------------------------------------------------------------------

TUniversalForm::TUniversalForm(QObject* Owner) : QObject(Owner) {}

TUniversalForm::~TUniversalForm()
{
    // The window's hooks capture this component, so they must be cut, and the child sent home,
    // before it goes.
    if (m_form)
        SwitchOff();
}

void TUniversalForm::SetActive(bool Value)
{
    // Setting true while already floating rebuilds the window, since SwitchOn first switches off
    // the old one.
    if (Value)
        SwitchOn();
    else if (m_active || m_form)
        SwitchOff();
}

void TUniversalForm::SetChildControl(QWidget* Value)
{
    // ReturnChild works on m_child, so the old control must be home before the pointer changes.
    // When inactive, the new control is just stored.
    const bool was = m_active;
    if (was)
        SwitchOff();
    m_child = Value;
    if (was)
        SwitchOn();
}

void TUniversalForm::SetParent(QWidget* Value)
{
    // The parent is used while SwitchOn builds the window, so a floating control is taken down and
    // floated again under the new one.
    const bool was = m_active;
    if (was)
        SwitchOff();
    m_parent = Value;
    if (was)
        SwitchOn();
}

void TUniversalForm::SetCaption(const QString& Value)
{
    m_caption = Value;
    if (m_form)
        m_form->setWindowTitle(Value);
}

// Pointer placement and fixed placement exclude each other. Turning one on turns the other off,
// but turning one off leaves the other as it was; with both off SwitchOn picks no position.
void TUniversalForm::SetShowByCursor(bool Value)
{
    m_showByCursor = Value;
    if (Value)
        m_usePosition = false;
}

void TUniversalForm::SetUsePosition(bool Value)
{
    m_usePosition = Value;
    if (Value)
        m_showByCursor = false;
}

// Without a window, this and the next three getters give the values last set, not the place the
// user left the window at: TakeForm copies nothing back.
int TUniversalForm::FormLeft() const { return m_form ? m_form->pos().x() : m_formLeft; }
int TUniversalForm::FormTop() const { return m_form ? m_form->pos().y() : m_formTop; }
int TUniversalForm::FormWidth() const { return m_form ? m_form->width() : m_formWidth; }
int TUniversalForm::FormHeight() const { return m_form ? m_form->height() : m_formHeight; }

bool TUniversalForm::Visible() const { return m_visible; }

void TUniversalForm::SetVisible(bool Value)
{
    // Kept for the next SwitchOn too, which posts the showing only when this is true.
    m_visible = Value;
    if (m_form)
        m_form->setVisible(Value);
}

void TUniversalForm::SetAutoSize(bool Value)
{
    m_autoSize = Value;
    if (m_form && Value)
        m_form->adjustSize();
}

void TUniversalForm::SwitchOn()
{
    if (!m_child)
        return;
    if (m_form)
        SwitchOff();

    const bool childWindow = m_parent && !m_popup;
    auto* form = new TForm_UniversalForm(childWindow ? m_parent.data() : nullptr);
    if (childWindow)
        form->setWindowFlags(Qt::Widget);
    else if (m_popup && m_parent)
        SetOwnerWindow(form, m_parent);
    m_form = form;
    m_active = true;
    // The handler sees the window through Form(), with the child still in its old place. It may
    // also switch the component off, which empties m_form; hence the test after it.
    if (OnCreateForm)
        OnCreateForm(this);
    if (!m_form)
        return;
    form->setWindowTitle(m_caption);
    form->FocusControl = m_focused;
    form->OnDestroying = [this] { WindowDestroying(); };

    QWidget* child = m_child;
    // Read before hide(), which would make it false. isHidden() tells the child's own state, so a
    // child counts as visible even while its parent is not shown.
    m_childVisibleOrg = !child->isHidden();
    m_formerParent = child->parentWidget();
    child->hide();
    const QRect bounds = child->geometry();
    child->setParent(form);
    m_leftOrg = bounds.left();
    m_topOrg = bounds.top();
    // Right and bottom edges are stored, not sizes: a 200 by 100 child at (10, 20) gives 10, 20,
    // 210, 120, and ReturnChild subtracts to get 200 by 100 again.
    m_widthOrg = bounds.left() + bounds.width();
    m_heightOrg = bounds.top() + bounds.height();
    form->resize(bounds.size());
    child->move(0, 0);

    if (m_showByCursor) {
        QPoint p = QCursor::pos();
        if (childWindow)
            p = m_parent->mapFromGlobal(p);
        // Sets the window's bottom edge at the pointer: with the pointer at 500 and a height of
        // 200 the top is 300. Near the top of the screen it stops at 0.
        p.setY(std::max(0, p.y() - form->height()));
        const QSize limit = childWindow ? m_parent->size()
                                        : (form->screen() ? form->screen()->geometry().size() : QSize());
        if (limit.isValid()) {
            p.setX(std::min(p.x(), limit.width() - form->width()));
            p.setY(std::min(p.y(), limit.height() - form->height()));
        }
        form->move(p);
    } else if (m_usePosition) {
        form->move(m_formLeft, m_formTop);
        if (m_formWidth != 0 || m_formHeight != 0)
            form->resize(m_formWidth != 0 ? m_formWidth : form->width(),
                         m_formHeight != 0 ? m_formHeight : form->height());
        // A stored size of 0 kept the window's own size in that direction. The child may need more
        // than the window offers, so it grows to its minimum and the window then follows it.
        child->resize(std::max(form->width(), child->minimumWidth()),
                      std::max(form->height(), child->minimumHeight()));
        form->resize(child->size());
    }

    // Hooked up after the child is in and the sizes are settled, so ChildResized and
    // KeepInsideScreen do not run on a half-built window.
    form->OnResized = [this] { ChildResized(); };
    form->OnShown = [this] { KeepInsideScreen(); };
    child->show();
    if (m_visible)
        form->PostShow();
    KeepInsideScreen();
}

void TUniversalForm::ChildResized()
{
    if (m_form && m_child && m_child->parentWidget() == m_form)
        m_child->setGeometry(m_form->rect());
}

void TUniversalForm::ReturnChild(QWidget* Form)
{
    // A child that someone has meanwhile moved to another parent is left there.
    if (!m_child || m_child->parentWidget() != Form)
        return;
    // Without a home to go back to the child stays, and goes with the window.
    if (!m_formerParent)
        return;
    m_child->hide();
    // The interface is not a widget class, so this looks sideways for it in the parent's real
    // type. A plain container gives null and skips both AutoSize calls.
    IAutoSizeParent* sized = dynamic_cast<IAutoSizeParent*>(m_formerParent.data());
    if (sized)
        sized->SetAutoSize(false);
    m_child->setParent(m_formerParent);
    m_child->setGeometry(m_leftOrg, m_topOrg, m_widthOrg - m_leftOrg, m_heightOrg - m_topOrg);
    m_child->setVisible(m_childVisibleOrg);
    if (sized)
        sized->SetAutoSize(true);
}

// Empties m_form before anything else happens, so a nested SwitchOff finds nothing to do. With the
// hooks cleared, the window's later deletion does not come back here; OnDestroyForm is therefore
// not called after SwitchOff.
TForm_UniversalForm* TUniversalForm::TakeForm()
{
    TForm_UniversalForm* form = m_form;
    m_form = nullptr;
    m_active = false;
    if (form) {
        form->OnResized = nullptr;
        form->OnShown = nullptr;
        form->OnDestroying = nullptr;
    }
    return form;
}

void TUniversalForm::SwitchOff()
{
    TForm_UniversalForm* form = TakeForm();
    if (!form)
        return;
    form->hide();
    ReturnChild(form);
    // Deferred because the switch-off may come from code still running inside the window or its
    // child.
    form->deleteLater();
}

void TUniversalForm::WindowDestroying()
{
    // The user closed the window: it is going, and the child goes home first.
    ReturnChild(TakeForm());
    if (OnDestroyForm)
        OnDestroyForm(this);
}

void TUniversalForm::KeepInsideScreen()
{
    if (!m_debugPosition || !m_form || !m_form->isWindow())
        return;
    const QScreen* screen = m_form->screen();
    if (!screen)
        return;
    const QSize s = screen->geometry().size();
    QRect r = m_form->frameGeometry();
    if (r.y() + r.height() > s.height())
        r.moveTop(s.height() - r.height());
    if (r.x() < 0)
        r.moveLeft(0);
    if (r.x() + r.width() > s.width())
        r.moveLeft(s.width() - r.width());
    // Checked after the bottom edge, so the top wins for a window that is too tall: 1200 high on a
    // 1080 screen goes to -120 and then back to 0.
    if (r.y() < 0)
        r.moveTop(0);
    m_form->move(r.topLeft());
}
