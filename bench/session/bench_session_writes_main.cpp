// Timing harness for the kept session: drives the tab list through a burst of
// changes a browsing person makes (open, close, move, navigate, title and
// loading changes) at a steady rate, with the session keeper recording into a
// real database file, and counts the transactions SQLite really commits, on
// which thread, and the most committed in any one second.
//
// Every connection the process opens gets a commit hook and a statement trace
// (sqlite3_auto_extension), so the counts are SQLite's own, not the keeper's.
#include "Database.h"
#include "SessionKeeper.h"
#include "TabListNotifier.h"
#include "TabSession.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using namespace nuvrela;

namespace {

std::thread::id s_uiThread;
std::atomic<bool> s_counting{false};
std::atomic<int> s_commitsOnUi{0};
std::atomic<int> s_commitsElsewhere{0};
std::atomic<int> s_statementsOnUi{0};
std::atomic<int> s_statementsElsewhere{0};
std::mutex s_timesMutex;
std::vector<qint64> s_commitTimesNs;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int onCommit(void *)
{
    if (!s_counting)
        return 0;
    (std::this_thread::get_id() == s_uiThread ? s_commitsOnUi : s_commitsElsewhere)++;
    const std::lock_guard lock(s_timesMutex);
    s_commitTimesNs.push_back(nowNs());
    return 0; // let the commit go ahead
}

int onTrace(unsigned, void *, void *, void *)
{
    if (s_counting)
        (std::this_thread::get_id() == s_uiThread ? s_statementsOnUi : s_statementsElsewhere)++;
    return 0;
}

int hookConnection(sqlite3 *db, const char **, const struct sqlite3_api_routines *)
{
    sqlite3_commit_hook(db, onCommit, nullptr);
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, onTrace, nullptr);
    return SQLITE_OK;
}

// The most timestamps (ns, sorted) that fall within any window of `windowNs`.
int mostWithin(const std::vector<qint64> &times, qint64 windowNs)
{
    int most = 0;
    size_t first = 0;
    for (size_t last = 0; last < times.size(); ++last) {
        while (times[last] - times[first] >= windowNs)
            ++first;
        most = std::max(most, int(last - first + 1));
    }
    return most;
}

struct Driver
{
    TabListNotifier &list;
    int step = 0;
    int opened = 0;

    QString randomTab() const { return list.tabAt(step * 7 % list.count()).id(); }

    // One change, cycling through what browsing does to the strip.
    void change()
    {
        const QString base = u"http://127.0.0.1:9/page-%1.html"_s;
        switch (step++ % 10) {
        case 0: // a link opened in a new tab next to its opener
            list.openTabFrom(list.activeTabId(), base.arg(++opened), u"Page %1"_s.arg(opened), step % 20 != 0);
            break;
        case 1: // navigating: the address, then loading
            list.updateTab(list.activeTabId(), {.url = base.arg(++opened), .isLoading = true});
            break;
        case 2: // the title arrives
            list.updateTab(list.activeTabId(), {.title = u"Title %1"_s.arg(step)});
            break;
        case 3: // loading ends (kept nowhere: costs no write on its own)
            list.updateTab(list.activeTabId(), {.isLoading = false});
            break;
        case 4: // a page that keeps renaming itself (a chat, a timer)
            list.updateTab(randomTab(), {.title = u"(%1) Inbox"_s.arg(step)});
            break;
        case 5:
            list.moveTab(step % list.count(), (step * 3) % list.count());
            break;
        case 6:
            list.selectTab(randomTab());
            break;
        case 7:
            if (list.count() > 4)
                list.closeTab(randomTab());
            break;
        case 8:
            list.addTab();
            break;
        case 9:
            list.updateTab(list.activeTabId(), {.url = base.arg(++opened), .title = u"Typed %1"_s.arg(step)});
            break;
        }
    }
};

} // namespace

