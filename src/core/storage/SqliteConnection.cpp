/*
 * Keeps bookmarks, settings, tabs, downloads and history visits in one SQLite file. open wraps
 * openFile with the handling of damaged files; openFile applies the journal settings, prepares the
 * tables and then closes the books on cut-off downloads, in that order. Records are stored through
 * storeRecord inside write and listed through readRecords, both building their SQL from the Table
 * description of the record type. All of it shares m_db and a cache of prepared statements, which
 * have to be reset after use. Changes to history update m_search in the same transaction, so the
 * table and its index move together.
 */
#include "SqliteConnection.h"

#include "DamagedFileRecovery.h"
#include "DatabaseError.h"
#include "PrivateFiles.h"
#include "RecordMapping.h"
#include "SqliteStatement.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace nuvrela {

using namespace records;

namespace {

// SQL NULL arrives as a null pointer and folds to empty text, so the function never returns NULL.
void foldFunction(sqlite3_context *context, int, sqlite3_value **values)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(values[0]));
    if (!text) {
        sqlite3_result_text(context, "", 0, SQLITE_STATIC);
        return;
    }
    // The text is fetched before its byte count: sqlite3_value_text may convert the value to
    // UTF-8, and the count has to be that of the converted form.
    const QString folded = SqliteConnection::fold(QString::fromUtf8(text, sqlite3_value_bytes(values[0])));
    const QByteArray utf8 = folded.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because utf8 is gone when this function
    // returns.
    sqlite3_result_text64(context, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

} // namespace

SqliteConnection::SqliteConnection() = default;

// Closing here finalises the cached statements before the handle goes, whatever order the members
// are destroyed in.
SqliteConnection::~SqliteConnection()
{
    close();
}

QString SqliteConnection::fileNameIn(const QString &directory)
{
    return QDir(directory).filePath(u"default.sqlite"_s);
}

// The SQL function and the filter needle both fold through here, so the two sides of a comparison
// cannot drift apart.
QString SqliteConnection::fold(const QString &text)
{
    return HistorySearchIndex::fold(text);
}

// The report tells the caller which way the opening went: keptCorruptFile is filled when a file
// was moved aside, rebuiltSearchIndex is set when only the search tables had to be made again.
OpenReport SqliteConnection::open(const QString &directory)
{
    if (m_db)
        throw DatabaseError(DatabaseError::Kind::AlreadyInitialized, u"The database is already open"_s);
    recovery::ensureFolder(directory);
    OpenReport report;
    report.databaseFile = fileNameIn(directory);
    // A file that is not SQLite at all is set aside before SQLite touches it
    // (it would otherwise drop a -wal file it cannot make sense of).
    if (!recovery::looksLikeDatabase(report.databaseFile)) {
        report.keptCorruptFile = recovery::moveAside(report.databaseFile);
        openFile(report.databaseFile, directory);
        return report;
    }
    try {
        openFile(report.databaseFile, directory);
    } catch (const DatabaseError &error) {
        // The search tables only mirror the history: when they are what is
        // damaged, they are built again rather than the whole file given up.
        if (m_db && (error.sqliteCode() & 0xff) == SQLITE_CORRUPT && recordsIntact()) {
            // The low byte of an extended code is the primary one: SQLITE_CORRUPT_VTAB is 267, and
            // 267 & 0xff is 11, SQLITE_CORRUPT. m_db is tested as well because openFile leaves it
            // null when the file could not be opened at all.
            try {
                rebuildDamagedSearchIndex(report.databaseFile, directory);
                report.rebuiltSearchIndex = true;
                return report;
            } catch (const DatabaseError &again) {
                // A second corruption error falls through to moving the whole file aside. Any
                // other error, such as a full disk, says nothing about the records, so the file
                // stays where it is.
                if (!again.isCorruption()) {
                    close();
                    throw;
                }
            }
        }
        if (m_db && error.isCorruption()) {
            // Leave the WAL as it is so the kept copy is what was on disk.
            sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        }
        // The handle is closed on both ways out: before the error is passed on, so open can be
        // called again, and before the file is moved from under SQLite.
        close();
        if (!error.isCorruption())
            throw;
        report.keptCorruptFile = recovery::moveAside(report.databaseFile);
        openFile(report.databaseFile, directory);
    }
    return report;
}

