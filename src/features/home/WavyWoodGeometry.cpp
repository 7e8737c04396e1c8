/*
 * Computes the wallpaper's curves from the area's size alone, top to bottom, each lower and more
 * opaque than the last.
 */
#include "WavyWoodGeometry.h"

#include <cmath>

namespace nuvrela {

QColor WavyWoodGeometry::Curve::color() const
{
    return QColor(0xFF, 0xB3, 0x00, alpha);
}

QList<WavyWoodGeometry::Curve> WavyWoodGeometry::curves(const QSizeF &size)
{
    const double w = size.width();
    const double h = size.height();
    QList<Curve> result;
    result.reserve(curveCount);
    for (int i = 0; i < curveCount; ++i) {
        const double y0 = (0.1 + 0.08 * i) * h;
        Curve curve;
        curve.start = QPointF(0, y0);
        // The bends are fixed offsets, not scaled by height: with h = 1000, curve 0 starts at y
        // 100, with controls at -20 and 240, and ends at 120.
        curve.control1 = QPointF(0.35 * w, y0 - 120 + 15 * i);
        curve.control2 = QPointF(0.65 * w, y0 + 140 - 10 * i);
        curve.end = QPointF(w, y0 + 20);
        // std::lround takes halves away from zero.
        curve.alpha = int(std::lround((0.08 + 0.015 * i) * 255));
        result.append(curve);
    }
    return result;
}

} // namespace nuvrela
