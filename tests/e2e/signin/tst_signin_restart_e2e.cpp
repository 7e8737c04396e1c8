#include "../ShellFixture.h"
#include "ChildProcess.h"

#include "AuthNotifier.h"
#include "NuvrelaLocalStorage.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTest>

using namespace nuvrela;
using namespace nuvrela::test;

namespace {
const QString kRunFlag = QStringLiteral("--browser-run");

// One run of the browser on `profile`, in a process of its own, so the
// session really has to come back from the keychain.
class BrowserRun : public QObject
{
    Q_OBJECT

public:
    BrowserRun(const StartupOptions &options, bool first)
        : m_app(options, first ? ShellFixture::Account::SignedIn : ShellFixture::Account::SignedOut)
        , m_first(first)
    {}

private Q_SLOTS:
    void run()
    {
        QVERIFY(m_app.start());
        if (m_first) {
            QVERIFY(m_app.shellShown());
            // The session must be in the keychain before this run ends.
            NuvrelaLocalStorage reader;
            QVERIFY(!reader.isMemoryOnly());
            QVERIFY(QTest::qWaitFor(
                [&] {
                    QFuture<std::optional<QString>> stored = reader.accessToken();
                    return QTest::qWaitFor([&] { return stored.isFinished(); }, 10000) && stored.result().has_value();
                },
                30000));
            return;
        }
        // Nothing typed: the stored session alone leads through the splash.
        QVERIFY(m_app.waitForShell(90000));
        QVERIFY(m_app.services().auth()->isAuthenticated());
        m_app.screenshot(u"signin-restart-shell"_qs);
    }

private:
    ShellFixture m_app;
    bool m_first;
};

// Starts the dev server, then the browser twice on the same profile.
class SignInRestartE2ETest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void restartWithTheStoredSessionReachesTheShell()
    {
        QTemporaryDir root;
        const QString profile = root.filePath(u"profile"_qs);
        for (const QString run : {u"first"_qs, u"second"_qs}) {
            QProcess browser;
            browser.setProcessChannelMode(QProcess::ForwardedChannels);
            endWithTestProcess(browser);
            browser.start(QCoreApplication::applicationFilePath(), {kRunFlag, run, profile});
            QVERIFY(browser.waitForStarted(10000));
            QVERIFY2(QTest::qWaitFor([&] { return browser.state() == QProcess::NotRunning; }, 200000), qPrintable(run));
            QCOMPARE(browser.exitStatus(), QProcess::NormalExit);
            QVERIFY2(browser.exitCode() == 0, qPrintable(run + u" run failed"_qs));
        }
    }
};
} // namespace

int main(int argc, char *argv[])
{
    QString run;
    QString profile;
    QList<char *> rest;
    for (int i = 0; i < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == kRunFlag && i + 2 < argc) {
            run = QString::fromLocal8Bit(argv[i + 1]);
            profile = QString::fromLocal8Bit(argv[i + 2]);
            i += 2;
            continue;
        }
        rest.append(argv[i]);
    }
    int restCount = int(rest.size());
    if (run.isEmpty()) {
        QGuiApplication app(restCount, rest.data());
        // Both runs inherit the server's address through the environment.
        const std::unique_ptr<DevServerProcess> accounts = startAccountsServer();
        if (!accounts)
            return 1;
        SignInRestartE2ETest suite;
        return QTest::qExec(&suite, restCount, rest.data());
    }
    StartupOptions options;
    options.profileDir = profile;
    AppServices::prepareProcess(options);
    QGuiApplication app(restCount, rest.data());
    BrowserRun suite(options, run == u"first"_qs);
    return QTest::qExec(&suite, restCount, rest.data());
}

#include "tst_signin_restart_e2e.moc"
