#include "AwaitFuture.h"
#include "BrowsingDataCleaner.h"
#include "LocalDatabase.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUuid>

using namespace nuvrela;
using namespace nuvrela::test;

namespace {

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The engine's table of visited links as it writes it: a header naming how
// many links it holds, then the table.
void writeVisitedLinks(const QString &storagePath, qint32 used)
{
    QFile file(QDir(storagePath).filePath(u"Visited Links"_qs));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QByteArray header("VLnk");
    for (const qint32 value : {qint32(3), qint32(16381), used})
        header.append(reinterpret_cast<const char *>(&value), 4); // little-endian, as on every target
    header.append(8, '\x5a');
    file.write(header);
    file.write(QByteArray(16381 * 8, '\0'));
}

void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("cached");
}

} // namespace

// Stands in for the web engine's profile: its disk cache is a real folder,
// and clearing it removes the entries later, from the event loop, as the
// engine does in the background.
class FakeProfile : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString cachePath MEMBER cachePath CONSTANT)
    Q_PROPERTY(QString persistentStoragePath MEMBER storagePath CONSTANT)

public:
    QString cachePath;
    QString storagePath;
    bool clearsCache = true;
    int cacheClears = 0;

    Q_INVOKABLE void clearHttpCache()
    {
        ++cacheClears;
        if (!clearsCache)
            return;
        QTimer::singleShot(300, this, [this] {
            for (const QString &entry : BrowsingDataCleaner::cacheEntries(cachePath))
                QFile::remove(entry);
        });
    }
};

// Stands in for the view that erases site storage.
class FakeEraser : public QObject
{
    Q_OBJECT

public:
    QStringList requested;
    QStringList failing;
    bool answers = true;

    Q_INVOKABLE void erase(const QVariant &origins)
    {
        requested = origins.toStringList();
        if (answers)
            QTimer::singleShot(50, this, [this] { Q_EMIT erased(QVariant(failing)); });
    }

Q_SIGNALS:
    void erased(const QVariant &failedOrigins);
};

