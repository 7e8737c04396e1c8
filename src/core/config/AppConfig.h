#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace nuvrela {

// Configuration values of one browser run: where the profile lives and which
// hosted services the browser talks to. Filled once at start-up from the
// command line, the environment and the profile's config file.
class AppConfig : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString profileDir READ profileDir CONSTANT)
    Q_PROPERTY(QString searchHost READ searchHost CONSTANT)

public:
    // No default argument: QML would otherwise build its own instance
    // instead of asking create() for the one AppServices owns.
    explicit AppConfig(QObject *parent);

    // Loads values: environment first, then `<profile>/config.ini` for the
    // keys the environment leaves unset, then the built-in defaults that
    // point at the local dev server.
    void load(const QString &profileDir);

    QString profileDir() const { return m_profileDir; }
    QString settingsFile() const; // QSettings INI file for ordinary preferences

    QUrl supabaseUrl() const { return m_supabaseUrl; }
    QString supabaseAnonKey() const { return m_supabaseAnonKey; }
    QUrl apiBaseUrl() const { return m_apiBaseUrl; }
    QString searchHost() const { return m_searchHost; }
    QString oauthRedirectHost() const { return m_oauthRedirectHost; }
    // The addresses of the dashboard's speed-dial tiles, in tile order.
    QStringList speedDialUrls() const { return m_speedDialUrls; }

    // Tests and tools may set values directly.
    void setSupabaseUrl(const QUrl &url) { m_supabaseUrl = url; }
    void setSupabaseAnonKey(const QString &key) { m_supabaseAnonKey = key; }
    void setApiBaseUrl(const QUrl &url) { m_apiBaseUrl = url; }
    void setSearchHost(const QString &host) { m_searchHost = host; }
    void setSpeedDialUrls(const QStringList &urls) { m_speedDialUrls = withDefaultSpeedDials(urls); }

    // The speed-dial tiles' own addresses: the sites' home pages and the
    // product's AI site.
    static QStringList defaultSpeedDialUrls();
    // `urls` in place of the defaults, position by position; a position
    // left empty or not given keeps its default, extra entries are dropped.
    static QStringList withDefaultSpeedDials(const QStringList &urls);

    // The per-application data folder used when no --profile is given.
    static QString defaultProfileDir();

    // The object that AppServices handed to the QML engine.
    static AppConfig *create(QQmlEngine *, QJSEngine *);

private:
    QString m_profileDir;
    QUrl m_supabaseUrl;
    QString m_supabaseAnonKey;
    QUrl m_apiBaseUrl;
    QString m_searchHost;
    QString m_oauthRedirectHost;
    QStringList m_speedDialUrls = defaultSpeedDialUrls();
};

} // namespace nuvrela
