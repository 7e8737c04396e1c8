#include "ApiClient.h"
#include "AppConfig.h"
#include "AuthNotifier.h"
#include "AuthRepository.h"
#include "DownloadManager.h"
#include "FileChooserFolders.h"
#include "MessageBar.h"
#include "QmlSingletons.h"
#include "SignInGate.h"
#include "SitePermissions.h"
#include "SupabaseAuthClient.h"
#include "TabListNotifier.h"
#include "WindowController.h"
#include "accounts/AccountsHarness.h"
#include "ai/ChatBackend.h"
#include "tabs/TabListEditor.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQuickTest/quicktest.h>
#include <memory>

Q_IMPORT_QML_PLUGIN(Nuvrela_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_ConfigPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_PlatformPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_TabsPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_WebPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_BrowserPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_VpnPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_AiPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_HomePlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_AuthenticationPlugin)

namespace {

// The shell starts the web engine in the background once it has been on
// show for a while, so the runner prepares the application for it as the
// browser does: before the GUI application exists.
const bool engineReady = [] {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    return true;
}();

} // namespace

// Makes the browser's QML modules importable from the tests, and hands
// each test file's engine the shared objects that AppServices would own.
class Setup : public QObject
{
    Q_OBJECT

    // The profile folder of this run: the browsing profile's storage and
    // cache go there, not next to the root of the file system.
    QTemporaryDir m_profile;
    // One set for the run, in AppServices' order: the tab list is emptied by
    // the tests that use it, and a window control without a window.
    std::unique_ptr<nuvrela::AppConfig> m_config;
    std::unique_ptr<nuvrela::MessageBar> m_messages;
    std::unique_ptr<nuvrela::WindowController> m_window;
    std::unique_ptr<nuvrela::SupabaseAuthClient> m_authClient;
    std::unique_ptr<nuvrela::ApiClient> m_api;
    std::unique_ptr<nuvrela::AuthRepository> m_authRepo;
    std::unique_ptr<nuvrela::AuthNotifier> m_auth;
    std::unique_ptr<nuvrela::SignInGate> m_gate;
    std::unique_ptr<nuvrela::TabListNotifier> m_tabs;
    std::unique_ptr<nuvrela::DownloadManager> m_downloads;
    std::unique_ptr<nuvrela::FileChooserFolders> m_folders;
    std::unique_ptr<nuvrela::SitePermissions> m_permissions;
    nuvrela::test::ChatBackend *m_chat = nullptr;

    void createServices()
    {
        using namespace nuvrela;
        if (!m_profile.isValid())
            qFatal("no temporary profile folder");
        // The assistant's requests go to a loopback chat stand-in, through
        // the backend client made from this configuration.
        m_chat = new test::ChatBackend(this);
        if (!m_chat->start())
            qFatal("the chat stand-in could not listen on 127.0.0.1");
        m_config = std::make_unique<AppConfig>(nullptr);
        m_config->load(m_profile.path());
        m_config->setApiBaseUrl(QUrl(m_chat->apiBaseUrl()));
        m_messages = std::make_unique<MessageBar>(nullptr);
        m_window = std::make_unique<WindowController>(nullptr);
        m_authClient = std::make_unique<SupabaseAuthClient>();
        m_api = std::make_unique<ApiClient>(m_config->apiBaseUrl(), m_authClient.get());
        m_authRepo = std::make_unique<AuthRepository>(m_authClient.get(), m_api.get(), m_config->oauthRedirectHost());
        m_auth = std::make_unique<AuthNotifier>(m_authRepo.get(), m_authClient.get());
        m_gate = std::make_unique<SignInGate>(m_auth->state());
        m_gate->follow(m_auth.get());
        m_tabs = std::make_unique<TabListNotifier>(nullptr);
        m_downloads = std::make_unique<DownloadManager>(DownloadManager::defaultDirectory(m_config.get()));
        m_folders =
            std::make_unique<FileChooserFolders>(FileChooserFolders::homeFolder(), m_downloads->downloadDirectory());
        m_permissions = std::make_unique<SitePermissions>(nullptr);
        qmlRegisterSingletonInstance("Nuvrela.TestSupport", 1, 0, "TabListEditor",
                                     new test::TabListEditor(m_tabs.get(), this));
        qmlRegisterSingletonInstance("Nuvrela.TestSupport", 1, 0, "ChatBackend", m_chat);
        qmlRegisterSingletonInstance("Nuvrela.TestSupport", 1, 0, "AccountsHarness",
                                     new test::AccountsHarness(m_authClient.get(), this));
    }

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        using namespace nuvrela;
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        if (!m_config)
            createServices();
        QmlSingletons::handOver(engine, m_config.get());
        QmlSingletons::handOver(engine, m_messages.get());
        QmlSingletons::handOver(engine, m_window.get());
        QmlSingletons::handOver(engine, m_authClient.get());
        QmlSingletons::handOver(engine, m_api.get());
        QmlSingletons::handOver(engine, m_auth.get());
        QmlSingletons::handOver(engine, m_gate.get());
        QmlSingletons::handOver(engine, m_tabs.get());
        QmlSingletons::handOver(engine, m_downloads.get());
        QmlSingletons::handOver(engine, m_folders.get());
        QmlSingletons::handOver(engine, m_permissions.get());
    }
};

QUICK_TEST_MAIN_WITH_SETUP(nuvrela_qml, Setup)
#include "qmltest_main.moc"