// When a step after sqlite3_open_v2 throws, m_db is left open on purpose of the caller: open needs
// the handle to check the record tables and to set the close options.
void SqliteConnection::openFile(const QString &filePath, const QString &directory)
{
    // History is nobody else's to read: the file is owner-only before SQLite
    // opens it, and SQLite gives its journal and WAL the same modes. Files an
    // older run left open to others are closed now.
    QString privateError;
    if (!PrivateFiles::makeFile(filePath, &privateError))
        throw DatabaseError(DatabaseError::Kind::CannotOpen,
                            u"Cannot open the database in \""_s % QDir::toNativeSeparators(directory) % u"\": "_s
                                % privateError);
    for (const QLatin1StringView suffix : {"-wal"_L1, "-shm"_L1, "-journal"_L1})
        PrivateFiles::restrictFile(filePath + suffix);
    // NOMUTEX leaves out SQLite's own lock on the connection, which holds only as long as one
    // thread at a time uses it.
    const int rc = sqlite3_open_v2(QFile::encodeName(filePath).constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. The code and message are
        // read from it first, since close releases both the handle and its message.
        const int code = m_db ? sqlite3_extended_errcode(m_db) : rc;
        const QString reason = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
        close();
        throw DatabaseError(
            DatabaseError::Kind::CannotOpen,
            u"Cannot open the database in \""_s % QDir::toNativeSeparators(directory) % u"\": "_s % reason, code);
    }
    sqlite3_extended_result_codes(m_db, 1);
    // A lock held by another connection is waited for up to five seconds before the call fails as
    // busy.
    sqlite3_busy_timeout(m_db, 5000);
    // SQL functions belong to the connection and not to the file, so this is registered at every
    // opening, ahead of any schema work.
    sqlite3_create_function_v2(m_db, "nuvrela_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               &foldFunction, nullptr, nullptr, nullptr);
    try {
        // The order matters: the journal mode cannot be switched inside a transaction, which
        // prepareSchema opens, and the download update needs its table to exist.
        applyDurabilitySettings();
        prepareSchema();
        failInterruptedDownloads();
    } catch (const DatabaseError &error) {
        // Corruption keeps its own error because open decides on repair by it. Other engine errors
        // are reworded as a failure to open, with the SQLite code carried along.
        if (error.kind() == DatabaseError::Kind::Sqlite && !error.isCorruption()) {
            throw DatabaseError(DatabaseError::Kind::CannotOpen,
                                u"Cannot open the database in \""_s % QDir::toNativeSeparators(directory) % u"\": "_s %
                                    error.message(),
                                error.sqliteCode());
        }
        throw;
    }
}

// Each table's check yields "ok" as its first row when nothing is wrong and a description of the
// problem otherwise, so one step is enough. The statements are prepared directly, not through
// statement(), so that an error counts as damage instead of throwing.
bool SqliteConnection::recordsIntact()
{
    m_statements.clear();
    const std::array tables{Table<Bookmark>::name, Table<BrowserSetting>::name, Table<BrowserTab>::name,
                            Table<DownloadItem>::name, Table<HistoryItem>::name};
    for (const char *table : tables) {
        const QByteArray sql = "PRAGMA quick_check(" + quoted(table) + ')';
        sqlite3_stmt *check = nullptr;
        const bool ok = sqlite3_prepare_v2(m_db, sql.constData(), int(sql.size()), &check, nullptr) == SQLITE_OK &&
                        sqlite3_step(check) == SQLITE_ROW &&
                        qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)), "ok") == 0;
        // Runs for failed checks too; finalising a null statement does nothing.
        sqlite3_finalize(check);
        if (!ok)
            return false;
    }
    return true;
}

void SqliteConnection::rebuildDamagedSearchIndex(const QString &filePath, const QString &directory)
{
    m_statements.clear();
    m_search.forgetDamagedTables();
    // The file is opened afresh so that openFile runs the schema step again, whose m_search.ensure
    // follows the creation of the record tables.
    close();
    openFile(filePath, directory);
    // The forgotten tables' pages are still in the file; VACUUM writes it anew
    // without them.
    m_statements.clear();
    execute("VACUUM");
}

