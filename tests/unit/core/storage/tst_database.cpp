/*
 * Drives the asynchronous storage API of Database end to end, waiting on each returned future with
 * await, and checks the results against expected records, brute-force searches and the bytes on
 * disk. Before each test function and each data row, init opens a new database in its own
 * temporary folder; cleanup closes it and drops the folder, so ids start at 1 again and no test
 * sees another's records. Where the API cannot show enough, two helpers open the same file through
 * plain SQLite to run a query or build an older schema. Expected times assume that the process's
 * local zone follows Berlin's rules.
 */
#include "Database.h"
#include "DatabaseError.h"
#include "SqliteConnection.h"
#include "StorageTestSupport.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using namespace nuvrela;
using namespace nuvrela::test;

namespace {

// Runs one SQL statement on a separate raw connection and returns the first
// column of the first row as text.
QString rawQuery(const QString &file, const QByteArray &sql)
{
    sqlite3 *db = nullptr;
    // Read-write without the create flag: a wrong path ends in "<cannot open>" instead of quietly
    // producing an empty database to query.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it has to be closed too;
        // closing a null one does nothing.
        sqlite3_close(db);
        return u"<cannot open>"_s;
    }
    sqlite3_stmt *stmt = nullptr;
    // Stays as it is when the statement finishes without a row, as an INSERT does. The bracketed
    // texts keep failures and empty results apart from real column values, so callers can compare
    // against them.
    QString result = u"<no row>"_s;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        result = u"<error> "_s + QString::fromUtf8(sqlite3_errmsg(db));
    else if (const int rc = sqlite3_step(stmt); rc == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    else if (rc != SQLITE_DONE)
        result = u"<error> "_s + QString::fromUtf8(sqlite3_errmsg(db));
    // Finalizing comes first because sqlite3_close refuses to close a connection that still has an
    // open statement. The column text also dies with the statement, but the result already holds a
    // copy.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return result;
}

// Runs a whole script of statements, where rawQuery steps through just one. sqlite3_open creates a
// missing file, which is how a test can lay down an old-schema database before Database opens it.
void rawExec(const QString &file, const char *sql)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    char *error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // Copied before the release below, since the text belongs to SQLite. The pointer stays null
    // when the script succeeds.
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

// Builds a wall-clock time in the process's local zone; the zone itself is not set or checked
// here. Values inside the repeated autumn hour are ambiguous in this form, so tests build those
// from UTC instead.
QDateTime berlin(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi));
}

} // namespace

// Qt Test calls the private slots by name: init and cleanup wrap each test function and each data
// row, and a slot ending in _data supplies the rows for the slot it is named after.
class DatabaseTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void idsAreAssignedAndReturned();
    void replaceOnConflict_data();
    void replaceOnConflict();
    void storingAnIdAgainUpdatesTheRecord();
    void optionalFieldsReadBackAbsent();
    void missingColumnsReadAsDefaults();
    void localTimeRoundTrip_data();
    void localTimeRoundTrip();
    void historySortsByInstantAcrossDst();
    void searchFoldsCaseAndTakesInputLiterally_data();
    void searchFoldsCaseAndTakesInputLiterally();
    void searchAgreesWithPlainSubstringTest();
    void searchOfCommonRunsIsExact();
    void searchLimitsAndOrders_data();
    void searchLimitsAndOrders();
    void latestHistoryIsNewestFive();
    void fullReadsAndPages();
    void clearHistoryEmptiesEverythingItIndexes();
    void clearedHistoryIsGoneFromTheFiles_data();
    void clearedHistoryIsGoneFromTheFiles();
    void bookmarkLookupAndDelete();
    void refusedRecordChangesNothing_data();
    void refusedRecordChangesNothing();
    void tabsAndSettingsRoundTrip();

private:
    // Kept out of the slots section, because Qt Test would otherwise run it as a test.
    QList<HistoryItem> seedSearchData();

    // Declared ahead of the database so that, with members destroyed in reverse order, the folder
    // outlives the database using it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Database> m_db;
    // Main database file as reported by the open in init. A test that opens another folder does
    // not update it, so raw queries through it would still read the first file.
    QString m_file;
};

void DatabaseTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_db = std::make_unique<Database>();
    const OpenReport report = await(m_db->open(m_dir->path()));
    m_file = report.databaseFile;
    // A folder made a moment ago holds no earlier database, so nothing can have been set aside as
    // corrupt.
    QVERIFY(report.keptCorruptFile.isEmpty());
}

void DatabaseTest::cleanup()
{
    // The database has to go first: QTemporaryDir deletes its contents when destroyed, and that
    // must not happen beneath an open database.
    m_db.reset();
    m_dir.reset();
}

void DatabaseTest::idsAreAssignedAndReturned()
{
    // Both visits share this time as well as title and address, so none of the three may act as a
    // key.
    const QDateTime now = QDateTime::currentDateTime();
    const HistoryItem first = visit(u"A"_s, u"https://a.example/"_s, now);
    // A record not yet stored carries this marker as its id, which asks the database to assign
    // one.
    QCOMPARE(first.id, autoIncrementId);

    const HistoryItem stored1 = await(m_db->putHistoryItem(first));
    const HistoryItem stored2 = await(m_db->putHistoryItem(visit(u"A"_s, u"https://a.example/"_s, now)));
    QCOMPARE(stored1.id, 1);
    QCOMPARE(stored2.id, 2);
    // The returned record must equal the one passed in except for the id, so the copy's id is set
    // to 1 and everything else is compared as it was.
    HistoryItem expected = first;
    expected.id = 1;
    QCOMPARE(stored1, expected);

    // The same address visited twice is two records.
    const QList<HistoryItem> all = await(m_db->allHistory());
    QCOMPARE(all.size(), 2);
    QCOMPARE(all.at(0).visitCount, 1);
    QCOMPARE(all.at(1).visitCount, 1);

    // An explicit id is kept; the next automatic one follows the largest.
    HistoryItem explicitId = visit(u"B"_s, u"https://b.example/"_s, now);
    explicitId.id = 40;
    QCOMPARE(await(m_db->putHistoryItem(explicitId)).id, 40);
    QCOMPARE(await(m_db->putHistoryItem(visit(u"C"_s, u"https://c.example/"_s, now))).id, 41);

    // Each collection counts on its own.
    QCOMPARE(await(m_db->putBookmark(bookmark(u"A"_s, u"https://a.example/"_s))).id, 1);
}

