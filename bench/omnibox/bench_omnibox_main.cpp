// Keystroke-to-suggestions timing of the address bar in a real window over
// seeded history files (100 k and 1 M visits by default): for every typed
// character, the time from the key event until a presented frame carries
// the suggestions for that text or a later one; plus how long each key
// event kept the UI thread and the longest stall of its event loop.
#include "LocalDatabase.h"
#include "OmniboxBench.h"
#include "OmniboxController.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>

// Static QML plugins have to be referenced from the program, or the linker may drop them and the
// scene's imports fail.
Q_IMPORT_QML_PLUGIN(Nuvrela_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_ConfigPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_PlatformPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_TabsPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_BrowserPlugin)

using namespace Qt::StringLiterals;
using namespace nuvrela;

namespace {

// Milliseconds in this program; all zero when there were no samples.
struct Stats
{
    double median = 0, p99 = 0, max = 0;
    size_t n = 0;
};

// Takes a copy, because sorting would otherwise reorder the caller's samples.
Stats summarize(std::vector<double> values)
{
    Stats s;
    // Needed before the lines below: an empty vector has no back(), and the p99 index would wrap
    // below zero.
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    s.n = values.size();
    // For an even count this is the upper of the two middle values: with 4 samples, index 2.
    s.median = values[s.n / 2];
    // Nearest rank, counted from zero. With 168 samples, 0.99 * 168 = 166.32 rounds up to 167, so
    // index 166, the second largest, is taken. A single sample gives index 0.
    s.p99 = values[std::min(s.n - 1, size_t(std::ceil(0.99 * double(s.n))) - 1)];
    s.max = values.back();
    return s;
}

template <typename Done> bool waitFor(int ms, Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    // Asked once more, so a condition met during the last pass counts even if the time is up.
    return done();
}

} // namespace

int main(int argc, char **argv)
{
    // Has to be set before the first window is created, which is when Qt Quick picks its render
    // loop. A value from the environment wins.
    if (qEnvironmentVariableIsEmpty("QSG_RENDER_LOOP"))
        qputenv("QSG_RENDER_LOOP", "basic"); // as the browser runs
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(u"Address bar keystroke-to-suggestions timings"_s);
    parser.addHelpOption();
    const QCommandLineOption sizesOption(u"sizes"_s, u"Comma-separated history sizes."_s, u"list"_s,
                                         u"100000,1000000"_s);
    const QCommandLineOption cacheOption(u"cache"_s, u"Folder of the files nuvrela-bench-storage seeded."_s,
                                         u"dir"_s, QDir::tempPath() + u"/nuvrela-bench-storage"_s);
    const QCommandLineOption roundsOption(u"rounds"_s, u"Rounds over the word list."_s, u"n"_s, u"3"_s);
    const QCommandLineOption intervalOption(u"interval"_s, u"Milliseconds between keystrokes."_s, u"ms"_s,
                                            u"120"_s);
    parser.addOptions({sizesOption, cacheOption, roundsOption, intervalOption});
    parser.process(app);
    // toInt() gives 0 for text that is no number, so a bad value means one round here and no pause
    // between keys below.
    const int rounds = std::max(1, parser.value(roundsOption).toInt());
    const int interval = std::max(0, parser.value(intervalOption).toInt());

    // Words as people type them: short and long, hits and misses, with the
    // slow one- and two-letter prefixes every word starts with.
    const QStringList words{u"wiki"_s, u"news today"_s, u"github.com"_s, u"recipe"_s, u"xyzzyq"_s,
                            u"weather"_s, u"the"_s, u"kernel rel"_s};

    QQmlEngine engine;
    engine.addImportPath(u"qrc:/qt/qml"_s);
    QQmlComponent component(&engine, QUrl(u"qrc:/bench/omnibox/OmniboxBench.qml"_s));
    auto *root = qobject_cast<QQuickItem *>(component.create());
    if (!root) {
        std::fprintf(stderr, "scene failed: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    QQuickWindow window;
    window.resize(int(root->width()), int(root->height()));
    // Puts the item in the window's visual tree only. The caller of create() still owns it, hence
    // the delete at the end.
    root->setParentItem(window.contentItem());
    window.show();
    // Keystrokes are resolved by presented frames, and a window that is not exposed gets none.
    if (!waitFor(5000, [&] { return window.isExposed(); })) {
        std::fprintf(stderr, "window not shown\n");
        return 1;
    }
    auto *bar = root->findChild<QQuickItem *>(u"benchBar"_s);
    auto *controller = bar ? bar->findChild<OmniboxController *>(u"omniboxController"_s) : nullptr;
    if (!controller) {
        std::fprintf(stderr, "address bar not found\n");
        return 1;
    }
    // One bench serves all sizes, since run() clears its state at the start.
    OmniboxBench bench(&window, bar, controller);

    std::printf("typing %lld words x %d rounds, %d ms between keys\n", qint64(words.size()), rounds, interval);
    // The size stays text: "100000" names the folder history-100000, and the marker file in it
    // must hold the same digits. A size that fails either check is skipped and the next one tried.
    for (const QString &size : parser.value(sizesOption).split(u',', Qt::SkipEmptyParts)) {
        const QString dir = parser.value(cacheOption) + u"/history-"_s + size;
        QFile marker(dir + u"/seeded"_s);
        if (!marker.open(QIODevice::ReadOnly) || marker.readAll().trimmed() != size.toLatin1()) {
            std::fprintf(stderr, "%s is not seeded: run nuvrela-bench-storage --sizes %s first\n", qPrintable(dir),
                         qPrintable(size));
            continue;
        }
        QFuture<OpenReport> opened = LocalDatabase::initialize(dir);
        // A future can finish without a result, which counts as a failure just like the two-minute
        // timeout.
        if (!waitFor(120000, [&] { return opened.isFinished(); }) || opened.resultCount() < 1) {
            std::fprintf(stderr, "could not open %s\n", qPrintable(dir));
            LocalDatabase::resetForTesting();
            continue;
        }
        bench.run({u"warm up"_s}, 1, interval); // first queries read the file in
        const OmniboxBench::Result r = bench.run(words, rounds, interval);
        // Covers answered keystrokes only, so a good median means little beside a high unanswered
        // count. The built-in words have 56 characters, so three rounds type 168 keys.
        const Stats shown = summarize(r.keystrokeToShownMs);
        const Stats dispatch = summarize(r.keyDispatchMs);
        std::printf("%9s visits  keystroke->suggestions shown: median %7.1f ms  p99 %7.1f ms  max %7.1f ms  (n=%zu, "
                    "%d unanswered)\n",
                    qPrintable(size), shown.median, shown.p99, shown.max, shown.n, r.unresolved);
        std::printf("%9s visits  key event handling on UI thread: median %5.2f ms  p99 %5.2f ms  max %5.2f ms; "
                    "longest event-loop stall %5.1f ms\n",
                    qPrintable(size), dispatch.median, dispatch.p99, dispatch.max, r.longestStallMs);
        std::printf("%9s visits  %d keystrokes sent %d queries\n", qPrintable(size), r.keystrokes, r.queriesSent);
        std::fflush(stdout);
        // Done on the failure path too, so that each size starts from a reset database.
        LocalDatabase::resetForTesting();
    }
    delete root;
    // Skipped sizes do not change the exit status; they show only on stderr.
    return 0;
}