// May be called repeatedly. The statements go first, because sqlite3_close_v2 keeps a connection
// alive until its last statement is finalised. m_durability is forgotten because the synchronous
// setting belongs to the connection, so the next write has to set it again.
void SqliteConnection::close()
{
    m_statements.clear();
    m_durability.reset();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void SqliteConnection::execute(const QByteArray &sql)
{
    if (!m_db)
        throw DatabaseError(DatabaseError::Kind::Closed, u"The database is not open"_s);
    char *message = nullptr;
    const int rc = sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        const QString reason = QString::fromUtf8(message ? message : sqlite3_errstr(rc));
        // sqlite3_exec allocates the message, so it is freed here once reason holds its own copy.
        sqlite3_free(message);
        throw DatabaseError(DatabaseError::Kind::Sqlite, u"Database operation failed: "_s % reason,
                            sqlite3_extended_errcode(m_db));
    }
}

// The same SQL text gives the same object, so two overlapping uses would share one cursor. The
// reference survives later additions, as the map owns each statement through a pointer, but not a
// clearing of m_statements. A statement that fails to prepare throws before it enters the cache.
SqliteStatement &SqliteConnection::statement(const QByteArray &sql)
{
    if (!m_db)
        throw DatabaseError(DatabaseError::Kind::Closed, u"The database is not open"_s);
    const std::string key(sql.constData(), size_t(sql.size()));
    auto found = m_statements.find(key);
    if (found == m_statements.end())
        found = m_statements.emplace(key, std::make_unique<SqliteStatement>(m_db, sql)).first;
    return *found->second;
}

template <typename Record> void SqliteConnection::prepareTable()
{
    using T = Table<Record>;
    const QByteArray table = quoted(T::name);
    QSet<QByteArray> existing;
    {
        SqliteStatement &info = statement("SELECT name FROM pragma_table_info(?1)");
        auto done = qScopeGuard([&] { info.reset(); });
        info.bindBytes(1, T::name);
        while (info.step())
            existing.insert(info.textAt(0).toUtf8());
    }
    // A table has at least one column, so no names at all means the table does not exist yet.
    if (existing.isEmpty()) {
        // An INTEGER PRIMARY KEY is the rowid itself: inserting NULL picks the next number, and
        // sqlite3_last_insert_rowid returns it.
        QByteArray sql = "CREATE TABLE " + table + "(\"id\" INTEGER PRIMARY KEY";
        for (const Column &column : T::columns)
            sql += ", " + quoted(column.name) + ' ' + sqlType(column.type);
        execute(sql + ')');
    } else {
        // A file from an older schema gets the columns it lacks; its rows
        // read them as NULL, that is as the field's default.
        for (const Column &column : T::columns) {
            if (!existing.contains(column.name))
                execute("ALTER TABLE " + table + " ADD COLUMN " + quoted(column.name) + ' ' + sqlType(column.type));
        }
    }
    // The indexes come after the columns, since the key column may itself have just been added.
    // storeRecord relies on the uniqueness: at most one row can hold a given key.
    execute("CREATE UNIQUE INDEX IF NOT EXISTS " + quoted(QByteArray(T::name) + '_' + T::key) + " ON " + table + '(' +
            quoted(T::key) + ')');
    for (const char *column : T::indexed) {
        execute("CREATE INDEX IF NOT EXISTS " + quoted(QByteArray(T::name) + '_' + column) + " ON " + table + '(' +
                quoted(column) + ')');
    }
}

void SqliteConnection::prepareSchema()
{
    // One transaction covers all tables, so a failure halfway leaves the file with the schema it
    // had.
    write([this] {
        prepareTable<Bookmark>();
        prepareTable<BrowserSetting>();
        prepareTable<BrowserTab>();
        prepareTable<DownloadItem>();
        prepareTable<HistoryItem>();
        m_search.ensure();
    });
}

// Has to run inside write, so that a visit and its index entry go together or not at all. The
// DELETE comes last because deleteBookmark reads the change count right after; an id without a row
// is no error.
template <typename Record> void SqliteConnection::removeRecord(qint64 id)
{
    if constexpr (std::is_same_v<Record, HistoryItem>)
        m_search.remove(id);
    SqliteStatement &remove = statement("DELETE FROM " + quoted(Table<Record>::name) + " WHERE \"id\" = ?1");
    remove.bindInt(1, id);
    remove.exec();
}

