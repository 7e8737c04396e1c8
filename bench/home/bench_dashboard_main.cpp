#include "ShellFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

// nuvrela-bench-dashboard [SECONDS [OPENINGS]]: the real browser, signed in
// through the test fixture against a dev server, measuring its new-tab
// dashboard: CPU of this process (all its threads: the interface, the
// renderer) and of the X server while the dashboard is shown and animating,
// while another tab is active, and while the window is minimised, each over
// SECONDS (default 10); then the time from a click on "+" in the tab strip to
// the first frame that shows the new tab's dashboard, OPENINGS times
// (default 30). Needs a display; NUVRELA_BENCH_X_PID names the X server.

using namespace nuvrela;
using namespace nuvrela::test;

namespace {

double processCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU seconds of another process, from /proc; -1 when unknown.
double otherCpuSeconds(qint64 pid)
{
    if (pid <= 0)
        return -1;
    QFile file(u"/proc/%1/stat"_qs.arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = file.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // utime and stime are the 14th and 15th fields; the list starts at the 3rd.
    return double(fields.value(11).toLongLong() + fields.value(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
}

class DashboardBench
{
public:
    explicit DashboardBench(StartupOptions options)
        : m_app(std::move(options))
    {}

    bool start()
    {
        if (!m_pages.listen())
            return false;
        m_pages.setPage(u"/static.html"_qs, "<!doctype html><html><head><title>Still</title></head>"
                                            "<body style='background:#123;color:#eee'>a still page</body></html>");
        return m_app.start();
    }

    QQuickItem *dashboardOf(const QString &tabId)
    {
        return ShellFixture::findItem(m_app.tabPage(tabId), u"newTabDashboard"_qs);
    }

    // CPU of this process and of the X server over `seconds`, as % of one
    // core, with the frames the window presented and the particle steps of
    // `dashboard` meanwhile.
    void measure(const char *name, QQuickItem *dashboard, int seconds)
    {
        QQuickWindow *window = m_app.window();
        int frames = 0;
        const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++frames; });
        QQuickItem *particles = ShellFixture::findItem(dashboard, u"dashboardParticles"_qs);
        const int stepsBefore = particles ? particles->property("frameCount").toInt() : 0;
        QQuickItem *wallpaper = ShellFixture::findItem(dashboard, u"dashboardWallpaper"_qs);
        const int paintsBefore = wallpaper ? wallpaper->property("paintCount").toInt() : 0;
        const double cpuBefore = processCpuSeconds();
        const double xBefore = otherCpuSeconds(m_xPid);
        QElapsedTimer timer;
        timer.start();
        QTest::qWait(seconds * 1000);
        const double elapsed = double(timer.nsecsElapsed()) / 1e9;
        const double cpu = (processCpuSeconds() - cpuBefore) / elapsed * 100;
        const double x = xBefore < 0 ? -1 : (otherCpuSeconds(m_xPid) - xBefore) / elapsed * 100;
        const int steps = particles ? particles->property("frameCount").toInt() - stepsBefore : 0;
        const int paints = wallpaper ? wallpaper->property("paintCount").toInt() - paintsBefore : 0;
        QObject::disconnect(connection);
        QObject *clock = dashboard ? dashboard->property("clock").value<QObject *>() : nullptr;
        std::printf("%-34s %5.1f s: browser CPU %5.1f %% of one core, X server %5.1f %%, frames %5.1f/s, "
                    "dashboard particle steps %d, wallpaper paints %d, clock timer %s\n",
                    name, elapsed, cpu, x, frames / elapsed, steps, paints,
                    clock ? (clock->property("ticking").toBool() ? "running" : "stopped") : "-");
        std::fflush(stdout);
    }

    void measureCost(int seconds)
    {
        m_app.resetTabs();
        const QString first = m_app.tabs().activeTabId();
        QQuickItem *dashboard = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                dashboard = dashboardOf(first);
                return dashboard && dashboard->property("entered").toBool();
            },
            20000);
        if (!dashboard) {
            std::printf("no dashboard\n");
            return;
        }
        // The pointer away from the cards: no hover animation.
        QTest::mouseMove(m_app.window(), QPoint(5, m_app.window()->height() - 5));
        QTest::qWait(2000);
        measure("dashboard shown, animating", dashboard, seconds);

        // Another tab, with a still page, in front of it.
        m_app.tabs().addTab();
        if (!m_app.openAndWait(m_pages.url(u"/static.html"_qs), u"Still"_qs)) {
            std::printf("the still page did not load\n");
            return;
        }
        QTest::qWait(3000);
        measure("another tab (still page) active", dashboard, seconds);
        m_app.tabs().closeTab(m_app.tabs().activeTabId());
        m_app.tabs().selectTab(first);
        QTest::qWait(2000);
        measure("dashboard shown again", dashboard, seconds);

        m_app.window()->showMinimized();
        const bool minimised = QTest::qWaitFor([&] { return !m_app.window()->isExposed(); }, 5000);
        QTest::qWait(1000);
        measure(minimised ? "window minimised (not exposed)" : "window minimised (still exposed!)", dashboard, seconds);
        m_app.window()->showNormal();
        m_app.window()->requestActivate();
        (void)QTest::qWaitFor([&] { return m_app.window()->isExposed(); }, 5000);
        QTest::qWait(2000);
    }

