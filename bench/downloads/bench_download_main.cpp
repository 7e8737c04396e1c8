#include "DownloadManager.h"
#include "LocalDatabase.h"
#include "PageServer.h"
#include "ShellFixture.h"

#include <QAbstractItemModel>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSemaphore>
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace nuvrela;
using namespace nuvrela::test;

namespace {

template <typename T> std::optional<T> resultOf(QFuture<T> future, int timeoutMs = 30000)
{
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs) || future.isCanceled())
        return std::nullopt;
    try {
        return future.result();
    } catch (...) {
        return std::nullopt;
    }
}

// Seconds a program takes to end, or -1 when it fails. Waits on this
// thread's event loop, which serves nothing the program needs.
double runTimed(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 600000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? seconds : -1;
}

// CPU seconds used so far by this process, or by its ended children.
double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double median(QList<double> samples)
{
    samples.removeIf([](double s) { return s <= 0; });
    if (samples.isEmpty())
        return -1;
    std::sort(samples.begin(), samples.end());
    const qsizetype middle = samples.size() / 2;
    return samples.size() % 2 ? samples.at(middle) : (samples.at(middle - 1) + samples.at(middle)) / 2;
}

QString samplesLine(const QList<double> &samples)
{
    QStringList parts;
    for (double s : samples)
        parts.append(s > 0 ? QString::number(s, 'f', 2) : QStringLiteral("-"));
    return parts.join(u' ');
}

// One browser download: from typing the address to its completed record.
struct BrowserRound
{
    double seconds = -1;
    double handedOver = -1; // the engine handed the download to the browser
    double transfer = -1;   // from then to the engine's end
    int frames = 0;
    int progressRecords = 0;
    int databaseWrites = 0; // made by the downloads code while the download ran
    int rowUpdates = 0;     // changes of the download's row in the open panel
    double cpu = 0;         // the browser process's CPU seconds meanwhile
};

} // namespace

