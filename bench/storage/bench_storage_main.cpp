// Timing harness for the local database: seeds history at several sizes
// (cached between runs) and prints median and p99 latencies of the queries
// the browser runs, measured through the asynchronous Database API the UI
// uses (so the hop to the worker thread is included).
#include "Database.h"
#include "DatabaseError.h"
#include "HistorySeeder.h"
#include "SqliteConnection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <thread>
#include <time.h>
#include <vector>

using namespace Qt::StringLiterals;
using namespace nuvrela;

namespace {

// Used both for seeding and as the range of the address lookups, so the two agree. The cache
// marker records only the history size: after changing this number, delete the cached folders to
// have them rebuilt.
constexpr qsizetype bookmarkCount = 100000;
// Added to the ten newest seeded titles. No vocabulary word contains it, so a search for it cannot
// be satisfied by older rows.
const QString newestMarker = u"zyxwvnewest"_s;

// Results in milliseconds, although the samples are collected in microseconds. Zero samples means
// that nothing was measured.
struct Stats
{
    double medianMs = 0;
    double p99Ms = 0;
    double maxMs = 0;
    qsizetype samples = 0;
};

// Takes its own copy because it sorts. The median is the element at n / 2, the upper of the two
// middle ones when n is even. The p99 is a nearest rank: 500 samples give index 494, and with
// fewer than 100 samples it equals the maximum.
Stats summarize(std::vector<double> micros)
{
    Stats stats;
    // Without this return, back() would read from an empty vector and the rank minus one would
    // wrap around.
    if (micros.empty())
        return stats;
    std::sort(micros.begin(), micros.end());
    const auto n = micros.size();
    stats.samples = qsizetype(n);
    stats.medianMs = micros[n / 2] / 1000.0;
    stats.p99Ms = micros[std::min(n - 1, size_t(std::ceil(0.99 * double(n))) - 1)] / 1000.0;
    stats.maxMs = micros.back() / 1000.0;
    return stats;
}

void print(qsizetype size, const char *name, const Stats &s)
{
    std::printf("%9lld  %-34s median %8.3f ms   p99 %8.3f ms   max %8.3f ms   (n=%lld)\n", qint64(size), name,
                s.medianMs, s.p99Ms, s.maxMs, qint64(s.samples));
    std::fflush(stdout);
}

// Returns microseconds from just before the call until its future is finished. It blocks the
// calling thread, so time spent queued behind other work on the database worker counts as well.
// The result itself is dropped; a caller that wants it must keep it inside the lambda.
template <typename T> double timeOnce(const std::function<QFuture<T>()> &call)
{
    QElapsedTimer timer;
    timer.start();
    QFuture<T> future = call();
    future.waitForFinished();
    return double(timer.nsecsElapsed()) / 1000.0;
}

// Runs each input once untimed, so that first-use costs stay out of the figures, then times the
// whole set once per round. Ten inputs over 50 rounds give 500 samples. Going through the set in
// turn keeps one input from being repeated back to back.
Stats searchStats(Database &db, const QStringList &inputs, int rounds)
{
    std::vector<double> samples;
    for (const QString &input : inputs) // warm-up
        db.searchHistory(input).waitForFinished();
    for (int round = 0; round < rounds; ++round) {
        for (const QString &input : inputs)
            samples.push_back(timeOnce<QList<HistoryItem>>([&] { return db.searchHistory(input); }));
    }
    return summarize(samples);
}

// Counts only the CPU time of the calling thread. It would show next to nothing for a query that
// runs on the Database worker, which is why engineStats calls the connection directly.
double threadCpuMicros()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// The query alone on a connection of this thread: no thread hop, and CPU
// time next to wall time, since other work on the machine inflates p99 wall.
void engineStats(qsizetype size, const char *name, SqliteConnection &connection, const QStringList &inputs, int rounds)
{
    std::vector<double> wall;
    std::vector<double> cpu;
    for (const QString &input : inputs)
        connection.searchHistory(input, 6);
    for (int round = 0; round < rounds; ++round) {
        for (const QString &input : inputs) {
            QElapsedTimer timer;
            timer.start();
            // Read after the wall timer starts and again before it is read, so the CPU span lies
            // inside the wall span.
            const double cpuStart = threadCpuMicros();
            connection.searchHistory(input, 6);
            cpu.push_back(threadCpuMicros() - cpuStart);
            wall.push_back(double(timer.nsecsElapsed()) / 1000.0);
        }
    }
    const Stats w = summarize(wall);
    // Wall and CPU samples are sorted separately, so the two p99 values on a line may belong to
    // different queries.
    const Stats c = summarize(cpu);
    std::printf("%9lld  %-34s median %8.3f ms   p99 %8.3f ms   cpu p99 %8.3f ms   (n=%lld)\n", qint64(size), name,
                w.medianMs, w.p99Ms, c.p99Ms, qint64(w.samples));
    std::fflush(stdout);
}

// Returns true when dir holds a database for this size, building it if needed, and false when the
// database reports an error. The marker file decides: it must contain the size as a number,
// otherwise the folder is deleted and filled from scratch.
bool seedIfNeeded(const QString &dir, qsizetype size)
{
    const QString marker = dir + u"/seeded"_s;
    QFile markerFile(marker);
    if (markerFile.open(QIODevice::ReadOnly) && markerFile.readAll().trimmed().toLongLong() == size)
        return true;
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);

