#include "ParticleLayer.h"

#include "AmbientClock.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>

#include <cmath>
#include <numbers>

namespace nuvrela {

namespace {

// A dot is at most a few pixels wide: an octagon with its soft rim is as
// round as a circle there, at two thirds of the triangles.
constexpr int kDotSegments = 8;
// Triangles of one dot: a solid fan inside and a ring that fades over one
// pixel outside it, which smooths the edge without multisampling.
constexpr int kVerticesPerDot = kDotSegments * 3 + kDotSegments * 6;
// A line is a band two pixels wide whose opacity peaks on the centre line
// and falls to nothing at both edges; the band covers as much as a solid
// line half as wide, which is what a 0.5 px stroke shows.
constexpr int kVerticesPerLine = 12;

using Vertex = QSGGeometry::ColoredPoint2D;

struct Premultiplied
{
    uchar r, g, b, a;
};

Premultiplied premultiply(const QColor &color, double opacity)
{
    const double a = std::clamp(opacity * color.alphaF(), 0.0, 1.0);
    return {uchar(std::lround(color.red() * a)), uchar(std::lround(color.green() * a)),
            uchar(std::lround(color.blue() * a)), uchar(std::lround(255 * a))};
}

void put(Vertex *&v, double x, double y, const Premultiplied &c)
{
    v->set(float(x), float(y), c.r, c.g, c.b, c.a);
    ++v;
}

void putDot(Vertex *&v, const ParticleFrame::Dot &dot, const double (&cosines)[kDotSegments + 1],
            const double (&sines)[kDotSegments + 1])
{
    const Premultiplied solid = premultiply(dot.color, dot.opacity);
    const Premultiplied clear{0, 0, 0, 0};
    const double cx = dot.center.x();
    const double cy = dot.center.y();
    const double inner = std::max(0.0, dot.radius - 0.5);
    const double outer = dot.radius + 0.5;
    for (int i = 0; i < kDotSegments; ++i) {
        const double c0 = cosines[i], s0 = sines[i], c1 = cosines[i + 1], s1 = sines[i + 1];
        put(v, cx, cy, solid);
        put(v, cx + inner * c0, cy + inner * s0, solid);
        put(v, cx + inner * c1, cy + inner * s1, solid);

        put(v, cx + inner * c0, cy + inner * s0, solid);
        put(v, cx + outer * c0, cy + outer * s0, clear);
        put(v, cx + inner * c1, cy + inner * s1, solid);
        put(v, cx + inner * c1, cy + inner * s1, solid);
        put(v, cx + outer * c0, cy + outer * s0, clear);
        put(v, cx + outer * c1, cy + outer * s1, clear);
    }
}

void putLine(Vertex *&v, const ParticleFrame::Line &line)
{
    const double dx = line.to.x() - line.from.x();
    const double dy = line.to.y() - line.from.y();
    const double length = std::hypot(dx, dy);
    // Two dots at one spot: nothing to draw, but keep the vertex count.
    const double nx = length > 0 ? -dy / length : 0;
    const double ny = length > 0 ? dx / length : 0;
    const Premultiplied mid = premultiply(line.color, line.opacity * ParticleField::kLineWidth);
    const Premultiplied clear{0, 0, 0, 0};
    const QPointF a = line.from, b = line.to;
    for (const double side : {-1.0, 1.0}) {
        const double ox = nx * side, oy = ny * side;
        put(v, a.x(), a.y(), mid);
        put(v, a.x() + ox, a.y() + oy, clear);
        put(v, b.x(), b.y(), mid);
        put(v, b.x(), b.y(), mid);
        put(v, a.x() + ox, a.y() + oy, clear);
        put(v, b.x() + ox, b.y() + oy, clear);
    }
}

} // namespace

ParticleLayer::ParticleLayer(QQuickItem *parent)
    : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

ParticleLayer::~ParticleLayer()
{
    if (m_window)
        m_window->removeEventFilter(this);
    if (m_running && m_clock)
        m_clock->unsubscribe(this);
}

void ParticleLayer::setParticleCount(int count)
{
    if (m_field || count == m_particleCount)
        return;
    m_particleCount = std::max(0, count);
    Q_EMIT particleCountChanged();
}

void ParticleLayer::componentComplete()
{
    QQuickItem::componentComplete();
    m_clock = AmbientClock::of(qmlEngine(this));
    m_field = std::make_unique<ParticleField>(m_particleCount);
    watchWindow(window());
    updateRunning();
}

void ParticleLayer::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemSceneChange)
        watchWindow(value.window);
    if (change == ItemSceneChange || change == ItemVisibleHasChanged)
        updateRunning();
    QQuickItem::itemChange(change, value);
}