// nuvrela-bench-download [MEGABYTES] [ROUNDS] [panel]: one file of MEGABYTES
// (default 200) from a loopback server, fetched ROUNDS times (default 3)
// by curl, by the web engine alone (nuvrela-bench-download-engine beside
// this program, no browser around it) and by the browser (typed into the
// address bar), in turns so that all three see the same machine load.
// Prints each side's seconds and the medians' throughputs, where the
// browser's time goes, the frames it drew meanwhile and how many progress
// records it wrote per second while running (every change of the recorded
// byte count, read from the database every 20 ms). With "panel" the
// downloads panel is open meanwhile, its rows following. All three are served
// the same file by the same server, a process of its own (python3 -m
// http.server), or without Python a server on a thread of its own.
// Signs in against a dev server it starts (nuvrela-devserver beside the
// binary, or NUVRELA_DEVSERVER). Needs a display; run under Xvfb.
int main(int argc, char *argv[])
{
    QTemporaryDir root;
    StartupOptions options;
    options.profileDir = root.filePath(u"profile"_qs);
    // No keychain: the session store keeps to memory.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    AppServices::prepareProcess(options);
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 megabytes = args.size() > 1 ? args.at(1).toLongLong() : 200;
    const int rounds = args.size() > 2 ? std::max(1, args.at(2).toInt()) : 3;
    const bool panelOpen = args.size() > 3 && args.at(3) == u"panel"_qs;
    const qint64 size = megabytes * 1024 * 1024;
    const std::unique_ptr<DevServerProcess> accounts = startAccountsServer();
    if (!accounts)
        return 1;

    PageServer pages;
    if (!pages.listen())
        return 1;
    pages.setPage(u"/start.html"_qs, "<!doctype html><html><head><title>Start</title></head><body>start</body></html>");

    QString url;
    QProcess fileServer;
    QTemporaryDir served;
    const QString python = QStandardPaths::findExecutable(u"python3"_qs);
    if (!python.isEmpty()) {
        QFile file(served.filePath(u"big.bin"_qs));
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        const QByteArray chunk(1024 * 1024, 'x');
        for (qint64 i = 0; i < megabytes; ++i)
            file.write(chunk);
        file.close();
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        fileServer.start(python, {u"-m"_qs, u"http.server"_qs, QString::number(port), u"--bind"_qs, u"127.0.0.1"_qs,
                                  u"--directory"_qs, served.path()});
        const bool up = QTest::qWaitFor(
            [&] {
                QTcpSocket socket;
                socket.connectToHost(QHostAddress::LocalHost, port);
                return socket.waitForConnected(200);
            },
            30000);
        if (up)
            url = u"http://127.0.0.1:%1/big.bin"_qs.arg(port);
    }
    // Without Python the test server serves the file, on a thread of its
    // own so that the browser's main thread does not also serve it.
    QSemaphore serving;
    std::unique_ptr<QThread> serverThread;
    if (url.isEmpty()) {
        serverThread.reset(QThread::create([&] {
            PageServer server;
            server.setDownload(u"/get/big.bin"_qs, u"big.bin"_qs, QByteArray(size, 'x'));
            if (server.listen())
                url = server.url(u"/get/big.bin"_qs).toString();
            serving.release();
            QEventLoop loop;
            loop.exec();
        }));
        serverThread->start();
        serving.acquire();
        if (url.isEmpty())
            return 1;
    }
    std::printf("serving %lld MB from %s, %d rounds%s\n", megabytes,
                serverThread ? "the test server on a thread of its own" : "python3 -m http.server", rounds,
                panelOpen ? ", the downloads panel open" : "");
    std::fflush(stdout);

    ShellFixture shell(options);
    if (!shell.start() || !shell.openAndWait(pages.url(u"/start.html"_qs), u"Start"_qs)) {
        std::fprintf(stderr, "the browser did not start or the page did not load\n");
        return 1;
    }
    if (panelOpen) {
        shell.shell()->setShowDownloadsPanel(true);
        if (!QTest::qWaitFor([&] { return shell.item(u"downloadsList"_qs) != nullptr; }, 10000)) {
            std::fprintf(stderr, "the downloads panel did not open\n");
            return 1;
        }
    }
    QTest::qWait(1000);

    const QString curl = QStandardPaths::findExecutable(u"curl"_qs);
    const QString engine = QCoreApplication::applicationDirPath() + u"/nuvrela-bench-download-engine"_qs;
    const bool haveEngine = QFileInfo(engine).isExecutable();
    Database &db = LocalDatabase::db();
    DownloadManager *manager = shell.services().downloads();
    QList<double> curlSeconds, engineSeconds, browserSeconds;
    QList<BrowserRound> browser;

    for (int round = 0; round < rounds; ++round) {
        // curl writing the file.
        const QString curlFile = root.filePath(u"curl.bin"_qs);
        double childCpu = cpuSeconds(RUSAGE_CHILDREN);
        double ownCpu = cpuSeconds(RUSAGE_SELF);
        int idleFrames = 0;
        QMetaObject::Connection counting =
            QObject::connect(shell.window(), &QQuickWindow::frameSwapped, [&] { ++idleFrames; });
        double seconds = curl.isEmpty() ? -1 : runTimed(curl, {u"-s"_qs, u"-o"_qs, curlFile, url});
        QObject::disconnect(counting);
        const double curlCpu = cpuSeconds(RUSAGE_CHILDREN) - childCpu;
        const double idleCpu = cpuSeconds(RUSAGE_SELF) - ownCpu;
        if (QFileInfo(curlFile).size() != size)
            seconds = -1;
        QFile::remove(curlFile);
        curlSeconds.append(seconds);

        // The engine alone, timed from its page load to its end.
        seconds = -1;
        childCpu = cpuSeconds(RUSAGE_CHILDREN);
        if (haveEngine) {
            QTemporaryDir folder(root.filePath(u"engine-XXXXXX"_qs));
            QByteArray output;
            if (runTimed(engine, {url, folder.path()}, &output) > 0) {
                const QList<QByteArray> fields = output.trimmed().split(' ');
                if (fields.size() == 3 && fields.at(0) == "engine-seconds" && fields.at(2).toLongLong() == size)
                    seconds = fields.at(1).toDouble();
            }
        }
        engineSeconds.append(seconds);
        const double engineCpu = cpuSeconds(RUSAGE_CHILDREN) - childCpu;

        // The browser, from typing the address to the completed record.
        BrowserRound measured;
        QString uuid;
        qint64 requestedNs = -1;
        qint64 finishedNs = -1;
        QElapsedTimer timer;
        const QMetaObject::Connection changes =
            QObject::connect(manager, &DownloadManager::downloadChanged, [&](const DownloadItem &item) {
                if (uuid.isEmpty()) {
                    uuid = item.uuid;
                    requestedNs = timer.nsecsElapsed();
                }
                if (item.uuid == uuid && item.status != DownloadItem::Downloading &&
                    item.status != DownloadItem::Paused && finishedNs < 0)
                    finishedNs = timer.nsecsElapsed();
            });
        const QMetaObject::Connection frames =
            QObject::connect(shell.window(), &QQuickWindow::frameSwapped, [&] { ++measured.frames; });
        QSet<qint64> recordedProgress;
        const int writesBefore = manager->databaseWrites();
        QMetaObject::Connection rows;
        if (QQuickItem *panel = shell.item(u"downloadsPanel"_qs)) {
            if (auto *model = qobject_cast<QAbstractItemModel *>(panel->property("model").value<QObject *>()))
                rows = QObject::connect(model, &QAbstractItemModel::dataChanged, [&] { ++measured.rowUpdates; });
        }
        QString savePath;
        bool done = false;
        bool failed = false;
        ownCpu = cpuSeconds(RUSAGE_SELF);
        timer.start();
        shell.shell()->navigateToUrl(url);
        QDeadlineTimer deadline(600000);
        while (!done && !failed && !deadline.hasExpired()) {
            QTest::qWait(20);
            if (uuid.isEmpty())
                continue;
            const std::optional<QList<DownloadItem>> items = resultOf(db.allDownloads());
            if (!items)
                continue;
            for (const DownloadItem &item : *items) {
                if (item.uuid != uuid)
                    continue;
                if (item.status == DownloadItem::Completed) {
                    done = true;
                    savePath = item.savePath;
                } else if (item.status != DownloadItem::Downloading) {
                    failed = true;
                } else {
                    recordedProgress.insert(item.receivedBytes);
                }
            }
        }
        const double elapsed = double(timer.nsecsElapsed()) / 1e9;
        measured.cpu = cpuSeconds(RUSAGE_SELF) - ownCpu;
        measured.databaseWrites = manager->databaseWrites() - writesBefore;
        QObject::disconnect(rows);
        QObject::disconnect(changes);
        QObject::disconnect(frames);
        if (!done || QFileInfo(savePath).size() != size) {
            std::fprintf(stderr, "the download did not complete (saved %lld of %lld bytes)\n",
                         qint64(QFileInfo(savePath).size()), size);
            return 1;
        }
        QFile::remove(savePath);
        measured.seconds = elapsed;
        measured.handedOver = requestedNs / 1e9;
        measured.transfer = (finishedNs - requestedNs) / 1e9;
        measured.progressRecords = int(recordedProgress.size());
        browser.append(measured);
        browserSeconds.append(elapsed);
        std::printf("round %d: curl %.2f s (CPU %.2f s; the idle browser meanwhile CPU %.2f s, %d frames), "
                    "engine alone %.2f s (CPU %.2f s, start-up included), browser %.2f s (CPU %.2f s; handed over "
                    "after %.2f s, transfer %.2f s, %d frames, %d progress records)\n",
                    round + 1, curlSeconds.last(), curlCpu, idleCpu, idleFrames, engineSeconds.last(), engineCpu,
                    elapsed, measured.cpu, measured.handedOver, measured.transfer, measured.frames,
                    measured.progressRecords);
        std::fflush(stdout);
        QTest::qWait(500);
    }

    const double mb = double(megabytes);
    const double curlMedian = median(curlSeconds);
    const double engineMedian = median(engineSeconds);
    const double browserMedian = median(browserSeconds);
    const auto share = [&](double seconds) { return curlMedian > 0 ? 100.0 * curlMedian / seconds : -1.0; };
    if (curlMedian > 0)
        std::printf("curl                      %7.2f s  %8.1f MB/s   [%s]\n", curlMedian, mb / curlMedian,
                    qPrintable(samplesLine(curlSeconds)));
    else
        std::printf("curl                      not measured (no curl, or it failed)\n");
    if (engineMedian > 0)
        std::printf("engine alone              %7.2f s  %8.1f MB/s  (%.0f %% of curl's throughput)   [%s]\n",
                    engineMedian, mb / engineMedian, share(engineMedian), qPrintable(samplesLine(engineSeconds)));
    else
        std::printf("engine alone              not measured (nuvrela-bench-download-engine not built, or it failed)\n");
    std::printf("browser download          %7.2f s  %8.1f MB/s", browserMedian, mb / browserMedian);
    if (curlMedian > 0)
        std::printf("  (%.0f %% of curl's throughput)", share(browserMedian));
    std::printf("   [%s]\n", qPrintable(samplesLine(browserSeconds)));
    double records = 0;
    double running = 0;
    int frames = 0;
    for (const BrowserRound &r : std::as_const(browser)) {
        records += r.progressRecords;
        running += r.seconds;
        frames += r.frames;
    }
    std::printf("progress records seen     %7.0f     %8.2f per second while running\n", records, records / running);
    std::printf("frames drawn meanwhile    %7d     %8.2f per second while running\n", frames, frames / running);
    int writes = 0;
    int rowUpdates = 0;
    for (const BrowserRound &r : std::as_const(browser)) {
        writes += r.databaseWrites;
        rowUpdates += r.rowUpdates;
    }
    std::printf("database writes           %7d     %8.2f per second while running\n", writes, writes / running);
    if (panelOpen)
        std::printf("panel row updates         %7d     %8.2f per second while running\n", rowUpdates,
                    rowUpdates / running);

    fileServer.kill();
    fileServer.waitForFinished();
    if (serverThread) {
        serverThread->quit();
        serverThread->wait();
    }
    return 0;
}
