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
class AmbientActivity;
class AmbientClock;
class ApiClient;
class AppConfig;
class AuthNotifier;
class AuthRepository;
class DownloadManager;
class FirstPaint;
class FileChooserFolders;
class MessageBar;
class SessionKeeper;
class SignInGate;
class SitePermissions;
class SupabaseAuthClient;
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

// The composition root: owns every object the browser shares, creates each
// once, in the start-up order below, and ends them in the reverse order.
// Controllers get them through their constructors; the QML singletons of
// the same types are these objects, handed to the QML engine it owns
// (QmlSingletons.h), never copies that QML builds.
//
// Start-up order (member, type: what it is for):
//   m_config      AppConfig           configuration of this run (profile folder, hosts)
//   m_messages    MessageBar          the bar of short messages at the window's bottom
//   m_window      WindowController    the frameless window and its controls
//   m_activity    AmbientActivity     whether the user is there (the ornaments rest without)
//   m_clock       AmbientClock        the one pace of the ornaments, slower on a CPU renderer
//   m_firstPaint  FirstPaint          holds costly decorations back until the first frame
//   m_authClient  SupabaseAuthClient  the hosted sign-in client, with the session in the keychain
//   m_api         ApiClient           the product backend, signed with the client's session
//   m_authRepo    AuthRepository      sign-in, sign-up and Google sign-in over both clients
//   m_engine      QQmlEngine          compiles the root while the keychain answers
//                                     (ends first of all, with the root)
//   -- once the keychain has answered --
//   m_auth        AuthNotifier        the signed-in state the screens follow
//   m_gate        SignInGate          which screen the root shows (login, sign-up, shell)
//   m_tabs        TabListNotifier     the tab list, outliving every screen
//   m_accounts    AccountSpace        the signed-in account's folder and database
//   m_session     SessionKeeper       keeps the tabs in that account's database
//   m_downloads   DownloadManager     the downloads of the web pages, recorded in that database
//   m_folders     FileChooserFolders  where the pages' file choosers open
//   m_permissions SitePermissions     the sites' permission answers of this run
//   m_root        QQuickItem          the root view, in m_window's window
//
// Not here, on purpose: the browsing profile (WebProfileHolder) is a QML
// singleton of the web layer that the engine makes with the first page, so
// the web engine loads after the first frame; the web engine bridge is a
// plugin that Qt's plugin loader owns (WebEngineBridge::instance()); the
// account's database is opened and closed by m_accounts (LocalDatabase).
//
// Ending (shutdown(), or the destructor): the session is finished, the root
// and its pages go, the browsing profile goes once the web engine is done
// with the pages, then the QML engine; the rest in the reverse order.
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
    AmbientActivity *activity() const { return m_activity.get(); }
    AmbientClock *clock() const { return m_clock.get(); }
    FirstPaint *firstPaint() const { return m_firstPaint.get(); }
    AccountSpace *accounts() const { return m_accounts.get(); }
    SupabaseAuthClient *authClient() const { return m_authClient.get(); }
    ApiClient *api() const { return m_api.get(); }
    AuthRepository *authRepository() const { return m_authRepo.get(); }
    AuthNotifier *auth() const { return m_auth.get(); }
    SignInGate *gate() const { return m_gate.get(); }
    DownloadManager *downloads() const { return m_downloads.get(); }
    FileChooserFolders *folders() const { return m_folders.get(); }
    SitePermissions *permissions() const { return m_permissions.get(); }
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
    void reportDropped(int dropped);
    void loadRootComponent();
    void runRoot();
    void handOverToQml();

    // Declared in the start-up order: members end in the reverse one.
    std::unique_ptr<AppConfig> m_config;
    std::unique_ptr<MessageBar> m_messages;
    std::unique_ptr<WindowController> m_window;
    std::unique_ptr<AmbientActivity> m_activity;
    std::unique_ptr<AmbientClock> m_clock;
    std::unique_ptr<FirstPaint> m_firstPaint;
    std::unique_ptr<SupabaseAuthClient> m_authClient;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<AuthRepository> m_authRepo;
    std::unique_ptr<AuthNotifier> m_auth;
    std::unique_ptr<SignInGate> m_gate;
    std::unique_ptr<TabListNotifier> m_tabs;
    std::unique_ptr<AccountSpace> m_accounts;
    std::unique_ptr<SessionKeeper> m_session;
    std::unique_ptr<DownloadManager> m_downloads;
    std::unique_ptr<FileChooserFolders> m_folders;
    std::unique_ptr<SitePermissions> m_permissions;
    // Made before the tab list (the root compiles while the keychain
    // answers) but declared after it: its objects refer to all of the above,
    // so it ends first.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQmlComponent> m_rootComponent;
    std::unique_ptr<QQuickItem> m_root;
    QStringList m_handedOver;
    int m_droppedBeforeShown = 0;
};

} // namespace nuvrela
