/*
 * Binds the controls of a pop-up field frame to form fields by object name and moves values both
 * ways through a host that holds the editing state. Initialize wires the controls, records their
 * bounds, sets the field and then binds the host. Later, leaving a changed edit or clicking a
 * switch stores the values and loads them again, with Busy set during the store. A key hook on the
 * application watches for Tab: one that would leave the frame is kept, the focus goes to the
 * frame, and the key is posted again. Scaling works from the recorded bounds, and placing clamps
 * the frame to its parent.
 */
#include "formview/FormulField_Frame.h"
#include "foundation/UCommand.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextEdit>
#include <QToolButton>

#include <cmath>

#include "formengine/UFormulData.h"
#include "formengine/UFormulField.h"
#include "formview/FieldToolbar_Frame.h"
#include "formview/UEditManagerFrameHost.h"
#include "formview/UFormulScrollBox.h"
#include "platform/QORError.h"
#include "platform/Questions.h"

namespace {

const QColor clSilver(192, 192, 192);
const QColor clYellow(255, 255, 0);
const QColor clWindow(255, 255, 255);

QString editText(const QWidget* W)
{
    if (auto* E = qobject_cast<const QLineEdit*>(W))
        return E->text();
    if (auto* P = qobject_cast<const QPlainTextEdit*>(W))
        return P->toPlainText();
    if (auto* T = qobject_cast<const QTextEdit*>(W))
        return T->toPlainText();
    return {};
}

// Text set by the program is not a change of the user's.
void setEditText(QWidget* W, const QString& Text)
{
    if (auto* E = qobject_cast<QLineEdit*>(W)) {
        E->setText(Text);
        E->setModified(false);
    } else if (auto* P = qobject_cast<QPlainTextEdit*>(W)) {
        P->setPlainText(Text);
        P->document()->setModified(false);
    } else if (auto* T = qobject_cast<QTextEdit*>(W)) {
        T->setPlainText(Text);
        T->document()->setModified(false);
    }
}

bool editModified(const QWidget* W)
{
    if (auto* E = qobject_cast<const QLineEdit*>(W))
        return E->isModified();
    if (auto* P = qobject_cast<const QPlainTextEdit*>(W))
        return P->document()->isModified();
    if (auto* T = qobject_cast<const QTextEdit*>(W))
        return T->document()->isModified();
    return false;
}

void setEditModified(QWidget* W, bool Value)
{
    if (auto* E = qobject_cast<QLineEdit*>(W))
        E->setModified(Value);
    else if (auto* P = qobject_cast<QPlainTextEdit*>(W))
        P->document()->setModified(Value);
    else if (auto* T = qobject_cast<QTextEdit*>(W))
        T->document()->setModified(Value);
}

QColor controlColor(const QWidget* W)
{
    return W->palette().color(QPalette::Base);
}

void setControlColor(QWidget* W, const QColor& C)
{
    // Both roles are set because edits fill their background with Base while frames and switches
    // use Window. controlColor reads Base alone.
    QPalette P = W->palette();
    P.setColor(QPalette::Base, C);
    P.setColor(QPalette::Window, C);
    W->setPalette(P);
}

void setTabStop(QWidget* W, bool On)
{
    // ClickFocus rather than NoFocus: a control taken out of the tab order can still be entered
    // with the mouse.
    W->setFocusPolicy(On ? Qt::StrongFocus : Qt::ClickFocus);
}

bool isSwitch(const QObject* W)
{
    return qobject_cast<const QCheckBox*>(W) || qobject_cast<const QRadioButton*>(W);
}

void setPublishedReadOnly(QObject* W, bool Value)
{
    // setProperty on a class without this property would create a dynamic one, which GetReadOnly
    // would then read back as a real state. Switches have none and are passed over.
    if (W->metaObject()->indexOfProperty("readOnly") >= 0)
        W->setProperty("readOnly", Value);
}

// Event handlers must not let an exception into the event loop.
template <class F> void guarded(F&& Body)
{
    // The text of an EQORError is shown as it is, that of another std::exception is decoded from
    // the local 8-bit encoding. An exception of neither kind still passes through.
    try {
        Body();
    } catch (const EQORError& E) {
        Questions::message(E.text(), QString(), Questions::Kind::Error);
    } catch (const std::exception& E) {
        Questions::message(QString::fromLocal8Bit(E.what()), QString(), Questions::Kind::Error);
    }
}

// Holds a flag true for a scope, also when the scope ends by an exception. The destructor writes
// false, not the former value, so an inner guard on the same flag would end the outer one's
// protection early.
struct TFlagGuard {
    bool& Flag;
    explicit TFlagGuard(bool& F) : Flag(F) { Flag = true; }
    ~TFlagGuard() { Flag = false; }
    TFlagGuard(const TFlagGuard&) = delete;
    TFlagGuard& operator=(const TFlagGuard&) = delete;
};

bool isTabKey(int Key)
{
    // Qt reports Shift+Tab as Key_Backtab, so both codes count.
    return Key == Qt::Key_Tab || Key == Qt::Key_Backtab;
}

// The control that Tab (Backwards: Shift+Tab) moves the focus to from W.
QWidget* tabTarget(QWidget* W, bool Backwards)
{
    // The focus chain is a ring through the whole window. Coming round to W again means that no
    // other control takes Tab, and the result is nullptr.
    for (QWidget* Next = Backwards ? W->previousInFocusChain() : W->nextInFocusChain(); Next && Next != W;
         Next = Backwards ? Next->previousInFocusChain() : Next->nextInFocusChain())
        if ((Next->focusPolicy() & Qt::TabFocus) && Next->isEnabled() && Next->isVisible())
            return Next;
    return nullptr;
}

} // namespace

bool IsFrameEdit(const QObject* Control)
{
    return qobject_cast<const QLineEdit*>(Control) || qobject_cast<const QPlainTextEdit*>(Control)
        || qobject_cast<const QTextEdit*>(Control);
}

// --- TFrameMessageEvent -------------------------------------------------------

TFrameMessageEvent::TFrameMessageEvent(int AWParam) : QEvent(EventType()), WParam(AWParam) {}

