#include "foundation/controls/UQORLabel.h"

TQORLabel::TQORLabel(QWidget* Parent) : QLabel(Parent)
{
    SetTransparent(false);
}

void TQORLabel::SetTransparent(bool Value)
{
    if (Transparent() == Value)
        return;
    // An opaque fill lets the backing store skip whatever lies behind the label.
    setAutoFillBackground(!Value);
    update();
}
