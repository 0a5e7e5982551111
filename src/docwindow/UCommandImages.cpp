/*
 * Paints the window's command pictures in code and hands them out as icons by number. CommandImage
 * looks the number up in a map that lives until the program ends; on a miss, draw prepares a
 * transparent pixmap and calls the painter for that shape, with a flag choosing between its two
 * states. The map has no lock and pixmaps belong to the GUI thread, so calls have to come from
 * there.
 */
#include "docwindow/UCommandImages.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <map>

namespace {

// The painters' coordinates are written for a 16 by 16 square; another size here would not scale
// them.
constexpr int kSize = 16;

void drawLock(QPainter& P, bool Closed)
{
    P.setPen(QPen(QColor(90, 90, 90), 1.6));
    P.setBrush(Qt::NoBrush);
    // The shackle stands in the body when closed, lifted to one side when open.
    QPainterPath shackle;
    // y grows downwards, so the shift raises the open shackle by 3: its left leg starts at y 5,
    // clear of the body's top edge at 7.5.
    const double shift = Closed ? 0 : 3;
    shackle.moveTo(4.5, 8 - shift);
    shackle.lineTo(4.5, 5 - shift);
    shackle.arcTo(4.5, 1.5 - shift, 7, 7, 180, -180);
    shackle.lineTo(11.5, Closed ? 8 : 4);
    P.drawPath(shackle);
    P.setPen(QPen(QColor(120, 85, 10), 1));
    P.setBrush(Closed ? QColor(235, 180, 40) : QColor(200, 200, 200));
    // Painted after the shackle, so that the body covers the ends of the closed legs, which reach
    // down to y 8.
    P.drawRoundedRect(QRectF(2.5, 7.5, 11, 7.5), 1.5, 1.5);
    P.setPen(QPen(QColor(60, 40, 0), 1.4));
    P.drawLine(QPointF(8, 10), QPointF(8, 12.5));
}

void drawAdder(QPainter& P, bool Filled)
{
    P.setPen(QPen(QColor(70, 70, 70), 1));
    P.setBrush(Filled ? QColor(200, 230, 255) : QColor(245, 245, 245));
    P.drawRect(QRectF(1.5, 1.5, 13, 13));
    P.setPen(QPen(Filled ? QColor(0, 70, 160) : QColor(90, 90, 90), 1.6));
    P.setBrush(Qt::NoBrush);
    QPainterPath sigma;
    sigma.moveTo(11, 4);
    sigma.lineTo(5, 4);
    sigma.lineTo(8.5, 8);
    sigma.lineTo(5, 12);
    sigma.lineTo(11, 12);
    P.drawPath(sigma);
}

void drawNote(QPainter& P, bool Written)
{
    P.setPen(QPen(QColor(120, 110, 40), 1));
    P.setBrush(Written ? QColor(255, 240, 120) : QColor(255, 252, 215));
    QPainterPath sheet;
    sheet.moveTo(2.5, 1.5);
    sheet.lineTo(13.5, 1.5);
    sheet.lineTo(13.5, 10.5);
    sheet.lineTo(9.5, 14.5);
    sheet.lineTo(2.5, 14.5);
    sheet.closeSubpath();
    P.drawPath(sheet);
    P.drawLine(QPointF(9.5, 14.5), QPointF(9.5, 10.5));
    P.drawLine(QPointF(9.5, 10.5), QPointF(13.5, 10.5));
    if (Written) {
        P.setPen(QPen(QColor(60, 60, 60), 1));
        for (double y : {4.5, 7.0, 9.5})
            P.drawLine(QPointF(4.5, y), QPointF(11.5, y));
    }
}

QIcon draw(int Index)
{
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (Index) {
    case 5: drawLock(p, false); break;
    case 6: drawLock(p, true); break;
    case 7: drawAdder(p, false); break;
    case 10: drawAdder(p, true); break;
    case 11: drawNote(p, false); break;
    case 12: drawNote(p, true); break;
    default: return QIcon();
    }
    p.end();
    return QIcon(pixmap);
}

} // namespace

QIcon CommandImage(int Index)
{
    // Drawn once; the same icon serves every window.
    static std::map<int, QIcon> images;
    auto it = images.find(Index);
    // A number without a picture is stored too, as an empty icon.
    if (it == images.end())
        it = images.emplace(Index, draw(Index)).first;
    return it->second;
}
