#include "WallpaperBackground.h"

#include "WavyWoodGeometry.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>

namespace nuvrela {

namespace {

// Evenly spaced stops; past its end a gradient keeps its last colour.
template <typename Gradient> void setStops(Gradient &gradient, std::initializer_list<QRgb> colours)
{
    const int n = int(colours.size());
    int i = 0;
    for (const QRgb colour : colours)
        gradient.setColorAt(n > 1 ? double(i++) / (n - 1) : 0.0, QColor::fromRgba(colour));
    gradient.setSpread(QGradient::PadSpread);
}

// A radial gradient centred at an alignment in a -1..1 frame of the area,
// with a radius of `factor` times the shorter side.
QRadialGradient radial(const QSizeF &size, double ax, double ay, double factor)
{
    const QPointF centre(size.width() / 2 * (1 + ax), size.height() / 2 * (1 + ay));
    return QRadialGradient(centre, factor * std::min(size.width(), size.height()));
}

} // namespace

WallpaperBackground::WallpaperBackground(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setOpaquePainting(true);
    // The texture is painted at the item's size in device pixels and drawn
    // one texel to one pixel, so nearest filtering shows exactly the same
    // picture; a software renderer draws it markedly faster than a smoothly
    // filtered one.
    setSmooth(false);
}

void WallpaperBackground::setWallpaper(DashboardState::Wallpaper wallpaper)
{
    if (wallpaper == m_wallpaper)
        return;
    m_wallpaper = wallpaper;
    Q_EMIT wallpaperChanged();
    update();
}

void WallpaperBackground::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

void WallpaperBackground::paint(QPainter *painter)
{
    ++m_paintCount;
    paintWallpaper(painter, m_wallpaper, size());
}

void WallpaperBackground::paintWallpaper(QPainter *painter, DashboardState::Wallpaper wallpaper, const QSizeF &size)
{
    const QRectF area(QPointF(0, 0), size);
    switch (wallpaper) {
    case DashboardState::ParticleCanvas: {
        QRadialGradient gradient = radial(size, -0.6, -0.6, 1.5);
        setStops(gradient, {0xFF0F172A, 0xFF090D16, 0xFF030712});
        painter->fillRect(area, gradient);
        break;
    }
    case DashboardState::WavyWood: {
        QRadialGradient gradient = radial(size, 0.2, -0.3, 1.6);
        setStops(gradient, {0xFF3E200A, 0xFF1E1107, 0xFF090604});
        painter->fillRect(area, gradient);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(Qt::NoBrush);
        for (const WavyWoodGeometry::Curve &curve : WavyWoodGeometry::curves(size)) {
            QPainterPath path(curve.start);
            path.cubicTo(curve.control1, curve.control2, curve.end);
            painter->setPen(QPen(curve.color(), WavyWoodGeometry::lineWidth));
            painter->drawPath(path);
        }
        painter->fillRect(area, QColor(0, 0, 0, int(0.3 * 255 + 0.5)));
        break;
    }
    case DashboardState::CyberpunkCity: {
        QLinearGradient gradient(area.topLeft(), area.bottomRight());
        setStops(gradient, {0xFF1A0B2E, 0xFF0F172A, 0xFF00223E});
        painter->fillRect(area, gradient);
        break;
    }
    case DashboardState::DeepSpace: {
        QRadialGradient gradient = radial(size, 0, 0, 1.4);
        setStops(gradient, {0xFF110E2E, 0xFF060514, 0xFF020208});
        painter->fillRect(area, gradient);
        break;
    }
    case DashboardState::MeshGradient: {
        QLinearGradient gradient(area.topRight(), area.bottomLeft());
        setStops(gradient, {0xFF003C43, 0xFF135D66, 0xFF070F2B});
        painter->fillRect(area, gradient);
        break;
    }
    }
}

} // namespace nuvrela