int main(int argc, char *argv[])
{
    s_uiThread = std::this_thread::get_id();
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(hookConnection));
    QCoreApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        u"Counts the database writes the kept session costs under a burst of tab changes."_s);
    parser.addHelpOption();
    const QCommandLineOption rateOption(u"rate"_s, u"Tab changes per second (50)."_s, u"n"_s, u"50"_s);
    const QCommandLineOption secondsOption(u"seconds"_s, u"How long the burst lasts (10)."_s, u"s"_s, u"10"_s);
    parser.addOptions({rateOption, secondsOption});
    parser.process(app);
    const int rate = std::max(1, parser.value(rateOption).toInt());
    const int seconds = std::max(1, parser.value(secondsOption).toInt());

    QTemporaryDir dir;
    Database db;
    QFuture<OpenReport> opened = db.open(dir.path());
    opened.waitForFinished(); // a harness, not the browser: nothing else to do meanwhile

    TabListNotifier list(nullptr);
    SessionKeeper keeper(&list, nullptr, nullptr);
    QSignalSpy begun(&keeper, &SessionKeeper::begun);
    QSignalSpy stored(&keeper, &SessionKeeper::stored);
    keeper.begin(&db);
    if (begun.isEmpty() && !begun.wait(10000))
        qFatal("the kept session was not read");
    for (int i = 0; i < 5; ++i) {
        list.openTabFrom(list.activeTabId(), u"http://127.0.0.1:9/start-%1.html"_s.arg(i), u"Start %1"_s.arg(i), true);
    }
    // Let the start-up writes land before counting.
    while (stored.wait(SessionKeeper::minimumWriteIntervalMs * 3)) {
    }
    stored.clear();

    Driver driver{list};
    int changes = 0;
    const int total = rate * seconds;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1000 / rate);
    QElapsedTimer burst;
    s_counting = true;
    const qint64 burstStartNs = nowNs();
    burst.start();
    QObject::connect(&tick, &QTimer::timeout, [&] {
        // Catch up when the timer ran late, so the rate is the one asked.
        const qint64 due = std::min<qint64>(total, burst.elapsed() * rate / 1000 + 1);
        while (changes < due) {
            driver.change();
            ++changes;
        }
        if (changes >= total)
            tick.stop();
    });
    tick.start();
    while (tick.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double burstS = burst.elapsed() / 1000.0;
    // The last change reaches the disk within one interval.
    while (stored.wait(SessionKeeper::minimumWriteIntervalMs * 4)) {
    }
    const qint64 burstEndNs = nowNs();
    s_counting = false;

    // What is on disk is what the strip shows.
    QFuture<std::pair<QList<BrowserTab>, std::optional<BrowserSetting>>> read =
        db.browserTabsWithSetting(TabSession::windowKey);
    read.waitForFinished();
    const TabSession onDisk = TabSession::fromRecords(read.result().first, read.result().second);
    const TabSession shown = TabSession::capture(list);
    const bool matches = onDisk.tabs == shown.tabs && onDisk.activeTabId == shown.activeTabId;

    std::vector<qint64> times;
    {
        const std::lock_guard lock(s_timesMutex);
        times = s_commitTimesNs;
    }
    std::sort(times.begin(), times.end());
    const int commits = int(times.size());
    const double spanS = (burstEndNs - burstStartNs) / 1e9;
    std::printf("session-writes rate=%d/s seconds=%d\n", rate, seconds);
    std::printf("  tab changes driven     %d in %.2f s (%.1f per second), %lld tabs at the end\n", changes, burstS,
                changes / burstS, qlonglong(list.count()));
    std::printf("  keeper writes stored   %lld\n", qlonglong(stored.size()));
    std::printf("  SQLite commits         %d over %.2f s: %.2f per second on average, at most %d in any 1 s\n", commits,
                spanS, commits / spanS, mostWithin(times, 1000000000LL));
    qint64 shortestGapNs = 0;
    for (size_t i = 1; i < times.size(); ++i)
        shortestGapNs = i == 1 ? times[i] - times[i - 1] : std::min(shortestGapNs, times[i] - times[i - 1]);
    std::printf("  shortest gap between commits %.1f ms\n", shortestGapNs / 1e6);
    std::printf("  commits on UI thread   %d (worker: %d)\n", s_commitsOnUi.load(), s_commitsElsewhere.load());
    std::printf("  statements on UI thread %d (worker: %d)\n", s_statementsOnUi.load(), s_statementsElsewhere.load());
    std::printf("  on disk after the burst %s the strip (%lld tabs)\n", matches ? "matches" : "DIFFERS FROM",
                qlonglong(onDisk.tabs.size()));
    const bool ok = matches && s_commitsOnUi == 0 && s_statementsOnUi == 0 && mostWithin(times, 1000000000LL) <= 4;
    std::printf("  %s (goal: at most 4 commits in any second, none on the UI thread)\n", ok ? "PASS" : "MISSED");
    keeper.finish();
    return ok ? 0 : 1;
}
