#include "servers/SelectionPictures.h"

#include "ui/BlankPicture.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A small white box with a dark rim, the ground of both pictures.
void drawBox(QPainter& p, QSize size)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(64, 64, 64), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(0.5, 0.5, size.width() - 1.0, size.height() - 1.0), 2, 2);
}

} // namespace

QPixmap selectedPicture(QSize size)
{
    QPixmap pm = blankPicture(size);
    QPainter p(&pm);
    drawBox(p, size);
    const qreal w = size.width(), h = size.height();
    QPainterPath tick;
    tick.moveTo(w * 0.2, h * 0.55);
    tick.lineTo(w * 0.42, h * 0.78);
    tick.lineTo(w * 0.82, h * 0.22);
    p.setPen(QPen(QColor(20, 140, 40), qMax(1.5, w / 7), Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
    return pm;
}

QPixmap unselectedPicture(QSize size)
{
    QPixmap pm = blankPicture(size);
    QPainter p(&pm);
    drawBox(p, size);
    const qreal w = size.width(), h = size.height();
    p.setPen(QPen(QColor(190, 30, 30), qMax(1.5, w / 8), Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(w * 0.27, h * 0.27), QPointF(w * 0.73, h * 0.73));
    p.drawLine(QPointF(w * 0.73, h * 0.27), QPointF(w * 0.27, h * 0.73));
    return pm;
}
