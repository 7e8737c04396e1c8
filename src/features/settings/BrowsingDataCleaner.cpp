#include "BrowsingDataCleaner.h"

#include "LocalDatabase.h"
#include "WebEngineBridge.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <QVariant>
#include <QtConcurrent/QtConcurrentRun>
#include <QtEndian>

#include <limits>
#include <utility>

namespace nuvrela {

namespace {
// The sites of this many of the latest visits are cleared along with the
// open pages' sites.
constexpr int visitsForOrigins = 5000;
constexpr int cacheCheckIntervalMs = 100;

// The engine's table of visited links in a profile's storage folder: a
// header ("VLnk", version, table length, links used, salt), then the table.
const QString visitedLinksFile = QStringLiteral("Visited Links");
constexpr int visitedLinksHeaderBytes = 24;

// Storage folders whose visited links were removed from disk in this run of
// the browser; the engine still shows them until the next start.
QSet<QString> &linksShownUntilRestart()
{
    static QSet<QString> folders;
    return folders;
}
} // namespace

BrowsingDataCleaner::BrowsingDataCleaner(QObject *parent)
    : QObject(parent)
{
    m_cacheCheck.setSingleShot(true);
    m_cacheCheck.setInterval(cacheCheckIntervalMs);
    connect(&m_cacheCheck, &QTimer::timeout, this, &BrowsingDataCleaner::checkHttpCache);
    // An eraser that never answers must not hold the clearing up.
    m_eraserGuard.setSingleShot(true);
    connect(&m_eraserGuard, &QTimer::timeout, this, [this] {
        disconnect(m_eraserConnection);
        fail(SiteStorage);
        checkServiceWorkers();
    });
}

void BrowsingDataCleaner::setProfile(QObject *profile)
{
    if (m_profile == profile)
        return;
    m_profile = profile;
    Q_EMIT inputsChanged();
}

void BrowsingDataCleaner::setSiteDataEraser(QObject *eraser)
{
    if (m_eraser == eraser)
        return;
    m_eraser = eraser;
    Q_EMIT inputsChanged();
}

void BrowsingDataCleaner::setPageUrls(const QStringList &urls)
{
    if (m_pageUrls == urls)
        return;
    m_pageUrls = urls;
    Q_EMIT inputsChanged();
}

void BrowsingDataCleaner::clear()
{
    if (m_busy)
        return;
    m_busy = true;
    m_failed.clear();
    m_origins = originsOf(m_pageUrls);
    Q_EMIT busyChanged();
    clearDatabase();
}

void BrowsingDataCleaner::clearDatabase()
{
    if (!LocalDatabase::isInitialized()) {
        fail(History);
        fail(Downloads);
        clearCookies();
        return;
    }
    // The visited sites are read before the history goes, and added to the
    // sites the profile's storage holds data of, which are found on disk
    // whatever the history remembers.
    LocalDatabase::db()
        .historyPage(0, visitsForOrigins)
        .then(this,
              [this](const QList<HistoryItem> &visits) {
                  QStringList urls = m_origins;
                  for (const HistoryItem &visit : visits)
                      urls.append(visit.url);
                  m_origins = originsOf(urls);
              })
        .onFailed(this, [] {})
        .then(this, [this] {
            LocalDatabase::db()
                .clearHistory()
                .then(this, [] {})
                .onFailed(this, [this] { fail(History); })
                .then(this, [this] {
                    LocalDatabase::db()
                        .clearDownloads()
                        .then(this, [] {})
                        .onFailed(this, [this] { fail(Downloads); })
                        .then(this, [this] { clearCookies(); });
                });
        });
}

void BrowsingDataCleaner::clearCookies()
{
    const bool deleted = m_profile && (m_cookieDeleter ? m_cookieDeleter(m_profile) : deleteEngineCookies(m_profile));
    if (!deleted)
        fail(Cookies);
    clearVisitedLinks();
}

void BrowsingDataCleaner::clearVisitedLinks()
{
    // The engine's views made in QML offer no way to forget visited links
    // while it runs (only its C++ profile class has one, and that cannot be
    // reached from a QML profile). It reads its table from the profile's
    // folder at start and keeps writing to the file it opened, so removing
    // the file lets the next start begin without them; until then pages
    // still show them, and the clearing says so rather than claim otherwise.
    const QString storagePath = m_profile ? m_profile->property("persistentStoragePath").toString() : QString();
    if (storagePath.isEmpty()) {
        clearSiteStorage();
        return;
    }
    QtConcurrent::run([storagePath] {
        const int count = visitedLinkCount(storagePath);
        const bool removed = count > 0 && QFile::remove(QDir(storagePath).filePath(visitedLinksFile));
        return std::make_pair(count, removed);
    }).then(this, [this, storagePath](std::pair<int, bool> result) {
        const auto [count, removed] = result;
        if (removed)
            linksShownUntilRestart().insert(storagePath);
        if (count > 0 || linksShownUntilRestart().contains(storagePath))
            fail(VisitedLinks);
        clearSiteStorage();
    });
}

void BrowsingDataCleaner::clearSiteStorage()
{
    const QString storagePath = m_profile ? m_profile->property("persistentStoragePath").toString() : QString();
    QtConcurrent::run([storagePath] {
        return storedOrigins(storagePath);
    }).then(this, [this](const QStringList &stored) {
        m_origins = originsOf(m_origins + stored);
        eraseSiteStorage();
    });
}

void BrowsingDataCleaner::eraseSiteStorage()
{
    if (m_origins.isEmpty()) {
        checkServiceWorkers();
        return;
    }
    // The eraser works in the profile's own views.
    if (m_profile && m_eraser) {
        m_eraserConnection = connect(m_eraser, SIGNAL(erased(QVariant)), this, SLOT(onSiteStorageErased(QVariant)),
                                     Qt::UniqueConnection);
        if (m_eraserConnection && QMetaObject::invokeMethod(m_eraser, "erase", Q_ARG(QVariant, QVariant(m_origins)))) {
            m_eraserGuard.start(m_siteTimeoutMs * int(m_origins.size()));
            return;
        }
        disconnect(m_eraserConnection);
    }
    fail(SiteStorage);
    checkServiceWorkers();
}

void BrowsingDataCleaner::onSiteStorageErased(const QVariant &failedOrigins)
{
    if (!m_eraserGuard.isActive())
        return;
    m_eraserGuard.stop();
    disconnect(m_eraserConnection);
    if (!failedOrigins.toStringList().isEmpty())
        fail(SiteStorage);
    checkServiceWorkers();
}

void BrowsingDataCleaner::checkServiceWorkers()
{
    // A registration can only be removed from a document the site served
    // itself (the eraser's documents are made locally, and the engine keeps
    // service workers away from them), and the engine offers no other way.
    // So what is left is reported rather than passed over.
    const QString storagePath = m_profile ? m_profile->property("persistentStoragePath").toString() : QString();
    if (storagePath.isEmpty()) {
        clearHttpCache();
        return;
    }
    QtConcurrent::run([storagePath] {
        return serviceWorkerScripts(storagePath).isEmpty();
    }).then(this, [this](bool none) {
        if (!none)
            fail(ServiceWorkers);
        clearHttpCache();
    });
}

void BrowsingDataCleaner::clearHttpCache()
{
    if (!m_profile || !QMetaObject::invokeMethod(m_profile, "clearHttpCache")) {
        fail(HttpCache);
        finish();
        return;
    }
    // The engine clears in the background and says nothing when done, so
    // the cache's folder is watched until its entries are gone.
    m_cachePath = m_profile->property("cachePath").toString();
    m_cacheDeadline = QDeadlineTimer(m_cacheTimeoutMs);
    checkHttpCache();
}

void BrowsingDataCleaner::checkHttpCache()
{
    QtConcurrent::run([path = m_cachePath] { return cacheEntries(path).isEmpty(); }).then(this, [this](bool empty) {
        if (empty) {
            finish();
        } else if (m_cacheDeadline.hasExpired()) {
            fail(HttpCache);
            finish();
        } else {
            m_cacheCheck.start();
        }
    });
}

void BrowsingDataCleaner::fail(Part part)
{
    if (!m_failed.contains(part))
        m_failed.append(part);
}

void BrowsingDataCleaner::finish()
{
    m_busy = false;
    Q_EMIT busyChanged();
    const bool succeeded = m_failed.isEmpty();
    Q_EMIT finished(succeeded, succeeded ? successMessage() : failureMessage(m_failed));
}

QString BrowsingDataCleaner::successMessage()
{
    return QStringLiteral("Browsing data and cache cleared!");
}

QString BrowsingDataCleaner::failureMessage(const QList<Part> &failed)
{
    QStringList names;
    for (const Part part : failed)
        names.append(partName(part));
    return QStringLiteral("Could not clear: ") + names.join(QStringLiteral(", "));
}

QString BrowsingDataCleaner::partName(Part part)
{
    switch (part) {
    case History:
        return QStringLiteral("history");
    case Downloads:
        return QStringLiteral("downloads list");
    case Cookies:
        return QStringLiteral("cookies");
    case SiteStorage:
        return QStringLiteral("site storage");
    case ServiceWorkers:
        return QStringLiteral("service workers");
    case HttpCache:
        return QStringLiteral("HTTP cache");
    case VisitedLinks:
        return QStringLiteral("visited links");
    }
    return {};
}

QStringList BrowsingDataCleaner::originsOf(const QStringList &urls)
{
    QStringList origins;
    QSet<QString> seen;
    for (const QString &text : urls) {
        const QUrl url(text, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        if (!url.isValid() || url.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
            continue;
        QUrl origin;
        origin.setScheme(scheme);
        origin.setHost(url.host());
        origin.setPort(url.port());
        const QString key = origin.toString(QUrl::FullyEncoded);
        if (!seen.contains(key)) {
            seen.insert(key);
            origins.append(key);
        }
    }
    return origins;
}

QStringList BrowsingDataCleaner::storedOrigins(const QString &storagePath)
{
    if (storagePath.isEmpty())
        return {};
    const QDir storage(storagePath);
    QStringList urls;
    // Databases live in folders named after their origin: "http_host_8080".
    static const QRegularExpression folderName(
        QStringLiteral("^(https?)_([A-Za-z0-9.\\-\\[\\]]+)_([0-9]+)(?:\\.indexeddb\\.(?:leveldb|blob))?$"));
    for (const QString &area : {QStringLiteral("IndexedDB"), QStringLiteral("databases")}) {
        const QStringList names = QDir(storage.filePath(area)).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &name : names) {
            const QRegularExpressionMatch match = folderName.match(name);
            if (match.hasMatch())
                urls.append(match.captured(1) + QStringLiteral("://") + match.captured(2) + QLatin1Char(':') +
                            match.captured(3) + QLatin1Char('/'));
        }
    }
    // Local storage and service workers keep their origins in the keys of
    // their key-value stores ("META:<origin>", "_<origin>\0", "REG:<origin>/",
    // "INITDATA_UNIQUE_ORIGIN:<origin>/"); their caches name it in an index.
    static const QRegularExpression keyedOrigin(
        QStringLiteral("(?:META:|_|REG:|REG_HAS_USER_DATA:|INITDATA_UNIQUE_ORIGIN:|\\x12.)(https?://"
                       "[A-Za-z0-9.\\-\\[\\]]+(?::[0-9]{1,5})?)"));
    constexpr qint64 largestFileRead = 16 * 1024 * 1024;
    for (const QString &area : {QStringLiteral("Local Storage"), QStringLiteral("Service Worker/Database"),
                                QStringLiteral("Service Worker/CacheStorage")}) {
        QDirIterator it(storage.filePath(area), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QString name = it.fileName();
            const bool keys = name.endsWith(QLatin1String(".log")) || name.endsWith(QLatin1String(".ldb")) ||
                              name == QLatin1String("index.txt");
            if (!keys || it.fileInfo().size() > largestFileRead)
                continue;
            QFile file(it.filePath());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromLatin1(file.readAll());
            for (auto match = keyedOrigin.globalMatch(text); match.hasNext();)
                urls.append(match.next().captured(1) + QLatin1Char('/'));
        }
    }
    return originsOf(urls);
}

QStringList BrowsingDataCleaner::cacheEntries(const QString &cachePath)
{
    if (cachePath.isEmpty())
        return {};
    // The engine's disk cache keeps each response in files named by a
    // 16-digit hash ("0123456789abcdef_0", "_1", "_s"); its index stays.
    static const QRegularExpression entry(QStringLiteral("^[0-9a-f]{16}_[0-9s]$"));
    QStringList found;
    QDirIterator it(cachePath, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (entry.match(it.fileName()).hasMatch())
            found.append(it.filePath());
    }
    return found;
}

QStringList BrowsingDataCleaner::serviceWorkerScripts(const QString &storagePath)
{
    // The engine keeps the scripts of registered service workers in a disk
    // cache of their own, and drops them with the registration.
    if (storagePath.isEmpty())
        return {};
    return cacheEntries(QDir(storagePath).filePath(QStringLiteral("Service Worker/ScriptCache")));
}

int BrowsingDataCleaner::visitedLinkCount(const QString &storagePath)
{
    if (storagePath.isEmpty())
        return -1;
    QFile file(QDir(storagePath).filePath(visitedLinksFile));
    if (!file.exists())
        return -1;
    // A table that cannot be read may hold anything.
    if (!file.open(QIODevice::ReadOnly))
        return std::numeric_limits<int>::max();
    const QByteArray header = file.read(visitedLinksHeaderBytes);
    if (header.size() < visitedLinksHeaderBytes || !header.startsWith("VLnk"))
        return std::numeric_limits<int>::max();
    const auto used = qFromLittleEndian<qint32>(header.constData() + 12);
    return used < 0 ? std::numeric_limits<int>::max() : int(used);
}

bool BrowsingDataCleaner::deleteEngineCookies(QObject *profile)
{
    // Through the engine plugin: the browser itself does not link the engine.
    WebEngineBridge *bridge = profile ? WebEngineBridge::instance() : nullptr;
    return bridge && bridge->deleteAllCookies(profile);
}

} // namespace nuvrela