    std::printf("seeding %lld visits and %lld bookmarks into %s ...\n", qint64(size), qint64(bookmarkCount),
                qPrintable(dir));
    std::fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    HistorySeeder seeder;
    QList<HistoryItem> visits = seeder.visits(size);
    // The visits come in time order, so the last ten are the newest. The max lets a history of
    // fewer than ten rows get the marker on each of them.
    for (qsizetype i = std::max<qsizetype>(0, visits.size() - 10); i < visits.size(); ++i)
        visits[i].title += u' ' + newestMarker;
    const qint64 generated = timer.elapsed();
    try {
        SqliteConnection connection;
        connection.open(dir);
        // One transaction for the whole load.
        connection.write([&] {
            for (const HistoryItem &item : std::as_const(visits))
                connection.store(item);
            for (qsizetype i = 0; i < bookmarkCount; ++i)
                connection.store(seeder.bookmark(i));
        });
        connection.close();
    } catch (const DatabaseError &error) {
        std::fprintf(stderr, "seeding failed: %s\n", error.what());
        return false;
    }
    std::printf("seeded in %.1f s (generating %.1f s); file %.1f MB\n", double(timer.elapsed()) / 1000.0,
                double(generated) / 1000.0,
                double(QFileInfo(SqliteConnection::fileNameIn(dir)).size()) / (1024.0 * 1024.0));
    // The marker may still be open for reading, when it existed but held another size, and a QFile
    // must be closed before it is opened again in another mode.
    markerFile.close();
    // Written last on purpose: a run that fails or is interrupted during the load leaves no valid
    // marker, so the next run starts over and does not measure a partial database.
    if (markerFile.open(QIODevice::WriteOnly))
        markerFile.write(QByteArray::number(size));
    return true;
}

