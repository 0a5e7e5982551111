/*
 * Builds one small button per row of a fixed table and then shows those whose bit is in the
 * current set. A changed set lays its buttons out from the left and shrinks the strip round them.
 * A click goes to the stored handler with the button's tag, so what a button does is decided
 * outside.
 */
#include "formview/FieldToolbar_Frame.h"
#include "foundation/UCommand.h"

#include <QPainter>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

struct TButtonDesign {
    int Tag;
    const char* Name;
    const char16_t* Hint;
    const char16_t* Glyph;
};

// In the design's component order: the function button comes last.
constexpr TButtonDesign kButtons[] = {
    {tbHelp, "b_Help", u"Otwiera pomoc dla dokumentu. Przeważnie tekst dotyczy otwartego pola.", u"?"},
    {tbCalendar, "b_Calendar", u"Otwiera kalendarz do wyboru daty.", u"K"},
    {tbSelectList, "b_SelectList", u"Otwiera listę do wyboru.", u"\u25BE"},
    {tbFieldLock, "b_FieldLock", u"Blokuje lub odblokowuje obliczenia pola.", u"B"},
    {tbAdder, "b_AdderField", u"Otwiera okno sumatora.", u"\u03A3"},
    {tbNote, "b_NoteField", u"Otwiera okno notatki.", u"N"},
    {tbFieldFunction, "b_Exclamation", u"Otwiera funkcję specjalną lub ważną informację.", u"!"},
};

constexpr int kButtonWidth = 14;
constexpr int kButtonHeight = 16;

}   // namespace

TFrame_FieldToolbar::TFrame_FieldToolbar(QWidget* Parent) : QFrame(Parent)
{
    setObjectName(u"Frame_FieldToolbar"_s);
    setAutoFillBackground(true);
    resize(298, 103);
    // An explicit hide keeps the strip from appearing together with its parent; its user shows it
    // once it is placed.
    hide();
    for (const TButtonDesign& d : kButtons) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(d.Name));
        b->setToolTip(QString::fromUtf16(d.Hint));
        b->setText(QString::fromUtf16(d.Glyph));
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(kButtonWidth, kButtonHeight);
        QFont f = b->font();
        f.setPixelSize(9);
        b->setFont(f);
        if (d.Tag == tbFieldFunction) {
            QPalette p = b->palette();
            p.setColor(QPalette::Button, Qt::yellow);
            b->setPalette(p);
            b->setAutoFillBackground(true);
        }
        const int tag = d.Tag;
        connectCommand(b, &QToolButton::clicked, this, [this, tag] { b_Click(tag); });
        FButtonTable.append({d.Tag, b});
    }
}

TFrame_FieldToolbar::~TFrame_FieldToolbar() = default;

void TFrame_FieldToolbar::SetButtons(TToolbarButtons Set)
{
    if (Set == FButtons)
        return;
    FButtons = Set;
    UpdateButtons();
}

void TFrame_FieldToolbar::UpdateButtons()
{
    // Two buttons of 14 by 16 stand at x = 1 and 15, so maxX = 29 and maxH = 17 and the strip
    // becomes 30 by 18, with one pixel left for the border. The order is the table's, not the
    // tags': tag 1 stands last.
    int x = 1;
    int maxX = 0;
    int maxH = 0;
    for (const TButtonEntry& e : std::as_const(FButtonTable)) {
        if (!HasToolbarButton(FButtons, e.Tag))
            continue;
        e.Button->move(x, 1);
        x += e.Button->width();
        maxX = std::max(maxX, x);
        maxH = std::max(maxH, e.Button->height() + 1);
    }
    resize(maxX + 1, maxH + 1);
    for (const TButtonEntry& e : std::as_const(FButtonTable))
        e.Button->setVisible(HasToolbarButton(FButtons, e.Tag));
}

QAbstractButton* TFrame_FieldToolbar::ButtonByTag(int Tag) const
{
    for (const TButtonEntry& e : FButtonTable)
        if (e.Tag == Tag)
            return e.Button;
    return nullptr;
}

void TFrame_FieldToolbar::b_Click(int Tag)
{
    // Without a handler a click does nothing.
    if (FOnClick)
        FOnClick(this, Tag);
}

void TFrame_FieldToolbar::paintEvent(QPaintEvent* Event)
{
    QFrame::paintEvent(Event);
    QPainter painter(this);
    painter.setPen(Qt::red);
    // drawRect reaches one pixel past the given size, so without the -1 the right and bottom lines
    // would fall outside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