QEvent::Type TFrameMessageEvent::EventType()
{
    // registerEventType gives a new number on each call. The static keeps the first, so that the
    // sender and event() compare the same one.
    static const QEvent::Type Type = QEvent::Type(QEvent::registerEventType());
    return Type;
}

// --- TOrgParamList --------------------------------------------------------------

void TOrgParamList::Add(QWidget* Control)
{
    if (!Control)
        return;
    TROrgParamList R;
    R.Control = Control;
    const QRect G = Control->geometry();
    R.Left = G.left();
    R.Top = G.top();
    // Right and Bottom are the edges after the last pixel, unlike QRect::right(). A control at x =
    // 10 and 20 wide gives Left 10 and Right 30, and ApplyScaleStep gets the width back as a plain
    // difference.
    R.Right = G.left() + G.width();
    R.Bottom = G.top() + G.height();
    R.Font = Control->font();
    // QFontInfo gives a pixel height also for a font set in points, where QFont::pixelSize() would
    // return -1.
    R.FontPixelHeight = QFontInfo(Control->font()).pixelSize();
    // Adding a control again replaces its record but keeps its first place, so the order list
    // holds no control twice.
    if (!m_items.count(Control))
        m_order.push_back(Control);
    m_items[Control] = R;
}

const TROrgParamList* TOrgParamList::Find(const QWidget* Control) const
{
    auto It = m_items.find(Control);
    return It == m_items.end() ? nullptr : &It->second;
}

// --- TFrameShape ----------------------------------------------------------------

TFrameShape::TFrameShape(QWidget* Parent) : QWidget(Parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void TFrameShape::paintEvent(QPaintEvent*)
{
    QPainter P(this);
    P.setRenderHint(QPainter::Antialiasing, Rounded);
    QPen Pen(PenColor);
    Pen.setWidth(PenWidth);
    P.setPen(Pen);
    // The pen straddles the outline, so the rectangle is drawn in by half its width, and by one
    // more at the right and bottom. In a widget 100 wide with PenWidth 2 the outline runs from 1
    // to 98 and the ink just fills 0 to 99.
    const int Half = PenWidth / 2;
    const QRect R = rect().adjusted(Half, Half, -Half - 1, -Half - 1);
    if (Rounded)
        P.drawRoundedRect(R, 8, 8);
    else
        P.drawRect(R);
}

void TFrameShape::mousePressEvent(QMouseEvent* Event)
{
    // Global positions are sent because the shape moves along with the dragged frame. Local ones
    // would shift under a mouse that stands still.
    if (Event->button() == Qt::LeftButton)
        Q_EMIT MouseDown(Event->globalPosition().toPoint());
}

void TFrameShape::mouseMoveEvent(QMouseEvent* Event)
{
    Q_EMIT MouseMove(Event->globalPosition().toPoint());
}

void TFrameShape::mouseReleaseEvent(QMouseEvent*)
{
    Q_EMIT MouseUp();
}

// --- TFrame_FormulField -----------------------------------------------------------

// Sees every key of the program while the frame is bound.
class TFrameKeyHook : public QObject {
public:
    explicit TFrameKeyHook(std::function<bool(QObject*, QKeyEvent*)> Handler) : m_handler(std::move(Handler)) {}

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // An application filter runs before the receiver's own filters, and a true from the
        // handler keeps the key from reaching the receiver at all.
        if (Event->type() == QEvent::KeyPress)
            return m_handler(Watched, static_cast<QKeyEvent*>(Event));
        return false;
    }

private:
    std::function<bool(QObject*, QKeyEvent*)> m_handler;
};