void DatabaseTest::replaceOnConflict_data()
{
    // The text selects a branch in the test below. BrowserSetting is handled by the final else, so
    // a row for a further collection needs a branch of its own.
    QTest::addColumn<QString>("collection");
    QTest::newRow("HistoryItem by uuid") << u"HistoryItem"_s;
    QTest::newRow("Bookmark by uuid") << u"Bookmark"_s;
    QTest::newRow("DownloadItem by uuid") << u"DownloadItem"_s;
    QTest::newRow("BrowserTab by uuid") << u"BrowserTab"_s;
    QTest::newRow("BrowserSetting by key") << u"BrowserSetting"_s;
}

// Runs one scenario over five record types by hiding each behind two lambdas: one stores a key and
// a text and returns the id, the other lists what is held as pairs. The checks after the branches
// then need no knowledge of the type.
void DatabaseTest::replaceOnConflict()
{
    QFETCH(QString, collection);
    const QDateTime now = QDateTime::currentDateTime();

    // Stores three records, the third with the key of the first, and returns
    // (key, text) of what the collection then holds, in id order.
    using Put = std::function<qint64(const QString &key, const QString &text)>;
    using All = std::function<QList<std::pair<QString, QString>>()>;
    // Each lambda has its own type, so std::function gives the branches a common one to assign to.
    // They capture locals by reference and must not outlive this call.
    Put put;
    All all;
    if (collection == u"HistoryItem") {
        put = [&](const QString &key, const QString &text) {
            HistoryItem h = visit(text, u"https://x.example/"_s, now);
            h.uuid = key;
            return await(m_db->putHistoryItem(h)).id;
        };
        all = [&] {
            QList<std::pair<QString, QString>> out;
            QList<HistoryItem> items = await(m_db->allHistory());
            // allHistory lists the newest visit first and these visits all share one time, so
            // sorting by id restores the order in which they were stored.
            std::sort(items.begin(), items.end(), [](auto &a, auto &b) { return a.id < b.id; });
            for (const auto &h : items)
                out.append({h.uuid, h.title});
            return out;
        };
    } else if (collection == u"Bookmark") {
        put = [&](const QString &key, const QString &text) {
            Bookmark b = bookmark(text, u"https://x.example/"_s);
            b.uuid = key;
            return await(m_db->putBookmark(b)).id;
        };
        all = [&] {
            QList<std::pair<QString, QString>> out;
            // Taken in the order returned, without sorting, so the final comparison also checks
            // that allBookmarks lists by id.
            for (const auto &b : await(m_db->allBookmarks()))
                out.append({b.uuid, b.title});
            return out;
        };
    } else if (collection == u"DownloadItem") {
        put = [&](const QString &key, const QString &text) {
            DownloadItem d;
            d.uuid = key;
            d.fileName = text;
            d.startTime = now;
            return await(m_db->putDownloadItem(d)).id;
        };
        all = [&] {
            QList<std::pair<QString, QString>> out;
            QList<DownloadItem> items = await(m_db->allDownloads());
            // Downloads come back by start time, which is the same for all of these, hence the
            // sort by id.
            std::sort(items.begin(), items.end(), [](auto &a, auto &b) { return a.id < b.id; });
            for (const auto &d : items)
                out.append({d.uuid, d.fileName});
            return out;
        };
    } else if (collection == u"BrowserTab") {
        put = [&](const QString &key, const QString &text) {
            BrowserTab t;
            t.uuid = key;
            t.title = text;
            return await(m_db->putBrowserTab(t)).id;
        };
        all = [&] {
            QList<std::pair<QString, QString>> out;
            // No sort here either: tabs are expected in id order straight from the database, and
            // so are the settings in the next branch.
            for (const auto &t : await(m_db->allBrowserTabs()))
                out.append({t.uuid, t.title});
            return out;
        };
    } else {
        put = [&](const QString &key, const QString &text) {
            BrowserSetting s;
            s.key = key;
            s.value = text;
            return await(m_db->putBrowserSetting(s)).id;
        };
        all = [&] {
            QList<std::pair<QString, QString>> out;
            for (const auto &s : await(m_db->allBrowserSettings()))
                out.append({s.key, s.value});
            return out;
        };
    }

    // Four writes follow: k1, k2, K1 and k1 again, receiving ids 1, 2, 3 and 4. The last one
    // pushes out the first, which leaves k2, K1, k1 under ids 2, 3, 4.
    QCOMPARE(put(u"k1"_s, u"first"_s), 1);
    QCOMPARE(put(u"k2"_s, u"second"_s), 2);
    // Keys are case-sensitive: "K1" is a different record.
    QCOMPARE(put(u"K1"_s, u"upper"_s), 3);
    // A clash on the key does not reuse id 1: the old record goes and the new one takes the next
    // id, which also moves it to the end of the id order.
    const qint64 replacing = put(u"k1"_s, u"third"_s);
    QCOMPARE(replacing, 4);
    const QList<std::pair<QString, QString>> expected{
        {u"k2"_s, u"second"_s}, {u"K1"_s, u"upper"_s}, {u"k1"_s, u"third"_s}};
    QCOMPARE(all(), expected);

    if (collection == u"HistoryItem") {
        // The search index forgot the replaced record.
        QVERIFY(await(m_db->searchHistory(u"first"_s)).isEmpty());
        QCOMPARE(titlesOf(await(m_db->searchHistory(u"third"_s))), QStringList{u"third"_s});
        // This INSERT is a full-text command, not a stored row: SQLite compares the index with the
        // content it covers and reports an error if they disagree. A clean pass ends without a
        // row, hence the expected text.
        QCOMPARE(rawQuery(m_file, "INSERT INTO HistoryItemSearch(HistoryItemSearch) VALUES('integrity-check')"),
                 u"<no row>"_s);
    }
}

