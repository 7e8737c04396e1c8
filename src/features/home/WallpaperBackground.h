#pragma once

#include "DashboardState.h"

#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace nuvrela {

// The dashboard's wallpaper: the gradient of the chosen wallpaper and, for
// the amber waves, its curves under a dark veil. Painted only when the size
// or the choice changes; the frames in between reuse the picture.
class WallpaperBackground : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(nuvrela::DashboardState::Wallpaper wallpaper READ wallpaper WRITE setWallpaper NOTIFY wallpaperChanged)
    // Times the picture has been painted (for tests and benchmarks).
    Q_PROPERTY(int paintCount READ paintCount)

public:
    explicit WallpaperBackground(QQuickItem *parent = nullptr);

    DashboardState::Wallpaper wallpaper() const { return m_wallpaper; }
    void setWallpaper(DashboardState::Wallpaper wallpaper);
    int paintCount() const { return m_paintCount; }

    void paint(QPainter *painter) override;
    // The wallpaper drawn onto an area of `size`.
    static void paintWallpaper(QPainter *painter, DashboardState::Wallpaper wallpaper, const QSizeF &size);

Q_SIGNALS:
    void wallpaperChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    DashboardState::Wallpaper m_wallpaper = DashboardState::ParticleCanvas;
    int m_paintCount = 0;
};

} // namespace nuvrela
