#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QQmlComponent;
class QQmlEngine;
class QQuickItem;
class QQuickWindow;

namespace nuvrela {

class AccountSpace;
class AppConfig;
class MessageBar;
class SessionKeeper;
class TabListNotifier;
class WindowController;

// How the browser was asked to start.
struct StartupOptions
{
    QString profileDir;    // empty: the platform's per-application data folder
    QStringList startUrls; // opened as the start tabs, first one active
    bool exitAfterFirstFrame = false;
};

// A start-up step that failed, with the reason.
struct StartupError
{
    QString step;
    QString reason;
};

// The composition root: creates every process-wide service once, in the
// start-up order, and hands them to QML as singletons.
class AppServices : public QObject
{
    Q_OBJECT

public:
    explicit AppServices(QObject *parent = nullptr);
    ~AppServices() override;

    // Prepares the process before the application object exists: profile
    // folder environment, render loop pacing and graphics settings.
    static void prepareProcess(const StartupOptions &options);

    // Runs the start-up sequence after the application object exists. The
    // future finishes once the root is shown, or fails with StartupError.
    QFuture<void> start(const StartupOptions &options);

    // Ends the browser in the order the web engine needs, with the event
    // loop turning between the steps: the views and their pages first; once
    // the engine has run what their closing started, the browsing profile;
    // once it has run what the profile's end started, the QML engine. The
    // future finishes when they are gone; the window and the application
    // object go after it. Without it, the destructor does the same steps
    // back to back, which the engine survives only by luck.
    QFuture<void> shutdown();

    AppConfig *config() const { return m_config.get(); }
    TabListNotifier *tabs() const { return m_tabs.get(); }
    SessionKeeper *session() const { return m_session.get(); }
    WindowController *window() const { return m_window.get(); }
    MessageBar *messages() const { return m_messages.get(); }
    AccountSpace *accounts() const { return m_accounts.get(); }
    QQmlEngine *engine() const { return m_engine.get(); }
    QQuickWindow *rootWindow() const;

    static QString resolveProfileDir(const QString &requested);

    // A later start on this profile handed over its addresses: each opens
    // as a new active tab, decided as typed text would be, and the window
    // comes to the front. Before the tab list exists they wait for it.
    void openFromAnotherStart(const QStringList &addresses);

private:
    void prepareProfile(const StartupOptions &options);
    QFuture<void> initializeAuthentication();
    void runApplicationRoot(const StartupOptions &options);
    void openStartTabs(const QStringList &urls);
    // Tab targets already bounded by StartAddresses.
    void openInNewTabs(const QStringList &targets);
    void reportDropped(int dropped);
    void loadRootComponent();
    void runRoot();

    std::unique_ptr<AppConfig> m_config;
    std::unique_ptr<MessageBar> m_messages;
    std::unique_ptr<TabListNotifier> m_tabs;
    std::unique_ptr<AccountSpace> m_accounts;
    std::unique_ptr<SessionKeeper> m_session;
    std::unique_ptr<WindowController> m_window;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQmlComponent> m_rootComponent;
    std::unique_ptr<QQuickItem> m_root;
    QStringList m_handedOver;
    int m_droppedBeforeShown = 0;
};

} // namespace nuvrela
