/*
 * Drives a running browser through tab operations and prints how long they take and how much
 * memory the processes hold. start() must have succeeded before a measurement, since those need
 * the window and, for real pages, the local page server. Each measurement resets the tabs first,
 * then collects millisecond samples for printSummary. Times to a frame come from timeToFrame,
 * while the open and close cycles use timers of their own and add memory readings from /proc.
 */
#include "TabBench.h"

#include "WebViewController.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>
#include <algorithm>
#include <cstdio>

namespace nuvrela::bench {

namespace {
// Sums the given fields (in KiB) of /proc/<pid>/smaps_rollup.
QHash<QString, qint64> rollup(const QString &pid)
{
    // Stays empty when the file cannot be read, for example because the process has just ended;
    // callers then see 0 for both fields.
    QHash<QString, qint64> values;
    QFile file(u"/proc/%1/smaps_rollup"_qs.arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return values;
    // Multiline mode lets ^ match at each line start. Together with the colon this keeps out
    // related fields such as Pss_Anon and SwapPss, which would be added on top.
    static const QRegularExpression line(u"^(Rss|Pss):\\s+(\\d+) kB"_qs, QRegularExpression::MultilineOption);
    auto it = line.globalMatch(QString::fromLatin1(file.readAll()));
    while (it.hasNext()) {
        const auto match = it.next();
        values[match.captured(1)] += match.captured(2).toLongLong();
    }
    return values;
}

// The processes started by `pid`, and theirs, recursively.
QStringList descendants(const QString &pid)
{
    QStringList found;
    // The kernel lists children per thread, under the one that started them, so reading the main
    // thread alone would miss helpers launched from other threads.
    const QStringList tasks = QDir(u"/proc/%1/task"_qs.arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile file(u"/proc/%1/task/%2/children"_qs.arg(pid, task));
        // A thread may end between the listing and this open.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QStringList children = QString::fromLatin1(file.readAll()).split(u' ', Qt::SkipEmptyParts);
        for (const QString &child : children)
            found << child << descendants(child);
    }
    return found;
}
} // namespace

TabBench::TabBench(StartupOptions options)
    : m_app(std::move(options))
{
}

// Listens first and sets the page before the application starts. The title "Bench" matters:
// measureOpenClose waits for it to know that the page has arrived.
bool TabBench::start()
{
    if (!m_pages.listen())
        return false;
    m_pages.setPage(u"/page.html"_qs, "<!doctype html><html><head><title>Bench</title></head>"
                                      "<body style='background:#123'>a page</body></html>");
    return m_app.start();
}

// Looks the controller up anew on each call and returns null when the shell screen is not there,
// so callers must check.
BrowserShellController *TabBench::shell()
{
    QQuickItem *screen = m_app.item(u"browserShellScreen"_qs);
    return screen ? screen->findChild<BrowserShellController *>(u"shellController"_qs) : nullptr;
}

double TabBench::timeToFrame(const std::function<void()> &action)
{
    QQuickWindow *window = m_app.window();
    bool shown = false;
    // Connected before the action so that its frame cannot be missed. With window as context the
    // lambda runs on the window's thread even if the signal comes from a render thread, so shown
    // needs no lock.
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { shown = true; });
    QElapsedTimer timer;
    timer.start();
    action();
    // Requests a frame even when the action changed nothing; otherwise the idle measurement could
    // wait for the full timeout.
    window->update();
    // Processes events while waiting. If no frame comes, the sample is still recorded, at about
    // 5000 ms.
    QTest::qWaitFor([&] { return shown; }, 5000);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    QObject::disconnect(connection);
    return ms;
}

void TabBench::printSummary(const char *name, QList<double> samples)
{
    if (samples.isEmpty())
        return;
    std::sort(samples.begin(), samples.end());
    // Takes the element at q * n, rounded down: 50 samples give index 25 for the median and 47 for
    // p95. With ten samples p95 is index 9, the maximum.
    const auto at = [&](double q) { return samples.at(qMin(samples.size() - 1, qsizetype(q * samples.size()))); };
    std::printf("%-28s n=%-4lld median=%7.2f ms  p95=%7.2f ms  max=%7.2f ms\n", name, qint64(samples.size()),
                at(0.5), at(0.95), samples.last());
    std::fflush(stdout);
}

// The helpers are summed by PSS, which splits shared pages among the processes using them; adding
// up RSS would count those pages once per process.
void TabBench::printMemory(const char *when)
{
    const QHash<QString, qint64> self = rollup(u"self"_qs);
    qint64 helperRss = 0, helperPss = 0;
    const QStringList helpers = descendants(QString::number(QCoreApplication::applicationPid()));
    for (const QString &pid : helpers) {
        const QHash<QString, qint64> values = rollup(pid);
        helperRss += values.value(u"Rss"_qs);
        helperPss += values.value(u"Pss"_qs);
    }
    std::printf("%-28s live web views=%-3d browser RSS=%7lld KiB PSS=%7lld KiB | %lld helper processes PSS=%7lld KiB\n",
                when, WebViewController::liveCount(), self.value(u"Rss"_qs), self.value(u"Pss"_qs),
                qint64(helpers.size()), helperPss);
    std::fflush(stdout);
}

void TabBench::measureManyTabs(int count)
{
    m_app.resetTabs();
    QTest::qWait(500);
    // What a frame costs with nothing changed: the floor of every figure
    // below (the render loop is paced at 16 ms).
    QList<double> idle;
    for (int i = 0; i < 50; ++i)
        idle.append(timeToFrame([] {}));
    printSummary("idle repaint (to frame)", idle);

    QList<double> opening;
    // Starts at 1 because the reset is expected to leave one tab; the switching loop below indexes
    // up to count - 1 and relies on that.
    for (int i = 1; i < count; ++i)
        opening.append(timeToFrame([&] { m_app.tabs().addTab(); }));
    printSummary("add blank tab (to frame)", opening);

    QList<double> switching;
    const QList<TabItem> tabs = m_app.tabs().tabs();
    // Far jumps too: every switch scrolls the strip to the selected tile.
    for (int i = 0; i < count; ++i) {
        // Alternates between the front and the back of the strip: with 6 tabs the order is 0, 5,
        // 1, 4, 2, 3. Each tab is selected once and the jumps shrink.
        const int target = (i % 2 == 0) ? i / 2 : count - 1 - i / 2;
        switching.append(timeToFrame([&] { m_app.tabs().selectTab(tabs.at(target).id()); }));
    }
    printSummary("switch tab (to frame)", switching);

    QQuickItem *tiles = m_app.item(u"tabTiles"_qs);
    QList<double> scrolling;
    const double contentWidth = tiles->property("contentWidth").toDouble();
    // Stops before the view would pass the end of the content: a strip 1000 wide with 1200 of
    // content gives offsets 0, 60, 120 and 180.
    for (double x = 0; x + tiles->width() < contentWidth; x += 60)
        scrolling.append(timeToFrame([&] { tiles->setProperty("contentX", x); }));
    printSummary("scroll strip 60 px (to frame)", scrolling);

    QList<double> overview;
    BrowserShellController *shell = this->shell();
    // Without a shell the loop does not run, and printSummary prints nothing for an empty list.
    for (int i = 0; shell && i < 10; ++i) {
        overview.append(timeToFrame([&] { shell->setShowTabSwitcher(true); }));
        // These waits come after the sample was taken, so they are not in the figure.
        QTest::qWait(300);
        shell->setShowTabSwitcher(false);
        QTest::qWait(100);
    }
    printSummary("open overview (to frame)", overview);
    m_app.resetTabs();
}

void TabBench::measureBlankOpenClose(int count)
{
    m_app.resetTabs();
    QTest::qWait(1000);
    printMemory("blank: before");
    QList<double> cycle;
    for (int i = 1; i <= count; ++i) {
        QElapsedTimer timer;
        timer.start();
        m_app.tabs().addTab();
        // Gives the event loop a turn so that the tab is really set up before it is closed. Both
        // short waits are part of the cycle time.
        QTest::qWait(1);
        m_app.tabs().closeTab(m_app.tabs().activeTabId());
        QTest::qWait(1);
        cycle.append(double(timer.nsecsElapsed()) / 1e6);
        if (i % 100 == 0)
            printMemory(qPrintable(u"blank: after %1 open/close"_qs.arg(i)));
    }
    printSummary("blank tab open + close", cycle);
    QTest::qWait(1000);
    printMemory("blank: settled 1 s later");
}

void TabBench::measureOpenClose(int count)
{
    m_app.resetTabs();
    QTest::qWait(1000);
    printMemory("before");
    const QUrl url = m_pages.url(u"/page.html"_qs);
    QElapsedTimer total;
    total.start();
    QList<double> cycle;
    QList<double> loaded;
    for (int i = 1; i <= count; ++i) {
        QElapsedTimer timer;
        timer.start();
        m_app.tabs().addTab();
        // Relies on addTab having made the new tab the active one. The id is kept because the
        // waits and the close below need this very tab.
        const QString id = m_app.tabs().activeTabId();
        BrowserShellController *shell = this->shell();
        if (!shell)
            return;
        shell->navigateToUrl(url.toString());
        QTest::qWaitFor([&] { return m_app.tab(id).controller() && !m_app.tab(id).isLoading()
                                     && m_app.tab(id).title() == u"Bench"_qs; }, 30000);
        // Counted from before addTab. The same timer keeps running, so the cycle figure below
        // includes this time plus the closing. A load that hits the 30 s limit is recorded too.
        loaded.append(double(timer.nsecsElapsed()) / 1e6);
        m_app.tabs().closeTab(id);
        // The tab counts as closed only when no web view is alive in the process, so the next
        // cycle starts without leftovers. This needs the tab left by the reset to hold no web
        // view.
        QTest::qWaitFor([] { return WebViewController::liveCount() == 0; }, 10000);
        cycle.append(double(timer.nsecsElapsed()) / 1e6);
        // Read after both samples are taken, so walking /proc adds to the total but not to the
        // cycle times.
        if (i == 1 || i % 10 == 0)
            printMemory(qPrintable(u"after %1 open/close"_qs.arg(i)));
    }
    printSummary("open page tab, page loaded", loaded);
    printSummary("open page tab + close", cycle);
    QTest::qWait(2000);
    printMemory("settled 2 s later");
    std::printf("total %.1f s\n", double(total.elapsed()) / 1000);
}

} // namespace nuvrela::bench
