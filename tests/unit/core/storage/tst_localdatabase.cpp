/*
 * Tests the process-wide database behind LocalDatabase: opening it, refusing a second open,
 * recovering from damaged files and delivering results through futures. A typical test makes a
 * temporary folder, awaits initialize on it and works through LocalDatabase::db(), then checks the
 * OpenReport and the stored rows. The helpers go around that interface, reading or damaging the
 * file with plain SQLite connections and QFile, so the checks do not rest on the code under test
 * alone. Because the database is shared by the whole process, cleanup has to reset it before the
 * next test can initialize its own.
 */
#include "DatabaseError.h"
#include "LocalDatabase.h"
#include "SqliteConnection.h"
#include "StorageTestSupport.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace nuvrela;
using namespace nuvrela::test;

namespace {

// Reads the first column of a query as text over its own read-only connection, which works while
// LocalDatabase has the file open too. A failed open or prepare gives an empty list, so comparing
// with a non-empty list also catches those failures.
QStringList rawColumn(const QString &file, const char *sql)
{
    QStringList values;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW)
                values.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
        }
        // Finalizing a null statement does nothing, so this also covers a failed prepare.
        sqlite3_finalize(stmt);
    }
    // Outside the if because sqlite3_open_v2 usually hands out a handle even when it fails, and
    // that handle must be closed as well.
    sqlite3_close(db);
    return values;
}

// A file that cannot be opened reads as empty. Comparing the result with non-empty content
// therefore also proves that the file exists.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns void because QVERIFY and QCOMPARE leave the function with a plain return when they fail;
// damageTables is void for the same reason.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Overwrites the first page of each named table with garbage, as a bad sector
// or a torn copy would. The file must not be open.
void damageTables(const QString &file, const QStringList &tables)
{
    sqlite3 *db = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    // Gives -1 when the statement fails or finds no row, so a misspelt table name is stopped by
    // the root page check below.
    const auto number = [db](const QByteArray &sql) {
        sqlite3_stmt *stmt = nullptr;
        qint64 value = -1;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        return value;
    };
    const qint64 pageSize = number("PRAGMA page_size");
    QList<qint64> roots;
    for (const QString &table : tables)
        roots.append(number("SELECT rootpage FROM sqlite_master WHERE name = '" + table.toUtf8() + "'"));
    // The connection must be gone before the raw writes. If it is the last one on a WAL database,
    // closing it also copies the log into the main file, so no newer page in the log can hide the
    // garbage.
    sqlite3_close(db);
    QFile raw(file);
    QVERIFY(raw.open(QIODevice::ReadWrite));
    for (const qint64 root : std::as_const(roots)) {
        // Page 1 holds the schema, and overwriting it would ruin the whole file instead of one
        // table. Virtual tables have root page 0, so they cannot be named here; their backing
        // tables can.
        QVERIFY2(root > 1, "the table has a page of its own");
        QByteArray garbage(pageSize, '\0');
        // A fixed pattern makes failures repeatable. Values stay within 0 to 250: byte 0 is 13,
        // byte 1 is (7919 + 13) % 251 = 151.
        for (int i = 0; i < garbage.size(); ++i)
            garbage[i] = char((i * 7919 + 13) % 251);
        // SQLite numbers pages from 1, so with 4096-byte pages root page 3 starts at byte 8192.
        QVERIFY(raw.seek((root - 1) * pageSize));
        QCOMPARE(raw.write(garbage), pageSize);
    }
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table of rows for the
// test of the same name. Q_OBJECT in a .cpp file is why the generated moc file is included at the
// end.
class LocalDatabaseTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, also after one that failed.
    void cleanup();

    void dbBeforeInitializeFails();
    void initializeCreatesReadableFile();
    void secondInitializeFailsAndKeepsTheFirst();
    void damagedFileIsMovedAsideAndKept_data();
    void damagedFileIsMovedAsideAndKept();
    void damagedTablesAtOpen_data();
    void damagedTablesAtOpen();
    void emptyFileIsAFreshDatabase();
    void folderThatCannotBeCreatedFails();
    void resultsReachLiveReceiversOnly();
    void failuresReachOnFailed();
};

