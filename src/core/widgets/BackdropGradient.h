#pragma once

#include <QColor>
#include <QQuickItem>
#include <QSGGeometry>
#include <QtQml/qqmlregistration.h>

namespace nuvrela {

// The still part of the particle backdrop: the dark radial base and the cyan
// and purple glows in opposite corners, as vertex-coloured triangles built
// only when the size changes. With the base shown, base and glows are one
// opaque grid carrying their blended colours: coarse where only the base
// changes (about one level per cell, so interpolating between grid points
// matches the exact gradient), finer across the glows, whose colour bends at
// their centres. A renderer that draws on the CPU thus paints each pixel once
// instead of blending two glows the size of a window's corner over the base
// in every frame. Without the base, each glow is a fan whose colour falls
// linearly from its centre to its rim, which is exactly the glow's gradient.
// Large cells matter: a software renderer pays for every triangle in every
// tile it touches.
class BackdropGradient : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // False draws the two glows alone, over whatever lies beneath (the
    // dashboard's chosen wallpaper stands in for the base).
    Q_PROPERTY(bool baseShown READ baseShown WRITE setBaseShown NOTIFY baseShownChanged)

public:
    // Spacing of the base's grid, in logical pixels, and of its finer lines
    // across the glows.
    static constexpr double kCell = 160.0;
    static constexpr double kGlowCell = 40.0;
    // Segments of a glow's fan.
    static constexpr int kGlowSegments = 48;

    explicit BackdropGradient(QQuickItem *parent = nullptr);

    bool baseShown() const { return m_baseShown; }
    void setBaseShown(bool shown);

    // The exact colour of the backdrop at `point` in an area of `size`, the
    // base with both glows over it (always opaque).
    static QRgb colorAt(const QSizeF &size, const QPointF &point);
    // The base alone (without glows) at `point`.
    static QRgb baseColorAt(const QSizeF &size, const QPointF &point);

    // The opaque triangles of the base with both glows covering `size`: six
    // vertices per grid cell, each with the exact colour at its point.
    static int backdropVertexCount(const QSizeF &size);
    static void fillBackdrop(const QSizeF &size, QSGGeometry::ColoredPoint2D *vertices);
    // One glow's fan: three vertices per segment, premultiplied colours.
    static constexpr int kGlowVertices = kGlowSegments * 3;
    enum class Glow { Cyan, Purple };
    static void fillGlow(const QSizeF &size, Glow which, QSGGeometry::ColoredPoint2D *vertices);

Q_SIGNALS:
    void baseShownChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;

private:
    bool m_sizeChanged = true;
    bool m_baseShown = true;
};

} // namespace nuvrela
