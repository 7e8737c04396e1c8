#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QSizeF>

namespace nuvrela {

// The twelve amber curves of the "Wavy Amber Waves" wallpaper for an area of
// a given size: each one cubic Bézier segment across the whole width.
class WavyWoodGeometry
{
public:
    struct Curve
    {
        QPointF start;
        QPointF control1;
        QPointF control2;
        QPointF end;
        int alpha = 0; // 0-255, of amber 0xFFB300
        QColor color() const;
    };

    static constexpr int curveCount = 12;
    static constexpr double lineWidth = 1.2;

    static QList<Curve> curves(const QSizeF &size);
};

} // namespace nuvrela