void LocalDatabaseTest::cleanup()
{
    LocalDatabase::resetForTesting();
}

void LocalDatabaseTest::dbBeforeInitializeFails()
{
    QVERIFY(!LocalDatabase::isInitialized());
    try {
        LocalDatabase::db();
        QFAIL("db() returned before initialize()");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.kind(), DatabaseError::Kind::NotInitialized);
        QVERIFY2(error.message().contains(u"not been initialized"_s), error.what());
    }
}

void LocalDatabaseTest::initializeCreatesReadableFile()
{
    QTemporaryDir dir;
    // Neither profile nor nested exists yet, so initialize has to create both levels.
    const QString folder = dir.path() + u"/profile/nested"_s;
    const OpenReport report = await(LocalDatabase::initialize(folder));
    QCOMPARE(report.databaseFile, folder + u"/default.sqlite"_s);
    QVERIFY(report.keptCorruptFile.isEmpty());
    QVERIFY(QFile::exists(report.databaseFile));
    await(LocalDatabase::db().putHistoryItem(visit(u"T"_s, u"https://t.example/"_s, QDateTime::currentDateTime())));

    // Tables in the documented order, named after the records, with
    // columns named after the fields.
    const QStringList tables = rawColumn(report.databaseFile,
                                         "SELECT name FROM sqlite_schema WHERE type = 'table' AND name IN "
                                         "('Bookmark','BrowserSetting','BrowserTab','DownloadItem','HistoryItem') "
                                         "ORDER BY rowid");
    QCOMPARE(tables, (QStringList{u"Bookmark"_s, u"BrowserSetting"_s, u"BrowserTab"_s, u"DownloadItem"_s,
                                  u"HistoryItem"_s}));
    QCOMPARE(rawColumn(report.databaseFile, "SELECT name FROM pragma_table_info('HistoryItem')"),
             (QStringList{u"id"_s, u"uuid"_s, u"title"_s, u"url"_s, u"visitTime"_s, u"domain"_s, u"visitCount"_s,
                          u"isSynced"_s}));
    QCOMPARE(rawColumn(report.databaseFile, "SELECT name FROM pragma_table_info('BrowserSetting')"),
             (QStringList{u"id"_s, u"key"_s, u"value"_s}));
    // WAL mode is recorded in the file itself, which is why a separate connection can see it.
    QCOMPARE(rawColumn(report.databaseFile, "PRAGMA journal_mode"), QStringList{u"wal"_s});
    QCOMPARE(rawColumn(report.databaseFile, "SELECT title FROM HistoryItem"), QStringList{u"T"_s});
}

void LocalDatabaseTest::secondInitializeFailsAndKeepsTheFirst()
{
    QTemporaryDir first;
    QTemporaryDir second;
    // A second call while the first is still opening is refused too.
    QFuture<OpenReport> opening = LocalDatabase::initialize(first.path());
    std::optional<DatabaseError> early = failureOf(LocalDatabase::initialize(second.path()));
    // Awaited before the checks, so that a failing check cannot end the test while the first open
    // is still running.
    await(opening);
    QVERIFY(early.has_value());
    QCOMPARE(early->kind(), DatabaseError::Kind::AlreadyInitialized);

    const Bookmark stored = await(LocalDatabase::db().putBookmark(bookmark(u"B"_s, u"https://b.example/"_s)));
    std::optional<DatabaseError> late = failureOf(LocalDatabase::initialize(second.path()));
    QVERIFY(late.has_value());
    QCOMPARE(late->kind(), DatabaseError::Kind::AlreadyInitialized);
    // The refused call must leave no trace in the other folder, and the first database must go on
    // answering with its own data.
    QVERIFY(!QFile::exists(second.path() + u"/default.sqlite"_s));
    QCOMPARE(await(LocalDatabase::db().allBookmarks()), QList<Bookmark>{stored});
}