// Returns the record with the id it was stored under. Example: storing id 7 with key "a" while row
// 3 holds "a" and row 7 holds "b" removes both rows, then inserts the new row 7.
template <typename Record> Record SqliteConnection::storeRecord(Record record)
{
    using T = Table<Record>;
    const QByteArray table = quoted(T::name);
    write(
        [&] {
            // The unique key replaces on conflict: whatever record holds this key
            // (or this id) gives way to the one being stored.
            QList<qint64> displaced;
            {
                SqliteStatement &find =
                    statement("SELECT \"id\" FROM " + table + " WHERE " + quoted(T::key) + " = ?1 OR \"id\" = ?2");
                auto done = qScopeGuard([&] { find.reset(); });
                find.bindText(1, T::keyOf(record));
                if (record.id == autoIncrementId)
                    find.bindNull(2);
                else
                    find.bindInt(2, record.id);
                while (find.step())
                    displaced.append(find.intAt(0));
            }
            // The ids were collected first, so no row is deleted under the running query. Deleting
            // through removeRecord, not by a replacing INSERT, also takes a displaced visit out of
            // the search index.
            for (qint64 id : std::as_const(displaced))
                removeRecord<Record>(id);

            QByteArray names = "\"id\"";
            QByteArray placeholders = "?1";
            // ?1 is the id, so the columns count from ?2: two columns give "?1,?2,?3". The text
            // depends only on the record type, which lets the prepared statement be used again for
            // every record.
            int index = 1;
            for (const Column &column : T::columns) {
                names += ',' + quoted(column.name);
                placeholders += ",?" + QByteArray::number(++index);
            }
            SqliteStatement &insert =
                statement("INSERT INTO " + table + '(' + names + ") VALUES(" + placeholders + ')');
            auto done = qScopeGuard([&] { insert.reset(); });
            if (record.id == autoIncrementId)
                insert.bindNull(1);
            else
                insert.bindInt(1, record.id);
            Binder binder(insert);
            T::bind(binder, record);
            insert.exec();
            // The rowid is read before m_search.insert, which could insert rows of its own, and
            // the index then gets the final id.
            if (record.id == autoIncrementId)
                record.id = sqlite3_last_insert_rowid(m_db);
            if constexpr (std::is_same_v<Record, HistoryItem>)
                m_search.insert(record);
        },
        std::is_same_v<Record, HistoryItem> ? Durability::CrashSafe : Durability::PowerSafe);
    return record;
}

// Reads the whole result before returning, so the cached statement is free again for the caller.
// An empty bind means that the query takes no values.
template <typename Record>
QList<Record> SqliteConnection::readRecords(const QByteArray &sqlTail,
                                            const std::function<void(SqliteStatement &)> &bind)
{
    SqliteStatement &query = statement(selectColumns<Record>() + sqlTail);
    auto done = qScopeGuard([&] { query.reset(); });
    if (bind)
        bind(query);
    QList<Record> records;
    while (query.step()) {
        Reader reader(query);
        records.append(Table<Record>::read(reader));
    }
    return records;
}

HistoryItem SqliteConnection::store(HistoryItem item)
{
    return storeRecord(std::move(item));
}

Bookmark SqliteConnection::store(Bookmark bookmark)
{
    return storeRecord(std::move(bookmark));
}

DownloadItem SqliteConnection::store(DownloadItem download)
{
    return storeRecord(std::move(download));
}

BrowserTab SqliteConnection::store(BrowserTab tab)
{
    return storeRecord(std::move(tab));
}

BrowserSetting SqliteConnection::store(BrowserSetting setting)
{
    return storeRecord(std::move(setting));
}

// The id settles the order of visits with equal times, so repeated reads agree.
QList<HistoryItem> SqliteConnection::latestHistory(int limit)
{
    return readRecords<HistoryItem>("ORDER BY \"visitTime\" DESC, \"id\" DESC LIMIT ?1",
                                    [&](SqliteStatement &s) { s.bindInt(1, limit); });
}

// The offset counts from the newest visit, so visits stored between two calls push rows along:
// after one new visit, the page at offset 50 begins with the row that ended the page before.
QList<HistoryItem> SqliteConnection::historyPage(int offset, int limit)
{
    return readRecords<HistoryItem>("ORDER BY \"visitTime\" DESC, \"id\" DESC LIMIT ?1 OFFSET ?2",
                                    [&](SqliteStatement &s) {
                                        s.bindInt(1, limit);
                                        s.bindInt(2, offset);
                                    });
}