void DatabaseTest::storingAnIdAgainUpdatesTheRecord()
{
    HistoryItem item = await(m_db->putHistoryItem(
        visit(u"Old title"_s, u"https://page.example/"_s, QDateTime::currentDateTime())));
    item.title = u"New title"_s;
    // The uuid changes as well, so the only link to the stored record is its id. The write must
    // update that record in place, unlike a clash on uuid, which yields a new id.
    item.uuid = newUuid();
    QCOMPARE(await(m_db->putHistoryItem(item)).id, item.id);

    const QList<HistoryItem> all = await(m_db->allHistory());
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.first(), item);
    // Both directions matter: the old title's words must leave the search index and the new ones
    // must enter it.
    QVERIFY(await(m_db->searchHistory(u"old"_s)).isEmpty());
    QCOMPARE(await(m_db->searchHistory(u"new"_s)).size(), 1);
}

void DatabaseTest::optionalFieldsReadBackAbsent()
{
    Bookmark top = bookmark(u"Top"_s, u"https://top.example/"_s);
    Bookmark inFolder = bookmark(u"Inner"_s, u"https://inner.example/"_s);
    inFolder.parentUuid = u""_s; // present but empty is not absent
    await(m_db->putBookmark(top));
    await(m_db->putBookmark(inFolder));
    const QList<Bookmark> bookmarks = await(m_db->allBookmarks());
    QCOMPARE(bookmarks.size(), 2);
    // The first bookmark never had a parent set and must read back as absent, while the second,
    // set to an empty text, must not collapse into the same state.
    QCOMPARE(bookmarks.at(0).parentUuid, std::nullopt);
    QVERIFY(!bookmarks.at(0).parentUuidValue().isValid());
    QCOMPARE(bookmarks.at(1).parentUuid, std::optional<QString>(u""_s));

    const QDateTime start = berlin(2024, 5, 1, 10, 0);
    DownloadItem running;
    running.uuid = newUuid();
    running.fileName = u"running.iso"_s;
    running.startTime = start;
    DownloadItem finished = running;
    finished.uuid = newUuid();
    finished.fileName = u"done.iso"_s;
    // Starting a minute earlier puts this download second in the newest-first list, which the
    // positions 0 and 1 checked below rely on.
    finished.startTime = start.addSecs(-60);
    finished.endTime = start.addSecs(30);
    finished.status = DownloadItem::Completed;
    await(m_db->putDownloadItem(running));
    await(m_db->putDownloadItem(finished));
    const QList<DownloadItem> downloads = await(m_db->allDownloads());
    QCOMPARE(downloads.size(), 2);
    QCOMPARE(downloads.at(0).fileName, u"running.iso"_s);
    QCOMPARE(downloads.at(0).endTime, std::nullopt);
    QCOMPARE(downloads.at(1).endTime, std::optional<QDateTime>(start.addSecs(30)));
    QCOMPARE(downloads.at(1).status, qint64(DownloadItem::Completed));
}

void DatabaseTest::missingColumnsReadAsDefaults()
{
    // A file written by an older schema: tables lacking most columns.
    m_db.reset();
    // A separate folder keeps the hand-made file away from the one init already created.
    const QString dir = m_dir->path() + u"/old"_s;
    QVERIFY(QDir().mkpath(dir));
    // The name comes from the storage code itself, so that opening the folder finds this file and
    // does not start a new one beside it.
    const QString file = SqliteConnection::fileNameIn(dir);
    rawExec(file,
            "CREATE TABLE HistoryItem(id INTEGER PRIMARY KEY, uuid TEXT, title TEXT, url TEXT);"
            "INSERT INTO HistoryItem VALUES(7, 'u-old', 'Alte Übersicht', 'https://old.example/');"
            "CREATE TABLE Bookmark(id INTEGER PRIMARY KEY, uuid TEXT, title TEXT, url TEXT);"
            "INSERT INTO Bookmark VALUES(3, 'b-old', 'Old mark', 'https://old.example/');"
            "CREATE TABLE DownloadItem(id INTEGER PRIMARY KEY, uuid TEXT, fileName TEXT);"
            "INSERT INTO DownloadItem VALUES(2, 'd-old', 'old.zip');");

    m_db = std::make_unique<Database>();
    await(m_db->open(dir));

    // A missing date column reads as zero milliseconds since the epoch, expressed in local time.
    const QDateTime epoch = QDateTime::fromMSecsSinceEpoch(0, Qt::LocalTime);
    const QList<HistoryItem> history = await(m_db->allHistory());
    QCOMPARE(history.size(), 1);
    const HistoryItem &h = history.first();
    QCOMPARE(h.id, 7);
    QCOMPARE(h.title, u"Alte Übersicht"_s);
    QCOMPARE(h.domain, u""_s);
    // The constant serves here as the number a missing integer column reads as, not as an id; byte
    // totals, status and position below are compared with it in the same way.
    QCOMPARE(h.visitCount, autoIncrementId);
    QCOMPARE(h.isSynced, false);
    QCOMPARE(h.visitTime, epoch);
    QCOMPARE(h.visitTime.timeSpec(), Qt::LocalTime);
    QCOMPARE(h.visitTime.time(), QTime(1, 0)); // 1970-01-01 00:00 UTC in Berlin

    // Records written before the search existed are found too.
    QCOMPARE(titlesOf(await(m_db->searchHistory(u"ÜBERSICHT"_s))), QStringList{u"Alte Übersicht"_s});
    // One letter is shorter than any three-letter run, so this shows that old records are also
    // reachable by input a trigram index cannot narrow.
    QCOMPARE(titlesOf(await(m_db->searchHistory(u"ü"_s))), QStringList{u"Alte Übersicht"_s});

    const QList<Bookmark> bookmarks = await(m_db->allBookmarks());
    QCOMPARE(bookmarks.size(), 1);
    // Optional fields come back absent, whereas a plain text field such as the domain above comes
    // back as an empty string.
    QCOMPARE(bookmarks.first().parentUuid, std::nullopt);
    QCOMPARE(bookmarks.first().isFolder, false);
    QCOMPARE(bookmarks.first().position, autoIncrementId);
    QCOMPARE(bookmarks.first().createdAt, epoch);

    const QList<DownloadItem> downloads = await(m_db->allDownloads());
    QCOMPARE(downloads.size(), 1);
    QCOMPARE(downloads.first().url, u""_s);
    QCOMPARE(downloads.first().totalBytes, autoIncrementId);
    QCOMPARE(downloads.first().status, autoIncrementId);
    QCOMPARE(downloads.first().startTime, epoch);
    QCOMPARE(downloads.first().endTime, std::nullopt);

    // The file now has every column, and new records use them.
    const HistoryItem next = await(
        m_db->putHistoryItem(visit(u"Neu"_s, u"https://new.example/"_s, QDateTime::currentDateTime())));
    // The old file's largest history id was 7, so numbering carries on from there.
    QCOMPARE(next.id, 8);
    // The old record reads as 1970, which makes the new visit the latest. Comparing the whole
    // record shows that the added columns keep their values.
    QCOMPARE(await(m_db->latestHistory(1)).first(), next);
}

