#pragma once

#include <QString>
#include <QtGlobal>

namespace nuvrela {

// Keeps the browser's output to what someone running it needs: the web
// engine's start-up report (its GL set-up and switches) and the warnings Qt
// prints while registering the engine's own value types for QML say nothing
// about this browser, so they are off unless a logging rule asks for them
// ("qt.webenginecontext.info=true", "nuvrela.enginetypes.warning=true" in
// QT_LOGGING_RULES). Real warnings and errors still come through.
class QuietLogging
{
public:
    // Sets the default rules and the message filter; once, before the
    // application object.
    static void install();

    // The rules install() sets; QT_LOGGING_RULES and QT_LOGGING_CONF override them.
    static QString defaultRules();

    // Whether a message is Qt's warning about one of the engine's types
    // being registered for QML.
    static bool isEngineTypeWarning(QtMsgType type, const char *category, const QString &message);
};

} // namespace nuvrela
