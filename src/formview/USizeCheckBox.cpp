/*
 * Draws a check box in the current style and turns mouse and keyboard input into a toggle followed
 * by a callback. FChecked and FEnabled hold the state, and FDrawState repeats them as bit flags
 * that paintEvent translates for the style. Mouse input goes through Click, while Space calls
 * SetChecked and DoClick directly. The setters ask for a repaint and call no callback.
 */
#include "formview/USizeCheckBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

TSizeCheckBox::TSizeCheckBox(QWidget* Parent) : QWidget(Parent), FColor(QColor(0xF0, 0xF0, 0xF0))
{
    resize(13, 13);
    setFocusPolicy(Qt::StrongFocus);
}

void TSizeCheckBox::SetName(const QString& Value)
{
    setObjectName(Value);
    SetCaption(Value);
}

void TSizeCheckBox::SetCaption(const QString& Value)
{
    FCaption = Value;
    update();
}

void TSizeCheckBox::SetAlignment(Qt::AlignmentFlag Value)
{
    FAlignment = Value;
    update();
}

void TSizeCheckBox::SetColor(const QColor& Value)
{
    FColor = Value;
    update();
}

void TSizeCheckBox::SetEnabled(bool Value)
{
    FEnabled = Value;
    // The flags are rebuilt from nothing here, so the checked bit has to be put back: a checked
    // box that is disabled ends as 0x100 | 0x400 = 0x500.
    FDrawState = Value ? dsPlain : dsInactive;
    setFocusPolicy(Value ? Qt::StrongFocus : Qt::NoFocus);
    if (FChecked)
        FDrawState |= dsChecked;
    update();
}

void TSizeCheckBox::SetChecked(bool Value)
{
    FChecked = Value;
    FDrawState = Value ? dsChecked : dsPlain;
    if (!FEnabled)
        FDrawState |= dsInactive;
    update();
}

QRect TSizeCheckBox::BoxRect() const
{
    // The box spans (1, 1) to (Height, Height), the far edges not included.
    return QRect(1, 1, std::max(0, height() - 1), std::max(0, height() - 1));
}

void TSizeCheckBox::Click()
{
    if (FEnabled)
        SetChecked(!FChecked);
    DoClick();
}

void TSizeCheckBox::DoClick()
{
    if (OnClick)
        OnClick(this);
}

void TSizeCheckBox::paintEvent(QPaintEvent*)
{
    if (!parentWidget())
        return;
    QPainter painter(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.rect = BoxRect();
    // initFrom takes State_Enabled from QWidget's own flag, which SetEnabled of this class does
    // not touch, so the bit is cleared and set again from FDrawState.
    option.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_Enabled);
    option.state |= (FDrawState & dsChecked) ? QStyle::State_On : QStyle::State_Off;
    if (!(FDrawState & dsInactive))
        option.state |= QStyle::State_Enabled;
    style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter, this);
}

void TSizeCheckBox::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton)
        FPressed = true;
    if (OnMouseDown) {
        // The click comes first, so the press handler already sees the new state.
        Click();
        OnMouseDown(this, Event);
    }
    // A check box keeps its presses: none reaches the page under it.
    Event->accept();
}

void TSizeCheckBox::mouseReleaseEvent(QMouseEvent* Event)
{
    // A click needs a left press that began on this control; dragging off before the release
    // cancels it.
    const bool click = FPressed && Event->button() == Qt::LeftButton && rect().contains(Event->position().toPoint());
    FPressed = false;
    // With a press handler the click already ran at the press.
    if (click && !OnMouseDown)
        Click();
    Event->accept();
}

void TSizeCheckBox::keyPressEvent(QKeyEvent* Event)
{
    // The base handler ignores the event, so accept() has to come after it, or Space would travel
    // on to the parent.
    QWidget::keyPressEvent(Event);
    if (Event->key() == Qt::Key_Space) {
        // Space toggles a disabled box too.
        SetChecked(!FChecked);
        DoClick();
        Event->accept();
    }
}

void TSizeCheckBox::focusInEvent(QFocusEvent* Event)
{
    update();
    QWidget::focusInEvent(Event);
}

void TSizeCheckBox::focusOutEvent(QFocusEvent* Event)
{
    update();
    QWidget::focusOutEvent(Event);
}