void DatabaseTest::localTimeRoundTrip_data()
{
    QTest::addColumn<QDateTime>("written");
    // Hours ahead of UTC that local time must show at that instant: 1 in winter, 2 in summer.
    QTest::addColumn<int>("offsetHours");

    QTest::newRow("14:07 in summer") << berlin(2024, 7, 3, 14, 7) << 2;
    QTest::newRow("14:07 in winter") << berlin(2024, 1, 15, 14, 7) << 1;
    // Clocks jump from 02:00 to 03:00 on this date, so 01:59 and 03:00 are one minute apart in
    // real time yet differ by an hour in offset.
    QTest::newRow("just before spring forward") << berlin(2024, 3, 31, 1, 59) << 1;
    QTest::newRow("just after spring forward") << berlin(2024, 3, 31, 3, 0) << 2;
    // 02:30 happens twice on 27 October 2024: 00:30 and 01:30 UTC.
    QTest::newRow("repeated hour, first pass")
        << QDateTime::fromMSecsSinceEpoch(QDateTime(QDate(2024, 10, 27), QTime(0, 30), Qt::UTC).toMSecsSinceEpoch())
        << 2;
    // Built from the UTC instant because a wall-clock 02:30 cannot say which pass is meant. 01:30
    // UTC falls after the change and is one hour ahead; 00:30 UTC in the row above is still two.
    QTest::newRow("repeated hour, second pass")
        << QDateTime::fromMSecsSinceEpoch(QDateTime(QDate(2024, 10, 27), QTime(1, 30), Qt::UTC).toMSecsSinceEpoch())
        << 1;
    QTest::newRow("with milliseconds") << berlin(2024, 7, 3, 14, 7).addMSecs(123) << 2;
    // One millisecond before 08:00 gives 07:59:59.999 and a negative count since the epoch, which
    // catches rounding towards zero. Germany had no summer time in 1950, so June is only one hour
    // ahead.
    QTest::newRow("before the epoch") << berlin(1950, 6, 1, 8, 0).addMSecs(-1) << 1;
}

void DatabaseTest::localTimeRoundTrip()
{
    QFETCH(QDateTime, written);
    QFETCH(int, offsetHours);
    // Checks the fixture and the process's zone before any storage is involved, so a wrong zone
    // fails here and not as a supposed round-trip error.
    QCOMPARE(written.offsetFromUtc(), offsetHours * 3600);

    const HistoryItem stored = await(m_db->putHistoryItem(visit(u"T"_s, u"https://t.example/"_s, written)));
    const HistoryItem read = await(m_db->latestHistory(1)).first();
    QCOMPARE(read.visitTime, written);
    // Equality of two date-times compares instants only, so zone kind, date, time and offset are
    // checked separately. The two passes of 02:30 agree in date and time and differ just in the
    // offset.
    QCOMPARE(read.visitTime.timeSpec(), Qt::LocalTime);
    QCOMPARE(read.visitTime.date(), written.date());
    QCOMPARE(read.visitTime.time(), written.time());
    QCOMPARE(read.visitTime.offsetFromUtc(), offsetHours * 3600);

    // On disk: microseconds since the epoch, UTC.
    QCOMPARE(rawQuery(m_file, "SELECT visitTime FROM HistoryItem WHERE id = " + QByteArray::number(stored.id)),
             QString::number(written.toMSecsSinceEpoch() * 1000));
}

void DatabaseTest::historySortsByInstantAcrossDst()
{
    // 02:15 CET (01:15 UTC) is later than 02:30 CEST (00:30 UTC) although
    // its wall-clock time is earlier.
    const QDateTime firstPass = QDateTime(QDate(2024, 10, 27), QTime(0, 30), Qt::UTC).toLocalTime();
    const QDateTime secondPass = QDateTime(QDate(2024, 10, 27), QTime(1, 15), Qt::UTC).toLocalTime();
    QCOMPARE(firstPass.time(), QTime(2, 30));
    QCOMPARE(secondPass.time(), QTime(2, 15));

    // Stored as later, earlier, latest, so the expected result is ids 3, 1, 2. Neither id order
    // nor its reverse would produce that.
    await(m_db->putHistoryItem(visit(u"later"_s, u"https://a.example/"_s, secondPass)));
    await(m_db->putHistoryItem(visit(u"earlier"_s, u"https://b.example/"_s, firstPass)));
    await(m_db->putHistoryItem(visit(u"latest"_s, u"https://c.example/"_s, secondPass.addSecs(3600))));

    const QStringList expected{u"latest"_s, u"later"_s, u"earlier"_s};
    QCOMPARE(titlesOf(await(m_db->latestHistory(5))), expected);
    QCOMPARE(titlesOf(await(m_db->allHistory())), expected);
}

