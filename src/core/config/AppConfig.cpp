/*
 * Works out the settings of one run and keeps them in members that the header's getters return.
 * load() has to come first: it fixes the absolute profile folder, opens config.ini inside it and
 * picks the single-valued settings through envOr(). Speed dials are a list, so they take their own
 * path and are merged with the built-in tiles by withDefaultSpeedDials(). QML reaches the same
 * object through create().
 */
#include "AppConfig.h"
#include "QmlSingletons.h"

#include <QDir>
#include <QQmlEngine>
#include <QSettings>
#include <QStandardPaths>

namespace nuvrela {

namespace {
// An environment variable that is set but empty counts as unset, and an empty file entry counts as
// missing, so neither can blank out the fallback.
QString envOr(const char *name, const QSettings &file, const QString &key, const QString &fallback)
{
    const QString fromEnv = qEnvironmentVariable(name);
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QString fromFile = file.value(key).toString();
    return fromFile.isEmpty() ? fallback : fromFile;
}
} // namespace

AppConfig::AppConfig(QObject *parent)
    : QObject(parent)
{}

void AppConfig::load(const QString &profileDir)
{
    // Made absolute here, so a later change of working directory can't move the profile.
    m_profileDir = QDir::cleanPath(QDir(profileDir).absolutePath());
    const QSettings file(m_profileDir + QStringLiteral("/config.ini"), QSettings::IniFormat);

    // The defaults point at nuvrela-devserver on its default port.
    m_supabaseUrl = QUrl(
        envOr("NUVRELA_SUPABASE_URL", file, QStringLiteral("supabase/url"), QStringLiteral("http://127.0.0.1:54321")));
    m_supabaseAnonKey = envOr("NUVRELA_SUPABASE_ANON_KEY", file, QStringLiteral("supabase/anonKey"), QString());
    m_apiBaseUrl = QUrl(envOr("NUVRELA_API_BASE_URL", file, QStringLiteral("api/baseUrl"),
                              QStringLiteral("http://127.0.0.1:54321/api/v1")));
    m_searchHost = envOr("NUVRELA_SEARCH_HOST", file, QStringLiteral("search/host"), QStringLiteral("www.google.com"));
    m_oauthRedirectHost =
        envOr("NUVRELA_OAUTH_REDIRECT_HOST", file, QStringLiteral("oauth/redirectHost"), QStringLiteral("127.0.0.1"));

    // A list: space-separated in the environment (addresses hold no spaces),
    // comma-separated in the file.
    const QString dialsFromEnv = qEnvironmentVariable("NUVRELA_SPEED_DIALS");
    // The environment list replaces the file's list as a whole; a variable holding only spaces
    // falls through to the file.
    const QStringList dials = !dialsFromEnv.trimmed().isEmpty()
                                  ? dialsFromEnv.split(QLatin1Char(' '), Qt::SkipEmptyParts)
                                  : file.value(QStringLiteral("speedDials/urls")).toStringList();
    m_speedDialUrls = withDefaultSpeedDials(dials);
}

QStringList AppConfig::defaultSpeedDialUrls()
{
    return {QStringLiteral("https://www.google.com"), QStringLiteral("https://www.youtube.com"),
            QStringLiteral("https://github.com"),     QStringLiteral("https://www.wikipedia.org"),
            QStringLiteral("https://x.com"),          QStringLiteral("https://www.reddit.com"),
            QStringLiteral("https://chatgpt.com"),    QStringLiteral("https://docs.nuvrel.ai")};
}

QStringList AppConfig::withDefaultSpeedDials(const QStringList &urls)
{
    QStringList result = defaultSpeedDialUrls();
    // Stops at the shorter list, so the result keeps the length of the defaults. The entries a,
    // blank, c replace tiles one and three, while tile two and the last five stay as they are.
    for (qsizetype i = 0; i < result.size() && i < urls.size(); ++i) {
        const QString url = urls.at(i).trimmed();
        if (!url.isEmpty())
            result[i] = url;
    }
    return result;
}

QString AppConfig::settingsFile() const
{
    return m_profileDir + QStringLiteral("/preferences.ini");
}

QString AppConfig::defaultProfileDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

AppConfig *AppConfig::create(QQmlEngine *engine, QJSEngine *)
{
    // Null when nothing was handed to this engine.
    return QmlSingletons::take<AppConfig>(engine);
}

} // namespace nuvrela
