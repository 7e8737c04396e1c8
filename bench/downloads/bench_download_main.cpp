#include "DownloadManager.h"
#include "LocalDatabase.h"
#include "PageServer.h"
#include "ShellFixture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <cstdio>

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

} // namespace

// nuvrela-bench-download [MEGABYTES]: one file of MEGABYTES (default 200)
// from a loopback server, fetched by curl and then downloaded by the
// browser (typed into the address bar), printing both throughputs and how
// many progress records the browser wrote per second while it ran (every
// change of the recorded byte count, read from the database every 20 ms).
// Needs a display; run under Xvfb.
int main(int argc, char *argv[])
{
    QTemporaryDir root;
    StartupOptions options;
    options.profileDir = root.filePath(u"profile"_qs);
    AppServices::prepareProcess(options);
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qint64 megabytes = args.size() > 1 ? args.at(1).toLongLong() : 200;
    const qint64 size = megabytes * 1024 * 1024;

    PageServer pages;
    if (!pages.listen())
        return 1;
    pages.setPage(u"/start.html"_qs, "<!doctype html><html><head><title>Start</title></head><body>start</body></html>");
    // The file comes from a server process of its own when Python is there,
    // so serving it does not share the browser's main thread; otherwise
    // from the in-process test server.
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
    if (url.isEmpty()) {
        pages.setDownload(u"/get/big"_qs, u"big.bin"_qs, QByteArray(size, 'x'));
        url = pages.url(u"/get/big"_qs).toString();
    }
    std::printf("serving %lld MB from %s\n", megabytes,
                url.contains(u"/get/big"_qs) ? "the in-process test server" : "python3 -m http.server");

    double curlSeconds = -1;
    const QString curl = QStandardPaths::findExecutable(u"curl"_qs);
    if (!curl.isEmpty()) {
        QProcess process;
        QElapsedTimer timer;
        timer.start();
        process.start(curl, {u"-s"_qs, u"-o"_qs, root.filePath(u"curl.bin"_qs), url});
        // The server answers on this thread's event loop.
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 600000))
            process.kill();
        if (process.exitCode() == 0 && QFileInfo(root.filePath(u"curl.bin"_qs)).size() == size)
            curlSeconds = double(timer.nsecsElapsed()) / 1e9;
        QFile::remove(root.filePath(u"curl.bin"_qs));
    }

    ShellFixture shell(options);
    if (!shell.start() || !shell.openAndWait(pages.url(u"/start.html"_qs), u"Start"_qs)) {
        std::fprintf(stderr, "the browser did not start or the page did not load\n");
        return 1;
    }
    QTest::qWait(1000);

    Database &db = LocalDatabase::db();
    QSet<qint64> recordedProgress;
    bool done = false;
    bool failed = false;
    QElapsedTimer timer;
    timer.start();
    shell.shell()->navigateToUrl(url);
    QDeadlineTimer deadline(600000);
    while (!done && !failed && !deadline.hasExpired()) {
        QTest::qWait(20);
        const std::optional<QList<DownloadItem>> items = resultOf(db.allDownloads());
        if (!items || items->isEmpty())
            continue;
        const DownloadItem &item = items->first();
        if (item.status == DownloadItem::Completed)
            done = true;
        else if (item.status != DownloadItem::Downloading)
            failed = true;
        else
            recordedProgress.insert(item.receivedBytes);
    }
    const double browserSeconds = double(timer.nsecsElapsed()) / 1e9;
    const QString saved = DownloadManager::instance()->downloadDirectory() + u"/big.bin"_qs;
    if (!done || QFileInfo(saved).size() != size) {
        std::fprintf(stderr, "the download did not complete (saved %lld of %lld bytes)\n",
                     qint64(QFileInfo(saved).size()), size);
        return 1;
    }

    const double mb = double(megabytes);
    if (curlSeconds > 0)
        std::printf("curl                      %7.2f s  %8.1f MB/s\n", curlSeconds, mb / curlSeconds);
    else
        std::printf("curl                      not measured (no curl, or it failed)\n");
    std::printf("browser download          %7.2f s  %8.1f MB/s", browserSeconds, mb / browserSeconds);
    if (curlSeconds > 0)
        std::printf("  (%.0f %% of curl's throughput)", 100.0 * curlSeconds / browserSeconds);
    std::printf("\nprogress records seen     %7lld     %8.2f per second while running\n",
                qint64(recordedProgress.size()), double(recordedProgress.size()) / browserSeconds);
    fileServer.kill();
    fileServer.waitForFinished();
    return 0;
}