TFrame_FormulField::TFrame_FormulField(QWidget* AOwner) : QFrame(AOwner)
{
    resize(320, 240);
    setAutoFillBackground(true);
    setControlColor(this, clWindow);
    QFont F(QStringLiteral("Arial"));
    F.setPixelSize(13);
    setFont(F);

    Shape1 = new TFrameShape(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setGeometry(rect());
    // Lowest in the stack, the shape gets just the mouse presses that miss the other controls.
    // These drag the frame.
    Shape1->lower();
    connectCommand(Shape1, &TFrameShape::MouseDown, this, [this](QPoint P) {
        Dragging = true;
        DragPoint = P;
    });
    connectCommand(Shape1, &TFrameShape::MouseMove, this, [this](QPoint P) {
        if (!Dragging)
            return;
        // Each step moves by the distance since the last one, as DragPoint follows the mouse. The
        // tool bar is a child of the page, not of the frame, so it has to be moved after it.
        move(pos() + (P - DragPoint));
        DragPoint = P;
        RefreshToolbar();
    });
    connectCommand(Shape1, &TFrameShape::MouseUp, this, [this] { Dragging = false; });

    b_Close = new QToolButton(this);
    b_Close->setObjectName(QStringLiteral("b_Close"));
    b_Close->setText(QStringLiteral("X"));
    b_Close->setGeometry(304, 2, 15, 14);
    b_Close->setFocusPolicy(Qt::NoFocus);
    connectCommand(b_Close, &QToolButton::clicked, this, [this] {
        // Posted, not called: stopping the edit may free the frame, and with it this button, while
        // its click is still being handled.
        QCoreApplication::postEvent(this, new TFrameMessageEvent(TFrameMessageEvent::fmStopEdit));
    });
}

TFrame_FormulField::~TFrame_FormulField()
{
    // Children go after this body: nothing of ours may run for them then.
    disconnect(qApp, nullptr, this, nullptr);
    for (QWidget* W : findChildren<QWidget*>())
        W->removeEventFilter(this);
    // FrameExit may have removed the hook already; asking again does nothing. The tabs are given
    // back just when Initialized is set, because SavedTabs is read from the host in BindManager.
    UnregisterHook();
    if (Manager && Initialized)
        Manager->SetTabs(SavedTabs);
    // Hidden while whole, so that the page under it is painted again.
    if (isVisible())
        hide();
    // The bar belongs to the page, so it would outlive the frame if it were not deleted here.
    // Deleting a null pointer, when there is no bar, does nothing.
    delete Toolbar.data();
}

void TFrame_FormulField::Initialize(TCustomFormulCalc* ACalc, TFormulField* Field, const QRect& R,
                                    TFormulEditManager* AManager)
{
    // The frame keeps the adapter because Manager is a plain pointer to it. As a member it is
    // destroyed after the destructor's body, which still calls Manager.
    OwnHost = std::make_unique<TEditManagerFrameHost>(AManager);
    Initialize(ACalc, Field, R, OwnHost.get());
}

void TFrame_FormulField::Initialize(TCustomFormulCalc* ACalc, TFormulField* Field, const QRect& R,
                                    TFormulFrameHost* AManager)
{
    BeforeCreate();
    if (QWidget* Page = parentWidget())
        Page->installEventFilter(this);
    // This wires the children that exist now. A control made later has to go through WireControl
    // or WireChildren itself.
    WireChildren(this);
    setObjectName(QString());
    DesignedBounds.Clear();
    // Recorded before SetFieldRect moves the frame, since ApplyScaleStep multiplies these numbers
    // at each new scale.
    SaveDesignedBounds(this);
    SetFieldRect(R);
    SetField(Field);
    SetCalc(ACalc);
    connectCommand(qApp, &QApplication::focusChanged, this, &TFrame_FormulField::FocusChanged);
    BindManager(AManager);
    Initialized = true;
    AfterCreate();
}

// --- wiring and binding -------------------------------------------------------------

void TFrame_FormulField::WireControl(QWidget* Control)
{
    // A frame's buttons ("Dalej >") take no Tab: Tab out of the last row leaves the frame,
    // so that it is stored and the editor moves on. The mouse gives them the keys.
    if (qobject_cast<QPushButton*>(Control))
        Control->setFocusPolicy(Qt::ClickFocus);
    if (IsFrameEdit(Control)) {
        Control->installEventFilter(this);
        if (auto* P = qobject_cast<QPlainTextEdit*>(Control))
            P->viewport()->installEventFilter(this);
    } else if (auto* B = qobject_cast<QAbstractButton*>(Control); B && isSwitch(B)) {
        Control->installEventFilter(this);
        const bool Radio = qobject_cast<QRadioButton*>(B) != nullptr;
        // WiredSwitches keeps a repeated wiring from connecting a switch twice, which would store
        // and reload twice per click. The event filter needs no such list: Qt does not install the
        // same filter a second time. KeepClickHandlers spares check boxes but not radio buttons.
        if ((Radio || !KeepClickHandlers) && !WiredSwitches.contains(B)) {
            WiredSwitches.append(B);
            if (Radio)
                connectCommand(B, &QAbstractButton::clicked, this, [this, B] { guarded([&] { RadioButtonClick(B); }); });
            else
                connectCommand(B, &QAbstractButton::clicked, this, [this, B] { guarded([&] { CheckBoxClick(B); }); });
        }
    }
}

void TFrame_FormulField::WireChildren(QWidget* Parent)
{
    for (QObject* O : Parent->children()) {
        auto* W = qobject_cast<QWidget*>(O);
        if (!W)
            continue;
        WireChildren(W);
        WireControl(W);
    }
}

TFormulField* TFrame_FormulField::FieldOfControl(const QWidget* Control) const
{
    // The list is built anew on each call, so it follows controls that were added or renamed since
    // the last one.
    for (const TBound& B : BoundControls())
        if (B.Control == Control)
            return B.Field;
    return nullptr;
}

std::vector<TFrame_FormulField::TBound> TFrame_FormulField::BoundControls() const
{
    std::vector<TBound> Result;
    TFormulData* Doc = GetFormulData();
    // Without a document the list is empty, and loading or storing through it touches nothing.
    if (!Doc)
        return Result;
    const QString Prefix = QStringLiteral("S_");
    std::function<void(QWidget*, const QString&)> Walk = [&](QWidget* Parent, const QString& Scope) {
        for (QObject* O : Parent->children()) {
            auto* W = qobject_cast<QWidget*>(O);
            if (!W)
                continue;
            QString ChildScope = Scope;
            const QString Name = W->objectName();
            if (Name.startsWith(Prefix)) {
                const QString Rest = Name.mid(Prefix.size());
                // An edit S_X at the top is looked up by "X" alone. Inside a container S_A that
                // has a field, it is looked up as "X" under "A". A further container S_B with a
                // field replaces the scope by "B" and does not add to it; one that matches no
                // field hands the outer scope on.
                TFormulField* F = Scope.isEmpty() ? Doc->Fields().FindField(Rest, QString(), false, false, true)
                                                  : Doc->Fields().FindField(Scope, Rest, false, false, true);
                if (F) {
                    if (IsFrameEdit(W) || isSwitch(W))
                        Result.push_back({W, F});
                    else
                        ChildScope = Rest;   // a container: the names inside are sub-symbols
                }
            }
            // The inner widgets of an edit, such as the viewport of a memo, are not searched for
            // fields.
            if (!IsFrameEdit(W))
                Walk(W, ChildScope);
        }
    };
    Walk(const_cast<TFrame_FormulField*>(this), QString());
    return Result;
}

// --- loading and storing -------------------------------------------------------------

void TFrame_FormulField::LoadValues()
{
    // While Busy is set, controls that are not stored yet still hold the user's input, and loading
    // would overwrite it. A caller that wants the reload must let go of Busy first.
    if (Busy)
        return;
    const bool TabResult = Manager && Manager->TabResult();
    for (const TBound& B : BoundControls()) {
        QWidget* C = B.Control;
        TFormulField* F = B.Field;
        if (IsFrameEdit(C)) {
            setEditText(C, F->GetEditText());
        } else if (auto* Btn = qobject_cast<QAbstractButton*>(C)) {
            const QSignalBlocker Block(Btn);
            Btn->setChecked(F->GetChecked());
        }
        // A field with CalcAssigned, no error and TabResult off turns silver and Tab passes it by,
        // though a click still enters it. With an error it stays silver but takes Tab again, so
        // that the user gets to it.
        if (TabResult || !F->CalcAssigned()) {
            setControlColor(C, clWindow);
            setTabStop(C, !F->NoTabStop());
        } else {
            setControlColor(C, clSilver);
            setTabStop(C, !F->NoTabStop() && F->HasError());
        }
        if (IsFrameEdit(C)) {
            // Read-only wins over the colour chosen above but leaves the tab stop alone. Switches
            // have no such state; their click handlers ask MayEdit instead.
            const bool ReadOnly = FieldIsReadOnly(F);
            setPublishedReadOnly(C, ReadOnly);
            if (ReadOnly)
                setControlColor(C, clSilver);
        }
    }
}

bool TFrame_FormulField::FieldIsReadOnly(TFormulField* Field)
{
    // Both LoadValues and EditEnter ask this method, so one override governs how a field looks
    // when loaded and when entered.
    return Field->ReadOnly();
}

bool TFrame_FormulField::StoreValues()
{
    // False means that nothing was stored because there is no host or no open editor.
    if (!Manager || !Manager->HasEditor())
        return false;
    Manager->SetStoringFrameValues(true);
    try {
        for (const TBound& B : BoundControls()) {
            if (IsFrameEdit(B.Control)) {
                // An edit is stored when its text was changed by the user, a switch each time,
                // since it carries no mark of a change. The marks are not cleared here; loading
                // the values clears those of the edits.
                if (editModified(B.Control))
                    Manager->StoreValue(B.Field, editText(B.Control), B.Control);
            } else if (auto* Btn = qobject_cast<QAbstractButton*>(B.Control)) {
                Manager->StoreValue(B.Field, Btn->isChecked(), B.Control);
            }
        }
    } catch (...) {
        // Controls before the failing one may be stored already, so the host hears of the change
        // before the exception goes on. The storing flag must fall on this path too.
        Manager->SetStoringFrameValues(false);
        if (GetModified())
            Manager->DoChangeValue();
        throw;
    }
    Manager->SetStoringFrameValues(false);
    if (GetModified())
        Manager->DoChangeValue();
    return true;
}

bool TFrame_FormulField::GetUpdateValuesImpl()
{
    try {
        LoadValues();
        return true;
    } catch (const std::exception&) {
        // An exception becomes false here. A load skipped because of Busy still counts as true.
        return false;
    }
}

bool TFrame_FormulField::GetStopEditImpl()
{
    // Busy keeps an edit that loses the focus during this store from starting a second one in
    // EditExit. Unlike the click handlers, nothing is loaded afterwards.
    TFlagGuard Guard(Busy);
    return StoreValues();
}

bool TFrame_FormulField::GetModified() const
{
    // The flag stands for the switches, which have no mark of their own; the edits are asked one
    // by one.
    if (ModifiedFlag)
        return true;
    for (const QWidget* W : findChildren<QWidget*>())
        if (IsFrameEdit(W) && editModified(W))
            return true;
    return false;
}

void TFrame_FormulField::SetModified(bool Value)
{
    ModifiedFlag = Value;
    for (QWidget* W : findChildren<QWidget*>())
        if (IsFrameEdit(W))
            setEditModified(W, Value);
}

bool TFrame_FormulField::GetReadOnly() const
{
    if (LastEdit && Manager && Manager->GetCurrentField())
        return LastEdit->property("readOnly").toBool();
    // With no control entered yet, no host or no current field, the answer is false, and
    // SetReadOnly does nothing.
    return false;
}

void TFrame_FormulField::SetReadOnly(bool Value)
{
    if (LastEdit && Manager && Manager->GetCurrentField())
        setPublishedReadOnly(LastEdit, Value);
}

// --- the manager ---------------------------------------------------------------------

void TFrame_FormulField::BindManager(TFormulFrameHost* AManager)
{
    Manager = AManager;
    if (!Manager)
        return;
    // Read before the tabs are switched off, or the frame's own false would be given back to the
    // host at the end.
    SavedTabs = Manager->Tabs();
    Manager->SetTabs(false);
    RegisterHook();
    {
        TFlagGuard Guard(Busy);
        LoadValues();
    }
    SetModified(false);
}

void TFrame_FormulField::RegisterHook()
{
    if (HookRegistered)
        return;
    if (!Hook)
        Hook = std::make_unique<TFrameKeyHook>([this](QObject* W, QKeyEvent* K) {
            // Stays false when the handler throws, so the key then goes on to its receiver.
            bool Handled = false;
            guarded([&] { Handled = FrameKeyHook(W, K); });
            return Handled;
        });
    qApp->installEventFilter(Hook.get());
    HookRegistered = true;
}

void TFrame_FormulField::UnregisterHook()
{
    if (!HookRegistered)
        return;
    if (Hook)
        qApp->removeEventFilter(Hook.get());
    HookRegistered = false;
}

TFormulData* TFrame_FormulField::GetFormulData() const
{
    // The host's document goes before that of the main field, which serves while no host is bound.
    if (Manager)
        return Manager->FormulData();
    return MainField ? MainField->FormulData() : nullptr;
}

TFormulField* TFrame_FormulField::GetEditedField() const
{
    return Manager ? Manager->GetEditedField() : nullptr;
}

void TFrame_FormulField::ToolbarClick(QObject* Sender, int Tag)
{
    if (Manager)
        Manager->ExecToolbarButton(Sender, Tag, Manager->GetCurrentField());
}

// --- keys --------------------------------------------------------------------------------

bool TFrame_FormulField::FrameKeyHook(QObject* Watched, QKeyEvent* Key)
{
    auto* W = qobject_cast<QWidget*>(Watched);
    // Qt gives a key to the window object before the focused widget, and an application filter
    // sees both. The first is no widget and passes on.
    if (!W)
        return false;
    const int K = Key->key();
    if (!isTabKey(K))
        PendingMsg.Valid = false;   // a Tab is done before the next key: it is never done again
    if (isTabKey(K)) {
        if (isVisible() && isAncestorOf(W)) {
            // FrameExit acts just while this flag is set. The key is saved with its receiver
            // because the event itself is gone by the time it is needed again.
            FTabPending = true;
            PendingMsg = {W, K, Key->modifiers(), Key->text(), true};
            const bool Backwards = K == Qt::Key_Backtab || Key->modifiers().testFlag(Qt::ShiftModifier);
            if (QWidget* Next = tabTarget(W, Backwards); !Next || !isAncestorOf(Next)) {
                // The Tab leaves the frame: straight to the form's next field,
                // not through the window's other controls on the way.
                FrameExit();
                // The original key is swallowed: FrameExit has posted a copy to W, which arrives
                // after the hook was removed and is treated as an ordinary Tab.
                return true;
            }
            // Posted so that it arrives after this Tab has moved the focus. Until then EditExit
            // can still find the saved key.
            QCoreApplication::postEvent(this, new TFrameMessageEvent(TFrameMessageEvent::fmTabInside));
        }
        return false;
    }
    if (K == Qt::Key_Return || K == Qt::Key_Enter) {
        // Enter on a button of the frame presses it.
        if (auto* B = qobject_cast<QPushButton*>(W); B && isAncestorOf(B)) {
            B->click();
            return true;
        }
        // Enter is taken over when the host does not use it as Tab and the edit has a single line.
        // Otherwise it passes on unchanged.
        if (Manager && !Manager->EnterTab() && !Manager->IsMultiLineEdit() && (W == this || isAncestorOf(W))) {
            // Amounts are typed down the rows, one Enter after another, as in the adder; leaving
            // the row stores it. The last row stores and stays, its text selected, so that the
            // next amount typed takes its place instead of joining it.
            if (W != this && EnterNextRow(W))
                return true;
            // In the last row the focus stays where it is, so no EditExit would store the value.
            StoreValues();
            if (auto* E = qobject_cast<QLineEdit*>(W))
                E->selectAll();
            return true;
        }
        return false;
    }
    // The posted copy comes through this hook as well, with the frame itself as W. The test W !=
    // this lets that one pass on instead of posting it again.
    if (K == Qt::Key_Escape && W != this && isAncestorOf(W)) {
        // The manager closes the editor when Esc reaches the frame itself; the
        // child's own copy is dropped so that it does not arrive twice.
        QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, K, Key->modifiers(), Key->text()));
        return true;
    }
    return false;
}

