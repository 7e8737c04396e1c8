#pragma once

#include "AppConfig.h"
#include "AppServices.h"
#include "BrowserShellController.h"
#include "PageServer.h"
#include "TabListNotifier.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace nuvrela::test {

// The real browser started in-process on a temporary profile, with helpers
// to reach its shell, its tab pages and to save screenshots.
class ShellFixture
{
public:
    explicit ShellFixture(StartupOptions options)
        : m_options(std::move(options))
    {
    }

    // Runs the start-up sequence and waits for the window to be shown.
    bool start()
    {
        QFuture<void> started = m_services.start(m_options);
        if (!QTest::qWaitFor([&] { return started.isFinished(); }, 30000) || started.isCanceled() || !window())
            return false;
        return QTest::qWaitFor([&] { return window()->isExposed(); }, 10000);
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
            qWarning("the page did not finish: tab %s url=%s title=%s loading=%d controller=%d", qPrintable(id), qPrintable(t.url()),
                     qPrintable(t.title()), t.isLoading(), t.controller() != nullptr);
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
    AppServices m_services;
};

// The main() of an end-to-end suite: a temporary profile, no keychain (the
// session store keeps to memory instead of waiting on a Secret Service that
// may never answer), the process prepared as the browser prepares it, then
// the suite constructed with the start-up options and run. `prepare` may
// adjust the options or the profile before anything starts.
template <typename Suite>
int runShellSuite(int argc, char *argv[], const std::function<void(StartupOptions &)> &prepare = {})
{
    QTemporaryDir root;
    StartupOptions options;
    options.profileDir = root.filePath(QStringLiteral("profile"));
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    if (prepare)
        prepare(options);
    AppServices::prepareProcess(options);
    QGuiApplication app(argc, argv);
    Suite suite(options);
    return QTest::qExec(&suite, argc, argv);
}

} // namespace nuvrela::test