void LocalDatabaseTest::damagedFileIsMovedAsideAndKept_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("walContent");

    QByteArray garbage(16384, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919 + 13) % 251);
    // The length 16 takes in the terminating zero, which belongs to SQLite's magic string. Only
    // that string is right; the header fields after it are garbage too.
    QByteArray badPages = QByteArray("SQLite format 3", 16) + garbage;
    // An empty second value means that the test writes no -wal file.
    QTest::newRow("not a database") << garbage << QByteArray();
    QTest::newRow("valid header, damaged pages") << badPages << QByteArray();
    QTest::newRow("not a database, with a write-ahead log") << garbage << QByteArray(4096, 'w');
    QTest::newRow("damaged pages, with a write-ahead log") << badPages << QByteArray(4096, 'w');
}

void LocalDatabaseTest::damagedFileIsMovedAsideAndKept()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, walContent);
    QTemporaryDir dir;
    const QString file = dir.path() + u"/default.sqlite"_s;
    writeFile(file, content);
    if (!walContent.isEmpty())
        writeFile(file + u"-wal"_s, walContent);

    const OpenReport report = await(LocalDatabase::initialize(dir.path()));
    QVERIFY(!report.keptCorruptFile.isEmpty());
    QVERIFY2(QFileInfo(report.keptCorruptFile).fileName().startsWith(u"default.sqlite.corrupt-"_s),
             qPrintable(report.keptCorruptFile));
    QCOMPARE(QFileInfo(report.keptCorruptFile).dir(), QDir(dir.path()));
    // The kept file must match byte for byte: opening may rename it but not write to it. A log
    // beside it has to move along under the matching name, as SQLite pairs the two by name.
    QCOMPARE(readAll(report.keptCorruptFile), content);
    if (!walContent.isEmpty())
        QCOMPARE(readAll(report.keptCorruptFile + u"-wal"_s), walContent);

    // A fresh, working database took its place.
    QVERIFY(await(LocalDatabase::db().allHistory()).isEmpty());
    await(LocalDatabase::db().putHistoryItem(visit(u"T"_s, u"https://t.example/"_s, QDateTime::currentDateTime())));
    QCOMPARE(await(LocalDatabase::db().searchHistory(u"t.ex"_s)).size(), 1);
    QCOMPARE(rawColumn(file, "PRAGMA integrity_check"), QStringList{u"ok"_s});

    // A second damaged file on the same second does not overwrite the first.
    LocalDatabase::resetForTesting();
    writeFile(file, content);
    // Logs left from the fresh database do not belong to the damaged content just written, and
    // would make this a different case.
    QFile::remove(file + u"-wal"_s);
    QFile::remove(file + u"-shm"_s);
    const OpenReport again = await(LocalDatabase::initialize(dir.path()));
    QVERIFY(!again.keptCorruptFile.isEmpty());
    QVERIFY(again.keptCorruptFile != report.keptCorruptFile);
    QCOMPARE(readAll(report.keptCorruptFile), content);
    QCOMPARE(readAll(again.keptCorruptFile), content);
}

void LocalDatabaseTest::damagedTablesAtOpen_data()
{
    QTest::addColumn<QStringList>("damaged");
    QTest::addColumn<bool>("movedAside");
    // These rows name tables whose content can be derived again from HistoryItem, so the file is
    // expected to stay in place; the last row damages the source itself.
    QTest::newRow("search tables") << QStringList{u"HistoryItemFolded"_s, u"HistoryItemSearch_data"_s} << false;
    QTest::newRow("short-run tables") << QStringList{u"HistoryItemShortGram"_s, u"HistoryItemGramCount"_s}
                                      << false;
    QTest::newRow("visit time ceilings") << QStringList{u"HistoryItemTimeCeiling"_s} << false;
    QTest::newRow("history records") << QStringList{u"HistoryItem"_s} << true;
}