bool TFrame_FormulField::EnterNextRow(QWidget* From)
{
    // The controls Tab passes on the way (a button, say) are no rows; a Tab that would
    // leave the frame finds none.
    for (QWidget* Next = From->nextInFocusChain(); Next && Next != From; Next = Next->nextInFocusChain()) {
        if (!(Next->focusPolicy() & Qt::TabFocus) || !Next->isEnabled() || !Next->isVisible())
            continue;
        // The next control that Tab would reach lies outside, so From is in the last row and the
        // caller stores it.
        if (!isAncestorOf(Next))
            return false;
        if (IsFrameEdit(Next) || isSwitch(Next)) {
            // Moving the focus also stores the row being left, as its FocusOut leads to EditExit.
            Next->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

void TFrame_FormulField::keyPressEvent(QKeyEvent* Event)
{
    // Esc that reached the frame and that no manager took closes the editor here.
    if (Event->key() == Qt::Key_Escape && Manager) {
        QCoreApplication::postEvent(this, new TFrameMessageEvent(TFrameMessageEvent::fmStopEdit));
        Event->accept();
        return;
    }
    QFrame::keyPressEvent(Event);
}

bool TFrame_FormulField::ChildKeyDown(QKeyEvent* Key)
{
    if (!Manager)
        return false;
    const int K = Key->key();
    // Keys without text, such as the arrows, pass even in a locked field, so the caret can still
    // be moved. Delete is tested by its code, whatever text it carries.
    const bool Character = !Key->text().isEmpty() && !isTabKey(K) && K != Qt::Key_Return && K != Qt::Key_Enter
        && K != Qt::Key_Escape;
    if (!Character && K != Qt::Key_Delete)
        return false;
    // True tells the event filter to drop the key. MayEdit is asked just for keys that would
    // change the text.
    return !Manager->MayEdit() || Manager->FieldReadOnly(Manager->GetCurrentField(), false);
}

void TFrame_FormulField::RepostPending(QObject* Receiver)
{
    if (!PendingMsg.Valid || !Receiver)
        return;
    // A new event is made from the saved parts, since the first one ends with its own delivery. Qt
    // owns a posted event and deletes it.
    QCoreApplication::postEvent(Receiver,
                                new QKeyEvent(QEvent::KeyPress, PendingMsg.Key, PendingMsg.Modifiers, PendingMsg.Text));
}

void TFrame_FormulField::PostTab()
{
    if (QWidget* W = QApplication::focusWidget())
        QCoreApplication::postEvent(W, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
}

// --- entering and leaving ------------------------------------------------------------------

bool TFrame_FormulField::eventFilter(QObject* Watched, QEvent* Event)
{
    // The parent is no child of the frame, so its resize must be handled before the test for
    // descendants below, which would pass it over.
    if (Event->type() == QEvent::Resize && Watched == parentWidget()) {
        KeepInsideParent();
        return QFrame::eventFilter(Watched, Event);
    }
    QWidget* W = qobject_cast<QWidget*>(Watched);
    if (auto* P = qobject_cast<QPlainTextEdit*>(W ? W->parentWidget() : nullptr); P && P->viewport() == W)
        W = P;   // keys of a memo arrive at its viewport
    if (!W || !isAncestorOf(W))
        return QFrame::eventFilter(Watched, Event);
    switch (Event->type()) {
    case QEvent::FocusIn:
        // Watched == W leaves out the events of a memo's viewport, which stand for the memo here.
        // Without it a memo could be entered twice.
        if (Watched == W && (IsFrameEdit(W) || isSwitch(W)))
            guarded([&] { EditEnter(W); });
        break;
    case QEvent::FocusOut:
        // Switches are left out: their click has stored them already.
        if (Watched == W && IsFrameEdit(W))
            guarded([&] { EditExit(W); });
        break;
    case QEvent::KeyPress:
        if (IsFrameEdit(W)) {
            bool Drop = false;
            guarded([&] { Drop = ChildKeyDown(static_cast<QKeyEvent*>(Event)); });
            if (Drop)
                return true;
        }
        break;
    default:
        break;
    }
    return QFrame::eventFilter(Watched, Event);
}

void TFrame_FormulField::EditEnter(QWidget* Sender)
{
    // Covers an edit that was left without its own EditExit. ExitedByEdit says that it has run, so
    // the value is not stored twice.
    if (LastEdit && LastEdit != Sender && !ExitedByEdit && IsFrameEdit(LastEdit))
        EditExit(LastEdit);
    ExitedByEdit = false;
    TFormulField* Current = GetCurrentField();
    if (Manager && Manager->HasEditor())
        Manager->SetEditorCurrentField(Current);
    // A read-only answer from the frame settles it without asking the host.
    if (Current && Manager)
        setPublishedReadOnly(Sender, FieldIsReadOnly(Current) ? true : Manager->FieldReadOnly(Current, true));
    if (IsFrameEdit(Sender)) {
        // The colour must be read before the highlight is painted over it, because EditExit puts
        // it back. The highlight is yellow, or silver for a field with CalcAssigned.
        SavedColor = controlColor(Sender);
        if (Current)
            setControlColor(Sender, Current->CalcAssigned() ? clSilver : clYellow);
    }
    LastEdit = Sender;
    if (Manager)
        Manager->DoChange();
    // Comes last, because the buttons depend on the field the host was given above.
    RefreshToolbar();
}

void TFrame_FormulField::EditExit(QWidget* Sender)
{
    ExitedByEdit = true;
    LastEdit = Sender;
    if (!IsFrameEdit(Sender))
        return;
    // Copied first: storing or loading may move the focus, and EditEnter would then overwrite
    // SavedColor.
    const QColor Restore = SavedColor;
    if (editModified(Sender) && !Busy) {
        {
            // The inner block ends Busy before LoadValues, which would otherwise return without
            // loading.
            TFlagGuard Guard(Busy);
            StoreValues();
        }
        LoadValues();
        // Loading may just have taken the control that Tab reached out of the tab order.
        QWidget* Now = QApplication::focusWidget();
        // Say the stored amount makes the field reached by Tab a calculated one: LoadValues leaves
        // it ClickFocus, and the saved Tab is sent to it so that the focus moves on. The key is
        // then marked as used, so it is not sent again.
        if (Now && !(Now->focusPolicy() & Qt::TabFocus) && isAncestorOf(Now) && PendingMsg.Valid
            && isTabKey(PendingMsg.Key)) {
            RepostPending(Now);
            PendingMsg.Valid = false;
        }
    }
    if (Restore.isValid())
        setControlColor(Sender, Restore);
}

void TFrame_FormulField::FocusChanged(QWidget* Old, QWidget* Now)
{
    // Focus lost to another program arrives as a null Now and counts as leaving. FrameExit still
    // does nothing without a pending Tab, so a mouse click outside is left alone.
    const bool OldInside = Old && (Old == this || isAncestorOf(Old));
    const bool NowInside = Now && (Now == this || isAncestorOf(Now));
    if (OldInside && !NowInside)
        FrameExit();
}

void TFrame_FormulField::FrameExit()
{
    if (!FTabPending)
        return;
    // Removed before the key is posted, or the hook would take the copy for a new Tab and hold it
    // again.
    UnregisterHook();
    try {
        setVisible(true);
        // The edit being left loses the focus here, so its EditExit runs before the posted Tab
        // arrives. SetFocus would not do: it goes into the first control and switches the host's
        // tabs off.
        QWidget::setFocus(Qt::OtherFocusReason);
    } catch (...) {
    }
    if (Manager)
        Manager->SetTabs(SavedTabs);
    // Delivered later from the event queue, when the host's tabs are already restored by the step
    // above.
    RepostPending(PendingMsg.Receiver);
    FTabPending = false;
}

// --- switches --------------------------------------------------------------------------------

void TFrame_FormulField::CheckBoxClick(QAbstractButton* Sender)
{
    if (Reverting || !Manager)
        return;
    // A click during a store is just noted in ModifiedFlag. Otherwise the values are stored and
    // loaded again, so that other controls show what the change led to.
    if (Busy || Manager->MayEdit()) {
        ModifiedFlag = true;
        if (!Busy) {
            {
                TFlagGuard Guard(Busy);
                StoreValues();
            }
            LoadValues();
        }
    } else {
        // The click has already turned the box by the time this runs, so a refused change is
        // turned back. Blocked signals keep listeners from seeing that second change.
        TFlagGuard Guard(Reverting);
        const QSignalBlocker Block(Sender);
        Sender->setChecked(!Sender->isChecked());
    }
}

void TFrame_FormulField::RadioButtonClick(QAbstractButton* Sender)
{
    if (!Manager)
        return;
    if (Busy || Manager->MayEdit()) {
        ModifiedFlag = true;
        if (!Busy) {
            {
                TFlagGuard Guard(Busy);
                StoreValues();
            }
            // The reload sets each radio button from its own field, so the others follow the
            // choice just stored.
            LoadValues();
        }
    } else {
        // A radio button cannot simply be unchecked: the fields say which one is on.
        Q_UNUSED(Sender);
        LoadValues();
    }
}

// --- the frame's own message -------------------------------------------------------------------

bool TFrame_FormulField::event(QEvent* Event)
{
    if (Event->type() == TFrameMessageEvent::EventType()) {
        const int WParam = static_cast<TFrameMessageEvent*>(Event)->WParam;
        guarded([&] { HandleFrameMessage(WParam); });
        // No member is used after the message, as stopping the edit may have freed the frame.
        return true;
    }
    // The page under the frame may shrink (a panel opens below it): the frame follows.
    if (Event->type() == QEvent::ParentAboutToChange && parentWidget())
        parentWidget()->removeEventFilter(this);
    const bool Result = QFrame::event(Event);
    // At this event parentWidget() is already the new parent, while at ParentAboutToChange it was
    // still the old one. So the filter moves from one to the other. A frame left without a parent
    // gets none.
    if (Event->type() == QEvent::ParentChange && parentWidget()) {
        parentWidget()->installEventFilter(this);
        KeepInsideParent();
    }
    return Result;
}

void TFrame_FormulField::HandleFrameMessage(int WParam)
{
    if (WParam == TFrameMessageEvent::fmStopEdit) {
        if (Manager)
            Manager->StopEdit();   // may free the frame: nothing of it is used afterwards
    } else if (WParam == TFrameMessageEvent::fmTabInside) {
        // A Tab that stayed inside is done with. Left pending, it would make FrameExit pull the
        // focus back at the next click outside.
        FTabPending = false;
        PendingMsg.Valid = false;
    }
}

// --- focus and placement ------------------------------------------------------------------------

bool TFrame_FormulField::Focused() const
{
    QWidget* F = QApplication::focusWidget();
    return F && (F == this || isAncestorOf(F));
}

void TFrame_FormulField::SetFocus()
{
    // The frame takes the focus first and keeps it when no child can take it.
    QWidget::setFocus(Qt::OtherFocusReason);
    if (Manager)
        Manager->SetTabs(false);
    for (QWidget* W = nextInFocusChain(); W && W != this && isAncestorOf(W); W = W->nextInFocusChain()) {
        // isVisibleTo(this) accepts a control whose frame is not shown yet; isVisible would refuse
        // each one until then.
        if ((W->focusPolicy() & Qt::TabFocus) && W->isEnabled() && W->isVisibleTo(this)) {
            W->setFocus(Qt::TabFocusReason);
            break;
        }
    }
}

QPoint TFrame_FormulField::InsideParent(QPoint P, QSize S) const
{
    if (const QWidget* Parent = parentWidget()) {
        // A frame 320 wide at x = 600 on a page of 800 goes to 480. On a page of 300 the limit is
        // -20, which becomes 0, so the left edge stays in sight. Without a parent the point comes
        // back unchanged.
        P.setX(std::max(0, std::min(P.x(), Parent->width() - S.width())));
        P.setY(std::max(0, std::min(P.y(), Parent->height() - S.height())));
    }
    return P;
}

void TFrame_FormulField::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    setGeometry(QRect(InsideParent(QPoint(ALeft, ATop), QSize(AWidth, AHeight)), QSize(AWidth, AHeight)));
}

// A move made in here runs this handler again. By then the position lies inside, so it ends after
// one more round.
void TFrame_FormulField::moveEvent(QMoveEvent* Event)
{
    QFrame::moveEvent(Event);
    // A view scrolling its pages moves the frame along with the shown pixels; moved
    // again before they are, it would leave a copy of itself and of the page behind.
    // It goes back inside once the scroll is done.
    const QWidget* Surface = parentWidget();
    const auto* Box = qobject_cast<const TFormulScrollBox*>(Surface ? Surface->parentWidget() : nullptr);
    if (Box && Box->viewport() == Surface && Box->ScrollingContents()) {
        QMetaObject::invokeMethod(this, GuardCommand([this] { KeepInsideParent(); }), Qt::QueuedConnection);
        return;
    }
    // Whoever places the frame, it stays on the page.
    if (const QPoint P = InsideParent(pos(), size()); P != pos())
        move(P);
}

void TFrame_FormulField::SetFieldRect(const QRect& R)
{
    FieldRect = R;
    // The frame hangs directly below its field until the page ends. With a field at y = 100, 20
    // high, a frame 240 high goes to 120, but on a page 300 high it is held at 60 and covers the
    // field.
    SetBounds(R.left(), R.top() + R.height(), width(), height());
}

void TFrame_FormulField::GetContentExtent(int& W, int& H) const
{
    W = 0;
    H = 0;
    for (QObject* O : children()) {
        auto* C = qobject_cast<QWidget*>(O);
        // The background shape is as large as the frame and would hide what the content needs.
        // Child windows are placed in screen coordinates and do not count.
        if (!C || C == Shape1 || C->isWindow())
            continue;
        W = std::max(W, C->x() + C->width());
        H = std::max(H, C->y() + C->height());
    }
    if (W == 0 && H == 0) {
        W = width();
        H = height();
    }
}

void TFrame_FormulField::resizeEvent(QResizeEvent* Event)
{
    QFrame::resizeEvent(Event);
    // A frame that grew may reach past the page although it was not moved.
    if (const QPoint P = InsideParent(pos(), size()); P != pos())
        move(P);
    if (Shape1)
        Shape1->setGeometry(rect());
    if (width() == LastWidth && height() == LastHeight)
        return;
    RefreshToolbar();
    // Keeps the button one pixel from the right edge: 320 - 15 - 1 = 304, the place it had from
    // the constructor.
    if (b_Close)
        b_Close->move(width() - b_Close->width() - 1, b_Close->y());
    LastWidth = width();
    LastHeight = height();
}

// --- the tool bar --------------------------------------------------------------------------------

void TFrame_FormulField::RefreshToolbar()
{
    if (!Manager)
        return;
    TFormulField* Current = Manager->GetCurrentField();
    const TToolbarButtons Buttons = Manager->GetToolbarButtons(Current);
    if (!Buttons) {
        // With no buttons to show the bar is deleted, and the test below makes a new one when some
        // are wanted again.
        delete Toolbar.data();
        return;
    }
    if (!Toolbar) {
        // A child of the page, so it does not follow the frame by itself: it is moved, shown,
        // hidden and deleted by the frame's own code.
        Toolbar = new TFrame_FieldToolbar(parentWidget());
        Toolbar->SetControl(this);
    }
    Toolbar->SetButtons(Buttons);
    // SetButtons must come first, because it sets the bar's height. With the frame at y = 100, 240
    // high, and a bar of 18, the bar stands at 321 and ends one pixel above the frame's lower
    // edge.
    Toolbar->move(x() + 40, y() + height() - Toolbar->height() - 1);
    Toolbar->SetOnClick([this](TFrame_FieldToolbar* Sender, int Tag) { ToolbarClick(Sender, Tag); });
    Toolbar->setFocusPolicy(Qt::NoFocus);
    Toolbar->SetField(Current);
    Toolbar->setVisible(isVisible());
    // The bar and the frame are siblings that overlap, so the bar has to be raised to be seen.
    Toolbar->raise();
}

void TFrame_FormulField::showEvent(QShowEvent* Event)
{
    QFrame::showEvent(Event);
    // Placed while hidden (the rows sized on the way to showing place it under the
    // field again), no move has reached the frame yet.
    KeepInsideParent();
    if (Toolbar)
        Toolbar->setVisible(true);
}

void TFrame_FormulField::hideEvent(QHideEvent* Event)
{
    QFrame::hideEvent(Event);
    // What the frame and its tool bar covered shows its present state at once.
    if (QWidget* P = parentWidget()) {
        P->update(geometry());
        if (Toolbar && Toolbar->parentWidget() == P)
            P->update(Toolbar->geometry());
    }
    if (Toolbar)
        Toolbar->setVisible(false);
}


bool TFrame_FormulField::GetUpdateToolbar()
{
    RefreshToolbar();
    return true;
}

// --- scale -----------------------------------------------------------------------------------

void TFrame_FormulField::SaveDesignedBounds(QWidget* Control)
{
    // Children are recorded before their parent, so ApplyScaleStep reaches the frame last, when
    // its controls already have their new sizes. Shape1 is left out because resizeEvent fits it to
    // the frame.
    for (QObject* O : Control->children())
        if (auto* W = qobject_cast<QWidget*>(O); W && W != Shape1)
            SaveDesignedBounds(W);
    DesignedBounds.Add(Control);
}

void TFrame_FormulField::SetScaleX(double X)
{
    if (X == ScaleX)
        return;
    // The order matters: the scale gives the size, the page may reduce it, and the place depends
    // on the size that is left.
    ApplyScale(X);
    ShrinkToParent();
    PlaceFrame();
}

void TFrame_FormulField::ShrinkToParent()
{
    if (QWidget* P = parentWidget()) {
        // A frame 1000 wide at scale 140 on a page of 500 gets scale 70. The height is then tested
        // against the already reduced frame. The scale is not raised again when the page grows.
        if (P->width() < width() && width() > 0)
            ApplyScale(P->width() * ScaleX / width());
        if (P->height() < height() && height() > 0)
            ApplyScale(P->height() * ScaleX / height());
    }
}

void TFrame_FormulField::KeepInsideParent()
{
    if (!parentWidget())
        return;
    // From a scale of 0 ShrinkToParent would compute 0 again and squash the controls, so then just
    // the position is corrected.
    if (ScaleX > 0)
        ShrinkToParent();
    if (const QPoint P = InsideParent(pos(), size()); P != pos())
        move(P);
}

void TFrame_FormulField::ApplyScale(double X)
{
    ScaleX = X;
    int D = 0;
    // Physical sizes are in millimetres, so D is pixels per centimetre: 1080 pixels over 300 mm
    // give 36. At scale 140 the factor is then 36 / 35, about 1.03. A screen that reports no size
    // leaves D at 0 and the factor uncorrected.
    if (QScreen* S = screen(); S && S->physicalSize().height() > 0)
        D = int(std::lround(S->geometry().height() / S->physicalSize().height() * 10));
    double F = ScaleX / 140;
    if (D >= 1)
        F = D / 35.0 * F;
    ApplyScaleStep(F);
    // Keeps the close button large enough to hit. With F = 0.5 the constructor's button runs from
    // 1 to 9, 8 pixels high, so F becomes 0.625 and it runs from 1 to 11. The second step starts
    // from the recorded bounds again and does not build on the first.
    if (b_Close && b_Close->height() > 0 && b_Close->height() < 10) {
        F = F * 10 / b_Close->height();
        ApplyScaleStep(F);
    }
    int W = 0, H = 0;
    GrowToContent(this, W, H);
}

void TFrame_FormulField::ApplyScaleStep(double F)
{
    // Bounds grow by a tenth more than the fonts, which are scaled by F alone, so the text has
    // room to spare.
    const double G = F * 1.1;
    for (const QWidget* Key : DesignedBounds.Order()) {
        const TROrgParamList* R = DesignedBounds.Find(Key);
        // A control deleted since it was recorded is skipped.
        if (!R || !R->Control)
            continue;
        QWidget* C = R->Control;
        // Edges are scaled, not widths, so that touching controls still touch: a right edge and a
        // left edge at 15 both become 8 at G = 0.55.
        const int L = int(std::lround(R->Left * G));
        const int T = int(std::lround(R->Top * G));
        const int Rt = int(std::lround(R->Right * G));
        const int B = int(std::lround(R->Bottom * G));
        if (C == this)
            setGeometry(L, T, std::max(0, Rt - L), std::max(0, B - T));
        else
            C->setGeometry(L, T, std::max(0, Rt - L), std::max(0, B - T));
        // Controls without a font of their own inherit the frame's. Setting one on them would cut
        // them off from it.
        if (C == this || C->testAttribute(Qt::WA_SetFont)) {
            QFont Font = R->Font;
            // A pixel size of 0 is not valid for QFont, so very small scales stop at 1.
            Font.setPixelSize(std::max(1, int(std::lround(R->FontPixelHeight * F))));
            C->setFont(Font);
        }
    }
}

void TFrame_FormulField::GrowToContent(QWidget* Control, int& NeedW, int& NeedH)
{
    NeedW = 0;
    NeedH = 0;
    for (QObject* O : Control->children()) {
        auto* C = qobject_cast<QWidget*>(O);
        // Hidden children ask for no room here, unlike in GetContentExtent.
        if (!C || C->isWindow() || C == Shape1 || C->isHidden())
            continue;
        int CW = 0, CH = 0;
        // The child grows first, because its final size counts for what this control needs.
        GrowToContent(C, CW, CH);
        NeedW = std::max(NeedW, C->x() + C->width());
        NeedH = std::max(NeedH, C->y() + C->height());
    }
    // Sizes are raised, not lowered: a control of 100 by 50 whose children reach 120 by 40 becomes
    // 120 by 50.
    if (Control->width() < NeedW || Control->height() < NeedH)
        Control->resize(std::max(Control->width(), NeedW), std::max(Control->height(), NeedH));
}