// Measures one history size from start to end. A size that cannot be seeded or opened is reported
// and skipped, and main goes on to the next. The reads come before the inserts, so the search
// figures are not affected by rows added in this run.
void run(const QString &cacheRoot, qsizetype size, int rounds)
{
    const QString dir = cacheRoot + u"/history-"_s + QString::number(size);
    if (!seedIfNeeded(dir, size))
        return;

    Database db;
    QElapsedTimer openTimer;
    openTimer.start();
    try {
        // open works asynchronously; waitForFinished rethrows an exception stored in the future,
        // which is how a failure gets to the catch below.
        db.open(dir).waitForFinished();
    } catch (const DatabaseError &error) {
        std::fprintf(stderr, "open failed: %s\n", error.what());
        return;
    }
    std::printf("\n--- %lld history records (open took %.1f ms) ---\n", qint64(size),
                double(openTimer.nsecsElapsed()) / 1e6);

    const QStringList early{u"news"_s, u"weather"_s, u"Wiki"_s, u"the"_s, u"https"_s, u"RECIPE"_s, u"wetter"_s,
                            u"новости"_s, u"com/"_s, u"kernel rel"_s};
    const QStringList nothing{u"xyzzyq"_s, u"qqqqq"_s, u"zebra unicorn"_s, u"wiki recipe kernel"_s,
                              u".com/zz"_s, u"news weather tutorial shoes"_s, u"ährgxx"_s,
                              u"https://nothing"_s, u"the and for with"_s, u"tion"_s};
    // The whole marker, an upper-case piece from its middle and a four-letter piece, so finding
    // them takes a substring match that ignores case.
    const QStringList newest{newestMarker, u"XWVNEWE"_s, u"vnew"_s};
    // Every three-letter run is very common and they co-occur, but the
    // input itself is rare: the hardest case for a trigram index.
    const QStringList commonRuns{u"the the the"_s, u"for for"_s, u"news news news"_s};
    const QStringList oneChar{u"e"_s, u"Ä"_s, u"z"_s, u"8"_s, u"東"_s, u"#"_s};
    const QStringList twoChars{u"ne"_s, u"qz"_s, u"ÄÄ"_s, u"zx"_s, u"Ка"_s, u"ws"_s};

    print(size, "suggest: early match (3+ chars)", searchStats(db, early, rounds));
    print(size, "suggest: no match (3+ chars)", searchStats(db, nothing, rounds));
    print(size, "suggest: only newest match", searchStats(db, newest, rounds));
    // Slower groups run fewer rounds, but at least two: 50 rounds become 10 here, and 4 would
    // become 0 without the max. Three inputs over 10 rounds are 30 samples, so the p99 printed
    // here is the maximum.
    print(size, "suggest: common runs, rare input", searchStats(db, commonRuns, std::max(2, rounds / 5)));
    print(size, "suggest: 1 character", searchStats(db, oneChar, std::max(2, rounds / 10)));
    print(size, "suggest: 2 characters", searchStats(db, twoChars, std::max(2, rounds / 10)));

    {
        // A second connection to the same folder, used on this thread while db stays open. The
        // block ends its life before the write measurements begin.
        SqliteConnection engine;
        engine.open(dir);
        engineStats(size, "engine only: early match", engine, early, rounds);
        engineStats(size, "engine only: no match", engine, nothing, rounds);
        engineStats(size, "engine only: only newest match", engine, newest, rounds);
        engineStats(size, "engine only: common runs, rare input", engine, commonRuns, std::max(2, rounds / 5));
        engineStats(size, "engine only: 1 character", engine, oneChar, std::max(2, rounds / 10));
        engineStats(size, "engine only: 2 characters", engine, twoChars, std::max(2, rounds / 10));
    }

    std::vector<double> latest;
    std::vector<double> firstScreen;
    // The two queries alternate, so a slow phase of the machine affects both sets alike.
    for (int i = 0; i < rounds * 5; ++i) {
        latest.push_back(timeOnce<QList<HistoryItem>>([&] { return db.latestHistory(5); }));
        firstScreen.push_back(timeOnce<QList<HistoryItem>>([&] { return db.historyPage(0, 50); }));
    }
    print(size, "five most recent", summarize(latest));
    print(size, "history list, first 50 rows", summarize(firstScreen));

    // The history panel: its first screenful, each keystroke of a search
    // typed letter by letter (every prefix is one query for the first page),
    // and scrolling down to row 10,000 a page at a time.
    {
        std::vector<double> opening;
        for (int i = 0; i < rounds * 5; ++i) {
            opening.push_back(timeOnce<QList<HistoryItem>>(
                [&] { return db.filteredHistoryPage(QString(), std::nullopt, 60); }));
        }
        print(size, "panel: first screenful (60 rows)", summarize(opening));

        const QStringList typed{u"weather"_s,  u"Kernel release"_s, u"новости"_s, u"recipe"_s, u"github.com"_s,
                                u"東京"_s,      u"xyzzy"_s,          u"the "_s,    u"Ä"_s,      u"qz"_s,
                                u"https://"_s, u"zebra unicorn"_s};
        std::vector<double> keystrokes;
        QHash<QString, double> slowestPerInput;
        // One round types all twelve inputs and runs 79 queries, one per prefix, so the default of
        // 50 rounds makes 395 samples.
        for (int round = 0; round < std::max(1, rounds / 10); ++round) {
            for (const QString &word : typed) {
                for (qsizetype n = 1; n <= word.size(); ++n) {
                    const QString prefix = word.left(n);
                    keystrokes.push_back(timeOnce<QList<HistoryItem>>(
                        [&] { return db.filteredHistoryPage(prefix, std::nullopt, 60); }));
                    // A prefix seen for the first time is inserted as 0, so the max below simply
                    // takes its first time.
                    double &slowest = slowestPerInput[prefix];
                    slowest = std::max(slowest, keystrokes.back());
                }
            }
        }
        print(size, "panel: filter keystroke", summarize(keystrokes));
        // The inputs behind the tail, to tell which kind of input is slow.
        QList<std::pair<double, QString>> byTime;
        for (auto it = slowestPerInput.cbegin(); it != slowestPerInput.cend(); ++it)
            byTime.append({it.value(), it.key()});
        // Comparing pairs with greater puts the largest time first and looks at the text only on a
        // tie.
        std::sort(byTime.begin(), byTime.end(), std::greater<>());
        for (qsizetype i = 0; i < std::min<qsizetype>(5, byTime.size()); ++i) {
            std::printf("%9s    slowest keystroke \"%s\": %.3f ms\n", "", byTime.at(i).second.toUtf8().constData(),
                        byTime.at(i).first / 1000.0);
        }

        // Whole inputs whose every three-letter run is common while the
        // input itself is rare or absent: the index's hardest case.
        std::vector<double> rareOfCommon;
        for (int round = 0; round < std::max(2, rounds / 5); ++round) {
            for (const QString &input : commonRuns + QStringList{u"zebra unicorn"_s, u"news weather tutorial shoes"_s,
                                                                 u"kernel release"_s, u"the and for with"_s}) {
                rareOfCommon.push_back(
                    timeOnce<QList<HistoryItem>>([&] { return db.filteredHistoryPage(input, std::nullopt, 60); }));
            }
        }
        print(size, "panel: filter, rare runs of common", summarize(rareOfCommon));

        for (const QString &filter : {QString(), u"e"_s, u"com"_s}) {
            std::vector<double> pages;
            // Empty for the first page, then the last row of the page before, from which the next
            // page continues. Full pages give 60 rows and then 200 each, so the loop ends after 51
            // pages with 10060 rows.
            std::optional<HistoryItem> after;
            qsizetype rows = 0;
            while (rows < 10000) {
                QList<HistoryItem> page;
                pages.push_back(timeOnce<QList<HistoryItem>>([&] {
                    // Waits here already because the rows are needed for the next step; the second
                    // wait in timeOnce then returns at once. Copying out the result is part of the
                    // measured time.
                    QFuture<QList<HistoryItem>> f = db.filteredHistoryPage(filter, after, rows == 0 ? 60 : 200);
                    f.waitForFinished();
                    page = f.result();
                    return f;
                }));
                // An empty page means the filter has no more rows, as with a small history or a
                // rare filter. The time of that last query is still in the samples.
                if (page.isEmpty())
                    break;
                rows += page.size();
                after = page.last();
            }
            const QByteArray name = "panel: scroll to 10k, filter \"" + filter.toUtf8() + '"';
            print(size, name.constData(), summarize(pages));
        }
    }

    // A fixed seed, so each run looks up the same addresses in the same order.
    QRandomGenerator random(99);
    std::vector<double> lookups;
    for (int i = 0; i < rounds * 5; ++i) {
        // Every fourth lookup misses: bookmarkUrl puts its numbers under /page/, so nothing seeded
        // lies under /none/. With 250 lookups that makes 62 misses and 188 hits.
        const QString url = (i % 4 == 3) ? u"https://bookmarks.example/none/"_s + QString::number(i)
                                         : HistorySeeder::bookmarkUrl(random.bounded(int(bookmarkCount)));
        lookups.push_back(timeOnce<std::optional<Bookmark>>([&] { return db.findBookmarkByUrl(url); }));
    }
    print(size, "bookmark by url (100k bookmarks)", summarize(lookups));

    // Writes while the address bar keeps querying: both share the one worker.
    std::atomic<bool> stop{false};
    std::vector<double> queriesDuringWrites;
    // Sends one query after another until told to stop. It fills queriesDuringWrites without a
    // lock, which works because this thread reads the vector only after join().
    std::thread typist([&] {
        const QStringList inputs = early + nothing;
        int i = 0;
        while (!stop.load()) {
            const QString &input = inputs.at(i++ % inputs.size());
            queriesDuringWrites.push_back(timeOnce<QList<HistoryItem>>([&] { return db.searchHistory(input); }));
        }
    });
    // Another seed than the default used for the cached history, so the inserted visits are not a
    // replay of its first rows.
    HistorySeeder writes(1234);
    const QList<HistoryItem> newVisits = writes.visits(1000);
    std::vector<double> insertLatency;
    QElapsedTimer insertTimer;
    insertTimer.start();
    for (const HistoryItem &item : newVisits)
        insertLatency.push_back(timeOnce<HistoryItem>([&] { return db.putHistoryItem(item); }));
    // Each insert is awaited before the next is sent, so this is the sum of 1000 round trips,
    // including waits behind the typist's queries, and not the rate of a batched load.
    const double seconds = double(insertTimer.nsecsElapsed()) / 1e9;
    // Stop first, then join: the other way round, join would wait forever.
    stop = true;
    typist.join();
    std::printf("%9lld  %-34s %8.0f inserts/s   (%lld suggestion queries ran meanwhile)\n", qint64(size),
                "history inserts during queries", double(newVisits.size()) / seconds,
                qint64(queriesDuringWrites.size()));
    print(size, "  insert latency meanwhile", summarize(insertLatency));
    print(size, "  suggestion latency meanwhile", summarize(queriesDuringWrites));

    QElapsedTimer allTimer;
    allTimer.start();
    // result() blocks until the read is done, so the time includes handing the complete list to
    // this thread.
    const QList<HistoryItem> all = db.allHistory().result();
    std::printf("%9lld  %-34s %8.1f ms for %lld records\n", qint64(size), "whole history list (one read)",
                double(allTimer.nsecsElapsed()) / 1e6, qint64(all.size()));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Local database timings"_s);
    parser.addHelpOption();
    const QCommandLineOption sizesOption(u"sizes"_s, u"Comma-separated history sizes."_s, u"list"_s,
                                         u"10000,100000,1000000"_s);
    const QCommandLineOption cacheOption(u"cache"_s, u"Folder for the seeded files (kept between runs)."_s,
                                         u"dir"_s, QDir::tempPath() + u"/nuvrela-bench-storage"_s);
    const QCommandLineOption roundsOption(u"rounds"_s, u"Rounds over each input set."_s, u"n"_s, u"50"_s);
    parser.addOptions({sizesOption, cacheOption, roundsOption});
    parser.process(app);

    // Text that is not a number converts to 0 and is raised to 1, so each input set is timed at
    // least once.
    const int rounds = std::max(1, parser.value(roundsOption).toInt());
    const QStringList sizes = parser.value(sizesOption).split(u',', Qt::SkipEmptyParts);
    for (const QString &size : sizes)
        run(parser.value(cacheOption), size.toLongLong(), rounds);
    return 0;
}