// Damage in the search tables, which only mirror the history, is repaired by
// building them again: bookmarks, history and the rest stay where they are. Damage
// in the records themselves still sets the whole file aside, untouched.
void LocalDatabaseTest::damagedTablesAtOpen()
{
    QFETCH(QStringList, damaged);
    QFETCH(bool, movedAside);
    QTemporaryDir dir;
    const QString file = dir.path() + u"/default.sqlite"_s;
    await(LocalDatabase::initialize(dir.path()));
    const QDateTime now = QDateTime::currentDateTime();
    // Gives site0 to site39, which the search counts further down depend on.
    for (int i = 0; i < 40; ++i)
        await(LocalDatabase::db().putHistoryItem(
            visit(u"Page %1"_s.arg(i), u"https://site%1.example/"_s.arg(i), now.addSecs(i))));
    Bookmark bookmark;
    bookmark.uuid = newUuid();
    bookmark.title = u"Kept"_s;
    bookmark.url = u"https://kept.example/"_s;
    bookmark.createdAt = now;
    await(LocalDatabase::db().putBookmark(bookmark));
    // The database has to be released before damageTables writes to its file directly.
    LocalDatabase::resetForTesting();

    damageTables(file, damaged);
    // Taken after the damage and before the next open, to show later that the kept file was not
    // altered by the attempt to open it.
    const QByteArray damagedBytes = readAll(file);
    const OpenReport report = await(LocalDatabase::initialize(dir.path()));
    const QStringList aside = QDir(dir.path()).entryList({u"*.corrupt-*"_s}, QDir::Files);
    if (movedAside) {
        QVERIFY(!report.keptCorruptFile.isEmpty());
        QVERIFY(!report.rebuiltSearchIndex);
        QCOMPARE(readAll(report.keptCorruptFile), damagedBytes);
        QVERIFY(await(LocalDatabase::db().allHistory()).isEmpty());
        // The remaining checks expect the old records, which a fresh database does not have.
        return;
    }
    QVERIFY2(report.keptCorruptFile.isEmpty(), qPrintable(report.keptCorruptFile));
    QVERIFY(report.rebuiltSearchIndex);
    // Looks at the folder itself, so a file set aside but not reported is noticed too.
    QVERIFY2(aside.isEmpty(), qPrintable(aside.join(u", "_s)));
    QCOMPARE(await(LocalDatabase::db().allHistory()).size(), 40);
    const QList<Bookmark> bookmarks = await(LocalDatabase::db().allBookmarks());
    QCOMPARE(bookmarks.size(), 1);
    QCOMPARE(bookmarks.constFirst().url, u"https://kept.example/"_s);
    // The index answers again, from the rebuilt tables.
    QCOMPARE(await(LocalDatabase::db().searchHistory(u"SITE3"_s, 20)).size(), 11);
    // The 11 matches are site3 and site30 to site39. Hosts such as site13 contain e1, not e3, and
    // titles such as Page 3 have a space before the number. The upper-case query shows that case
    // is ignored, the two-character one that short text is found too.
    QCOMPARE(await(LocalDatabase::db().searchHistory(u"e3"_s, 20)).size(), 11);
    QCOMPARE(await(LocalDatabase::db().filteredHistoryPage(u"SITE3"_s, std::nullopt, 60)).size(), 11);
    // Rebuilding must also leave the index able to take new rows, not just answer for old ones.
    await(LocalDatabase::db().putHistoryItem(visit(u"New"_s, u"https://new.example/"_s, now)));
    QCOMPARE(await(LocalDatabase::db().searchHistory(u"new.ex"_s)).size(), 1);
    // A sound file gives the single row ok; otherwise the rows describe the problems.
    QCOMPARE(rawColumn(file, "PRAGMA integrity_check"), QStringList{u"ok"_s});
}

void LocalDatabaseTest::emptyFileIsAFreshDatabase()
{
    QTemporaryDir dir;
    // SQLite treats a file of zero length as a valid empty database, so it must not be set aside
    // as damaged.
    writeFile(dir.path() + u"/default.sqlite"_s, QByteArray());
    const OpenReport report = await(LocalDatabase::initialize(dir.path()));
    QVERIFY(report.keptCorruptFile.isEmpty());
    QCOMPARE(await(LocalDatabase::db().putBookmark(bookmark(u"B"_s, u"https://b.example/"_s))).id, 1);
}

