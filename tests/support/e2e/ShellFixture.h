#pragma once

#include "AppConfig.h"
#include "AppServices.h"
#include "AuthResponse.h"
#include "AwaitFuture.h"
#include "BrowserShellController.h"
#include "DevServerProcess.h"
#include "PageServer.h"
#include "SupabaseAuthClient.h"
#include "TabListNotifier.h"

#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <memory>

namespace nuvrela::test {

// The real browser started in-process on a temporary profile, with helpers
// to reach its shell, its tab pages and to save screenshots.
//
// The browser shows its shell only to a signed-in user. Unless told
// otherwise, start() signs a new account up at the dev server that
// runShellSuite() started, through the hosted client (a shortcut past the
// login screen that only tests take), and waits until the splash has made
// way for the shell.
class ShellFixture
{
public:
    enum class Account { SignedIn, SignedOut };

    static inline const QString password = QStringLiteral("e2e-password-42");

    explicit ShellFixture(StartupOptions options, Account account = Account::SignedIn)
        : m_options(std::move(options))
        , m_account(account)
    {}

    // Ends the browser as the program does after its own event loop: a loop
    // turns, and goes idle, between the steps of the shutdown.
    ~ShellFixture()
    {
        QFuture<void> ended = m_services.shutdown();
        if (ended.isFinished())
            return;
        QEventLoop loop;
        ended.then(&loop, [&loop] { loop.quit(); });
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        if (!ended.isFinished())
            qWarning("the browser did not end within 60 s");
    }

    ShellFixture(const ShellFixture &) = delete;
    ShellFixture &operator=(const ShellFixture &) = delete;

    // Runs the start-up sequence and waits for the window to be shown, then
    // for the shell when the fixture signs in.
    bool start()
    {
        QFuture<void> started = m_services.start(m_options);
        if (!QTest::qWaitFor([&] { return started.isFinished(); }, 30000) || started.isCanceled() || !window())
            return false;
        if (!QTest::qWaitFor([&] { return window()->isExposed(); }, 10000))
            return false;
        return m_account == Account::SignedOut || signUp(uniqueEmail());
    }

    static QString uniqueEmail()
    {
        return QStringLiteral("e2e-") + QUuid::createUuid().toString(QUuid::Id128).left(12) +
               QStringLiteral("@example.com");
    }

    // Registers `email` with the fixture's password, which signs it in, and
    // waits for the shell behind the splash.
    bool signUp(const QString &email)
    {
        m_email = email;
        QFuture<AuthResponse> call = m_services.authClient()->signUp(email, password);
        if (!QTest::qWaitFor([&] { return call.isFinished(); }, 30000))
            return false;
        const AuthResponse response = call.result();
        if (!response.ok()) {
            qWarning("sign-up failed: %s", qPrintable(response.error->toString()));
            return false;
        }
        return waitForShell();
    }

    // Signs the fixture's account in again (after a sign-out) and waits for
    // the shell behind the splash.
    bool signInAgain()
    {
        QFuture<AuthResponse> call = m_services.authClient()->signInWithPassword(m_email, password);
        if (!QTest::qWaitFor([&] { return call.isFinished(); }, 30000) || !call.result().ok())
            return false;
        return waitForShell();
    }
    bool waitForLoginScreen(int timeoutMs = 30000)
    {
        return QTest::qWaitFor(
            [&] {
                QQuickItem *login = item(QStringLiteral("loginScreen"));
                return login && login->isVisible() && !item(QStringLiteral("browserShellScreen"));
            },
            timeoutMs);
    }
    QString email() const { return m_email; }

    // True once the splash has finished and the shell is on screen.
    bool shellShown()
    {
        QQuickItem *screen = item(QStringLiteral("browserShellScreen"));
        return screen && screen->isVisible() && !item(QStringLiteral("startupSplashScreen"));
    }
    bool waitForShell(int timeoutMs = 60000)
    {
        return QTest::qWaitFor([&] { return shellShown(); }, timeoutMs);
    }

    AppServices &services() { return m_services; }
    TabListNotifier &tabs() { return *m_services.tabs(); }
    QQuickWindow *window() { return m_services.rootWindow(); }
    BrowserShellController *shell()
    {
        auto *found = window()->findChild<BrowserShellController *>(QStringLiteral("shellController"));
        if (!found)
            qFatal("the shell controller is not in the window");
        return found;
    }
    // Searches the visual tree: repeater and loader items are not always
    // QObject children of the item they are shown in.
    static QQuickItem *findItem(QQuickItem *root, const QString &objectName)
    {
        if (!root)
            return nullptr;
        if (root->objectName() == objectName)
            return root;
        const QList<QQuickItem *> children = root->childItems();
        for (QQuickItem *child : children) {
            if (QQuickItem *found = findItem(child, objectName))
                return found;
        }
        return nullptr;
    }
    QQuickItem *item(const QString &objectName) { return findItem(window()->contentItem(), objectName); }
    QQuickItem *tabPage(const QString &tabId) { return item(QStringLiteral("tabPage:") + tabId); }
    QQuickItem *webPage(const QString &tabId) { return item(QStringLiteral("webPage:") + tabId); }
    TabItem tab(const QString &id) { return tabs().tabAt(tabs().indexOf(id)); }

