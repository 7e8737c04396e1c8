#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace nuvrela {

// The open orbital ring of the animated logo: a 306-degree arc from three
// o'clock, clockwise, coloured by a sweep gradient that fades out at its open
// end, with a cyan dot where it starts and a purple one at 135 degrees. The
// picture never changes; the logo turns the whole item. The item is `margin`
// larger than the ring's square on every side so the stroke and the dots
// that reach past the square are not cut off.
class OrbitalRing : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // Side of the ring's square (the ring's diameter).
    Q_PROPERTY(qreal canvasSize READ canvasSize WRITE setCanvasSize NOTIFY canvasSizeChanged)
    Q_PROPERTY(qreal margin READ margin CONSTANT)

public:
    static constexpr qreal kMargin = 4;
    static constexpr double kSweep = 0.85; // of a full turn

    explicit OrbitalRing(QQuickItem *parent = nullptr);

    qreal canvasSize() const { return m_canvasSize; }
    void setCanvasSize(qreal size);
    qreal margin() const { return kMargin; }

    void paint(QPainter *painter) override;
    // Paints the ring for a square canvas of side `side` at the painter's origin.
    static void paintRing(QPainter *painter, qreal side);

Q_SIGNALS:
    void canvasSizeChanged();

private:
    qreal m_canvasSize = 0;
};

} // namespace nuvrela