QList<HistoryItem> DatabaseTest::seedSearchData()
{
    // Many rows come with a near miss: "100% pure" beside "100 pure", a_b beside aXb, "x foo"
    // beside "foo first". A search that treated input as a pattern or trimmed it would return the
    // neighbour too. Addresses are searched as well, so changing one can alter the expected
    // results.
    const QList<std::pair<QString, QString>> rows{
        {u"Ärger im Büro"_s, u"https://news.example/aerger"_s},
        {u"ärgerlich"_s, u"https://blog.example/"_s},
        {u"İstanbul guide"_s, u"https://travel.example/istanbul"_s},
        {u"istanbul plain"_s, u"https://plain.example/"_s},
        {u"Straße und Weg"_s, u"https://map.example/strasse"_s},
        {u"STRASSE GROSS"_s, u"https://map.example/upper"_s},
        {u"ΣΊΣΥΦΟΣ"_s, u"https://greek.example/"_s},
        {u"Привет МИР"_s, u"https://ru.example/"_s},
        {u"100% pure"_s, u"https://percent.example/"_s},
        {u"100 pure"_s, u"https://nopercent.example/"_s},
        {u"snake"_s, u"https://x.example/a_b"_s},
        {u"snake two"_s, u"https://x.example/aXb"_s},
        {u"say \"hi\" now"_s, u"https://quote.example/"_s},
        {u"x foo"_s, u"https://space.example/"_s},
        {u"foo first"_s, u"https://nospace.example/"_s},
        {u"emoji 😀a"_s, u"https://emoji.example/"_s},
        {u"NEAR(a b) AND c*"_s, u"https://syntax.example/"_s},
    };
    QList<HistoryItem> stored;
    // One minute apart in row order, so time and id rise together and the expected lists follow
    // the order of the rows above.
    QDateTime when = berlin(2024, 1, 1, 12, 0);
    for (const auto &[title, url] : rows) {
        stored.append(await(m_db->putHistoryItem(visit(title, url, when))));
        when = when.addSecs(60);
    }
    return stored;
}

void DatabaseTest::searchFoldsCaseAndTakesInputLiterally_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("upper umlaut finds lower") << u"ÄRGER"_s << QStringList{u"Ärger im Büro"_s, u"ärgerlich"_s};
    // Two characters are too few for a trigram, so this covers short input with the same expected
    // records as the row before.
    QTest::newRow("two-letter umlaut") << u"äR"_s << QStringList{u"Ärger im Büro"_s, u"ärgerlich"_s};
    // In lower case this letter becomes i followed by a combining dot, so "istanbul plain" with
    // its ordinary i must stay out.
    QTest::newRow("dotted capital I alone") << u"İ"_s << QStringList{u"İstanbul guide"_s};
    QTest::newRow("dotted capital I in a word") << u"İSTAN"_s << QStringList{u"İstanbul guide"_s};
    QTest::newRow("sharp s is not ss") << u"ß"_s << QStringList{u"Straße und Weg"_s};
    // The first hit comes from its address, which ends in "strasse"; its title, spelled with ß,
    // does not match.
    QTest::newRow("ss is not sharp s") << u"STRASSE"_s
                                       << QStringList{u"Straße und Weg"_s, u"STRASSE GROSS"_s};
    QTest::newRow("Greek capitals") << u"σίσυφ"_s << QStringList{u"ΣΊΣΥΦΟΣ"_s};
    QTest::newRow("Cyrillic") << u"привет мир"_s << QStringList{u"Привет МИР"_s};
    QTest::newRow("short Cyrillic") << u"ИР"_s << QStringList{u"Привет МИР"_s};
    // Read as a wildcard, the percent sign would let "100 pure" match as well.
    QTest::newRow("percent is literal") << u"0% p"_s << QStringList{u"100% pure"_s};
    QTest::newRow("lone percent") << u"%"_s << QStringList{u"100% pure"_s};
    // As a single-character wildcard, the underscore would also find aXb, the address of "snake
    // two".
    QTest::newRow("underscore is literal") << u"a_b"_s << QStringList{u"snake"_s};
    QTest::newRow("double quotes") << u"\"HI\""_s << QStringList{u"say \"hi\" now"_s};
    // NEAR, AND, the brackets and the star all have a meaning in full-text queries; here they must
    // match as plain characters, apart from letter case.
    QTest::newRow("query syntax is literal") << u"near(a b) and c*"_s << QStringList{u"NEAR(a b) AND c*"_s};
    QTest::newRow("leading space is kept") << u" foo"_s << QStringList{u"x foo"_s};
    // The emoji takes two UTF-16 units but is one character, so this input has a length of three
    // units and yet only two characters, too few for a trigram.
    QTest::newRow("astral character counts once") << u"😀A"_s << QStringList{u"emoji 😀a"_s};
    QTest::newRow("address matches") << u"NOPERCENT.EX"_s << QStringList{u"100 pure"_s};
    QTest::newRow("nothing matches") << u"zzzq"_s << QStringList{};
    QTest::newRow("short, nothing matches") << u"qz"_s << QStringList{};
}

void DatabaseTest::searchFoldsCaseAndTakesInputLiterally()
{
    QFETCH(QString, input);
    QFETCH(QStringList, expected);
    seedSearchData();
    QCOMPARE(titlesOf(await(m_db->searchHistory(input))), expected);
}

void DatabaseTest::searchAgreesWithPlainSubstringTest()
{
    // Random substrings (in random letter case) of random mixed-script text,
    // plus random strings, compared with a brute-force lower-case test.
    static const QStringList words{u"Wetter"_s, u"ÄPFEL"_s, u"σίσυφος"_s, u"МИР"_s, u"東京"_s, u"straße"_s,
                                   u"İzmir"_s, u"news"_s, u"a_b"_s, u"50%"_s, u"\"q\""_s, u" "_s, u"/"_s,
                                   u"Kernel"_s, u"release"_s, u"😀"_s, u"Ωmega"_s};
    // A fixed seed repeats the same texts and inputs on each run of a build, so a failing round
    // can be reproduced.
    QRandomGenerator random(20240517);
    auto phrase = [&](int count) {
        QString text;
        // bounded(3) is non-zero two times out of three, so some words run together and matches
        // can cross word borders.
        for (int i = 0; i < count; ++i)
            text += words.at(random.bounded(words.size())) + (random.bounded(3) ? u" "_s : u""_s);
        return text;
    };
    QList<HistoryItem> items;
    QDateTime when = berlin(2024, 2, 1, 9, 0);
    for (int i = 0; i < 300; ++i) {
        items.append(await(m_db->putHistoryItem(
            visit(phrase(1 + random.bounded(5)), u"https://h.example/"_s + phrase(random.bounded(3)), when))));
        when = when.addSecs(37);
    }

    // Plain reference search: it walks the visits in stored order, tests title and address
    // separately and stops at six, the number searchHistory returns when no limit is given. Both
    // order and cut-off must therefore agree.
    auto oracle = [&](const QString &input) {
        QStringList found;
        const QString needle = input.toLower();
        for (const HistoryItem &item : items) {
            if (item.title.toLower().contains(needle) || item.url.toLower().contains(needle))
                found.append(item.title);
            if (found.size() == 6)
                break;
        }
        return found;
    };
    auto randomCase = [&](QString text) {
        return random.bounded(2) ? text.toUpper() : text;
    };

    for (int round = 0; round < 400; ++round) {
        QString input;
        // Rounds 3, 7, 11 and so on use freshly built text that may match nothing; the other three
        // in four cut a piece out of a stored title or address.
        if (round % 4 == 3) {
            input = phrase(1 + random.bounded(2)).left(1 + random.bounded(8));
        } else {
            const HistoryItem &source = items.at(random.bounded(items.size()));
            const QString text = random.bounded(2) ? source.title : source.url;
            // bounded() needs a positive limit, and the text is never empty: a title has at least
            // one word and an address has its fixed prefix.
            const int from = random.bounded(text.size());
            // Upper-casing can break the match with the source, since ß becomes SS and lowers to
            // ss. That is why the expected list comes from the reference search and does not
            // assume a hit.
            input = randomCase(text.mid(from, 1 + random.bounded(10)));
        }
        // A cut through a surrogate pair is not text anyone types.
        if (!input.isEmpty() && (input.front().isLowSurrogate() || input.back().isHighSurrogate()))
            continue;
        QCOMPARE(titlesOf(await(m_db->searchHistory(input))), oracle(input));
    }
}

