#include "help/Pictures.h"

#include "ui/BlankPicture.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// A raven's outline in a 100 x 100 box: body, head, beak and tail, sitting facing left.
QPainterPath ravenPath()
{
    QPainterPath body;
    body.moveTo(30, 40);                       // throat
    body.cubicTo(20, 55, 30, 75, 55, 78);      // breast
    body.lineTo(92, 96);                       // underside of the tail
    body.lineTo(96, 88);
    body.cubicTo(80, 76, 78, 52, 62, 38);      // back
    body.cubicTo(55, 30, 45, 24, 36, 26);      // nape
    body.closeSubpath();
    QPainterPath head;
    head.addEllipse(QPointF(34, 30), 11, 10);
    QPainterPath beak;
    beak.moveTo(25, 26);
    beak.lineTo(6, 33);
    beak.lineTo(25, 35);
    beak.closeSubpath();
    QPainterPath legs;
    legs.addRect(44, 76, 3, 12);
    legs.addRect(52, 77, 3, 11);
    return body.united(head).united(beak).united(legs);
}

void drawRaven(QPainter& p, const QRectF& box, const QColor& colour, const QColor& eye)
{
    p.save();
    p.translate(box.topLeft());
    p.scale(box.width() / 100.0, box.height() / 100.0);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(ravenPath());
    p.setBrush(eye);
    p.drawEllipse(QPointF(31, 28), 2.2, 2.2);
    // the wing, a shade lighter than the body
    p.setBrush(colour.lighter(180));
    QPainterPath wing;
    wing.moveTo(45, 45);
    wing.cubicTo(60, 44, 75, 60, 84, 82);
    wing.cubicTo(68, 74, 52, 66, 45, 45);
    p.drawPath(wing);
    p.restore();
}

} // namespace

QPixmap ravenwireLogo(QSize size)
{
    QPixmap pm = blankPicture(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(QPointF(0, 0), QSizeF(size));
    QLinearGradient sky(r.topLeft(), r.bottomLeft());
    sky.setColorAt(0, QColor(10, 24, 70));
    sky.setColorAt(0.65, QColor(36, 84, 150));
    sky.setColorAt(1, QColor(120, 170, 210));
    p.fillRect(r, sky);

    // a few stars
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 220));
    const QPointF stars[] = {{0.15, 0.05}, {0.8, 0.08}, {0.55, 0.15}, {0.3, 0.22}, {0.9, 0.27}};
    for (const QPointF& s : stars)
        p.drawEllipse(QPointF(s.x() * r.width(), s.y() * r.height()), 1.2, 1.2);

    // the wire, sagging between two poles, and the raven on it
    const qreal wireY = r.height() * 0.58;
    QPainterPath wire;
    wire.moveTo(-2, wireY - 10);
    wire.quadTo(r.width() / 2, wireY + 10, r.width() + 2, wireY - 10);
    p.setPen(QPen(QColor(20, 20, 20), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wire);
    const qreal bird = r.width() * 0.7;
    drawRaven(p, QRectF((r.width() - bird) / 2, wireY - bird * 0.86, bird, bird),
              QColor(12, 12, 16), QColor(250, 200, 40));

    // a spark running along the wire
    p.setPen(QPen(QColor(255, 230, 90), 1.4));
    const qreal sx = r.width() * 0.16;
    const QPointF spark[] = {{sx, wireY - 14}, {sx + 4, wireY - 7}, {sx - 1, wireY - 6},
                             {sx + 3, wireY + 2}};
    p.drawPolyline(spark, 4);

    // the name and the version at the foot
    QFont name(QStringLiteral("DejaVu Sans"));
    name.setBold(true);
    name.setPixelSize(qMax(8, int(r.width() / 7)));
    p.setFont(name);
    p.setPen(Qt::white);
    const QRectF foot(0, r.height() * 0.74, r.width(), r.height() * 0.14);
    p.drawText(foot, Qt::AlignCenter, QStringLiteral("Ravenwire"));
    QFont small = name;
    small.setBold(false);
    small.setPixelSize(qMax(7, int(r.width() / 10)));
    p.setFont(small);
    p.drawText(QRectF(0, r.height() * 0.86, r.width(), r.height() * 0.1), Qt::AlignCenter,
               QStringLiteral("3.20"));
    return pm;
}

QPixmap smallRaven(QSize size)
{
    QPixmap pm = blankPicture(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawRaven(p, QRectF(QPointF(0, 0), QSizeF(size)), QColor(15, 15, 20), QColor(250, 200, 40));
    return pm;
}

QPixmap statusPicture(QSize size)
{
    QPixmap pm = blankPicture(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();
    // a drum of three discs
    p.setPen(QPen(QColor(30, 50, 90), 1));
    p.setBrush(QColor(90, 140, 200));
    const qreal dw = w * 0.7, dh = h * 0.22;
    p.drawRect(QRectF(0, dh / 2, dw, h * 0.7));
    for (int i = 2; i >= 0; --i)
        p.drawEllipse(QRectF(0, i * h * 0.24, dw, dh));
    // a clock over its corner
    p.setBrush(Qt::white);
    const QRectF clock(w * 0.45, h * 0.45, w * 0.52, h * 0.52);
    p.drawEllipse(clock);
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(clock.center(), clock.center() + QPointF(0, -clock.height() * 0.35));
    p.drawLine(clock.center(), clock.center() + QPointF(clock.width() * 0.25, 0));
    return pm;
}

QPixmap postPicture(QSize size)
{
    QPixmap pm = blankPicture(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = size.width(), h = size.height();
    // the envelope
    const QRectF env(w * 0.05, h * 0.15, w * 0.6, h * 0.7);
    p.setPen(QPen(QColor(60, 60, 60), 1));
    p.setBrush(QColor(250, 250, 235));
    p.drawRect(env);
    p.drawLine(env.topLeft(), QPointF(env.center().x(), env.center().y() + h * 0.05));
    p.drawLine(env.topRight(), QPointF(env.center().x(), env.center().y() + h * 0.05));
    // the arrow leaving it
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(20, 140, 40));
    QPainterPath arrow;
    const qreal y = h * 0.5;
    arrow.moveTo(w * 0.55, y - h * 0.12);
    arrow.lineTo(w * 0.78, y - h * 0.12);
    arrow.lineTo(w * 0.78, y - h * 0.3);
    arrow.lineTo(w * 0.98, y);
    arrow.lineTo(w * 0.78, y + h * 0.3);
    arrow.lineTo(w * 0.78, y + h * 0.12);
    arrow.lineTo(w * 0.55, y + h * 0.12);
    arrow.closeSubpath();
    p.drawPath(arrow);
    return pm;
}
