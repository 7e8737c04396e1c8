#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QUrl>
#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <cstdio>

// nuvrela-bench-download-engine URL FOLDER: the web engine alone, with no
// browser around it, downloading URL into FOLDER through a page load, the
// way a tab hands a download over. A persistent profile with a disk cache
// under FOLDER, like the browser's. Prints "engine-seconds S BYTES" (from
// the load to the engine's end of the download), or fails.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: nuvrela-bench-download-engine URL FOLDER\n");
        return 2;
    }
    const QUrl url(args.at(1));
    const QString folder = args.at(2);

    QWebEngineProfile profile(QStringLiteral("Bench"));
    profile.setPersistentStoragePath(folder + QStringLiteral("/storage"));
    profile.setCachePath(folder + QStringLiteral("/cache"));
    profile.setHttpCacheType(QWebEngineProfile::DiskHttpCache);
    QWebEnginePage page(&profile);

    QElapsedTimer timer;
    int result = 1;
    QObject::connect(&profile, &QWebEngineProfile::downloadRequested, &app, [&](QWebEngineDownloadRequest *request) {
        request->setDownloadDirectory(folder);
        QObject::connect(request, &QWebEngineDownloadRequest::isFinishedChanged, &app, [&, request] {
            if (request->state() == QWebEngineDownloadRequest::DownloadCompleted) {
                std::printf("engine-seconds %.4f %lld\n", double(timer.nsecsElapsed()) / 1e9,
                            qint64(request->receivedBytes()));
                result = 0;
            }
            app.quit();
        });
        request->accept();
    });
    // Let the engine settle before the clock starts, as the browser has.
    QTimer::singleShot(1000, &app, [&] {
        timer.start();
        page.load(url);
    });
    QTimer::singleShot(600000, &app, &QCoreApplication::quit);
    app.exec();
    return result;
}