void LocalDatabaseTest::folderThatCannotBeCreatedFails()
{
    // A folder below a regular file cannot be made, not even by root.
    QTemporaryDir dir;
    writeFile(dir.path() + u"/afile"_s, "x");
    const QString folder = dir.path() + u"/afile/sub"_s;

    const std::optional<DatabaseError> error = failureOf(LocalDatabase::initialize(folder));
    QVERIFY(error.has_value());
    QCOMPARE(error->kind(), DatabaseError::Kind::CannotOpen);
    // The message has to carry both the folder and the system's reason for the failure.
    QVERIFY2(error->message().contains(folder), error->what());
    QVERIFY2(error->message().contains(u"Not a directory"_s), error->what());
    QVERIFY(!LocalDatabase::isInitialized());

    // Nothing was left half-set: a good folder still opens.
    await(LocalDatabase::initialize(dir.path() + u"/good"_s));
    QVERIFY(LocalDatabase::isInitialized());
}

void LocalDatabaseTest::resultsReachLiveReceiversOnly()
{
    QTemporaryDir dir;
    await(LocalDatabase::initialize(dir.path()));
    Database &db = LocalDatabase::db();
    await(db.putHistoryItem(visit(u"T"_s, u"https://t.example/"_s, QDateTime::currentDateTime())));

    // The worker is held on a write (another connection holds the write
    // lock) until both queries are queued and one receiver is deleted, so
    // no answer can be ready before that: an answer already there when the
    // continuation is attached would be delivered at once, while the
    // receiver still lives.
    sqlite3 *lock = nullptr;
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(SqliteConnection::fileNameIn(dir.path())).constData(), &lock,
                             SQLITE_OPEN_READWRITE, nullptr),
             SQLITE_OK);
    // IMMEDIATE takes the write lock now instead of at the first write. In WAL mode it stops other
    // writers but not readers, so a write has to hold the worker; a query would run straight
    // through.
    QCOMPARE(sqlite3_exec(lock, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    QFuture<HistoryItem> held = db.putHistoryItem(visit(u"U"_s, u"https://u.example/"_s, QDateTime::currentDateTime()));

    QObject live;
    auto *gone = new QObject;
    QThread *continuedOn = nullptr;
    // Starts at -1, which no list size can equal, so the wait below cannot pass before the
    // continuation has run.
    int liveResults = -1;
    bool goneCalled = false;
    db.latestHistory(5).then(&live, [&](const QList<HistoryItem> &items) {
        continuedOn = QThread::currentThread();
        liveResults = int(items.size());
    });
    db.latestHistory(5).then(gone, [&](const QList<HistoryItem> &) { goneCalled = true; });
    // Must come before the COMMIT that lets the worker go on; otherwise the answer could arrive
    // while the receiver still exists.
    delete gone;
    QCOMPARE(sqlite3_exec(lock, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(lock);
    await(held);

    // Both T and U are counted, because the queries were queued behind the held write. The QTRY
    // form keeps the event loop running, which the continuation needs to reach this thread.
    QTRY_COMPARE(liveResults, 2);
    // The continuation runs on the thread its receiver lives in, here the test's own, and not on
    // the worker.
    QCOMPARE(continuedOn, QThread::currentThread());
    // Let anything still queued for the deleted receiver arrive.
    await(db.latestHistory(1));
    QCoreApplication::processEvents();
    QVERIFY(!goneCalled);
}

void LocalDatabaseTest::failuresReachOnFailed()
{
    QTemporaryDir dir;
    await(LocalDatabase::initialize(dir.path()));
    QObject receiver;
    QString failure;
    bool succeeded = false;
    LocalDatabase::db()
        .putHistoryItem(visit(u"T"_s, u"https://t.example/"_s, QDateTime()))
        .then(&receiver, [&](const HistoryItem &) { succeeded = true; })
        .onFailed(&receiver, [&](const DatabaseError &error) { failure = error.message(); });
    QTRY_VERIFY(!failure.isEmpty());
    QVERIFY(!succeeded);
    // The message names the record and the field, so the caller can tell which value was refused.
    QVERIFY2(failure.contains(u"HistoryItem.visitTime"_s), qPrintable(failure));
}

NUVRELA_STORAGE_TEST_MAIN(LocalDatabaseTest)
#include "tst_localdatabase.moc"
