// Measures what three glass panels cost: frames per second, backdrop
// re-samples per second and the process's CPU, for one scenario of
// GlassBench.qml.
//
//   nuvrela-bench-glass [--scenario NAME] [--seconds N] [--warmup N] [--per-second] [--import-path DIR]
//
// Prints "measuring" when the measured interval starts and one "result ..."
// line of key=value pairs at the end.

#include "GlassBenchProbe.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <cstdio>

// Keeps the statically linked module in the program, so that the QML engine can find it.
Q_IMPORT_QML_PLUGIN(Nuvrela_WidgetsPlugin)

using namespace nuvrela;

int main(int argc, char *argv[])
{
    // The browser's render settings: the basic loop paced at 16 ms, OpenGL,
    // shared contexts and an alpha channel.
    if (!qEnvironmentVariableIsSet("QSG_RENDER_LOOP"))
        qputenv("QSG_RENDER_LOOP", "basic");
    // Set before the application object exists, so that it is in place when the platform plugin
    // starts. A wait of 16 ms allows at most about 1000 / 16 = 62 frames a second.
    if (!qEnvironmentVariableIsSet("QT_QPA_UPDATE_IDLE_TIME"))
        qputenv("QT_QPA_UPDATE_IDLE_TIME", "16");
    // Qt requires this attribute before the application object is constructed.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // This and the alpha default affect windows created later, so both come before the engine
    // loads the scene.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QQuickWindow::setDefaultAlphaBuffer(true);
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("scenario"), QStringLiteral("static, animated-behind, animated-elsewhere, "
                                                                 "animated-outside or animated-no-panels."),
                      QStringLiteral("name"), QStringLiteral("static")});
    parser.addOption({QStringLiteral("seconds"), QStringLiteral("Length of the measurement."), QStringLiteral("s"),
                      QStringLiteral("30")});
    parser.addOption({QStringLiteral("warmup"), QStringLiteral("Seconds to let the scene settle first."),
                      QStringLiteral("s"), QStringLiteral("3")});
    parser.addOption({QStringLiteral("per-second"), QStringLiteral("Print frames and re-samples every second.")});
    parser.addOption({QStringLiteral("import-path"),
                      QStringLiteral("A folder searched before the built-in modules, to measure another "
                                     "implementation of Nuvrela.Widgets without rebuilding."),
                      QStringLiteral("dir")});
    parser.process(app);

    const QString scenario = parser.value(QStringLiteral("scenario"));
    // Checked here so that a mistyped name ends the run instead of being measured under a wrong
    // label. Keep it in step with the help text above.
    static const QStringList known{QStringLiteral("static"), QStringLiteral("animated-behind"),
                                   QStringLiteral("animated-elsewhere"), QStringLiteral("animated-outside"),
                                   QStringLiteral("animated-no-panels")};
    bool secondsOk = false;
    bool warmupOk = false;
    const double seconds = parser.value(QStringLiteral("seconds")).toDouble(&secondsOk);
    const double warmup = parser.value(QStringLiteral("warmup")).toDouble(&warmupOk);
    if (!known.contains(scenario) || !secondsOk || !warmupOk || seconds <= 0 || warmup < 0) {
        std::fprintf(stderr, "nuvrela-bench-glass: bad arguments; scenarios are %s\n",
                     qPrintable(known.join(QStringLiteral(", "))));
        return 1;
    }

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // Added last, so it is searched first.
    if (parser.isSet(QStringLiteral("import-path")))
        engine.addImportPath(parser.value(QStringLiteral("import-path")));
    // Must precede load(): the root object gets the scenario while it is being created, so its
    // bindings start with the right value.
    engine.setInitialProperties({{QStringLiteral("scenario"), scenario}});
    engine.load(QUrl(QStringLiteral("qrc:/bench/rendering/GlassBench.qml")));
    auto *window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window) {
        std::fprintf(stderr, "nuvrela-bench-glass: the scene did not load\n");
        return 1;
    }

    // Declared after the engine, so it is destroyed before the window it watches.
    GlassBenchProbe probe(window);
    if (parser.isSet(QStringLiteral("per-second"))) {
        // The probe emits this only while counting, so the warm-up prints nothing. Its one-second
        // ticker runs from construction, so the first line may cover less than a full second, and
        // a remainder at the end gets no line.
        QObject::connect(&probe, &GlassBenchProbe::secondElapsed, &app, [](int frames, int resamples) {
            std::printf("second frames=%d resamples=%d\n", frames, resamples);
            std::fflush(stdout);
        });
    }
    // The scene graph exists once the first frame is out; the warm-up starts there.
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [&] {
        // The connection fires once; otherwise each frame would schedule another measurement.
        // Capturing locals by reference works because main() stays in exec() while these timers
        // run.
        QTimer::singleShot(static_cast<int>(warmup * 1000), &app, [&] {
            // Looks up the blur textures as well as resetting the counters, which is why it needs
            // a rendered scene.
            probe.start();
            std::printf("measuring\n");
            std::fflush(stdout);
            // Started only now, so the warm-up is not part of the measured time.
            QTimer::singleShot(static_cast<int>(seconds * 1000), &app, [&] {
                const GlassBenchProbe::Result r = probe.finish();
                // Rates use the measured time, not the requested one, as a timer can fire late:
                // 1800 frames in 30.0 s give fps=60.0. CPU is relative to one core, so 15 s of CPU
                // time in 30 s is 50.0, and several busy threads can exceed 100.
                std::printf("result scenario=%s seconds=%.1f frames=%lld fps=%.1f max-fps=%d blur-sources=%d "
                            "resamples=%lld resamples-per-second=%.1f cpu-percent=%.1f\n",
                            qPrintable(scenario), r.seconds, r.frames, r.frames / r.seconds, r.maxFramesInASecond,
                            r.blurSources, r.resamples, r.resamples / r.seconds, r.cpuPercent);
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        });
    }, Qt::SingleShotConnection);
    // Returns after the result line, or earlier without one if the window is closed, since Qt
    // quits by default with its last window.
    return app.exec();
}
