/*
 * Puts particles at chosen fractions of an area, moves them and compares the positions, dots and
 * lines that come out with values worked out by hand. Positions are fractions of the area while
 * radii and joining distances are pixels, so step() is given the area's size and fills a
 * ParticleFrame in pixels. List order matters: a line runs from an earlier particle to a later
 * one. Randomly filled fields are checked by replaying the same seeded generator.
 */
#include "ParticleField.h"

#include <QtTest>

using namespace nuvrela;

namespace {
// 1024 px across: every fraction below is exact in binary, so distances are exact.
const QSizeF kArea(1024, 1024);

// Velocity is a fraction of the area per step; left at zero, the particle stays where it was put
// however often a field steps it.
Particle at(double x, double y, QRgb color = 0xFF00F2FE, double vx = 0, double vy = 0)
{
    Particle p;
    p.x = x;
    p.y = y;
    p.radius = 2;
    p.vx = vx;
    p.vy = vy;
    p.color = QColor::fromRgba(color);
    return p;
}

// Divides by the width alone, which serves y as well only because kArea is square. px(8) is 8 /
// 1024 = 0.0078125.
double px(double pixels)
{
    return pixels / kArea.width();
}
} // namespace

// The particle backdrop's stepping rule, without a window.
class ParticleFieldTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void stepWrapsAtTheEdges_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("vx");
        QTest::addColumn<double>("expected");
        // 0.9998 + 0.0003 = 1.0001 lies beyond 1, so the particle restarts at exactly 0; the
        // 0.0001 it overshot is not carried over.
        QTest::newRow("past the right edge") << 0.9998 << 0.0003 << 0.0;
        QTest::newRow("past the left edge") << 0.0001 << -0.0003 << 1.0;
        QTest::newRow("inside") << 0.5 << 0.0003 << 0.5003;
        // Only a position strictly outside 0..1 wraps: 0.5 + 0.5 is exactly 1 and stays.
        QTest::newRow("exactly 1 stays") << 0.5 << 0.5 << 1.0;
        QTest::newRow("exactly 0 stays") << 0.25 << -0.25 << 0.0;
        QTest::newRow("standing still at 1") << 1.0 << 0.0 << 1.0;
    }

    void stepWrapsAtTheEdges()
    {
        QFETCH(double, x);
        QFETCH(double, vx);
        QFETCH(double, expected);
        // The same rule on both axes, independently of each other.
        Particle horizontal = at(x, 0.5, 0xFF00F2FE, vx, 0);
        horizontal.update();
        // QCOMPARE allows doubles a relative error, which leaves no slack when 0 is expected: the
        // wrapped position must be exactly 0.
        QCOMPARE(horizontal.x, expected);
        QCOMPARE(horizontal.y, 0.5);
        Particle vertical = at(0.5, x, 0xFF00F2FE, 0, vx);
        vertical.update();
        QCOMPARE(vertical.y, expected);
        QCOMPARE(vertical.x, 0.5);
    }

    void bothAxesWrapInOneStep()
    {
        // x goes to 1.0002 and y to -0.0002, so one update sends them to opposite ends.
        Particle p = at(0.9999, 0.0001, 0xFF00F2FE, 0.0003, -0.0003);
        p.update();
        QCOMPARE(p.x, 0.0);
        QCOMPARE(p.y, 1.0);
    }

    void linesJoinParticlesCloserThan120_data()
    {
        QTest::addColumn<double>("distance");
        QTest::addColumn<bool>("joined");
        QTest::newRow("touching") << 0.0 << true;
        QTest::newRow("60 px") << 60.0 << true;
        QTest::newRow("119 px") << 119.0 << true;
        QTest::newRow("exactly 120 px") << 120.0 << false;
        QTest::newRow("121 px") << 121.0 << false;
    }

    void linesJoinParticlesCloserThan120()
    {
        QFETCH(double, distance);
        QFETCH(bool, joined);
        // Along a diagonal too: the distance is the straight line between them.
        for (const bool diagonal : {false, true}) {
            // 0.6 and 0.8 are the short sides of a right triangle whose long side is 1, so the
            // length is kept: 120 px becomes 72 across and 96 down, still exactly 120.
            const double dx = diagonal ? distance * 0.6 : distance;
            const double dy = diagonal ? distance * 0.8 : 0;
            ParticleField field({at(0.125, 0.125, 0xFF7F00FF), at(0.125 + px(dx), 0.125 + px(dy), 0xFFFF007F)});
            ParticleFrame frame;
            field.step(kArea, &frame);
            QCOMPARE(frame.dots.size(), size_t(2));
            if (!joined) {
                QVERIFY(frame.lines.empty());
                continue;
            }
            QCOMPARE(frame.lines.size(), size_t(1));
            const ParticleFrame::Line &line = frame.lines.front();
            QCOMPARE(line.from, QPointF(128, 128));
            QCOMPARE(line.to, QPointF(128 + dx, 128 + dy));
            // Opacity falls evenly from 0.15 at distance 0 towards nothing at 120, so 60 px gives
            // 0.075. Adding 1 to both sides makes the relative comparison nearly absolute, as
            // qFuzzyCompare is very strict near zero.
            QVERIFY(qFuzzyCompare(line.opacity + 1, (1 - distance / 120) * 0.15 + 1));
            // Always the colour of the earlier particle in the list.
            QCOMPARE(line.color, QColor::fromRgba(0xFF7F00FF));
        }
    }

    void lineAt119PixelsIsAlmostInvisible()
    {
        ParticleField field({at(0.125, 0.5), at(0.125 + px(119), 0.5)});
        ParticleFrame frame;
        field.step(kArea, &frame);
        QCOMPARE(frame.lines.size(), size_t(1));
        QVERIFY(qAbs(frame.lines.front().opacity - 0.15 / 120) < 1e-12);
    }

    void lineColourFollowsListOrder()
    {
        // The later particle in the list is pink: its lines are its own only
        // toward particles after it, and there are none.
        ParticleField field(
            {at(0.5, 0.5, 0xFF4FACFE), at(0.5 + px(10), 0.5, 0xFFFF007F), at(0.5 + px(20), 0.5, 0xFF00F2FE)});
        ParticleFrame frame;
        field.step(kArea, &frame);
        // The lines come out grouped by their earlier particle, which the indexes below rely on.
        QCOMPARE(frame.lines.size(), size_t(3));
        QCOMPARE(frame.lines[0].color, QColor::fromRgba(0xFF4FACFE)); // 0 -> 1
        QCOMPARE(frame.lines[1].color, QColor::fromRgba(0xFF4FACFE)); // 0 -> 2
        QCOMPARE(frame.lines[2].color, QColor::fromRgba(0xFFFF007F)); // 1 -> 2
    }

    void linesMeasureToLaterParticlesBeforeTheyMove()
    {
        // After both moved they would be 112 px apart; the first one is
        // measured after its move (136 px) against the second before its
        // move (256 px): exactly 120, so no line.
        ParticleField field({at(0.125, 0.5, 0xFF00F2FE, px(8)), at(0.25, 0.5, 0xFF00F2FE, px(-8))});
        ParticleFrame frame;
        field.step(kArea, &frame);
        QVERIFY(frame.lines.empty());
        QCOMPARE(frame.dots[0].center, QPointF(136, 512));
        QCOMPARE(frame.dots[1].center, QPointF(248, 512));
        // In the next frame they are 112 - 8 = 104 px apart when measured.
        field.step(kArea, &frame);
        // The first particle is now at 144 and is measured against the second at 248. The line
        // ends at that 248, although the second then moves on to 240 in the same step.
        QCOMPARE(frame.lines.size(), size_t(1));
        QCOMPARE(frame.lines.front().to.x() - frame.lines.front().from.x(), 104.0);
    }

    void dotsHaveTheirRadiusAndFortyPercentOpacity()
    {
        Particle p = at(0.25, 0.75, 0xFFFF007F);
        p.radius = 3.25;
        ParticleField field({p});
        ParticleFrame frame;
        // An area that is not square shows that x scales by the width and y by the height: 0.25 *
        // 800 = 200, 0.75 * 600 = 450. The radius passes through unscaled.
        field.step(QSizeF(800, 600), &frame);
        QCOMPARE(frame.dots.size(), size_t(1));
        QCOMPARE(frame.dots.front().center, QPointF(200, 450));
        QCOMPARE(frame.dots.front().radius, 3.25);
        QCOMPARE(frame.dots.front().opacity, 0.4);
        QCOMPARE(frame.dots.front().color, QColor::fromRgba(0xFFFF007F));
    }

    void resizingKeepsTheFractions()
    {
        ParticleField field({at(0.25, 0.5), at(0.75, 0.125)});
        ParticleFrame frame;
        field.step(QSizeF(800, 600), &frame);
        QCOMPARE(frame.dots[1].center, QPointF(600, 75));
        field.step(QSizeF(1600, 1200), &frame);
        QCOMPARE(frame.dots[1].center, QPointF(1200, 150));
        QCOMPARE(field.particles()[0].x, 0.25);
    }

    // A frame drawn at a slower pace first moves the field by the steps it
    // missed: the same places as stepping once per missed frame, wrap included.
    void advancingMatchesSteppingOneByOne()
    {
        // Three steps take a.x to 0.9999, past 1 to 0, then to 0.0004, and b.y to 0.0001, below 0
        // to 1, then to 0.9996. One jump of 0.0012 would leave a.x at 0 instead.
        Particle a = at(0.9995, 0.5);
        a.vx = 0.0004;
        Particle b = at(0.3, 0.0005);
        b.vy = -0.0004;
        ParticleField stepped({a, b});
        ParticleField advanced({a, b});
        ParticleFrame frame;
        for (int i = 0; i < 3; ++i)
            stepped.step(kArea, &frame);
        // Two moves without a frame, plus the one inside step(), match the three steps above.
        advanced.advance(2);
        advanced.step(kArea, &frame);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(advanced.particles()[i].x, stepped.particles()[i].x);
            QCOMPARE(advanced.particles()[i].y, stepped.particles()[i].y);
        }
        QCOMPARE(stepped.particles()[0].x, 0.0004);
    }

    void everyPairIsCheckedOnce()
    {
        // Five particles within a few pixels: all 10 pairs are joined, once each.
        std::vector<Particle> close;
        for (int i = 0; i < 5; ++i)
            close.push_back(at(0.5 + px(i), 0.5));
        ParticleField field(close);
        ParticleFrame frame;
        field.step(kArea, &frame);
        // 5 * 4 / 2 = 10 pairs, the farthest 4 px apart; checking both directions would give 20
        // lines.
        QCOMPARE(frame.lines.size(), size_t(10));
    }

    void zeroParticlesDrawNothing()
    {
        ParticleField field(0);
        QCOMPARE(field.count(), 0);
        ParticleFrame frame;
        // Leftovers from an earlier frame: step() must clear them even when it has nothing to add.
        frame.dots.push_back({});
        frame.lines.push_back({});
        field.step(QSizeF(1366, 768), &frame);
        QVERIFY(frame.dots.empty());
        QVERIFY(frame.lines.empty());
    }

    void particlesStartWithTheirDrawsInOrder()
    {
        const quint32 seed = 20261215;
        ParticleField field(50, QRandomGenerator(seed));
        QCOMPARE(field.count(), 50);
        // The same seed yields the same numbers, so the draws below must keep the constructor's
        // order for each particle: x, y, radius, vx, vy, colour. A draw added, dropped or swapped
        // shifts what comes after it.
        QRandomGenerator replay(seed);
        QSet<QRgb> colours;
        for (const Particle &p : field.particles()) {
            QCOMPARE(p.x, replay.generateDouble());
            QCOMPARE(p.y, replay.generateDouble());
            QCOMPARE(p.radius, 1.0 + 2.5 * replay.generateDouble());
            QCOMPARE(p.vx, (replay.generateDouble() - 0.5) * 0.0008);
            QCOMPARE(p.vy, (replay.generateDouble() - 0.5) * 0.0008);
            QCOMPARE(p.color, ParticleField::palette()[replay.bounded(4)]);
            QVERIFY(p.x >= 0 && p.x < 1 && p.y >= 0 && p.y < 1);
            QVERIFY(p.radius >= 1 && p.radius < 3.5);
            QVERIFY(p.vx >= -0.0004 && p.vx < 0.0004);
            colours.insert(p.color.rgba());
        }
        QCOMPARE(ParticleField::palette().size(), size_t(4));
        QVERIFY(colours.size() > 1);
    }

    void unseededFieldsDiffer()
    {
        ParticleField a(45);
        ParticleField b(45);
        QVERIFY(a.particles().front().x != b.particles().front().x ||
                a.particles().front().y != b.particles().front().y);
    }
};

QTEST_GUILESS_MAIN(ParticleFieldTest)
#include "tst_particlefield.moc"