void DatabaseTest::searchOfCommonRunsIsExact()
{
    // Thousands of titles built from a handful of words, so every
    // three-letter run of the inputs is common and the runs co-occur in many
    // records that do not contain the input itself.
    static const QStringList words{u"the"_s, u"then"_s, u"there"_s, u"here"_s, u"her"_s, u"he"_s};
    QRandomGenerator random(7);
    const QDateTime when = berlin(2024, 3, 1, 8, 0);
    // All handed to the worker at once (it writes them in order); waiting
    // for each in turn would cost a wait's turn per record.
    QList<QFuture<HistoryItem>> puts;
    for (int i = 0; i < 3000; ++i) {
        QString title;
        // Four words, each followed by a space, so inputs that span several words and spaces can
        // occur inside a title.
        for (int w = 0; w < 4; ++w)
            title += words.at(random.bounded(words.size())) + u' ';
        // True for i = 500, 1497 and 2494, so three visits among the 3000 carry the long sentence
        // that one of the inputs below spells out in capitals.
        if (i % 997 == 500)
            title = u"and the the the end of here and there"_s;
        puts.append(m_db->putHistoryItem(visit(title, u"https://t.example/"_s + QString::number(i), when)));
    }
    // Collected in the order the writes were queued, so the list is in id order and can serve as
    // the expected order below.
    QList<HistoryItem> items;
    for (const QFuture<HistoryItem> &put : std::as_const(puts))
        items.append(await(put));
    // Long inputs too, which the index narrows by a few short runs of them.
    for (const QString &input :
         {u"the the the"_s, u"THE THE T"_s, u"here here here here"_s, u"then then"_s, u"he he he he"_s, u"e the th"_s,
          u"THE THE THE END OF HERE AND THERE"_s, u"there then here the then there"_s, u"here the then there her"_s}) {
        // Only titles are tested, as the addresses hold nothing but a fixed host and a number and
        // contain none of the inputs.
        QList<qint64> expected;
        for (const HistoryItem &item : std::as_const(items)) {
            if (item.title.contains(input, Qt::CaseInsensitive))
                expected.append(item.id);
        }
        QList<qint64> found;
        for (const HistoryItem &item : await(m_db->searchHistory(input)))
            found.append(item.id);
        // mid() accepts a list shorter than six, which rare inputs such as the long sentence with
        // its three hits need.
        QCOMPARE(found, expected.mid(0, 6));
        // The history panel's order: the visits share one time, so newest
        // id first.
        QList<qint64> panel;
        // The limit is far above the 3000 stored visits, so this returns the complete set of
        // matches and not just the first six.
        for (const HistoryItem &item : await(m_db->filteredHistoryPage(input, std::nullopt, 100000)))
            panel.append(item.id);
        // Reversed only now, because the comparison with searchHistory above needs the oldest id
        // first.
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(panel, expected);
    }
}

void DatabaseTest::searchLimitsAndOrders_data()
{
    QTest::addColumn<QString>("input");
    // The three inputs differ in length because three or more characters can use the trigram index
    // while shorter ones cannot. Each occurs in the "match #" titles and in none of the other
    // titles or addresses.
    QTest::newRow("trigram input") << u"MATCH"_s;
    QTest::newRow("two characters") << u"Ch"_s;
    QTest::newRow("one character") << u"#"_s;
}

void DatabaseTest::searchLimitsAndOrders()
{
    QFETCH(QString, input);
    // Ten matching visits whose visit times run backwards, between others.
    QDateTime when = berlin(2024, 6, 1, 12, 0);
    QList<qint64> matching;
    for (int i = 0; i < 20; ++i) {
        // Even numbers match, which gives ten hits at ids 1, 3, 5 up to 19, each visit one minute
        // older than the one stored before it.
        const bool match = i % 2 == 0;
        const HistoryItem stored = await(m_db->putHistoryItem(
            visit(match ? u"match #"_s + QString::number(i) : u"other "_s + QString::number(i),
                  u"https://example.org/"_s + QString::number(i), when.addSecs(-60 * i))));
        if (match)
            matching.append(stored.id);
    }
    const QList<HistoryItem> found = await(m_db->searchHistory(input));
    QList<qint64> ids;
    for (const HistoryItem &item : found)
        ids.append(item.id);
    // Expects ids 1, 3, 5, 7, 9, 11. Here the oldest id is the newest visit, while in the seeded
    // search data it is the oldest visit; one rule that satisfies both is ascending id.
    QCOMPARE(ids, matching.first(6));
    QCOMPARE(await(m_db->searchHistory(input, 2)).size(), 2);
}

