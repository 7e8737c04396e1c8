#pragma once

#include "ParticleField.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace nuvrela {

class AmbientClock;

// The moving layer of the particle backdrop: dots and the faint lines between
// close ones, drawn as scene-graph geometry. It asks for a frame on every tick
// of the ambient clock and each painted frame advances the field by the
// display-rate steps since the last one; while the item is hidden, its window
// minimised or not exposed, it asks for no frames and draws nothing. It is an
// ornament: it slows to a stop with the ambient clock's ornaments when the
// user leaves, and asks for no frames while it stands still.
class ParticleLayer : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // Read once, when the item is complete; later changes have no effect.
    Q_PROPERTY(int particleCount READ particleCount WRITE setParticleCount NOTIFY particleCountChanged)
    // Paused, the layer keeps drawing its last frame but takes no further
    // steps and asks for no frames (for a backdrop shown blurred beneath a
    // window, where the movement would only cost).
    Q_PROPERTY(bool paused READ isPaused WRITE setPaused NOTIFY pausedChanged)
    // Whether frames are being requested.
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    // Frames painted so far (each one a step of the field). Read on demand.
    Q_PROPERTY(int frameCount READ frameCount)
    // Dots and lines of the last painted frame; 0 when nothing is drawn.
    Q_PROPERTY(int drawnDots READ drawnDots)
    Q_PROPERTY(int drawnLines READ drawnLines)

public:
    explicit ParticleLayer(QQuickItem *parent = nullptr);
    ~ParticleLayer() override;

    int particleCount() const { return m_particleCount; }
    void setParticleCount(int count);
    bool isRunning() const { return m_running; }
    bool isPaused() const { return m_paused; }
    void setPaused(bool paused);
    int frameCount() const { return m_frameCount; }
    int drawnDots() const { return m_drawnDots; }
    int drawnLines() const { return m_drawnLines; }
    const ParticleField *field() const { return m_field.get(); }

Q_SIGNALS:
    void particleCountChanged();
    void runningChanged();
    void pausedChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) override;

private:
    void watchWindow(QQuickWindow *window);
    void updateRunning();

    // The clock handed to the engine that made the layer.
    QPointer<AmbientClock> m_clock;
    int m_particleCount = 0;
    std::unique_ptr<ParticleField> m_field;
    ParticleFrame m_frame;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_visibilityConnection;
    QMetaObject::Connection m_tickConnection;
    double m_lastStep = -1;
    double m_stepCarry = 0;
    QSizeF m_laidOutSize;
    bool m_shown = false;
    bool m_paused = false;
    bool m_running = false;
    int m_frameCount = 0;
    int m_drawnDots = 0;
    int m_drawnLines = 0;
};

} // namespace nuvrela