QList<HistoryItem> SqliteConnection::searchHistory(const QString &input, int limit)
{
    return historyByIds(m_search.search(input, limit));
}

QList<HistoryItem> SqliteConnection::filteredHistoryPage(const QString &filter, const std::optional<HistoryItem> &after,
                                                         int limit)
{
    // The page continues below the last row shown; the first page starts
    // above every row.
    const qint64 afterTime =
        after ? toMicros(after->visitTime, "HistoryItem", "visitTime") : std::numeric_limits<qint64>::max();
    const qint64 afterId = after ? after->id : std::numeric_limits<qint64>::max();
    // With `after` at time 100 and id 7, rows (100, 6) and (99, 9) pass while (100, 7) and (100,
    // 8) do not. The first condition is implied by the second, but gives an index on visitTime a
    // plain range to start from.
    constexpr const char *below = "WHERE \"visitTime\" <= ?1 AND (\"visitTime\" < ?1 OR \"id\" < ?2) ";
    constexpr const char *newestFirst = "ORDER BY \"visitTime\" DESC, \"id\" DESC ";
    if (filter.isEmpty()) {
        return readRecords<HistoryItem>(QByteArray(below) + newestFirst + "LIMIT ?3", [&](SqliteStatement &s) {
            s.bindInt(1, afterTime);
            s.bindInt(2, afterId);
            s.bindInt(3, limit);
        });
    }
    // Rare input: the index gives the matches newest id first and stops
    // once no later one can enter the page, which visit times growing with
    // ids make a matter of about `limit` rows. Only when they are far out of
    // step does the read grow past its budget.
    if (const std::optional<QList<qint64>> ids = m_search.newestMatches(filter, afterTime, afterId, limit))
        return historyByIds(*ids);
    // Common input: walk the history newest first and test each visit; the
    // page fills after a few rows.
    const QByteArray needle = fold(filter).toUtf8();
    return readRecords<HistoryItem>(
        QByteArray(below) +
            "AND EXISTS(SELECT 1 FROM \"HistoryItemFolded\" AS f WHERE f.\"id\" = \"HistoryItem\".\"id\" "
            "AND (instr(f.\"title\", ?3) > 0 OR instr(f.\"url\", ?3) > 0)) " +
            newestFirst + "LIMIT ?4",
        [&](SqliteStatement &s) {
            s.bindInt(1, afterTime);
            s.bindInt(2, afterId);
            s.bindBytes(3, needle);
            s.bindInt(4, limit);
        });
}

// Looks the ids up one by one to keep the order they came in. An id without a row is skipped, so
// the result can be shorter than the list.
QList<HistoryItem> SqliteConnection::historyByIds(const QList<qint64> &ids)
{
    QList<HistoryItem> records;
    records.reserve(ids.size());
    SqliteStatement &query = statement(selectColumns<HistoryItem>() + "WHERE \"id\" = ?1");
    for (qint64 id : ids) {
        // Reset on every turn: SQLite rejects binding to a statement that has been stepped and not
        // reset.
        auto done = qScopeGuard([&] { query.reset(); });
        query.bindInt(1, id);
        if (query.step()) {
            Reader reader(query);
            records.append(Table<HistoryItem>::read(reader));
        }
    }
    return records;
}

