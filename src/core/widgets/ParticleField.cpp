/*
 * Moves a set of coloured dots around a unit square and turns their positions into dots and link
 * lines in pixels. Particles are drawn at random or supplied ready-made; after that, stepping uses
 * no randomness, so the starting list fixes every later frame. Both ways of stepping move the same
 * stored particles, so a caller can skip ahead and then lay out one frame.
 */
#include "ParticleField.h"

#include <cmath>

namespace nuvrela {

// The overshoot is dropped, not carried over: x = 0.9998 with vx = 0.0004 passes 1 and restarts at
// exactly 0.
void Particle::update()
{
    x += vx;
    y += vy;
    if (x < 0)
        x = 1;
    else if (x > 1)
        x = 0;
    if (y < 0)
        y = 1;
    else if (y > 1)
        y = 0;
}

ParticleField::ParticleField(int count)
    : ParticleField(count, QRandomGenerator(QRandomGenerator::global()->generate()))
{}

ParticleField::ParticleField(int count, QRandomGenerator generator)
    : m_random(generator)
{
    create(count);
}

ParticleField::ParticleField(std::vector<Particle> particles)
    : m_particles(std::move(particles))
{}

const std::vector<QColor> &ParticleField::palette()
{
    static const std::vector<QColor> colors{QColor::fromRgba(0xFF00F2FE), QColor::fromRgba(0xFF7F00FF),
                                            QColor::fromRgba(0xFFFF007F), QColor::fromRgba(0xFF4FACFE)};
    return colors;
}

QColor ParticleField::randomColor()
{
    return palette()[m_random.bounded(int(palette().size()))];
}

void ParticleField::create(int count)
{
    m_particles.clear();
    // A negative count would turn into a huge unsigned size here; clamped, it yields an empty
    // field.
    m_particles.reserve(std::max(0, count));
    for (int i = 0; i < count; ++i) {
        // The draws are taken in this order: x, y, radius, vx, vy, colour.
        Particle p;
        p.x = m_random.generateDouble();
        p.y = m_random.generateDouble();
        p.radius = 1.0 + 2.5 * m_random.generateDouble();
        // Centred on zero: at most 0.0004 of the width per step, 0.4 px in a layer 1000 px wide.
        p.vx = (m_random.generateDouble() - 0.5) * 0.0008;
        p.vy = (m_random.generateDouble() - 0.5) * 0.0008;
        p.color = randomColor();
        m_particles.push_back(p);
    }
}

void ParticleField::step(const QSizeF &size, ParticleFrame *frame)
{
    frame->dots.clear();
    frame->lines.clear();
    const double w = size.width();
    const double h = size.height();
    const size_t n = m_particles.size();
    for (size_t i = 0; i < n; ++i) {
        Particle &p = m_particles[i];
        p.update();
        const QPointF at(p.x * w, p.y * h);
        frame->dots.push_back({at, p.radius, p.color, kDotOpacity});
        // Starting past i links each pair at most once; at d = 60 the opacity is 0.5 * 0.15 =
        // 0.075.
        for (size_t j = i + 1; j < n; ++j) {
            const Particle &q = m_particles[j];
            const QPointF other(q.x * w, q.y * h);
            const double d = std::hypot(other.x() - at.x(), other.y() - at.y());
            if (d < kLinkDistance)
                frame->lines.push_back({at, other, p.color, (1.0 - d / kLinkDistance) * kLineOpacity});
        }
    }
}

void ParticleField::advance(int steps)
{
    for (int i = 0; i < steps; ++i) {
        for (Particle &p : m_particles)
            p.update();
    }
}

} // namespace nuvrela