// Clearing browsing data against a real database in a temporary folder and
// a real cache folder: what goes, what stays, and that a part that could not
// be cleared is never reported as cleared.
class BrowsingDataCleanerTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_cachePath;

    void seed()
    {
        Database &db = LocalDatabase::db();
        await(db.clearHistory());
        await(db.clearDownloads());
        const QDateTime now = QDateTime::currentDateTime();
        for (const QString &url : {u"https://news.example/a"_qs, u"https://news.example/b?x=1"_qs,
                                   u"http://127.0.0.1:8080/page"_qs, u"file:///home/user/notes.html"_qs}) {
            HistoryItem visit;
            visit.uuid = newUuid();
            visit.title = url;
            visit.url = url;
            visit.visitTime = now;
            visit.domain = QUrl(url).host();
            await(db.putHistoryItem(visit));
        }
        DownloadItem download;
        download.uuid = newUuid();
        download.fileName = u"report.pdf"_qs;
        download.url = u"https://files.example/report.pdf"_qs;
        download.savePath = m_dir.filePath(u"report.pdf"_qs);
        download.status = DownloadItem::Completed;
        download.startTime = now;
        await(db.putDownloadItem(download));

        // What a clearing keeps.
        Bookmark bookmark;
        bookmark.uuid = newUuid();
        bookmark.title = u"Kept"_qs;
        bookmark.url = u"https://news.example/a"_qs;
        bookmark.createdAt = now;
        await(db.putBookmark(bookmark));
        BrowserTab tab;
        tab.uuid = newUuid();
        tab.title = u"Open"_qs;
        tab.url = u"https://news.example/a"_qs;
        await(db.putBrowserTab(tab));
        BrowserSetting setting;
        setting.key = u"theme"_qs;
        setting.value = u"dark"_qs;
        await(db.putBrowserSetting(setting));

        // A disk cache as the engine lays it out: entries and an index.
        QDir(m_cachePath).removeRecursively();
        touch(m_cachePath + u"/Cache/Cache_Data/0123456789abcdef_0"_qs);
        touch(m_cachePath + u"/Cache/Cache_Data/fedcba9876543210_0"_qs);
        touch(m_cachePath + u"/Cache/Cache_Data/fedcba9876543210_s"_qs);
        touch(m_cachePath + u"/Cache/Cache_Data/index"_qs);
        touch(m_cachePath + u"/Cache/Cache_Data/index-dir/the-real-index"_qs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_cachePath = m_dir.filePath(u"cache"_qs);
        const OpenReport report = await(LocalDatabase::initialize(m_dir.filePath(u"profile"_qs)));
        Q_UNUSED(report);
        QVERIFY(LocalDatabase::isInitialized());
    }

    void cleanupTestCase() { LocalDatabase::resetForTesting(); }

    void clearing_data()
    {
        QTest::addColumn<bool>("engineClearsCache");
        QTest::addColumn<bool>("cookiesDeleted");
        QTest::addColumn<int>("eraser"); // 0 none, 1 succeeds, 2 fails a site, 3 never answers
        QTest::addColumn<bool>("withProfile");
        // A service worker's script in the profile's storage folder, as the
        // engine keeps it while the worker is registered.
        QTest::addColumn<bool>("workerRegistered");
        // Links in the engine's visited-links table; -1: no table.
        QTest::addColumn<int>("visitedLinks");
        QTest::addColumn<QString>("message");

        const QString success = u"Browsing data and cache cleared!"_qs;
        QTest::newRow("everything cleared") << true << true << 1 << true << false << -1 << success;
        QTest::newRow("cache never empties")
            << false << true << 1 << true << false << -1 << u"Could not clear: HTTP cache"_qs;
        QTest::newRow("cookie store unreachable")
            << true << false << 1 << true << false << -1 << u"Could not clear: cookies"_qs;
        QTest::newRow("a site's storage stays")
            << true << true << 2 << true << false << -1 << u"Could not clear: site storage"_qs;
        QTest::newRow("no eraser") << true << true << 0 << true << false << -1 << u"Could not clear: site storage"_qs;
        QTest::newRow("eraser never answers")
            << true << true << 3 << true << false << -1 << u"Could not clear: site storage"_qs;
        QTest::newRow("a service worker stays registered")
            << true << true << 1 << true << true << -1 << u"Could not clear: service workers"_qs;
        QTest::newRow("no profile") << true << true << 1 << false << false << 3
                                    << u"Could not clear: cookies, site storage, HTTP cache"_qs;
        QTest::newRow("visited links shown until the next start")
            << true << true << 1 << true << false << 3 << u"Could not clear: visited links"_qs;
        QTest::newRow("an empty table of visited links") << true << true << 1 << true << false << 0 << success;
    }

    void clearing()
    {
        QFETCH(bool, engineClearsCache);
        QFETCH(bool, cookiesDeleted);
        QFETCH(int, eraser);
        QFETCH(bool, withProfile);
        QFETCH(bool, workerRegistered);
        QFETCH(int, visitedLinks);
        QFETCH(QString, message);
        seed();

        FakeProfile profile;
        profile.cachePath = m_cachePath;
        // What the engine keeps for pages; only worker scripts count.
        QTemporaryDir storage;
        profile.storagePath = storage.path();
        touch(storage.filePath(u"Local Storage/leveldb/000003.log"_qs));
        touch(storage.filePath(u"Service Worker/CacheStorage/index.txt"_qs));
        touch(storage.filePath(u"Service Worker/ScriptCache/index"_qs));
        if (workerRegistered)
            touch(storage.filePath(u"Service Worker/ScriptCache/2cbe3fa5c5e8b8a1_0"_qs));
        if (visitedLinks >= 0)
            writeVisitedLinks(storage.path(), visitedLinks);
        profile.clearsCache = engineClearsCache;
        FakeEraser siteEraser;
        if (eraser == 2)
            siteEraser.failing = {u"https://news.example"_qs};
        siteEraser.answers = eraser != 3;
        int cookieDeletions = 0;

        BrowsingDataCleaner cleaner;
        cleaner.setCacheTimeout(2000);
        cleaner.setSiteTimeout(300);
        cleaner.setCookieDeleter([&](QObject *p) {
            ++cookieDeletions;
            return p == &profile && cookiesDeleted;
        });
        if (withProfile)
            cleaner.setProfile(&profile);
        if (eraser > 0)
            cleaner.setSiteDataEraser(&siteEraser);
        cleaner.setPageUrls({u"https://tabs.example:8443/open"_qs, u"about:blank"_qs, u"https://news.example/c"_qs});

        Database &db = LocalDatabase::db();
        const qsizetype bookmarks = await(db.allBookmarks()).size();
        const qsizetype tabs = await(db.allBrowserTabs()).size();
        const qsizetype settings = await(db.allBrowserSettings()).size();
        QVERIFY(bookmarks > 0 && tabs > 0 && settings > 0);

        QSignalSpy finished(&cleaner, &BrowsingDataCleaner::finished);
        cleaner.clear();
        QVERIFY(cleaner.busy());
        cleaner.clear(); // ignored while running
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QVERIFY(!cleaner.busy());
        QCOMPARE(finished.first().at(1).toString(), message);
        QCOMPARE(finished.first().at(0).toBool(), message == BrowsingDataCleaner::successMessage());

        // The database part does not depend on the engine.
        QVERIFY(await(db.allHistory()).isEmpty());
        QVERIFY(await(db.allDownloads()).isEmpty());
        QCOMPARE(await(db.allBookmarks()).size(), bookmarks);
        QCOMPARE(await(db.allBrowserTabs()).size(), tabs);
        QCOMPARE(await(db.allBrowserSettings()).size(), settings);

        if (withProfile) {
            QCOMPARE(profile.cacheClears, 1);
            QCOMPARE(cookieDeletions, 1);
            QCOMPARE(BrowsingDataCleaner::cacheEntries(m_cachePath).isEmpty(), engineClearsCache);
            // The cache's index is the engine's business.
            QVERIFY(QFile::exists(m_cachePath + u"/Cache/Cache_Data/index"_qs));
        }
        if (eraser > 0 && withProfile) {
            // Open pages first, then visited sites; each site once.
            QCOMPARE(siteEraser.requested, QStringList({u"https://tabs.example:8443"_qs, u"https://news.example"_qs,
                                                        u"http://127.0.0.1:8080"_qs}));
        }
        if (withProfile && visitedLinks >= 0) {
            // A table with links is gone from disk, so the next start has none;
            // an empty one is left to the engine.
            QCOMPARE(BrowsingDataCleaner::visitedLinkCount(storage.path()), visitedLinks > 0 ? -1 : 0);
            if (visitedLinks > 0) {
                // Pages keep showing them until then, so a second clearing says so too.
                cleaner.clear();
                QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, 20000);
                QCOMPARE(finished.last().at(1).toString(), message);
            }
        }
    }

    // Without a database the other parts are still cleared, and the message
    // names what was not.
    void withoutDatabase()
    {
        LocalDatabase::resetForTesting();
        FakeProfile profile;
        profile.cachePath = m_dir.filePath(u"empty-cache"_qs);
        BrowsingDataCleaner cleaner;
        cleaner.setCookieDeleter([](QObject *) { return true; });
        cleaner.setProfile(&profile);
        QSignalSpy finished(&cleaner, &BrowsingDataCleaner::finished);
        cleaner.clear();
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 20000);
        QCOMPARE(finished.first().at(0).toBool(), false);
        QCOMPARE(finished.first().at(1).toString(), u"Could not clear: history, downloads list"_qs);
        QCOMPARE(profile.cacheClears, 1);
        const OpenReport report = await(LocalDatabase::initialize(m_dir.filePath(u"profile"_qs)));
        Q_UNUSED(report);
    }

    void origins_data()
    {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<QStringList>("origins");
        QTest::newRow("paths and queries dropped")
            << QStringList({u"https://a.example/x?y#z"_qs, u"https://a.example/other"_qs})
            << QStringList({u"https://a.example"_qs});
        QTest::newRow("ports and schemes kept apart")
            << QStringList({u"http://a.example/"_qs, u"https://a.example:444/"_qs, u"https://A.EXAMPLE/"_qs})
            << QStringList({u"http://a.example"_qs, u"https://a.example:444"_qs, u"https://a.example"_qs});
        QTest::newRow("no web address") << QStringList({u"about:blank"_qs, u"file:///tmp/x.html"_qs,
                                                        u"data:text/html,hi"_qs, QString(), u"not a url"_qs})
                                        << QStringList();
    }

    void origins()
    {
        QFETCH(QStringList, urls);
        QTEST(BrowsingDataCleaner::originsOf(urls), "origins");
    }

    // The real engine's cookie store is reached only through a real profile.
    void engineCookiesNeedAnEngineProfile()
    {
        QObject notAProfile;
        QVERIFY(!BrowsingDataCleaner::deleteEngineCookies(&notAProfile));
        QVERIFY(!BrowsingDataCleaner::deleteEngineCookies(nullptr));
    }
};

QTEST_GUILESS_MAIN(BrowsingDataCleanerTest)
#include "tst_browsingdatacleaner.moc"
