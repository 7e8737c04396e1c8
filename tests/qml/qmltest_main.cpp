#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(Nuvrela_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_ConfigPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_PlatformPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_TabsPlugin)
Q_IMPORT_QML_PLUGIN(Nuvrela_BrowserPlugin)

// Makes the browser's QML modules importable from the tests.
class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine) { engine->addImportPath(QStringLiteral("qrc:/qt/qml")); }
};

QUICK_TEST_MAIN_WITH_SETUP(nuvrela_qml, Setup)
#include "qmltest_main.moc"
