#include "ShellSuite.h"
#include "WindowController.h"

#include <QTest>

using namespace nuvrela;
using namespace nuvrela::test;

// The frameless window's own frame: resizing from its edges down to the
// minimum size, and the maximise button's two looks.
class FrameE2ETest : public ShellSuite
{
    Q_OBJECT

public:
    explicit FrameE2ETest(StartupOptions options)
        : ShellSuite(std::move(options))
    {}

private:
    // Presses at `from` (window coordinates), moves by `delta` in a few steps
    // and lets go there.
    void drag(QPoint from, QPoint delta)
    {
        QQuickWindow *window = m_app.window();
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        const QPoint globalStart = window->mapToGlobal(from);
        for (int step = 1; step <= 4; ++step) {
            // The window may have moved or grown: aim at the same screen point.
            const QPoint target = window->mapFromGlobal(globalStart + delta * step / 4);
            QTest::mouseMove(window, target);
            QTest::qWait(20);
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, window->mapFromGlobal(globalStart + delta));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_app.start()); }

    void resizedGeometry_data()
    {
        QTest::addColumn<int>("edges");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<QRect>("expected");
        const int right = Qt::RightEdge, bottom = Qt::BottomEdge, left = Qt::LeftEdge, top = Qt::TopEdge;
        QTest::newRow("bottom-right grows") << (right | bottom) << QPoint(50, 30) << QRect(100, 100, 1050, 730);
        QTest::newRow("bottom-right stops at the minimum")
            << (right | bottom) << QPoint(-900, -900) << QRect(100, 100, 800, 600);
        QTest::newRow("left edge moves the left side only") << left << QPoint(-40, 25) << QRect(60, 100, 1040, 700);
        QTest::newRow("top-left stops at the minimum, right and bottom kept")
            << (left | top) << QPoint(700, 700) << QRect(300, 200, 800, 600);
        QTest::newRow("top edge grows upwards") << top << QPoint(0, -60) << QRect(100, 40, 1000, 760);
    }

    // The geometry a drag of the edges gives, from a 1000 x 700 window at (100, 100).
    void resizedGeometry()
    {
        QFETCH(int, edges);
        QFETCH(QPoint, delta);
        QFETCH(QRect, expected);
        QCOMPARE(
            WindowController::resizedGeometry(QRect(100, 100, 1000, 700), Qt::Edges(edges), delta, QSize(800, 600)),
            expected);
    }

    // Dragging the bottom-right corner resizes the window (the handle follows the
    // drag when no window manager does it) and stops at 800 x 600.
    void cornerDragResizes()
    {
        QQuickWindow *window = m_app.window();
        const QRect before = window->geometry();
        QQuickItem *corner = m_app.item(u"resizeHandle:bottomRight"_qs);
        QVERIFY(corner);
        QVERIFY(corner->isVisible());
        QCOMPARE(corner->property("cursorShape").toInt(), int(Qt::SizeFDiagCursor));
        drag(centreOf(corner), QPoint(-120, -80));
        QTRY_COMPARE(window->size(), before.size() - QSize(120, 80));
        QCOMPARE(window->position(), before.topLeft());
        m_app.screenshot(u"habits-frame-resized"_qs);

        drag(centreOf(corner), QPoint(-2000, -2000));
        QTRY_COMPARE(window->size(), QSize(800, 600));
        QCOMPARE(window->position(), before.topLeft());
        m_app.screenshot(u"habits-frame-minimum"_qs);

        const QSize back = before.size() - QSize(800, 600);
        drag(centreOf(corner), QPoint(back.width(), back.height()));
        QTRY_COMPARE(window->size(), before.size());
    }

    // While maximised the button shows the restore glyph and the frame has no
    // handles; restoring brings both back.
    void maximiseButtonShowsRestore()
    {
        QQuickItem *button = m_app.item(u"maximizeButton"_qs);
        QVERIFY(button);
        QCOMPARE(button->property("iconName").toString(), u"crop_square"_qs);
        QTest::mouseClick(m_app.window(), Qt::LeftButton, {}, centreOf(button));
        QTRY_VERIFY(m_app.services().window()->isMaximized());
        QTRY_COMPARE(button->property("iconName").toString(), u"filter_none"_qs);
        QTRY_VERIFY(!m_app.item(u"resizeHandle:bottomRight"_qs)->isVisible());
        m_app.screenshot(u"habits-frame-maximised"_qs);
        QTest::mouseClick(m_app.window(), Qt::LeftButton, {}, centreOf(button));
        QTRY_VERIFY(!m_app.services().window()->isMaximized());
        QTRY_COMPARE(button->property("iconName").toString(), u"crop_square"_qs);
        QTRY_VERIFY(m_app.item(u"resizeHandle:bottomRight"_qs)->isVisible());
    }

private:
};

int main(int argc, char *argv[])
{
    return runShellSuite<FrameE2ETest>(argc, argv);
}

#include "tst_frame_e2e.moc"