// Not to be called inside an outer write: the checkpoint needs the deletion committed and fails
// while this connection has a transaction open.
void SqliteConnection::clearHistory()
{
    write([this] {
        execute("DELETE FROM \"HistoryItem\"");
        m_search.clear();
    });
    m_search.forgetSample();
    // The log still holds the pages as they were before the clearing: copy
    // the cleared pages into the file and empty the log, so no earlier copy
    // of the addresses is left in either.
    const int rc = sqlite3_wal_checkpoint_v2(m_db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    // By now the deletion is committed, so this error means only that the log was not emptied, for
    // instance because another reader outlasted the busy timeout. The history is not restored.
    if (rc != SQLITE_OK)
        throw DatabaseError(DatabaseError::Kind::Sqlite,
                            u"The cleared history is still in the database's log: "_s %
                                QString::fromUtf8(sqlite3_errmsg(m_db)),
                            sqlite3_extended_errcode(m_db));
}

qint64 SqliteConnection::historyCount()
{
    SqliteStatement &count = statement("SELECT count(*) FROM \"HistoryItem\"");
    auto done = qScopeGuard([&] { count.reset(); });
    // An aggregate without GROUP BY gives exactly one row, even for an empty table, so the result
    // of step needs no check.
    count.step();
    return count.intAt(0);
}

std::optional<Bookmark> SqliteConnection::findBookmarkByUrl(const QString &url)
{
    const QList<Bookmark> found = readRecords<Bookmark>("WHERE \"url\" = ?1 ORDER BY \"id\" LIMIT 1",
                                                        [&](SqliteStatement &s) { s.bindText(1, url); });
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

bool SqliteConnection::deleteBookmark(qint64 id)
{
    bool removed = false;
    write([&] {
        removeRecord<Bookmark>(id);
        // The count is that of the latest DELETE, so it is read before any other change runs; zero
        // means no bookmark had this id.
        removed = sqlite3_changes64(m_db) > 0;
    });
    return removed;
}

QList<Bookmark> SqliteConnection::allBookmarks()
{
    return readRecords<Bookmark>("ORDER BY \"id\"", {});
}

void SqliteConnection::failInterruptedDownloads()
{
    // Nothing downloads before the database is open, so a download still
    // marked running or paused was cut off when the program last ended.
    write([this] {
        SqliteStatement &fail = statement("UPDATE \"DownloadItem\" SET \"status\" = ?1, \"endTime\" = ?2 "
                                          "WHERE \"status\" IN (?3, ?4)");
        auto done = qScopeGuard([&] { fail.reset(); });
        fail.bindInt(1, DownloadItem::Failed);
        // The end time is that of this opening, not the moment the download stopped.
        fail.bindInt(2, toMicros(QDateTime::currentDateTime(), "DownloadItem", "endTime"));
        fail.bindInt(3, DownloadItem::Downloading);
        fail.bindInt(4, DownloadItem::Paused);
        fail.exec();
    });
}

// Each store would ask for PowerSafe on its own; joined to this transaction it takes CrashSafe,
// which spares a sync per update. One failing record undoes the whole batch.
void SqliteConnection::storeDownloadProgress(const QList<DownloadItem> &downloads)
{
    write(
        [&] {
            for (const DownloadItem &download : downloads)
                store(download);
        },
        Durability::CrashSafe);
}

QList<DownloadItem> SqliteConnection::allDownloads()
{
    return readRecords<DownloadItem>("ORDER BY \"startTime\" DESC, \"id\" DESC", {});
}

void SqliteConnection::clearDownloads()
{
    write([this] { execute("DELETE FROM \"DownloadItem\""); });
}

bool SqliteConnection::deleteDownload(const QString &uuid)
{
    bool removed = false;
    write([&] {
        SqliteStatement &remove = statement("DELETE FROM \"DownloadItem\" WHERE \"uuid\" = ?1");
        auto done = qScopeGuard([&] { remove.reset(); });
        remove.bindText(1, uuid);
        remove.exec();
        // exec has run the DELETE to its end, so the count is final: zero when no row had this
        // uuid.
        removed = sqlite3_changes64(m_db) > 0;
    });
    return removed;
}

QList<BrowserTab> SqliteConnection::allBrowserTabs()
{
    return readRecords<BrowserTab>("ORDER BY \"id\"", {});
}

void SqliteConnection::replaceBrowserTabs(const QList<BrowserTab> &tabs, const BrowserSetting &window)
{
    write(
        [&] {
            // Emptying the table first drops tabs missing from the new list, and restarts the
            // numbering: three tabs without ids become 1, 2 and 3, the order allBrowserTabs reads
            // them in. A failure rolls back to the old set.
            execute("DELETE FROM \"BrowserTab\"");
            for (const BrowserTab &tab : tabs)
                store(tab);
            store(window);
        },
        Durability::CrashSafe);
}

QList<BrowserSetting> SqliteConnection::allBrowserSettings()
{
    return readRecords<BrowserSetting>("ORDER BY \"id\"", {});
}

std::optional<BrowserSetting> SqliteConnection::findBrowserSetting(const QString &key)
{
    const QList<BrowserSetting> found =
        readRecords<BrowserSetting>("WHERE \"key\" = ?1 LIMIT 1", [&](SqliteStatement &s) { s.bindText(1, key); });
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

} // namespace nuvrela
