/*
 * Opens LocalDatabase on temporary folders and checks the files it leaves, the errors it reports
 * and the way results travel back. The database is process-wide state: initialize() opens it, db()
 * gives access, and cleanup() resets it so that the next test can open its own. Calls return
 * futures, from which await() takes the result and failureOf() the DatabaseError. Several checks
 * read the file through the SQLite C API, so they do not depend on the classes under test.
 */
#include "DatabaseError.h"
#include "LocalDatabase.h"
#include "SqliteConnection.h"
#include "StorageTestSupport.h"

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

// Returns the first column of the result rows as text. A failure to open or prepare gives an empty
// list, which the callers notice because they compare with non-empty lists. The connection is
// read-only and can work beside the open database, since write-ahead logging lets readers run next
// to a writer.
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
        // Must come before the close, because sqlite3_close() refuses a connection that still has
        // statements. A null statement is accepted.
        sqlite3_finalize(stmt);
    }
    // Outside the if because sqlite3_open_v2() usually hands out a connection even when it fails,
    // and that one has to be closed too.
    sqlite3_close(db);
    return values;
}

// An unreadable file gives empty bytes, so a comparison with non-empty content fails as it should.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// WriteOnly truncates, so an existing file is replaced entirely. QVERIFY and QCOMPARE return from
// the function they stand in, which is why this helper returns void.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class LocalDatabaseTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();

    void dbBeforeInitializeFails();
    void initializeCreatesReadableFile();
    void secondInitializeFailsAndKeepsTheFirst();
    void damagedFileIsMovedAsideAndKept_data();
    void damagedFileIsMovedAsideAndKept();
    void emptyFileIsAFreshDatabase();
    void folderThatCannotBeCreatedFails();
    void resultsReachLiveReceiversOnly();
    void failuresReachOnFailed();
};

// Qt Test calls this after every test function and data row. Without the reset the next
// initialize() would be refused as AlreadyInitialized.
void LocalDatabaseTest::cleanup()
{
    LocalDatabase::resetForTesting();
}

void LocalDatabaseTest::dbBeforeInitializeFails()
{
    QVERIFY(!LocalDatabase::isInitialized());
    try {
        LocalDatabase::db();
        // Reached when db() did not throw; QFAIL then ends the test as failed.
        QFAIL("db() returned before initialize()");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.kind(), DatabaseError::Kind::NotInitialized);
        QVERIFY2(error.message().contains(u"not been initialized"_s), error.what());
    }
}

void LocalDatabaseTest::initializeCreatesReadableFile()
{
    QTemporaryDir dir;
    // Neither profile nor nested exists yet, so initialize() has to create both levels.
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
    // WAL mode is recorded in the database file, so a new connection sees it too. That shows the
    // setting was made in the file and not just for one session.
    QCOMPARE(rawColumn(report.databaseFile, "PRAGMA journal_mode"), QStringList{u"wal"_s});
    QCOMPARE(rawColumn(report.databaseFile, "SELECT title FROM HistoryItem"), QStringList{u"T"_s});
}

void LocalDatabaseTest::secondInitializeFailsAndKeepsTheFirst()
{
    QTemporaryDir first;
    QTemporaryDir second;
    // A second call while the first is still opening is refused too.
    QFuture<OpenReport> opening = LocalDatabase::initialize(first.path());
    // The first future is deliberately not awaited yet: the refusal must hold from the moment
    // initialize() is called, not from the moment the database is open.
    std::optional<DatabaseError> early = failureOf(LocalDatabase::initialize(second.path()));
    await(opening);
    QVERIFY(early.has_value());
    QCOMPARE(early->kind(), DatabaseError::Kind::AlreadyInitialized);

    const Bookmark stored = await(LocalDatabase::db().putBookmark(bookmark(u"B"_s, u"https://b.example/"_s)));
    std::optional<DatabaseError> late = failureOf(LocalDatabase::initialize(second.path()));
    QVERIFY(late.has_value());
    QCOMPARE(late->kind(), DatabaseError::Kind::AlreadyInitialized);
    // A refused call must not leave a database in the other folder, and the bookmark stored
    // through the first one must still be there.
    QVERIFY(!QFile::exists(second.path() + u"/default.sqlite"_s));
    QCOMPARE(await(LocalDatabase::db().allBookmarks()), QList<Bookmark>{stored});
}