void DatabaseTest::latestHistoryIsNewestFive()
{
    // With nothing stored the result is an empty list, not a failure.
    QVERIFY(await(m_db->latestHistory(5)).isEmpty());
    const QDateTime base = berlin(2024, 6, 1, 12, 0);
    // Visit times in scrambled order relative to ids.
    const QList<int> minutes{5, 1, 9, 3, 7, 2, 8};
    for (int minute : minutes)
        await(m_db->putHistoryItem(visit(QString::number(minute), u"https://e.example/"_s, base.addSecs(60 * minute))));
    // Seven visits are stored, so the limit drops the two oldest, those at minutes 2 and 1.
    QCOMPARE(titlesOf(await(m_db->latestHistory(5))),
             (QStringList{u"9"_s, u"8"_s, u"7"_s, u"5"_s, u"3"_s}));
}

void DatabaseTest::fullReadsAndPages()
{
    const QDateTime base = berlin(2024, 6, 1, 12, 0);
    // The minute is (i * 7) % 25, giving 0, 7, 14, 21, 3 and so on. As 7 and 25 share no factor,
    // each minute from 0 to 24 occurs once, so the order is scrambled but has no ties.
    for (int i = 0; i < 25; ++i)
        await(m_db->putHistoryItem(visit(QString::number(i), u"https://e.example/"_s, base.addSecs((i * 7) % 25 * 60))));
    const QList<HistoryItem> all = await(m_db->allHistory());
    QCOMPARE(all.size(), 25);
    for (int i = 1; i < all.size(); ++i)
        QVERIFY(all.at(i - 1).visitTime >= all.at(i).visitTime);
    QList<HistoryItem> paged;
    // Offsets 0, 10 and 20 give pages of 10, 10 and 5. Joined, they must equal the full list, so
    // no visit may be skipped or repeated at a page border.
    for (int offset = 0; offset < 30; offset += 10)
        paged += await(m_db->historyPage(offset, 10));
    QCOMPARE(paged, all);

    for (int i = 0; i < 3; ++i)
        await(m_db->putBookmark(bookmark(QString::number(i), u"https://b.example/"_s + QString::number(i))));
    QCOMPARE(await(m_db->allBookmarks()).size(), 3);
    QCOMPARE(await(m_db->allBookmarks()).at(2).title, u"2"_s);

    for (int i = 0; i < 3; ++i) {
        DownloadItem d;
        d.uuid = newUuid();
        d.fileName = QString::number(i);
        // Start times are 0, 3600 and 120 seconds after the base for downloads 0, 1 and 2, so
        // newest first is 1, 2, 0.
        d.startTime = base.addSecs(i == 1 ? 3600 : i * 60);
        await(m_db->putDownloadItem(d));
    }
    QStringList names;
    for (const DownloadItem &d : await(m_db->allDownloads()))
        names.append(d.fileName);
    QCOMPARE(names, (QStringList{u"1"_s, u"2"_s, u"0"_s}));
}

void DatabaseTest::clearHistoryEmptiesEverythingItIndexes()
{
    seedSearchData();
    await(m_db->putBookmark(bookmark(u"kept"_s, u"https://kept.example/"_s)));
    await(m_db->clearHistory());
    QVERIFY(await(m_db->allHistory()).isEmpty());
    QVERIFY(await(m_db->searchHistory(u"ärger"_s)).isEmpty());
    // A single character is tried besides the longer word, so that input too short for a trigram
    // is covered after the clearing as well.
    QVERIFY(await(m_db->searchHistory(u"%"_s)).isEmpty());
    // Looks at the side table directly, since leftovers there would not have to show up in a
    // search.
    QCOMPARE(rawQuery(m_file, "SELECT count(*) FROM HistoryItemFolded"), u"0"_s);
    QCOMPARE(rawQuery(m_file, "INSERT INTO HistoryItemSearch(HistoryItemSearch) VALUES('integrity-check')"),
             u"<no row>"_s);
    // Clearing history must leave the other collections alone.
    QCOMPARE(await(m_db->allBookmarks()).size(), 1);

    await(m_db->putHistoryItem(visit(u"Ärger again"_s, u"https://again.example/"_s, QDateTime::currentDateTime())));
    QCOMPARE(titlesOf(await(m_db->searchHistory(u"ärger"_s))), QStringList{u"Ärger again"_s});
}

void DatabaseTest::clearedHistoryIsGoneFromTheFiles_data()
{
    QTest::addColumn<int>("visits");
    QTest::addColumn<bool>("closedBefore"); // the log was checkpointed into the file before the clearing
    QTest::newRow("a few visits, still in the log") << 5 << false;
    QTest::newRow("a few visits, in the file") << 5 << true;
    // Enough records to fill many pages, so the overwriting has to reach well beyond a page or
    // two.
    QTest::newRow("many visits over many pages") << 3000 << true;
}

// After clearing, neither the database file nor its log holds any of the
// addresses or titles: freed pages are overwritten and the log is emptied.
void DatabaseTest::clearedHistoryIsGoneFromTheFiles()
{
    QFETCH(int, visits);
    QFETCH(bool, closedBefore);
    const QDateTime now = QDateTime::currentDateTime();
    QList<QFuture<HistoryItem>> puts;
    for (int i = 0; i < visits; ++i)
        puts.append(m_db->putHistoryItem(
            visit(u"Unmistakable title %1"_s.arg(i), u"https://cleared-site-%1.example/page"_s.arg(i), now)));
    // All writes must have finished before the database is closed or the files are read.
    for (const QFuture<HistoryItem> &put : std::as_const(puts))
        await(put);
    if (closedBefore) {
        m_db.reset();
        m_db = std::make_unique<Database>();
        await(m_db->open(m_dir->path()));
    }
    // Reads the raw bytes of the main file, the write-ahead log and the rollback journal, skipping
    // those that do not exist, and counts both markers. The address marker is all lower case, so a
    // lower-cased copy of an address is counted too.
    const auto traces = [this] {
        QByteArray bytes;
        for (const QString &path : QStringList{m_file, m_file + u"-wal"_s, m_file + u"-journal"_s}) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll();
        }
        return bytes.count("cleared-site-") + bytes.count("Unmistakable title");
    };
    // Without this check a zero afterwards would prove nothing, as it could just as well come from
    // a wrong path or a marker that never matches.
    QVERIFY(traces() > 0);
    await(m_db->clearHistory());
    QCOMPARE(traces(), 0);
    // Still a working database afterwards.
    await(m_db->putHistoryItem(visit(u"After"_s, u"https://after.example/"_s, now)));
    QCOMPARE(await(m_db->allHistory()).size(), 1);
}