void ParticleLayer::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    updateRunning();
}

bool ParticleLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Expose)
        QMetaObject::invokeMethod(this, &ParticleLayer::updateRunning, Qt::QueuedConnection);
    return false;
}

void ParticleLayer::watchWindow(QQuickWindow *window)
{
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    disconnect(m_visibilityConnection);
    m_window = window;
    if (!window)
        return;
    window->installEventFilter(this);
    m_visibilityConnection = connect(window, &QWindow::visibilityChanged, this, &ParticleLayer::updateRunning);
}

void ParticleLayer::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    Q_EMIT pausedChanged();
    updateRunning();
}

void ParticleLayer::updateRunning()
{
    m_shown = m_field && isVisible() && width() > 0 && height() > 0 && m_window && m_window->isVisible() &&
              m_window->visibility() != QWindow::Minimized && m_window->isExposed();
    const bool running = m_shown && !m_paused;
    if (running != m_running) {
        m_running = running;
        // Frames are asked for at the ambient clock's pace, in step with the
        // other ornaments, and only while the field is seen to move.
        AmbientClock *clock = m_clock;
        if (clock && running) {
            m_tickConnection = connect(clock, &AmbientClock::ticked, this, [this, clock] {
                if (clock->ornamentTime() != m_lastStep)
                    update();
            });
            clock->subscribe(this);
        } else if (clock) {
            disconnect(m_tickConnection);
            clock->unsubscribe(this);
            m_lastStep = -1;
            m_stepCarry = 0;
        }
        Q_EMIT runningChanged();
    }
    // Also when stopping: the next sync replaces the drawing by nothing.
    update();
}

QSGNode *ParticleLayer::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGGeometryNode *>(oldNode);
    if (!node) {
        node = new QSGGeometryNode;
        auto *geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), 0);
        geometry->setDrawingMode(QSGGeometry::DrawTriangles);
        node->setGeometry(geometry);
        node->setFlag(QSGNode::OwnsGeometry);
        node->setMaterial(new QSGVertexColorMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
    }
    QSGGeometry *geometry = node->geometry();
    if (!m_shown || !m_field) {
        m_drawnDots = m_drawnLines = 0;
        if (geometry->vertexCount() != 0) {
            geometry->allocate(0);
            node->markDirty(QSGNode::DirtyGeometry);
        }
        return node;
    }

    // Paused: the last frame stays as it is (one step first if there is none).
    if (!m_running && geometry->vertexCount() != 0)
        return node;
    // The particles' speeds are steps of a 60 Hz display: a frame drawn at
    // the clock's slower pace takes as many steps as fit in the ornaments'
    // time since the last one, so the field drifts at the same speed at any
    // frame rate, and slows with the ornaments as they come to rest.
    const double now = m_clock ? m_clock->ornamentTime() : 0;
    int steps = 1;
    if (m_lastStep >= 0)
        steps = AmbientClock::takeSteps(now - m_lastStep, &m_stepCarry);
    m_lastStep = now;
    // Too little time for a step: the last frame stays, unless it was laid
    // out for another size.
    if (steps == 0 && geometry->vertexCount() != 0 && size() == m_laidOutSize)
        return node;
    m_laidOutSize = size();
    steps = std::max(steps, 1);
    m_field->advance(steps - 1);
    m_field->step(size(), &m_frame);
    ++m_frameCount;
    m_drawnDots = int(m_frame.dots.size());
    m_drawnLines = int(m_frame.lines.size());

    static const auto table = [] {
        struct
        {
            double cosines[kDotSegments + 1];
            double sines[kDotSegments + 1];
        } t;
        for (int i = 0; i <= kDotSegments; ++i) {
            const double angle = 2 * std::numbers::pi * i / kDotSegments;
            t.cosines[i] = std::cos(angle);
            t.sines[i] = std::sin(angle);
        }
        return t;
    }();

    const int vertices = m_drawnDots * kVerticesPerDot + m_drawnLines * kVerticesPerLine;
    if (geometry->vertexCount() != vertices)
        geometry->allocate(vertices);
    Vertex *v = geometry->vertexDataAsColoredPoint2D();
    // Lines first so the dots sit on top of them.
    for (const ParticleFrame::Line &line : m_frame.lines)
        putLine(v, line);
    for (const ParticleFrame::Dot &dot : m_frame.dots)
        putDot(v, dot, table.cosines, table.sines);
    node->markDirty(QSGNode::DirtyGeometry);
    return node;
}

} // namespace nuvrela