    // Opens `url` in the active tab through the shell, as typed text would,
    // and waits until the load has finished and the tab carries `title`.
    bool openAndWait(const QUrl &url, const QString &title)
    {
        const QString address = url.toString();
        shell()->navigateToUrl(address);
        const QString id = tabs().activeTabId();
        const bool ok = QTest::qWaitFor(
            [&] {
                const TabItem t = tab(id);
                return t.url() == address && !t.isLoading() && t.title() == title && t.controller();
            },
            90000);
        if (!ok) {
            const TabItem t = tab(id);
            qWarning("the page did not finish: tab %s url=%s title=%s loading=%d controller=%d", qPrintable(id),
                     qPrintable(t.url()), qPrintable(t.title()), t.isLoading(), t.controller() != nullptr);
        }
        return ok;
    }

    // Three tabs showing /a.html, /b.html and /c.html of `pages` (titled
    // "Page A" to "Page C"); the last is active. Empty when a load failed.
    QStringList openThreePages(const PageServer &pages)
    {
        QStringList ids;
        for (const QString name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
            if (!ids.isEmpty())
                tabs().addTab();
            ids.append(tabs().activeTabId());
            if (!openAndWait(pages.url(QStringLiteral("/%1.html").arg(name)), QStringLiteral("Page ") + name.toUpper()))
                return {};
        }
        return ids;
    }

    // Back to a single blank tab.
    void resetTabs()
    {
        while (tabs().count() > 1)
            tabs().closeTab(tabs().tabs().last().id());
        tabs().closeTab(tabs().tabs().first().id());
    }

    // Saves what the window shows under the test-artifacts folder.
    void screenshot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("NUVRELA_TEST_ARTIFACTS", QDir::tempPath());
        QDir().mkpath(dir);
        window()->grabWindow().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

private:
    StartupOptions m_options;
    Account m_account;
    QString m_email;
    AppServices m_services;
};

// Starts nuvrela-devserver (NUVRELA_DEVSERVER, else the one beside the test
// binary) on a free loopback port and points the browser's configuration at
// it through the environment. Null when it could not start.
inline std::unique_ptr<DevServerProcess> startAccountsServer(const QStringList &arguments = {})
{
    if (qEnvironmentVariableIsEmpty("NUVRELA_DEVSERVER"))
        qputenv("NUVRELA_DEVSERVER",
                (QCoreApplication::applicationDirPath() + QStringLiteral("/nuvrela-devserver")).toLocal8Bit());
    auto server = std::make_unique<DevServerProcess>();
    if (!server->start(arguments)) {
        qWarning("cannot start the dev server: %s", qPrintable(server->errorString()));
        return nullptr;
    }
    qputenv("NUVRELA_SUPABASE_URL", server->projectUrl().toString().toUtf8());
    qputenv("NUVRELA_SUPABASE_ANON_KEY", server->anonKey().toUtf8());
    qputenv("NUVRELA_API_BASE_URL", server->apiUrl().toString().toUtf8());
    return server;
}

// The main() of an end-to-end suite: a temporary profile, no keychain (the
// session store keeps to memory instead of waiting on a Secret Service that
// may never answer) unless the suite runs inside a keyring session of its
// own (NUVRELA_KEYCHAIN_MODE=secret-service, as nuvrela_add_e2e_test's
// KEYRING sets up), the process prepared as the browser prepares it, the
// dev server for accounts, then the suite constructed with the start-up
// options and run. `prepare` may adjust the options or the profile before
// anything starts.
template <typename Suite>
int runShellSuite(int argc, char *argv[], const std::function<void(StartupOptions &)> &prepare = {},
                  const QStringList &accountsServerArguments = {})
{
    QTemporaryDir root;
    StartupOptions options;
    options.profileDir = root.filePath(QStringLiteral("profile"));
    if (qEnvironmentVariable("NUVRELA_KEYCHAIN_MODE") != QStringLiteral("secret-service"))
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    if (prepare)
        prepare(options);
    AppServices::prepareProcess(options);
    QGuiApplication app(argc, argv);
    const std::unique_ptr<DevServerProcess> accounts = startAccountsServer(accountsServerArguments);
    if (!accounts)
        return 1;
    Suite suite(options);
    return QTest::qExec(&suite, argc, argv);
}

} // namespace nuvrela::test
