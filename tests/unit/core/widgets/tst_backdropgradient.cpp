#include "BackdropGradient.h"

#include <QTest>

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

    // The base's triangles cover the whole area, whatever its size, with the
    // exact colours at the grid's points.
    void baseCoversTheArea_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::newRow("window") << QSizeF(1366, 768);
        QTest::newRow("smaller than a cell") << QSizeF(50, 30);
        QTest::newRow("exact cells") << QSizeF(3 * BackdropGradient::kCell, 2 * BackdropGradient::kCell);
    }

    void baseCoversTheArea()
    {
        QFETCH(QSizeF, size);
        const int count = BackdropGradient::baseVertexCount(size);
        QCOMPARE(count % 6, 0);
        std::vector<QSGGeometry::ColoredPoint2D> vertices(static_cast<size_t>(count));
        BackdropGradient::fillBase(size, vertices.data());
        double area = 0;
        for (size_t i = 0; i < vertices.size(); i += 3) {
            const auto &a = vertices[i], &b = vertices[i + 1], &c = vertices[i + 2];
            area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
            QVERIFY(a.x >= 0 && a.x <= size.width() && a.y >= 0 && a.y <= size.height());
        }
        QCOMPARE(qRound(area), qRound(size.width() * size.height()));
        const QRgb corner = BackdropGradient::baseColorAt(size, QPointF(0, 0));
        QCOMPARE(vertices[0].r, uchar(qRed(corner)));
        QCOMPARE(vertices[0].b, uchar(qBlue(corner)));
        QCOMPARE(BackdropGradient::baseVertexCount(QSizeF(0, 100)), 0);
    }
};

QTEST_GUILESS_MAIN(TestBackdropGradient)
#include "tst_backdropgradient.moc"
