#pragma once

#include <QColor>
#include <QPointF>
#include <QRandomGenerator>
#include <QSizeF>

#include <vector>

namespace nuvrela {

// One drifting dot of the particle backdrop. Positions and velocities are
// fractions of the layer's width and height, so a resize keeps every dot in
// place relative to the layer.
struct Particle
{
    double x = 0;
    double y = 0;
    double radius = 1;
    double vx = 0;
    double vy = 0;
    QColor color;

    // Moves one step and re-enters on the opposite edge once past it. A value
    // of exactly 0 or 1 stays where it is.
    void update();
};

// What one frame of the particle layer draws, in logical pixels.
struct ParticleFrame
{
    struct Dot
    {
        QPointF center;
        double radius = 0;
        QColor color;
        double opacity = 0;
    };
    struct Line
    {
        QPointF from;
        QPointF to;
        QColor color;
        double opacity = 0;
    };
    std::vector<Dot> dots;
    std::vector<Line> lines;
};

// The particle field of the animated backdrop: creates the particles from
// its own generator and advances and lays out one frame at a time. No window
// or painter is involved, so the stepping rule can be driven directly.
class ParticleField
{
public:
    static constexpr double kLinkDistance = 120.0;
    static constexpr double kLineOpacity = 0.15;
    static constexpr double kDotOpacity = 0.4;
    static constexpr double kLineWidth = 0.5;

    // `count` particles from an unseeded generator, so every run differs.
    explicit ParticleField(int count);
    // The same from `generator`, for reproducible fields.
    ParticleField(int count, QRandomGenerator generator);
    // Exactly these particles.
    explicit ParticleField(std::vector<Particle> particles);

    const std::vector<Particle> &particles() const { return m_particles; }
    int count() const { return int(m_particles.size()); }

    // One painted frame over an area of `size`: each particle in list order
    // moves one step and gets its dot, then a line to every later (not yet
    // moved) particle closer than 120 px, in its own colour with opacity
    // (1 - d / 120) * 0.15. `frame` is cleared first and its storage reused.
    void step(const QSizeF &size, ParticleFrame *frame);
    // Moves every particle `steps` steps without laying out a frame.
    void advance(int steps);

    // The four colours a particle may take, each equally likely.
    static const std::vector<QColor> &palette();

private:
    void create(int count);
    QColor randomColor();

    QRandomGenerator m_random;
    std::vector<Particle> m_particles;
};

} // namespace nuvrela
