#include "../ShellFixture.h"
#include "ChildProcess.h"
#include "WindowController.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <csignal>

using namespace nuvrela;
using namespace nuvrela::test;

namespace {
// Whether a window manager runs on the display (and so took the browser's
// window on from its start).
bool windowManagerRunning()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    return xprop.waitForFinished(5000) && xprop.readAllStandardOutput().contains("window id");
}

bool haveTools()
{
    for (const char *tool : {"openbox", "xdotool", "xprop"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return false;
    }
    return true;
}

// Runs xdotool with `arguments`: pointer moves and buttons on the real
// display, which the window manager sees as the user's.
bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// Where the X server has `window` (the window manager moves it without
// telling the toolkit until the move ends); (-1, -1) when it cannot say.
QPoint serverPosition(const QWindow *window)
{
    QProcess geometry;
    geometry.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QString::number(window->winId())});
    if (!geometry.waitForFinished(5000))
        return {-1, -1};
    static const QRegularExpression position(QStringLiteral("Position: (-?\\d+),(-?\\d+)"));
    const QRegularExpressionMatch match = position.match(QString::fromUtf8(geometry.readAllStandardOutput()));
    return match.hasMatch() ? QPoint(match.captured(1).toInt(), match.captured(2).toInt()) : QPoint(-1, -1);
}
} // namespace

// The browser's frameless window under a real window manager (openbox,
// started before the browser as a desktop session has it).
class WindowManagerE2ETest : public QObject
{
    Q_OBJECT

public:
    explicit WindowManagerE2ETest(StartupOptions options)
        : m_app(std::move(options))
    {}

private Q_SLOTS:
    void initTestCase()
    {
        if (!haveTools())
            QSKIP("openbox, xdotool or xprop is not installed");
        QVERIFY(windowManagerRunning());
        QVERIFY(m_app.start());
    }

    // A drag on an empty part of the tab strip moves the window until the
    // button is let go, and no further: the pointer then moves over the
    // window without taking it along. The drag is a hand's: a press, ten
    // moves of 10 px 50 ms apart, the release, then the pointer moves on;
    // three drags in a row.
    void tabStripDragEndsAtRelease()
    {
        QQuickWindow *window = m_app.window();
        if (m_app.services().window()->isMaximized())
            m_app.services().window()->restore();
        QTRY_VERIFY(!m_app.services().window()->isMaximized());
        window->requestActivate();
        QTRY_VERIFY_WITH_TIMEOUT(window->isActive(), 10000);
        QQuickItem *strip = m_app.item(QStringLiteral("tabStripDragArea"));
        QVERIFY(strip);
        QCOMPARE(m_app.tabs().count(), 1);
        QSignalSpy dragStarted(m_app.item(QStringLiteral("draggableTabBar")), SIGNAL(windowDragStarted()));
        const auto moveBy = [](int dx, int dy) {
            return xdotool(
                {QStringLiteral("mousemove_relative"), QStringLiteral("--"), QString::number(dx), QString::number(dy)});
        };
        for (int drag = 0; drag < 3; ++drag) {
            // Right of the only tab, left of the new-tab button, where the
            // X server has the window now.
            const QPoint before = serverPosition(window);
            QVERIFY(before != QPoint(-1, -1));
            const QPoint grip = before + strip->mapToScene(QPointF(strip->width() - 30, strip->height() / 2)).toPoint();
            QVERIFY(xdotool({QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y())}));
            QTest::qWait(50);
            QVERIFY(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
            const int sign = drag % 2 == 0 ? -1 : 1;
            for (int step = 0; step < 10; ++step) {
                QTest::qWait(50);
                QVERIFY(moveBy(sign * 10, 0));
            }
            QTRY_COMPARE(dragStarted.count(), drag + 1);
            QTRY_VERIFY_WITH_TIMEOUT((serverPosition(window) - before).manhattanLength() > 40, 10000);
            QVERIFY(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
            // Once the browser has seen the release, the window is where it
            // stays.
            QTRY_VERIFY(!m_app.services().window()->isFollowingMove());
            QTest::qWait(100);
            const QPoint released = serverPosition(window);

            // Let go: the pointer moves on to a toolbar button, which the
            // window shows hovered (nothing holds the pointer), and the
            // window stays where the drag left it.
            QQuickItem *button = m_app.item(QStringLiteral("historyButton"));
            QVERIFY(button);
            for (const QPointF at : {QPointF(button->width() / 2, button->height() / 2), QPointF(4, 4),
                                     QPointF(button->width() / 2, button->height() / 2)}) {
                const QPoint target = released + button->mapToScene(at).toPoint();
                QVERIFY(
                    xdotool({QStringLiteral("mousemove"), QString::number(target.x()), QString::number(target.y())}));
                QTest::qWait(50);
            }
            for (int step = 0; step < 5; ++step) {
                QVERIFY(moveBy(20, 10));
                QTest::qWait(50);
            }
            QVERIFY(moveBy(-100, -50));
            QTRY_VERIFY_WITH_TIMEOUT(button->property("hovered").toBool(), 10000);
            QCOMPARE(serverPosition(window), released);
        }
        m_app.screenshot(QStringLiteral("habits-frame-dragged"));
    }

private:
    ShellFixture m_app;
};

int main(int argc, char *argv[])
{
    // The window manager comes first, as on a desktop: the browser learns at
    // its start which window manager features it can use.
    qint64 windowManager = 0;
    // A display only just started may turn it away: it is tried again.
    for (int attempt = 0; attempt < 5 && haveTools() && !windowManagerRunning(); ++attempt) {
        if (windowManager > 0)
            ::kill(pid_t(windowManager), SIGTERM);
        windowManager = 0;
        // Tied to this process: a crashed run leaves no window manager on
        // the display for the next suite.
        windowManager = startTiedProcess(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (windowManager <= 0)
            break;
        for (int i = 0; i < 30 && !windowManagerRunning(); ++i)
            QThread::msleep(100);
    }
    const int status = runShellSuite<WindowManagerE2ETest>(argc, argv);
    if (windowManager > 0)
        ::kill(pid_t(windowManager), SIGTERM);
    return status;
}

#include "tst_windowmanager_e2e.moc"
