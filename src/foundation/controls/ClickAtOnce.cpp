#include "foundation/controls/ClickAtOnce.h"

#include <QAbstractButton>
#include <QShortcutEvent>

bool TClickAtOnce::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Event->type() != QEvent::Shortcut)
        return false;
    auto* button = qobject_cast<QAbstractButton*>(Watched);
    if (!button || !button->isEnabled() || static_cast<QShortcutEvent*>(Event)->isAmbiguous())
        return false;
    // As Qt's own click by the letter: a box or a radio button takes the keyboard as well.
    if (button->isCheckable() && (button->focusPolicy() & Qt::ClickFocus))
        button->setFocus(Qt::ShortcutFocusReason);
    button->click();
    return true;
}
