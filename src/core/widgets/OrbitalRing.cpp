#include "OrbitalRing.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>

#include <numbers>

namespace nuvrela {

OrbitalRing::OrbitalRing(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void OrbitalRing::setCanvasSize(qreal size)
{
    if (qFuzzyCompare(size, m_canvasSize))
        return;
    m_canvasSize = size;
    setImplicitSize(size + 2 * kMargin, size + 2 * kMargin);
    update();
    Q_EMIT canvasSizeChanged();
}

void OrbitalRing::paint(QPainter *painter)
{
    painter->save();
    painter->translate(kMargin, kMargin);
    paintRing(painter, m_canvasSize);
    painter->restore();
}

void OrbitalRing::paintRing(QPainter *painter, qreal side)
{
    if (side <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal r = side / 2;
    const QPointF c(side / 2, side / 2);

    // Sweep gradient from angle 0 clockwise: cyan, purple, pink, transparent,
    // cyan at 0, 0.35, 0.7, 0.85 and 1. QConicalGradient turns the other way
    // round on screen, so the stops are mirrored.
    QConicalGradient sweep(c, 0);
    const QColor cyan = QColor::fromRgba(0xFF00F2FE);
    sweep.setColorAt(1.0 - 0.0, cyan);
    sweep.setColorAt(1.0 - 0.35, QColor::fromRgba(0xFF7F00FF));
    sweep.setColorAt(1.0 - 0.7, QColor::fromRgba(0xFFFF007F));
    sweep.setColorAt(1.0 - 0.85, QColor(0, 0, 0, 0));
    sweep.setColorAt(0.0, cyan);

    QPen pen(QBrush(sweep), 2);
    pen.setCapStyle(Qt::FlatCap);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // Negative spans run clockwise on screen; angles are in 1/16 degree.
    painter->drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 0, -int(std::lround(kSweep * 360 * 16)));

    painter->setPen(Qt::NoPen);
    painter->setBrush(cyan);
    painter->drawEllipse(QPointF(2 * r, side / 2), 3.5, 3.5);
    painter->setBrush(QColor::fromRgba(0xFF7F00FF));
    painter->drawEllipse(QPointF(r - 0.7 * r, side / 2 + 0.7 * r), 2.5, 2.5);
}

} // namespace nuvrela