void DatabaseTest::bookmarkLookupAndDelete()
{
    // Two bookmarks share this address, and its capital P lets the lookup below show that letter
    // case counts.
    const QString url = u"https://same.example/Page"_s;
    const Bookmark first = await(m_db->putBookmark(bookmark(u"first"_s, url)));
    const Bookmark second = await(m_db->putBookmark(bookmark(u"second"_s, url)));
    await(m_db->putBookmark(bookmark(u"other"_s, u"https://other.example/"_s)));

    // Of several bookmarks with the same address the one stored first is returned; the second
    // surfaces once the first has been deleted.
    QCOMPARE(await(m_db->findBookmarkByUrl(url)), std::optional<Bookmark>(first));
    QCOMPARE(await(m_db->findBookmarkByUrl(u"https://same.example/page"_s)), std::nullopt);

    QVERIFY(await(m_db->deleteBookmark(first.id)));
    // Deleting an id that is already gone reports false and does not fail.
    QVERIFY(!await(m_db->deleteBookmark(first.id)));
    QCOMPARE(await(m_db->findBookmarkByUrl(url)), std::optional<Bookmark>(second));
    QVERIFY(await(m_db->deleteBookmark(second.id)));
    QCOMPARE(await(m_db->findBookmarkByUrl(url)), std::nullopt);
    QCOMPARE(await(m_db->allBookmarks()).size(), 1);
}

void DatabaseTest::refusedRecordChangesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("history without visit time") << u"history"_s;
    QTest::newRow("bookmark without creation time") << u"bookmark"_s;
    QTest::newRow("download with invalid end time") << u"download"_s;
}

// Stores one good record of each kind, then offers a bad one that clashes with it. Since a clash
// normally removes the old record, the refusal must leave that removal undone too. The closing
// write expects the very next bookmark id, so a refusal uses up none.
void DatabaseTest::refusedRecordChangesNothing()
{
    QFETCH(QString, kind);
    const HistoryItem kept = await(m_db->putHistoryItem(
        visit(u"kept visit"_s, u"https://kept.example/"_s, QDateTime::currentDateTime())));
    const Bookmark keptBookmark = await(m_db->putBookmark(bookmark(u"kept"_s, u"https://kept.example/"_s)));
    DownloadItem keptDownload;
    keptDownload.uuid = newUuid();
    keptDownload.startTime = QDateTime::currentDateTime();
    keptDownload = await(m_db->putDownloadItem(keptDownload));

    // Each bad record reuses the uuid of a stored one: the refusal must not
    // have removed it.
    std::optional<DatabaseError> error;
    if (kind == u"history") {
        // A default-constructed date-time is invalid, which is what the refusal is about.
        HistoryItem bad = visit(u"bad"_s, u"https://bad.example/"_s, QDateTime());
        bad.uuid = kept.uuid;
        error = failureOf(m_db->putHistoryItem(bad));
    } else if (kind == u"bookmark") {
        Bookmark bad = bookmark(u"bad"_s, u"https://bad.example/"_s);
        bad.uuid = keptBookmark.uuid;
        bad.createdAt = QDateTime();
        error = failureOf(m_db->putBookmark(bad));
    } else {
        DownloadItem bad = keptDownload;
        // With the stored id kept, this would be an update of that record; resetting it makes the
        // uuid the point of conflict, as in the other two branches.
        bad.id = autoIncrementId;
        // The field is now present but holds an invalid time. That differs from an absent end
        // time, which is allowed and is what the kept download has.
        bad.endTime = QDateTime();
        error = failureOf(m_db->putDownloadItem(bad));
    }
    QVERIFY(error.has_value());
    QCOMPARE(error->kind(), DatabaseError::Kind::InvalidRecord);
    QVERIFY2(QString::fromUtf8(error->what()).contains(u"must be a valid date-time"_s), error->what());

    // Whole records are compared, so a partly overwritten one would be noticed as well as a
    // missing one.
    QCOMPARE(await(m_db->allHistory()), QList<HistoryItem>{kept});
    QCOMPARE(titlesOf(await(m_db->searchHistory(u"kept"_s))), QStringList{u"kept visit"_s});
    QCOMPARE(await(m_db->allBookmarks()), QList<Bookmark>{keptBookmark});
    QCOMPARE(await(m_db->allDownloads()), QList<DownloadItem>{keptDownload});
    // The database still takes writes after a refusal.
    QCOMPARE(await(m_db->putBookmark(bookmark(u"next"_s, u"https://n.example/"_s))).id, keptBookmark.id + 1);
}

void DatabaseTest::tabsAndSettingsRoundTrip()
{
    BrowserTab tab;
    tab.uuid = newUuid();
    tab.title = u"Tab"_s;
    tab.url = u"https://tab.example/"_s;
    tab.position = 3;
    tab.isPinned = true;
    tab.workspaceUuid = newUuid();
    // The returned copy carries the assigned id, so the list read back can be compared with it
    // field for field.
    const BrowserTab storedTab = await(m_db->putBrowserTab(tab));
    QCOMPARE(await(m_db->allBrowserTabs()), QList<BrowserTab>{storedTab});

    BrowserSetting setting;
    setting.key = u"theme"_s;
    setting.value = u"dark"_s;
    await(m_db->putBrowserSetting(setting));
    setting.value = u"neon"_s;
    // The same key with a new value replaces the first record. The lookup has to return this
    // second one, id included, and the collection must still hold a single entry.
    const BrowserSetting replaced = await(m_db->putBrowserSetting(setting));
    QCOMPARE(await(m_db->findBrowserSetting(u"theme"_s)), std::optional<BrowserSetting>(replaced));
    // Setting keys are case-sensitive, so "Theme" finds nothing.
    QCOMPARE(await(m_db->findBrowserSetting(u"Theme"_s)), std::nullopt);
    QCOMPARE(await(m_db->allBrowserSettings()).size(), 1);
}

// The moc include after this line is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the meta-object code would be missing at link time.
NUVRELA_STORAGE_TEST_MAIN(DatabaseTest)
#include "tst_database.moc"