    // From a click on "+" to the first presented frame with the new tab's
    // dashboard on screen.
    void measureOpening(int count)
    {
        QQuickWindow *window = m_app.window();
        QQuickItem *plus = m_app.item(u"newTabButton"_qs);
        if (!plus) {
            std::printf("no new-tab button\n");
            return;
        }
        QList<double> samples;
        for (int i = 0; i < count; ++i) {
            m_app.resetTabs();
            QTest::qWait(300);
            const int tabsBefore = m_app.tabs().count();
            bool shown = false;
            QElapsedTimer timer;
            const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
                if (shown || m_app.tabs().count() == tabsBefore)
                    return;
                QQuickItem *dashboard = dashboardOf(m_app.tabs().activeTabId());
                if (dashboard && dashboard->isVisible())
                    shown = true;
            });
            const QPoint centre = plus->mapToScene(QPointF(plus->width() / 2, plus->height() / 2)).toPoint();
            timer.start();
            QTest::mouseClick(window, Qt::LeftButton, {}, centre);
            (void)QTest::qWaitFor([&] { return shown; }, 5000);
            const double ms = double(timer.nsecsElapsed()) / 1e6;
            QObject::disconnect(connection);
            if (shown)
                samples.append(ms);
        }
        std::sort(samples.begin(), samples.end());
        if (samples.isEmpty()) {
            std::printf("\"+\" to dashboard frame: no samples\n");
            return;
        }
        const auto at = [&](double q) { return samples.at(qMin(samples.size() - 1, qsizetype(q * samples.size()))); };
        std::printf("\"+\" to first dashboard frame      n=%lld median=%.1f ms p95=%.1f ms min=%.1f ms max=%.1f ms\n",
                    qint64(samples.size()), at(0.5), at(0.95), samples.first(), samples.last());
        std::fflush(stdout);
    }

    qint64 m_xPid = qEnvironmentVariableIntValue("NUVRELA_BENCH_X_PID");

private:
    ShellFixture m_app;
    PageServer m_pages;
};

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir root;
    StartupOptions options;
    options.profileDir = root.filePath(u"profile"_qs);
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    AppServices::prepareProcess(options);
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int seconds = args.size() > 1 ? args.at(1).toInt() : 10;
    const int openings = args.size() > 2 ? args.at(2).toInt() : 30;
    const std::unique_ptr<DevServerProcess> accounts = startAccountsServer();
    if (!accounts)
        return 1;
    DashboardBench bench(options);
    if (!bench.start()) {
        std::fprintf(stderr, "the browser did not start\n");
        return 1;
    }
    bench.measureCost(seconds);
    bench.measureOpening(openings);
    return 0;
}
