#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace nuvrela {

// Clears the browsing data: the history and the downloads list in the local
// database, and the HTTP cache, cookies and site storage of the browsing
// profile (of every site the profile holds data of, found on disk, along
// with those of the history and the open pages). Service worker registrations cannot be removed from here; while
// the profile keeps any, the clearing says so. Visited links are removed from the profile's folder, but the
// engine keeps showing them until the browser starts again, and the clearing says so too. Bookmarks, tabs, settings and
// the sign-in session stay, and open pages keep running. Every part is attempted; the result says which could not be
// cleared, and success is reported only once all of them are done.
class BrowsingDataCleaner : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // The browsing profile's web engine object (WebEngineProfile). Its
    // clearHttpCache() is called and its cachePath watched; its
    // persistentStoragePath tells whether service workers are registered.
    Q_PROPERTY(QObject *profile READ profile WRITE setProfile NOTIFY inputsChanged)
    // Erases the site storage of given origins: an object with an invokable
    // erase(origins) that answers with erased(failedOrigins).
    Q_PROPERTY(QObject *siteDataEraser READ siteDataEraser WRITE setSiteDataEraser NOTIFY inputsChanged)
    // Addresses of the open pages: their sites are cleared as well as those
    // in the history.
    Q_PROPERTY(QStringList pageUrls READ pageUrls WRITE setPageUrls NOTIFY inputsChanged)

public:
    enum Part { History, Downloads, Cookies, SiteStorage, ServiceWorkers, HttpCache, VisitedLinks };
    Q_ENUM(Part)
    // Deletes every cookie of a profile; false when it cannot.
    using CookieDeleter = std::function<bool(QObject *profile)>;

    explicit BrowsingDataCleaner(QObject *parent = nullptr);

    // Starts clearing; ignored while a clearing runs. Ends with finished().
    Q_INVOKABLE void clear();

    bool busy() const { return m_busy; }
    QObject *profile() const { return m_profile; }
    void setProfile(QObject *profile);
    QObject *siteDataEraser() const { return m_eraser; }
    void setSiteDataEraser(QObject *eraser);
    QStringList pageUrls() const { return m_pageUrls; }
    void setPageUrls(const QStringList &urls);

    // How cookies are deleted; the web engine's own store by default.
    void setCookieDeleter(CookieDeleter deleter) { m_cookieDeleter = std::move(deleter); }
    // How long the HTTP cache may take to empty before it counts as failed.
    void setCacheTimeout(int ms) { m_cacheTimeoutMs = ms; }
    // How long the eraser may take for each site before the site storage
    // counts as failed.
    void setSiteTimeout(int ms) { m_siteTimeoutMs = ms; }

    static QString successMessage();
    // "Could not clear: cookies, site storage"
    static QString failureMessage(const QList<Part> &failed);
    static QString partName(Part part);
    // The origins ("https://host:port") of web addresses, without repeats,
    // in first-seen order; other schemes are left out.
    static QStringList originsOf(const QStringList &urls);
    // The origins whose data a profile's storage folder holds on disk, as
    // "scheme://host:port": the folders of their IndexedDB and Web SQL
    // databases, the keys of their local storage and their service worker
    // registrations and caches. Found whatever the history says, also for
    // frames of other sites inside a page.
    static QStringList storedOrigins(const QString &storagePath);
    // Files of the HTTP cache that hold cached responses (not its index).
    static QStringList cacheEntries(const QString &cachePath);
    // Scripts of the service workers registered in a profile's storage
    // folder; they stay until their registration is removed.
    static QStringList serviceWorkerScripts(const QString &storagePath);
    // How many visited links the engine's table in a profile's storage folder
    // holds; -1 when there is no table.
    static int visitedLinkCount(const QString &storagePath);
    // The web engine's cookie store, reached through the profile object.
    static bool deleteEngineCookies(QObject *profile);

Q_SIGNALS:
    void busyChanged();
    void inputsChanged();
    void finished(bool succeeded, const QString &message);

private:
    void clearDatabase();
    void clearCookies();
    void clearVisitedLinks();
    void clearSiteStorage();
    void eraseSiteStorage();
    void checkServiceWorkers();
    void clearHttpCache();
    void checkHttpCache();
    void fail(Part part);
    void finish();
    Q_SLOT void onSiteStorageErased(const QVariant &failedOrigins);

    bool m_busy = false;
    QPointer<QObject> m_profile;
    QPointer<QObject> m_eraser;
    QStringList m_pageUrls;
    CookieDeleter m_cookieDeleter;
    int m_cacheTimeoutMs = 30000;
    int m_siteTimeoutMs = 20000;
    QTimer m_eraserGuard;

    // One clearing.
    QList<Part> m_failed;
    QStringList m_origins;
    QString m_cachePath;
    QDeadlineTimer m_cacheDeadline;
    QTimer m_cacheCheck;
    QMetaObject::Connection m_eraserConnection;
};

} // namespace nuvrela