void LocalDatabaseTest::damagedFileIsMovedAsideAndKept_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("walContent");

    // A fixed formula gives the same bytes in every run: i = 0 gives 13, i = 1 gives 7932 % 251 =
    // 151 and i = 2 gives 15851 % 251 = 38.
    QByteArray garbage(16384, '\0');
    for (int i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919 + 13) % 251);
    // The 15 characters and their closing NUL make up the 16-byte signature of an SQLite file. The
    // signature matches, so the damage shows up in what follows it, a different path from the
    // plain garbage row.
    QByteArray badPages = QByteArray("SQLite format 3", 16) + garbage;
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
    // SQLite looks for the log under the database name plus -wal, so this one belongs to the
    // damaged file.
    if (!walContent.isEmpty())
        writeFile(file + u"-wal"_s, walContent);

    const OpenReport report = await(LocalDatabase::initialize(dir.path()));
    QVERIFY(!report.keptCorruptFile.isEmpty());
    QVERIFY2(QFileInfo(report.keptCorruptFile).fileName().startsWith(u"default.sqlite.corrupt-"_s),
             qPrintable(report.keptCorruptFile));
    QCOMPARE(QFileInfo(report.keptCorruptFile).dir(), QDir(dir.path()));
    // The damaged file must survive byte for byte. Its log has to move under the same new name,
    // which keeps the two together and the old log away from the fresh database.
    QCOMPARE(readAll(report.keptCorruptFile), content);
    if (!walContent.isEmpty())
        QCOMPARE(readAll(report.keptCorruptFile + u"-wal"_s), walContent);

    // A fresh, working database took its place.
    QVERIFY(await(LocalDatabase::db().allHistory()).isEmpty());
    await(LocalDatabase::db().putHistoryItem(visit(u"T"_s, u"https://t.example/"_s, QDateTime::currentDateTime())));
    // The search text lies inside t.example and is not a whole word or host, so a match shows that
    // parts of an address are found.
    QCOMPARE(await(LocalDatabase::db().searchHistory(u"t.ex"_s)).size(), 1);
    // Runs on the original path, where the new database must now be, through a connection of its
    // own.
    QCOMPARE(rawColumn(file, "PRAGMA integrity_check"), QStringList{u"ok"_s});

    // A second damaged file on the same second does not overwrite the first.
    LocalDatabase::resetForTesting();
    writeFile(file, content);
    // The fresh database may have left these two beside its file. They are removed so that the
    // second round meets the damaged file alone.
    QFile::remove(file + u"-wal"_s);
    QFile::remove(file + u"-shm"_s);
    const OpenReport again = await(LocalDatabase::initialize(dir.path()));
    QVERIFY(!again.keptCorruptFile.isEmpty());
    // Both rounds may fall within the same second, so the kept names must differ by more than a
    // time in seconds.
    QVERIFY(again.keptCorruptFile != report.keptCorruptFile);
    QCOMPARE(readAll(report.keptCorruptFile), content);
    QCOMPARE(readAll(again.keptCorruptFile), content);
}

void LocalDatabaseTest::emptyFileIsAFreshDatabase()
{
    QTemporaryDir dir;
    // SQLite treats a file of zero bytes as a new database, so it must not be moved aside as
    // damaged. Id 1 below shows that the bookmark table started out empty.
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
    // The message has to name the folder and the system's reason, so the user can tell which path
    // is wrong and why.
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

    QObject live;
    auto *gone = new QObject;
    QThread *continuedOn = nullptr;
    // Starts at -1, so an empty result (0) can be told from a continuation that did not run.
    int liveResults = -1;
    bool goneCalled = false;
    db.latestHistory(5).then(&live, [&](const QList<HistoryItem> &items) {
        continuedOn = QThread::currentThread();
        liveResults = int(items.size());
    });
    // Same query, but its context object is deleted right away. Qt drops a continuation whose
    // context is gone, which protects a lambda that uses members of its receiver.
    db.latestHistory(5).then(gone, [&](const QList<HistoryItem> &) { goneCalled = true; });
    delete gone;

    // Keeps the event loop turning until the value matches or the time is up; a plain QCOMPARE
    // would not give the queued continuation a chance to run.
    QTRY_COMPARE(liveResults, 1);
    // Continuations must run on the receiver's thread, here the test's own, so receivers can touch
    // their state without locks.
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
    QVERIFY2(failure.contains(u"HistoryItem.visitTime"_s), qPrintable(failure));
}

NUVRELA_STORAGE_TEST_MAIN(LocalDatabaseTest)
#include "tst_localdatabase.moc"
