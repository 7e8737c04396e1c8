#pragma once

#include "AppConfig.h"
#include "AppServices.h"
#include "BrowserShellController.h"
#include "PageServer.h"
#include "TabListNotifier.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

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

} // namespace nuvrela::test
