#include "BackdropGradient.h"

#include <QTest>

#include <optional>
#include <vector>

using namespace nuvrela;

namespace {

const QSizeF kSize(2000, 1000);

} // namespace

class TestBackdropGradient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The base's stops sit at its centre, half its radius and its rim (1.5
    // times the shorter side), and the last colour continues beyond.
    void colours_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<bool>("withGlows");
        QTest::addColumn<QRgb>("expected");
        // Base centre: a fifth of the way in from the top left.
        QTest::newRow("base centre") << QPointF(400, 200) << false << qRgb(0x0F, 0x17, 0x2A);
        QTest::newRow("half the radius") << QPointF(400 + 750, 200) << false << qRgb(0x09, 0x0D, 0x16);
        QTest::newRow("beyond the radius") << QPointF(2000, 1000) << false << qRgb(0x03, 0x07, 0x12);
        // Far from both glows the full backdrop is the base.
        QTest::newRow("between the glows") << QPointF(1150, 200) << true << qRgb(0x09, 0x0D, 0x16);
    }

    void colours()
    {
        QFETCH(QPointF, point);
        QFETCH(bool, withGlows);
        QFETCH(QRgb, expected);
        const QRgb actual =
            withGlows ? BackdropGradient::colorAt(kSize, point) : BackdropGradient::baseColorAt(kSize, point);
        QCOMPARE(qAlpha(actual), 255);
        QVERIFY2(std::abs(qRed(actual) - qRed(expected)) <= 1 && std::abs(qGreen(actual) - qGreen(expected)) <= 1 &&
                     std::abs(qBlue(actual) - qBlue(expected)) <= 1,
                 qPrintable(QString::number(actual, 16)));
    }

    void glowsTintTheirCorners()
    {
        const QRgb base = BackdropGradient::baseColorAt(kSize, QPointF(100, 100));
        const QRgb cyan = BackdropGradient::colorAt(kSize, QPointF(100, 100));
        // 12 % of 0x00F2FE over the base.
        QCOMPARE(qGreen(cyan), qRound(0.12 * 0xF2 + 0.88 * qGreen(base)));
        QCOMPARE(qBlue(cyan), qRound(0.12 * 0xFE + 0.88 * qBlue(base)));
        const QPointF purpleCentre(kSize.width() - 125, kSize.height() - 125);
        const QRgb purple = BackdropGradient::colorAt(kSize, purpleCentre);
        QVERIFY(qRed(purple) > qRed(BackdropGradient::baseColorAt(kSize, purpleCentre)));
    }

    // The backdrop's opaque triangles cover the whole area, whatever its
    // size, and between their points they show the exact backdrop (base and
    // glows) within two levels of each channel: the glows are drawn by the
    // same triangles, not blended over them.
    void backdropCoversTheArea_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("window") << QSizeF(1366, 768);
        QTest::newRow("page below the toolbar") << QSizeF(1366, 648);
        QTest::newRow("large") << kSize;
        QTest::newRow("smaller than a cell") << QSizeF(50, 30);
        QTest::newRow("exact cells") << QSizeF(3 * BackdropGradient::kCell, 2 * BackdropGradient::kCell);
    }

    void backdropCoversTheArea()
    {
        QFETCH(QSizeF, size);
        const int count = BackdropGradient::backdropVertexCount(size);
        QCOMPARE(count % 6, 0);
        std::vector<QSGGeometry::ColoredPoint2D> vertices(static_cast<size_t>(count));
        BackdropGradient::fillBackdrop(size, vertices.data());
        double area = 0;
        for (size_t i = 0; i < vertices.size(); i += 3) {
            const auto &a = vertices[i], &b = vertices[i + 1], &c = vertices[i + 2];
            area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
            QVERIFY(a.x >= 0 && a.x <= size.width() && a.y >= 0 && a.y <= size.height());
            QCOMPARE(a.a, uchar(255));
        }
        QCOMPARE(qRound(area), qRound(size.width() * size.height()));

        int worst = 0;
        for (int sy = 0; sy < 41; ++sy) {
            for (int sx = 0; sx < 67; ++sx) {
                const QPointF p((sx + 0.37) * size.width() / 67, (sy + 0.61) * size.height() / 41);
                const std::optional<QRgb> shown = drawnAt(vertices, p);
                QVERIFY2(shown, qPrintable(u"nothing drawn at %1,%2"_qs.arg(p.x()).arg(p.y())));
                const QRgb exact = BackdropGradient::colorAt(size, p);
                worst = std::max({worst, std::abs(qRed(*shown) - qRed(exact)), std::abs(qGreen(*shown) - qGreen(exact)),
                                  std::abs(qBlue(*shown) - qBlue(exact))});
            }
        }
        QVERIFY2(worst <= 2, qPrintable(QString::number(worst)));
        QCOMPARE(BackdropGradient::backdropVertexCount(QSizeF(0, 100)), 0);
    }

private:
    // The colour the triangles interpolate at `p`, if one of them covers it.
    static std::optional<QRgb> drawnAt(const std::vector<QSGGeometry::ColoredPoint2D> &v, const QPointF &p)
    {
        for (size_t i = 0; i + 2 < v.size(); i += 3) {
            const auto &a = v[i], &b = v[i + 1], &c = v[i + 2];
            const double d = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
            if (d == 0)
                continue;
            const double u = ((b.y - c.y) * (p.x() - c.x) + (c.x - b.x) * (p.y() - c.y)) / d;
            const double w = ((c.y - a.y) * (p.x() - c.x) + (a.x - c.x) * (p.y() - c.y)) / d;
            const double t = 1 - u - w;
            if (u < -1e-9 || w < -1e-9 || t < -1e-9)
                continue;
            const auto channel = [&](uchar ca, uchar cb, uchar cc) {
                return int(std::lround(u * ca + w * cb + t * cc));
            };
            return qRgb(channel(a.r, b.r, c.r), channel(a.g, b.g, c.g), channel(a.b, b.b, c.b));
        }
        return std::nullopt;
    }
};

QTEST_GUILESS_MAIN(TestBackdropGradient)
#include "tst_backdropgradient.moc"
