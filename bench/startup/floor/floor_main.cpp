#include <QGuiApplication>
#include <QQmlApplicationEngine>

// The floor of the start-up benchmark: a bare Qt Quick window, nothing else.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine(QUrl(QStringLiteral("qrc:/floor/Floor.qml")));
    return app.exec();
}
