#include "AppServices.h"
#include "ProcessClock.h"
#include "ProcessMemory.h"
#include "ProfileInstance.h"
#include "StartupException.h"
#include "WindowController.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTextStream>
#include <QTimer>
#include <cmath>
#include <cstdio>
#include <memory>

using namespace nuvrela;

namespace {
int reportFailure(const StartupError &error)
{
    std::fprintf(stderr, "nuvrela: start-up failed at %s: %s\n", qPrintable(error.step), qPrintable(error.reason));
    return 1;
}

// Someone who started the browser from a menu sees no terminal: with a
// display, the same message also comes in a small window, and the program
// ends when it is closed. NUVRELA_STARTUP_DIALOG_CLOSE_MS closes it by itself
// after that many milliseconds.
int reportFailureOnScreen(const StartupError &error, WindowController *controller = nullptr)
{
    reportFailure(error);
    const QString platform = QGuiApplication::platformName();
    if (!QGuiApplication::primaryScreen() || platform == QLatin1String("offscreen") ||
        platform == QLatin1String("minimal"))
        return 1;
    if (controller && controller->window())
        controller->window()->hide();
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.setInitialProperties(
        {{QStringLiteral("message"), QStringLiteral("Start-up failed at %1: %2").arg(error.step, error.reason)},
         {QStringLiteral("closeAfterMs"), qEnvironmentVariableIntValue("NUVRELA_STARTUP_DIALOG_CLOSE_MS")}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Nuvrela/App/StartupFailureDialog.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *dialog = qobject_cast<QWindow *>(engine.rootObjects().constFirst());
    if (!dialog)
        return 1;
    QObject::connect(dialog, &QWindow::visibleChanged, qApp, [dialog] {
        if (!dialog->isVisible())
            QCoreApplication::exit(1);
    });
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication::exec();
    return 1;
}

// Diagnostic for frame-pacing measurements: prints the number of frames
// presented in each second to stderr.
void startFrameStats(QQuickWindow *window)
{
    struct Stats
    {
        int frames = 0;
        QElapsedTimer clock;
    };
    auto stats = std::make_shared<Stats>();
    stats->clock.start();
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [stats] { ++stats->frames; });
    auto *timer = new QTimer(window);
    timer->setTimerType(Qt::PreciseTimer);
    // Scaled by the real interval, since a timer may fire a little late.
    QObject::connect(timer, &QTimer::timeout, window, [stats] {
        const qint64 elapsed = std::max<qint64>(stats->clock.restart(), 1);
        const long fps = std::lround(std::exchange(stats->frames, 0) * 1000.0 / double(elapsed));
        std::fprintf(stderr, "frames-per-second %ld\n", fps);
        std::fflush(stderr);
    });
    timer->start(1000);
}

// Parsed before the application object exists, since the profile decides
// where caches go and those must be set first.
StartupOptions parseOptions(const QStringList &arguments, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Nuvrela Browser"));
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("profile"), QStringLiteral("Keep all browser data under <dir>."), QStringLiteral("dir")});
    parser.addOption({QStringLiteral("exit-after-first-frame"),
                      QStringLiteral("Print first-frame-ms and quit once the first frame is shown.")});
    parser.addPositionalArgument(QStringLiteral("urls"), QStringLiteral("Addresses to open as tabs."),
                                 QStringLiteral("[url...]"));
    StartupOptions options;
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return options;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        // The parser takes the program's name from the application object,
        // which does not exist yet: name it here, as it is installed.
        QString help = parser.helpText();
        help.replace(QStringLiteral("<executable_name>"), QStringLiteral("nuvrela"));
        std::fputs(qPrintable(help), stdout);
        std::exit(0);
    }
    options.profileDir = parser.value(QStringLiteral("profile"));
    options.exitAfterFirstFrame = parser.isSet(QStringLiteral("exit-after-first-frame"));
    options.startUrls = parser.positionalArguments();
    return options;
}
} // namespace

int main(int argc, char *argv[])
{
    ProcessClock::markEntry();
    ProcessClock::trace("main");
    ProcessMemory::limitAllocatorArenas();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    QString parseError;
    const StartupOptions options = parseOptions(arguments, &parseError);
    if (!parseError.isEmpty())
        return reportFailure({QStringLiteral("command line"), parseError});

    // Step 1: bind the toolkit to the platform.
    AppServices::prepareProcess(options);

    // One browser per profile: a later start hands its addresses to the
    // browser that has the profile and ends here. A plain core application
    // is enough for that, so such a start ends without loading the graphics
    // driver, which the application object below does at once (the web
    // engine needs its shared context from the start).
    const QString profileDir = AppServices::resolveProfileDir(options.profileDir);
    ProfileInstance instance(profileDir);
    auto claimed = ProfileInstance::Outcome::NoLock;
    // A free profile is taken without any application object: the end of
    // the plain core application below runs Qt's clean-up routines, which
    // drop the accessibility factories that Qt Quick registered when it was
    // loaded, and a screen reader would then find no window in the browser.
    // Only a start that meets an owner needs it (and mostly ends after
    // handing over).
    if (!profileDir.isEmpty() && instance.claimIfFree()) {
        claimed = ProfileInstance::Outcome::Serving;
        ProcessClock::trace("profile-claimed");
    } else if (!profileDir.isEmpty()) {
        QCoreApplication claiming(argc, argv);
        claimed = instance.claim(options.startUrls, std::chrono::seconds(10), ProfileInstance::Listening::Later);
        ProcessClock::trace("profile-claimed");
        if (claimed == ProfileInstance::Outcome::HandedOff)
            return 0;
    }

    QGuiApplication app(argc, argv);
    ProcessClock::trace("application");
    switch (claimed) {
    case ProfileInstance::Outcome::Serving:
        instance.listen();
        break;
    case ProfileInstance::Outcome::Unreachable:
        return reportFailureOnScreen({QStringLiteral("profile"), instance.errorString()});
    case ProfileInstance::Outcome::HandedOff:
    case ProfileInstance::Outcome::NoLock: // the profile step reports an unusable folder
        break;
    }

    AppServices services;
    QObject::connect(&instance, &ProfileInstance::activationRequested, &services, &AppServices::openFromAnotherStart);
    bool failed = false;
    StartupError failure;
    services.start(options)
        .then(&app,
              [&services, &options] {
                  QQuickWindow *window = services.rootWindow();
                  if (window && qEnvironmentVariableIsSet("NUVRELA_FRAME_STATS"))
                      startFrameStats(window);
                  if (options.exitAfterFirstFrame && window) {
                      QObject::connect(
                          window, &QQuickWindow::frameSwapped, qApp,
                          [] {
                              std::printf("first-frame-ms %lld\n", ProcessClock::elapsedSinceProcessStartMs());
                              std::fflush(stdout);
                              QCoreApplication::exit(0);
                          },
                          Qt::SingleShotConnection);
                  }
              })
        .onFailed(&app, [&failed, &failure](const StartupException &e) {
            failed = true;
            failure = e.error();
            QCoreApplication::exit(1);
        });
    if (failed)
        return reportFailureOnScreen(failure, services.window());
    const int status = app.exec();
    if (failed)
        return reportFailureOnScreen(failure, services.window());
    // The loop turns on while the browser winds down, so the web engine
    // finishes closing the pages before their profile goes.
    QFuture<void> ended = services.shutdown();
    if (!ended.isFinished()) {
        ended.then(&app, [] { QCoreApplication::quit(); });
        app.exec();
    }
    return status;
}
