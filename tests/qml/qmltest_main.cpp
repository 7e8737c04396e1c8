#include "ai/ChatBackend.h"
#include "AppConfig.h"
#include "MessageBar.h"
#include "accounts/AccountsHarness.h"
#include "TabListNotifier.h"
#include "WindowController.h"
#include "tabs/TabListEditor.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(Nuvrela_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_ConfigPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_PlatformPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_TabsPlugin)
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

// Makes the browser's QML modules importable from the tests.
class Setup : public QObject
{
    Q_OBJECT

    // The profile folder of this run: the browsing profile's storage and
    // cache go there, not next to the root of the file system.
    QTemporaryDir m_profile;

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The singletons the composition root would own: one tab list per
        // test file, and a window control without a window.
        if (!nuvrela::TabListNotifier::instance())
            nuvrela::TabListNotifier::setInstance(new nuvrela::TabListNotifier(this));
        if (!nuvrela::MessageBar::instance())
            nuvrela::MessageBar::setInstance(new nuvrela::MessageBar(this));
        if (!nuvrela::WindowController::instance())
            nuvrela::WindowController::setInstance(new nuvrela::WindowController(this));
        qmlRegisterSingletonInstance("Nuvrela.TestSupport", 1, 0, "TabListEditor",
                                     new nuvrela::test::TabListEditor(this));
        // The assistant's requests go to a loopback chat stand-in, through
        // the process-wide backend client made from this configuration.
        auto *chat = new nuvrela::test::ChatBackend(this);
        if (!chat->start())
            qFatal("the chat stand-in could not listen on 127.0.0.1");
        if (!nuvrela::AppConfig::instance()) {
            if (!m_profile.isValid())
                qFatal("no temporary profile folder");
            auto *config = new nuvrela::AppConfig(this);
            config->load(m_profile.path());
            config->setApiBaseUrl(QUrl(chat->apiBaseUrl()));
            nuvrela::AppConfig::setInstance(config);
        }
        qmlRegisterSingletonInstance("Nuvrela.TestSupport", 1, 0, "ChatBackend", chat);
        qmlRegisterSingletonInstance("Nuvrela.TestSupport", 1, 0, "AccountsHarness",
                                     new nuvrela::test::AccountsHarness(this));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(nuvrela_qml, Setup)
#include "qmltest_main.moc"
