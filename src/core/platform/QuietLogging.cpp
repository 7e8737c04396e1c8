#include "QuietLogging.h"

#include <QLoggingCategory>

#include <cstring>

namespace nuvrela {

namespace {
// Off unless a rule turns it on; only decides whether the engine's type
// warnings are shown.
Q_LOGGING_CATEGORY(lcEngineTypes, "nuvrela.enginetypes", QtCriticalMsg)

QtMessageHandler previousHandler = nullptr;

void filterMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (QuietLogging::isEngineTypeWarning(type, context.category, message) && !lcEngineTypes().isWarningEnabled())
        return;
    if (previousHandler)
        previousHandler(type, context, message);
}
} // namespace

QString QuietLogging::defaultRules()
{
    return QStringLiteral("qt.webenginecontext.info=false");
}

bool QuietLogging::isEngineTypeWarning(QtMsgType type, const char *category, const QString &message)
{
    // Qt prints these with plain qWarning(), so no rule of its own reaches them.
    return type == QtWarningMsg && (!category || std::strcmp(category, "default") == 0)
           && message.startsWith(QLatin1String("QWebEngine"))
           && message.endsWith(QLatin1String("You should not use it as a QML type."));
}

void QuietLogging::install()
{
    QLoggingCategory::setFilterRules(defaultRules());
    previousHandler = qInstallMessageHandler(filterMessage);
}

} // namespace nuvrela
