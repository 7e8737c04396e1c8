/*
 * Finds the web engine plugin among three fixed paths, loads it through Qt's plugin loader and
 * hands the same bridge, or null, to every caller.
 */
#include "WebEngineBridge.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPluginLoader>

namespace nuvrela {

WebEngineBridge *WebEngineBridge::instance()
{
    // The search runs once, on the first call; a null result is kept too, so a plugin that appears
    // later is not picked up before a restart.
    static WebEngineBridge *bridge = []() -> WebEngineBridge * {
        // Beside the program in a build; in its own folder below the
        // libraries once installed.
        const QDir programDir(QCoreApplication::applicationDirPath());
        const QStringList candidates{
            programDir.filePath(QStringLiteral("libnuvrela_webengine.so")),
            programDir.filePath(QStringLiteral("nuvrela_webengine.dll")),
            programDir.filePath(QStringLiteral(NUVRELA_PLUGIN_DIR_FROM_BIN "/libnuvrela_webengine.so"))};
        QString reasons;
        for (const QString &path : candidates) {
            if (!QFileInfo::exists(path))
                continue;
            // The loader may go out of scope on success: its destructor does not unload the
            // library, so the returned object stays valid.
            QPluginLoader loader(path);
            if (auto *found = qobject_cast<WebEngineBridge *>(loader.instance()))
                return found;
            reasons += QLatin1Char(' ') + loader.errorString();
        }
        qWarning("nuvrela: the web engine plugin could not be loaded:%s",
                 reasons.isEmpty() ? " not found" : qPrintable(reasons));
        return nullptr;
    }();
    return bridge;
}

} // namespace nuvrela
