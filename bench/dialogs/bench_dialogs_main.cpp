#include "PageServer.h"
#include "ShellFixture.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace nuvrela;
using namespace nuvrela::test;

namespace {

QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// The dialog named `name` while it is on screen: a dialog may stay in the
// window, hidden, between openings.
QQuickItem *shownDialog(ShellFixture &app, const QString &name)
{
    QQuickItem *dialog = app.item(name);
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

void printSummary(const char *name, QList<double> samples)
{
    if (samples.isEmpty()) {
        std::printf("%-34s no samples\n", name);
        return;
    }
    const double first = samples.first();
    std::sort(samples.begin(), samples.end());
    const auto at = [&](double q) { return samples.at(qMin(samples.size() - 1, qsizetype(q * samples.size()))); };
    std::printf("%-34s n=%-4lld first=%7.2f ms  median=%7.2f ms  p95=%7.2f ms  max=%7.2f ms\n", name,
                qint64(samples.size()), first, at(0.5), at(0.95), samples.last());
    std::fflush(stdout);
}

// Milliseconds from a click on `buttonName` until the window has swapped
// the first frame in which the dialog `dialogName` is shown; `prepare` runs
// untimed before each click, and the dialog is then closed through `close`.
// `handled` gets the time the click itself took to deliver.
QList<double> measureOpening(ShellFixture &app, const QString &buttonName, const QString &dialogName,
                             const std::function<void()> &prepare, const std::function<void()> &close, int rounds,
                             QList<double> *handled = nullptr)
{
    QList<double> samples;
    QQuickWindow *window = app.window();
    for (int i = 0; i < rounds; ++i) {
        if (prepare)
            prepare();
        QQuickItem *button = app.item(buttonName);
        if (!button)
            continue;
        if (i == 0)
            std::printf("%s made before the first click: %s\n", qPrintable(dialogName),
                        app.item(dialogName) ? "yes" : "no");
        bool painted = false;
        QElapsedTimer timer;
        const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            if (!painted && shownDialog(app, dialogName)) {
                painted = true;
                samples.append(double(timer.nsecsElapsed()) / 1e6);
            }
        });
        timer.start();
        QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(button));
        if (handled)
            handled->append(double(timer.nsecsElapsed()) / 1e6);
        QTest::qWaitFor([&] { return painted; }, 5000);
        QObject::disconnect(connection);
        QTest::qWait(400);
        close();
        QTest::qWaitFor([&] { return !shownDialog(app, dialogName); }, 5000);
        QTest::qWait(200);
    }
    return samples;
}

} // namespace

// nuvrela-bench-dialogs [ROUNDS]: three tabs with loopback pages, then the
// shield dialog opened from the toolbar's shield and the settings dialog
// from the main menu's entry ROUNDS times each (default 30), printing the
// time from the click to the first frame that shows the dialog. Signs in
// against a dev server it starts (nuvrela-devserver beside the binary, or
// NUVRELA_DEVSERVER). Needs a display; run under Xvfb (open_dialogs.sh).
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
    const int rounds = args.size() > 1 ? args.at(1).toInt() : 30;
    const std::unique_ptr<DevServerProcess> accounts = startAccountsServer();
    if (!accounts)
        return 1;

    PageServer pages;
    if (!pages.listen())
        return 1;
    for (const char *name : {"a", "b", "c"})
        pages.setPage(u"/%1.html"_qs.arg(QLatin1String(name)),
                      "<!doctype html><html><head><title>Page " + QByteArray(name).toUpper() +
                          "</title></head><body style='background:linear-gradient(#123,#a35)'><h1>Page</h1>"
                          "</body></html>");
    ShellFixture shell(options);
    if (!shell.start() || shell.openThreePages(pages).size() != 3) {
        std::fprintf(stderr, "the browser did not start or the pages did not load\n");
        return 1;
    }
    QTest::qWait(1000);
    BrowserShellController *controller = shell.shell();

    QList<double> handled;
    printSummary("shield dialog (click to frame)", measureOpening(
                                                       shell, u"shieldButton"_qs, u"vpnSecurityDialog"_qs, {},
                                                       [&] { controller->setShowVpnDialog(false); }, rounds, &handled));
    printSummary("  of which the click's delivery", handled);
    handled.clear();
    const auto openMenu = [&] {
        QTest::mouseClick(shell.window(), Qt::LeftButton, {}, centreOf(shell.item(u"mainMenuButton"_qs)));
        QTest::qWaitFor(
            [&] {
                QQuickItem *entry = shell.item(u"menuEntry:settings"_qs);
                return entry && entry->isVisible();
            },
            5000);
        // Past the menu's opening animation.
        QTest::qWait(400);
    };
    printSummary("settings dialog (click to frame)",
                 measureOpening(
                     shell, u"menuEntry:settings"_qs, u"settingsModal"_qs, openMenu,
                     [&] { controller->setShowSettings(false); }, rounds, &handled));
    printSummary("  of which the click's delivery", handled);
    return 0;
}
