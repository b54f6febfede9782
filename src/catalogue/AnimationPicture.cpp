#include "catalogue/AnimationPicture.h"

#include <QPainter>
#include <QPainterPath>

AnimationPicture::AnimationPicture(Kind kind, int frame, QWidget* parent)
    : QWidget(parent), kind_(kind), frame_(frame)
{
    setAutoFillBackground(true);
}

void AnimationPicture::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (kind_ == Kind::Network)
        paintNetwork(p, r);
    else
        paintImport(p, r);
}

// A green radar screen; the sweep stands at 120 degree steps, with a fading trail.
void AnimationPicture::paintNetwork(QPainter& p, const QRectF& r) const
{
    p.setPen(QPen(QColor(20, 60, 20), 1));
    p.setBrush(QColor(10, 40, 10));
    p.drawEllipse(r);
    p.setPen(QPen(QColor(60, 160, 60), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(r.width() / 4, r.height() / 4, -r.width() / 4, -r.height() / 4));
    p.drawLine(QPointF(r.center().x(), r.top()), QPointF(r.center().x(), r.bottom()));
    p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));

    const int start = 90 - frame_ * 120; // degrees, counter-clockwise from 3 o'clock
    for (int i = 0; i < 4; ++i) {
        QColor trail(80, 255, 80, 160 - i * 40);
        p.setPen(Qt::NoPen);
        p.setBrush(trail);
        p.drawPie(r, (start + i * 20) * 16, 20 * 16);
    }
    // A blip that the sweep has just passed.
    p.setBrush(QColor(200, 255, 200));
    const double angle = qDegreesToRadians(double(start + 30));
    const QPointF blip(r.center().x() + std::cos(angle) * r.width() / 3,
                       r.center().y() - std::sin(angle) * r.height() / 3);
    p.drawEllipse(blip, 1.5, 1.5);
}

// A database drum seen from the side; its contents rise a third with every frame.
void AnimationPicture::paintImport(QPainter& p, const QRectF& r) const
{
    const double capH = r.height() / 4;
    const QRectF body(r.left() + 2, r.top() + capH / 2, r.width() - 4, r.height() - capH);
    const QRectF topCap(body.left(), body.top() - capH / 2, body.width(), capH);
    const QRectF bottomCap(body.left(), body.bottom() - capH / 2, body.width(), capH);

    QPainterPath drum;
    drum.moveTo(body.topLeft());
    drum.lineTo(body.bottomLeft());
    drum.arcTo(bottomCap, 180, 180);
    drum.lineTo(body.topRight());
    drum.arcTo(topCap, 0, 180);
    p.setPen(QPen(QColor(40, 40, 90), 1));
    p.setBrush(QColor(220, 220, 235));
    p.drawPath(drum);

    // The filled part: from the bottom up to a level that depends on the frame.
    const double level = body.bottom() - body.height() * (frame_ + 1) / 3.0;
    QPainterPath fill;
    fill.moveTo(body.left(), level);
    fill.lineTo(body.bottomLeft());
    fill.arcTo(bottomCap, 180, 180);
    fill.lineTo(body.right(), level);
    fill.arcTo(QRectF(body.left(), level - capH / 2, body.width(), capH), 0, -180);
    p.setBrush(QColor(30, 60, 170));
    p.drawPath(fill);

    p.setBrush(QColor(190, 190, 215));
    p.drawEllipse(topCap);
}
