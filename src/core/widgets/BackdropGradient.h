#pragma once

#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace nuvrela {

// The still part of the particle backdrop: the dark radial base and the cyan
// and purple glows in opposite corners. Painted into an image only when the
// size changes; every other frame reuses the texture.
class BackdropGradient : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit BackdropGradient(QQuickItem *parent = nullptr);

    // The backdrop for an area of `size` logical pixels, drawn at `scale`
    // image pixels per logical pixel.
    static QImage render(const QSizeF &size, qreal scale);

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;

private:
    bool m_sizeChanged = true;
};

} // namespace nuvrela
