// nuvrela-bench-account-switch: the real browser in-process on a temporary
// profile against a private dev server. One account signs up; then, ROUNDS
// times (5), the signed-in account signs out and another one signs in (a
// new one, then the earlier ones in turn). For each switch it prints, from
// the moment the service's sign-in answer arrived:
//   account-ms  the account's database open in its folder
//   splash-ms   the first frame showing "/" (the splash the route plays)
//   shell-ms    the first frame drawn with the account's browser shell built
//               (beneath the splash, which then plays its ~3.4 s)
// and the medians. Run under a display (Xvfb) with the web engine's sandbox
// set as the test scripts set it.

#include "ShellFixture.h"

#include "AccountSpace.h"
#include "AuthNotifier.h"
#include "SupabaseAuthClient.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace nuvrela;
using namespace nuvrela::test;

namespace {

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Milliseconds of `clock` at the first frame swapped once `ready` holds.
double firstFrameWhen(ShellFixture &app, const QElapsedTimer &clock, const std::function<bool()> &ready)
{
    if (!QTest::qWaitFor(ready, 60000))
        return -1;
    double at = -1;
    const QMetaObject::Connection swapped = QObject::connect(
        app.window(), &QQuickWindow::frameSwapped, app.window(), [&] { at = double(clock.nsecsElapsed()) / 1e6; },
        Qt::DirectConnection);
    app.window()->update();
    QTest::qWaitFor([&] { return at >= 0; }, 10000);
    QObject::disconnect(swapped);
    return at;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir root;
    StartupOptions options;
    options.profileDir = root.filePath(QStringLiteral("profile"));
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    AppServices::prepareProcess(options);
    QGuiApplication application(argc, argv);
    const std::unique_ptr<DevServerProcess> server = startAccountsServer();
    if (!server)
        return 1;
    const int rounds = qEnvironmentVariableIsSet("ROUNDS") ? qEnvironmentVariableIntValue("ROUNDS") : 5;

    ShellFixture app(options);
    if (!app.start()) {
        std::fputs("the first account did not reach the shell\n", stderr);
        return 1;
    }
    QStringList emails{app.email()};
    QList<double> accountMs, splashMs, shellMs;
    for (int round = 0; round < rounds; ++round) {
        app.services().auth()->logout();
        if (!app.waitForLoginScreen()) {
            std::fputs("sign-out did not reach the login screen\n", stderr);
            return 1;
        }
        QTest::qWait(1500);
        // A new account, then the earlier ones in turn.
        const bool fresh = round % 2 == 0;
        const QString email = fresh ? ShellFixture::uniqueEmail() : emails.at(round / 2 % emails.size());
        QFuture<AuthResponse> call =
            fresh ? app.services().authClient()->signUp(email, ShellFixture::password)
                  : app.services().authClient()->signInWithPassword(email, ShellFixture::password);
        // The answer's own continuation runs before the client's change
        // event, so the clock starts as the answer arrives.
        QElapsedTimer clock;
        QObject context;
        call.then(&context, [&clock](const AuthResponse &) { clock.start(); });
        if (!QTest::qWaitFor([&] { return call.isFinished() && clock.isValid(); }, 30000) || !call.result().ok()) {
            std::fputs("the sign-in failed\n", stderr);
            return 1;
        }
        if (fresh)
            emails.append(email);
        AccountSpace *space = app.services().accounts();
        if (!QTest::qWaitFor([&] { return space->isReady(); }, 30000))
            return 1;
        const double opened = double(clock.nsecsElapsed()) / 1e6;
        const double splash =
            firstFrameWhen(app, clock, [&] { return app.item(QStringLiteral("startupSplashScreen")); });
        const double shell = firstFrameWhen(app, clock, [&] { return app.item(QStringLiteral("browserShellScreen")); });
        std::printf("switch %d (%s account): account-ms %.0f splash-ms %.0f shell-ms %.0f\n", round + 1,
                    fresh ? "new" : "returning", opened, splash, shell);
        std::fflush(stdout);
        accountMs.append(opened);
        splashMs.append(splash);
        shellMs.append(shell);
        if (!app.waitForShell())
            return 1;
    }
    std::printf("median account-ms %.0f splash-ms %.0f shell-ms %.0f (goal: shell within 1000 ms)\n", median(accountMs),
                median(splashMs), median(shellMs));
    return 0;
}
