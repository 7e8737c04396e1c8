#include "BackdropGradient.h"

#include <QPainter>
#include <QQuickWindow>
#include <QRadialGradient>
#include <QSGImageNode>

namespace nuvrela {

namespace {
// The gradients have no detail finer than many pixels, so half the
// resolution, filtered smoothly, looks the same at a quarter of the cost.
constexpr qreal kResolution = 0.5;
} // namespace

BackdropGradient::BackdropGradient(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

QImage BackdropGradient::render(const QSizeF &size, qreal scale)
{
    const QSize pixels(std::max(1, qCeil(size.width() * scale)), std::max(1, qCeil(size.height() * scale)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    const qreal w = size.width();
    const qreal h = size.height();

    // Base: centred at a fifth of the way in from the top left, reaching 1.5
    // times the shorter side; beyond that the last colour continues.
    QRadialGradient base(QPointF(0.2 * w, 0.2 * h), 1.5 * std::min(w, h));
    base.setColorAt(0.0, QColor::fromRgba(0xFF0F172A));
    base.setColorAt(0.5, QColor::fromRgba(0xFF090D16));
    base.setColorAt(1.0, QColor::fromRgba(0xFF030712));
    base.setSpread(QGradient::PadSpread);
    painter.fillRect(QRectF(0, 0, w, h), base);

    const auto glow = [&painter](const QRectF &box, QRgb rgb) {
        QColor centre = QColor::fromRgba(rgb);
        centre.setAlphaF(0.12f);
        QColor rim = centre;
        rim.setAlpha(0);
        QRadialGradient gradient(box.center(), box.width() / 2);
        gradient.setColorAt(0.0, centre);
        gradient.setColorAt(1.0, rim);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(box);
    };
    glow(QRectF(-100, -100, 400, 400), 0xFF00F2FE);
    glow(QRectF(w + 100 - 450, h + 100 - 450, 450, 450), 0xFF7F00FF);
    return image;
}

void BackdropGradient::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        m_sizeChanged = true;
        update();
    }
}

QSGNode *BackdropGradient::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    if (width() <= 0 || height() <= 0) {
        delete oldNode;
        return nullptr;
    }
    auto *node = static_cast<QSGImageNode *>(oldNode);
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
        m_sizeChanged = true;
    }
    if (m_sizeChanged) {
        m_sizeChanged = false;
        const qreal scale = kResolution * window()->effectiveDevicePixelRatio();
        node->setTexture(window()->createTextureFromImage(render(size(), scale)));
    }
    node->setRect(boundingRect());
    return node;
}

} // namespace nuvrela
