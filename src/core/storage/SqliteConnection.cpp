#include "SqliteConnection.h"

#include "DatabaseError.h"
#include "SqliteStatement.h"

#include <QDir>
#include <QRandomGenerator>
#include <QFile>
#include <QScopeGuard>
#include <QSet>

#include <sqlite3.h>

#include <array>
#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

namespace nuvrela {

namespace {

enum class ColumnType { Text, Integer, Bool, DateTime };

struct Column
{
    const char *name;
    ColumnType type;
};

const char *sqlType(ColumnType type)
{
    return type == ColumnType::Text ? "TEXT" : "INTEGER";
}

QByteArray quoted(const QByteArray &identifier)
{
    return '"' + identifier + '"';
}

// Date-times are stored as microseconds since the epoch (UTC); QDateTime only
// carries milliseconds, so the last three digits are always zero when we
// write, and are dropped (rounding down) when a file carries finer values.
qint64 toMicros(const QDateTime &time, const char *table, const char *field)
{
    const qint64 msecs = time.toMSecsSinceEpoch();
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1000;
    if (msecs > limit || msecs < -limit)
        throw DatabaseError(DatabaseError::Kind::InvalidRecord,
                            QString::fromLatin1(table) % u'.' % QString::fromLatin1(field) % u" is out of range"_s);
    return msecs * 1000;
}

QDateTime fromMicros(qint64 micros)
{
    qint64 msecs = micros / 1000;
    if (micros % 1000 < 0)
        --msecs;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
}

void requireTime(const QDateTime &time, const char *table, const char *field)
{
    if (!time.isValid())
        throw DatabaseError(DatabaseError::Kind::InvalidRecord,
                            QString::fromLatin1(table) % u'.' % QString::fromLatin1(field)
                                % u" must be a valid date-time"_s);
}

// Binds fields in column order, starting after the id.
class Binder
{
public:
    explicit Binder(SqliteStatement &statement) : m_statement(statement) {}
    void text(const QString &value) { m_statement.bindText(m_index++, value); }
    void integer(qint64 value) { m_statement.bindInt(m_index++, value); }
    void boolean(bool value) { m_statement.bindInt(m_index++, value ? 1 : 0); }
    void time(const QDateTime &value, const char *table, const char *field)
    {
        m_statement.bindInt(m_index++, toMicros(value, table, field));
    }
    void optionalText(const std::optional<QString> &value)
    {
        if (value)
            text(*value);
        else
            m_statement.bindNull(m_index++);
    }
    void optionalTime(const std::optional<QDateTime> &value, const char *table, const char *field)
    {
        if (value) {
            requireTime(*value, table, field);
            time(*value, table, field);
        } else {
            m_statement.bindNull(m_index++);
        }
    }

private:
    SqliteStatement &m_statement;
    int m_index = 2;
};

// Reads fields in column order after the id. A NULL (a column the record
// was written without) reads as the type's default.
class Reader
{
public:
    explicit Reader(const SqliteStatement &statement) : m_statement(statement) {}
    qint64 id() const { return m_statement.intAt(0); }
    QString text() { return next() ? QString(u""_s) : m_statement.textAt(m_column - 1); }
    qint64 integer() { return next() ? autoIncrementId : m_statement.intAt(m_column - 1); }
    bool boolean() { return next() ? false : m_statement.intAt(m_column - 1) != 0; }
    QDateTime time() { return fromMicros(next() ? 0 : m_statement.intAt(m_column - 1)); }
    std::optional<QString> optionalText()
    {
        if (next())
            return std::nullopt;
        return m_statement.textAt(m_column - 1);
    }
    std::optional<QDateTime> optionalTime()
    {
        if (next())
            return std::nullopt;
        return fromMicros(m_statement.intAt(m_column - 1));
    }

private:
    // Moves to the next column and tells whether it is NULL.
    bool next() { return m_statement.isNull(m_column++); }
    const SqliteStatement &m_statement;
    int m_column = 1;
};

template <typename Record> struct Table;

template <> struct Table<Bookmark>
{
    static constexpr const char *name = "Bookmark";
    static constexpr const char *key = "uuid";
    static constexpr std::array columns{
        Column{"uuid", ColumnType::Text},       Column{"title", ColumnType::Text},
        Column{"url", ColumnType::Text},        Column{"parentUuid", ColumnType::Text},
        Column{"isFolder", ColumnType::Bool},   Column{"position", ColumnType::Integer},
        Column{"createdAt", ColumnType::DateTime}, Column{"isSynced", ColumnType::Bool},
    };
    static constexpr std::array<const char *, 1> indexed{"url"};
    static QString keyOf(const Bookmark &r) { return r.uuid; }
    static void bind(Binder &b, const Bookmark &r)
    {
        requireTime(r.createdAt, name, "createdAt");
        b.text(r.uuid);
        b.text(r.title);
        b.text(r.url);
        b.optionalText(r.parentUuid);
        b.boolean(r.isFolder);
        b.integer(r.position);
        b.time(r.createdAt, name, "createdAt");
        b.boolean(r.isSynced);
    }
    static Bookmark read(Reader &in)
    {
        Bookmark r;
        r.id = in.id();
        r.uuid = in.text();
        r.title = in.text();
        r.url = in.text();
        r.parentUuid = in.optionalText();
        r.isFolder = in.boolean();
        r.position = in.integer();
        r.createdAt = in.time();
        r.isSynced = in.boolean();
        return r;
    }
};

template <> struct Table<BrowserSetting>
{
    static constexpr const char *name = "BrowserSetting";
    static constexpr const char *key = "key";
    static constexpr std::array columns{Column{"key", ColumnType::Text}, Column{"value", ColumnType::Text}};
    static constexpr std::array<const char *, 0> indexed{};
    static QString keyOf(const BrowserSetting &r) { return r.key; }
    static void bind(Binder &b, const BrowserSetting &r)
    {
        b.text(r.key);
        b.text(r.value);
    }
    static BrowserSetting read(Reader &in)
    {
        BrowserSetting r;
        r.id = in.id();
        r.key = in.text();
        r.value = in.text();
        return r;
    }
};

template <> struct Table<BrowserTab>
{
    static constexpr const char *name = "BrowserTab";
    static constexpr const char *key = "uuid";
    static constexpr std::array columns{
        Column{"uuid", ColumnType::Text},         Column{"title", ColumnType::Text},
        Column{"url", ColumnType::Text},          Column{"position", ColumnType::Integer},
        Column{"isPinned", ColumnType::Bool},     Column{"isMuted", ColumnType::Bool},
        Column{"workspaceUuid", ColumnType::Text},
    };
    static constexpr std::array<const char *, 0> indexed{};
    static QString keyOf(const BrowserTab &r) { return r.uuid; }
    static void bind(Binder &b, const BrowserTab &r)
    {
        b.text(r.uuid);
        b.text(r.title);
        b.text(r.url);
        b.integer(r.position);
        b.boolean(r.isPinned);
        b.boolean(r.isMuted);
        b.text(r.workspaceUuid);
    }
    static BrowserTab read(Reader &in)
    {
        BrowserTab r;
        r.id = in.id();
        r.uuid = in.text();
        r.title = in.text();
        r.url = in.text();
        r.position = in.integer();
        r.isPinned = in.boolean();
        r.isMuted = in.boolean();
        r.workspaceUuid = in.text();
        return r;
    }
};

template <> struct Table<DownloadItem>
{
    static constexpr const char *name = "DownloadItem";
    static constexpr const char *key = "uuid";
    static constexpr std::array columns{
        Column{"uuid", ColumnType::Text},           Column{"fileName", ColumnType::Text},
        Column{"url", ColumnType::Text},            Column{"savePath", ColumnType::Text},
        Column{"totalBytes", ColumnType::Integer},  Column{"receivedBytes", ColumnType::Integer},
        Column{"status", ColumnType::Integer},      Column{"startTime", ColumnType::DateTime},
        Column{"endTime", ColumnType::DateTime},
    };
    static constexpr std::array<const char *, 1> indexed{"startTime"};
    static QString keyOf(const DownloadItem &r) { return r.uuid; }
    static void bind(Binder &b, const DownloadItem &r)
    {
        requireTime(r.startTime, name, "startTime");
        b.text(r.uuid);
        b.text(r.fileName);
        b.text(r.url);
        b.text(r.savePath);
        b.integer(r.totalBytes);
        b.integer(r.receivedBytes);
        b.integer(r.status);
        b.time(r.startTime, name, "startTime");
        b.optionalTime(r.endTime, name, "endTime");
    }
    static DownloadItem read(Reader &in)
    {
        DownloadItem r;
        r.id = in.id();
        r.uuid = in.text();
        r.fileName = in.text();
        r.url = in.text();
        r.savePath = in.text();
        r.totalBytes = in.integer();
        r.receivedBytes = in.integer();
        r.status = in.integer();
        r.startTime = in.time();
        r.endTime = in.optionalTime();
        return r;
    }
};

template <> struct Table<HistoryItem>
{
    static constexpr const char *name = "HistoryItem";
    static constexpr const char *key = "uuid";
    static constexpr std::array columns{
        Column{"uuid", ColumnType::Text},          Column{"title", ColumnType::Text},
        Column{"url", ColumnType::Text},           Column{"visitTime", ColumnType::DateTime},
        Column{"domain", ColumnType::Text},        Column{"visitCount", ColumnType::Integer},
        Column{"isSynced", ColumnType::Bool},
    };
    static constexpr std::array<const char *, 1> indexed{"visitTime"};
    static QString keyOf(const HistoryItem &r) { return r.uuid; }
    static void bind(Binder &b, const HistoryItem &r)
    {
        requireTime(r.visitTime, name, "visitTime");
        b.text(r.uuid);
        b.text(r.title);
        b.text(r.url);
        b.time(r.visitTime, name, "visitTime");
        b.text(r.domain);
        b.integer(r.visitCount);
        b.boolean(r.isSynced);
    }
    static HistoryItem read(Reader &in)
    {
        HistoryItem r;
        r.id = in.id();
        r.uuid = in.text();
        r.title = in.text();
        r.url = in.text();
        r.visitTime = in.time();
        r.domain = in.text();
        r.visitCount = in.integer();
        r.isSynced = in.boolean();
        return r;
    }
};

template <typename Record> QByteArray selectColumns()
{
    QByteArray list = "\"id\"";
    for (const Column &column : Table<Record>::columns)
        list += ',' + quoted(column.name);
    return "SELECT " + list + " FROM " + quoted(Table<Record>::name) + ' ';
}

void foldFunction(sqlite3_context *context, int, sqlite3_value **values)
{
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(values[0]));
    if (!text) {
        sqlite3_result_text(context, "", 0, SQLITE_STATIC);
        return;
    }
    const QString folded = SqliteConnection::fold(QString::fromUtf8(text, sqlite3_value_bytes(values[0])));
    const QByteArray utf8 = folded.toUtf8();
    sqlite3_result_text64(context, utf8.constData(), sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

std::filesystem::path toPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString reasonOf(const std::error_code &error)
{
    return QString::fromLocal8Bit(error.message());
}

void ensureFolder(const QString &directory)
{
    if (directory.isEmpty())
        throw DatabaseError(DatabaseError::Kind::CannotOpen, u"Cannot open the database: no folder was given"_s);
    std::error_code error;
    std::filesystem::create_directories(toPath(directory), error);
    if (!error && !std::filesystem::is_directory(toPath(directory), error) && !error)
        error = std::make_error_code(std::errc::not_a_directory);
    if (error)
        throw DatabaseError(DatabaseError::Kind::CannotOpen,
                            u"Cannot create the database folder \""_s % QDir::toNativeSeparators(directory)
                                % u"\": "_s % reasonOf(error));
}

bool pathExists(const QString &path)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(toPath(path), error));
}

// False only for a non-empty file that does not begin with SQLite's magic
// header; a missing or empty file becomes a fresh database.
bool looksLikeDatabase(const QString &path)
{
    QFile file(path);
    if (!file.exists() || file.size() == 0)
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return true; // let SQLite report why it cannot be read
    static constexpr char magic[] = "SQLite format 3";
    return file.read(sizeof magic) == QByteArray(magic, sizeof magic);
}

// Moves a damaged database and its companion files to one new name, keeping
// them side by side so the kept copy still opens with its own WAL.
QString moveAside(const QString &file)
{
    static constexpr std::array companions{"-journal", "-wal", "-shm"};
    const QString base = file % u".corrupt-"_s % QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    QString kept = base;
    auto taken = [](const QString &candidate) {
        if (pathExists(candidate))
            return true;
        for (const char *suffix : companions) {
            if (pathExists(candidate + QLatin1StringView(suffix)))
                return true;
        }
        return false;
    };
    for (int n = 2; taken(kept); ++n)
        kept = base % u'-' % QString::number(n);

    // Companions go first: a stale WAL left beside a fresh file could be
    // replayed into it.
    auto move = [&](const QString &from, const QString &to) {
        std::error_code error;
        std::filesystem::rename(toPath(from), toPath(to), error);
        if (error)
            throw DatabaseError(DatabaseError::Kind::CannotOpen,
                                u"Cannot move the damaged database \""_s % QDir::toNativeSeparators(from)
                                    % u"\" aside: "_s % reasonOf(error));
    };
    for (const char *suffix : companions) {
        const QString companion = file + QLatin1StringView(suffix);
        if (pathExists(companion))
            move(companion, kept + QLatin1StringView(suffix));
    }
    move(file, kept);
    return kept;
}

} // namespace

SqliteConnection::SqliteConnection() = default;

SqliteConnection::~SqliteConnection()
{
    close();
}

QString SqliteConnection::fileNameIn(const QString &directory)
{
    return QDir(directory).filePath(u"default.sqlite"_s);
}

QString SqliteConnection::fold(const QString &text)
{
    return text.toLower();
}

OpenReport SqliteConnection::open(const QString &directory)
{
    if (m_db)
        throw DatabaseError(DatabaseError::Kind::AlreadyInitialized, u"The database is already open"_s);
    ensureFolder(directory);
    OpenReport report;
    report.databaseFile = fileNameIn(directory);
    // A file that is not SQLite at all is set aside before SQLite touches it
    // (it would otherwise drop a -wal file it cannot make sense of).
    if (!looksLikeDatabase(report.databaseFile)) {
        report.keptCorruptFile = moveAside(report.databaseFile);
        openFile(report.databaseFile, directory);
        return report;
    }
    try {
        openFile(report.databaseFile, directory);
    } catch (const DatabaseError &error) {
        if (m_db && error.isCorruption()) {
            // Leave the WAL as it is so the kept copy is what was on disk.
            sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        }
        close();
        if (!error.isCorruption())
            throw;
        report.keptCorruptFile = moveAside(report.databaseFile);
        openFile(report.databaseFile, directory);
    }
    return report;
}

void SqliteConnection::openFile(const QString &filePath, const QString &directory)
{
    const int rc = sqlite3_open_v2(QFile::encodeName(filePath).constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const int code = m_db ? sqlite3_extended_errcode(m_db) : rc;
        const QString reason = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
        close();
        throw DatabaseError(DatabaseError::Kind::CannotOpen,
                            u"Cannot open the database in \""_s % QDir::toNativeSeparators(directory) % u"\": "_s
                                % reason,
                            code);
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, 5000);
    sqlite3_create_function_v2(m_db, "nuvrela_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                               nullptr, &foldFunction, nullptr, nullptr, nullptr);
    try {
        // WAL never leaves a torn file and a commit is one append; each
        // write then picks how far it is synced (see Durability).
        execute("PRAGMA journal_mode=WAL");
        // Clearing a large history writes a large log; give the space back
        // after the next checkpoint.
        execute("PRAGMA journal_size_limit=67108864");
        prepareSchema();
    } catch (const DatabaseError &error) {
        if (error.kind() == DatabaseError::Kind::Sqlite && !error.isCorruption()) {
            throw DatabaseError(DatabaseError::Kind::CannotOpen,
                                u"Cannot open the database in \""_s % QDir::toNativeSeparators(directory)
                                    % u"\": "_s % error.message(),
                                error.sqliteCode());
        }
        throw;
    }
}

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
        sqlite3_free(message);
        throw DatabaseError(DatabaseError::Kind::Sqlite, u"Database operation failed: "_s % reason,
                            sqlite3_extended_errcode(m_db));
    }
}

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

void SqliteConnection::setDurability(Durability durability)
{
    if (m_durability == durability)
        return;
    // In WAL mode FULL syncs the log at every commit; NORMAL only at
    // checkpoints, which never risks corruption, only the newest commits.
    execute(durability == Durability::PowerSafe ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    m_durability = durability;
}

void SqliteConnection::write(const std::function<void()> &body, Durability durability)
{
    if (!m_db)
        throw DatabaseError(DatabaseError::Kind::Closed, u"The database is not open"_s);
    if (!sqlite3_get_autocommit(m_db)) {
        body();
        return;
    }
    setDurability(durability);
    execute("BEGIN IMMEDIATE");
    try {
        body();
        execute("COMMIT");
    } catch (...) {
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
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
    if (existing.isEmpty()) {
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
    execute("CREATE UNIQUE INDEX IF NOT EXISTS " + quoted(QByteArray(T::name) + '_' + T::key) + " ON " + table + '('
            + quoted(T::key) + ')');
    for (const char *column : T::indexed) {
        execute("CREATE INDEX IF NOT EXISTS " + quoted(QByteArray(T::name) + '_' + column) + " ON " + table + '('
                + quoted(column) + ')');
    }
}

void SqliteConnection::prepareSchema()
{
    write([this] {
        prepareTable<Bookmark>();
        prepareTable<BrowserSetting>();
        prepareTable<BrowserTab>();
        prepareTable<DownloadItem>();
        prepareTable<HistoryItem>();
        ensureHistorySearch();
    });
}

// History search keeps the lower-cased title and address of every visit in
// HistoryItemFolded, indexed by a trigram FTS5 table over it. Both are kept
// in step with HistoryItem inside the same transaction as each write.
void SqliteConnection::ensureHistorySearch()
{
    execute("CREATE TABLE IF NOT EXISTS \"HistoryItemFolded\"(\"id\" INTEGER PRIMARY KEY, \"title\" TEXT NOT NULL, "
            "\"url\" TEXT NOT NULL)");
    execute("CREATE VIRTUAL TABLE IF NOT EXISTS \"HistoryItemSearch\" USING fts5(title, url, "
            "content='HistoryItemFolded', content_rowid='id', tokenize='trigram case_sensitive 1', detail=full)");
    // Rows added or removed behind our back (the sqlite3 tool, a file from an
    // older version) show up as a count or last-id mismatch.
    SqliteStatement &check = statement("SELECT (SELECT count(*) FROM \"HistoryItem\"), "
                                       "(SELECT count(*) FROM \"HistoryItemFolded\"), "
                                       "(SELECT max(\"id\") FROM \"HistoryItem\"), "
                                       "(SELECT max(\"id\") FROM \"HistoryItemFolded\")");
    auto done = qScopeGuard([&] { check.reset(); });
    check.step();
    const bool inStep = check.intAt(0) == check.intAt(1) && check.intAt(2) == check.intAt(3);
    check.reset();
    if (!inStep)
        rebuildHistorySearch();
}

void SqliteConnection::rebuildHistorySearch()
{
    execute("DELETE FROM \"HistoryItemFolded\"");
    execute("INSERT INTO \"HistoryItemFolded\"(\"id\", \"title\", \"url\") "
            "SELECT \"id\", nuvrela_fold(\"title\"), nuvrela_fold(\"url\") FROM \"HistoryItem\"");
    execute("INSERT INTO \"HistoryItemSearch\"(\"HistoryItemSearch\") VALUES('rebuild')");
}

void SqliteConnection::insertHistorySearchRow(const HistoryItem &item)
{
    const QByteArray title = fold(item.title).toUtf8();
    const QByteArray url = fold(item.url).toUtf8();
    SqliteStatement &folded = statement("INSERT INTO \"HistoryItemFolded\"(\"id\", \"title\", \"url\") VALUES(?1, ?2, ?3)");
    folded.bindInt(1, item.id);
    folded.bindBytes(2, title);
    folded.bindBytes(3, url);
    folded.exec();
    SqliteStatement &search = statement("INSERT INTO \"HistoryItemSearch\"(rowid, title, url) VALUES(?1, ?2, ?3)");
    search.bindInt(1, item.id);
    search.bindBytes(2, title);
    search.bindBytes(3, url);
    search.exec();
}

void SqliteConnection::removeHistorySearchRow(qint64 id)
{
    // An external-content FTS table needs the indexed text to forget a row.
    SqliteStatement &old = statement("SELECT \"title\", \"url\" FROM \"HistoryItemFolded\" WHERE \"id\" = ?1");
    auto done = qScopeGuard([&] { old.reset(); });
    old.bindInt(1, id);
    if (!old.step())
        return;
    const QString title = old.textAt(0);
    const QString url = old.textAt(1);
    old.reset();
    SqliteStatement &forget = statement(
        "INSERT INTO \"HistoryItemSearch\"(\"HistoryItemSearch\", rowid, title, url) VALUES('delete', ?1, ?2, ?3)");
    forget.bindInt(1, id);
    forget.bindText(2, title);
    forget.bindText(3, url);
    forget.exec();
    SqliteStatement &remove = statement("DELETE FROM \"HistoryItemFolded\" WHERE \"id\" = ?1");
    remove.bindInt(1, id);
    remove.exec();
}

template <typename Record> void SqliteConnection::removeRecord(qint64 id)
{
    if constexpr (std::is_same_v<Record, HistoryItem>)
        removeHistorySearchRow(id);
    SqliteStatement &remove = statement("DELETE FROM " + quoted(Table<Record>::name) + " WHERE \"id\" = ?1");
    remove.bindInt(1, id);
    remove.exec();
}

template <typename Record> Record SqliteConnection::storeRecord(Record record)
{
    using T = Table<Record>;
    const QByteArray table = quoted(T::name);
    write([&] {
        // The unique key replaces on conflict: whatever record holds this key
        // (or this id) gives way to the one being stored.
        QList<qint64> displaced;
        {
            SqliteStatement &find = statement("SELECT \"id\" FROM " + table + " WHERE " + quoted(T::key)
                                              + " = ?1 OR \"id\" = ?2");
            auto done = qScopeGuard([&] { find.reset(); });
            find.bindText(1, T::keyOf(record));
            if (record.id == autoIncrementId)
                find.bindNull(2);
            else
                find.bindInt(2, record.id);
            while (find.step())
                displaced.append(find.intAt(0));
        }
        for (qint64 id : std::as_const(displaced))
            removeRecord<Record>(id);

        QByteArray names = "\"id\"";
        QByteArray placeholders = "?1";
        int index = 1;
        for (const Column &column : T::columns) {
            names += ',' + quoted(column.name);
            placeholders += ",?" + QByteArray::number(++index);
        }
        SqliteStatement &insert = statement("INSERT INTO " + table + '(' + names + ") VALUES(" + placeholders + ')');
        auto done = qScopeGuard([&] { insert.reset(); });
        if (record.id == autoIncrementId)
            insert.bindNull(1);
        else
            insert.bindInt(1, record.id);
        Binder binder(insert);
        T::bind(binder, record);
        insert.exec();
        if (record.id == autoIncrementId)
            record.id = sqlite3_last_insert_rowid(m_db);
        if constexpr (std::is_same_v<Record, HistoryItem>) {
            insertHistorySearchRow(record);
            ++m_trigramSample.writesSinceRebuild;
        }
    }, std::is_same_v<Record, HistoryItem> ? Durability::CrashSafe : Durability::PowerSafe);
    return record;
}

template <typename Record>
QList<Record> SqliteConnection::readRecords(const QByteArray &sqlTail, const std::function<void(SqliteStatement &)> &bind)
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

QList<HistoryItem> SqliteConnection::latestHistory(int limit)
{
    return readRecords<HistoryItem>("ORDER BY \"visitTime\" DESC, \"id\" DESC LIMIT ?1",
                                    [&](SqliteStatement &s) { s.bindInt(1, limit); });
}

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
    const QString folded = fold(input);
    const QByteArray needle = folded.toUtf8();
    // Trigram matching needs three code points; shorter input is compared
    // against the folded text directly, oldest first, stopping at the limit.
    if (folded.toUcs4().size() < 3) {
        return readRecords<HistoryItem>(
            "WHERE \"id\" IN (SELECT \"id\" FROM \"HistoryItemFolded\" "
            "WHERE instr(\"title\", ?1) > 0 OR instr(\"url\", ?1) > 0 ORDER BY \"id\" LIMIT ?2) ORDER BY \"id\"",
            [&](SqliteStatement &s) {
                s.bindBytes(1, needle);
                s.bindInt(2, limit);
            });
    }
    // The index narrows the rows to those holding the input's rarest
    // three-character runs; instr() then keeps exactly the rows that contain
    // the whole input. FTS5 answers a few rare runs far faster than a long
    // phrase of common ones. Only when the sample says those runs are common
    // together while the input itself is rare would checking the candidates
    // cost more than the phrase, and the whole input is matched as a phrase.
    // Each run is quoted, so FTS syntax in the input stays literal.
    ensureTrigramSample();
    const QStringList rarest = m_trigramSample.rarest(TrigramSample::trigramsOf(folded), 3);
    constexpr double affordableChecks = 2000;
    bool asPhrase = false;
    if (!rarest.isEmpty() && m_trigramSample.count(rarest.first()) * m_trigramSample.scale() > affordableChecks) {
        const auto [candidates, hits] = m_trigramSample.estimate(rarest, folded);
        const double checks = hits > 0 ? double(limit) * candidates / hits : candidates * m_trigramSample.scale();
        asPhrase = checks > affordableChecks;
    }
    auto quotedTerm = [](QString term) -> QString { return u'"' + term.replace(u'"', u"\"\""_s) + u'"'; };
    QString filter;
    if (asPhrase) {
        filter = quotedTerm(folded);
    } else {
        for (const QString &trigram : rarest)
            filter += (filter.isEmpty() ? QString() : u" AND "_s) + quotedTerm(trigram);
    }
    return readRecords<HistoryItem>(
        "WHERE \"id\" IN (SELECT rowid FROM \"HistoryItemSearch\" WHERE \"HistoryItemSearch\" MATCH ?1 "
        "AND (instr(title, ?2) > 0 OR instr(url, ?2) > 0) ORDER BY rowid LIMIT ?3) ORDER BY \"id\"",
        [&](SqliteStatement &s) {
            s.bindText(1, filter);
            s.bindBytes(2, needle);
            s.bindInt(3, limit);
        });
}

void SqliteConnection::ensureTrigramSample()
{
    constexpr int sampleSize = 2000;
    if (m_trigramSample.isValid()
        && m_trigramSample.writesSinceRebuild <= std::max<qint64>(1000, m_trigramSample.rowsAtRebuild))
        return;
    qint64 low = 0;
    qint64 high = 0;
    qint64 rows = 0;
    {
        SqliteStatement &range = statement("SELECT min(\"id\"), max(\"id\"), count(*) FROM \"HistoryItemFolded\"");
        auto done = qScopeGuard([&] { range.reset(); });
        range.step();
        low = range.intAt(0);
        high = range.intAt(1);
        rows = range.intAt(2);
    }
    // Small histories are taken whole; large ones are probed at random ids
    // (a fixed seed keeps the choice of index filter repeatable).
    QList<QStringList> sampled;
    if (rows <= sampleSize) {
        SqliteStatement &all = statement("SELECT \"title\", \"url\" FROM \"HistoryItemFolded\"");
        auto done = qScopeGuard([&] { all.reset(); });
        while (all.step())
            sampled.append({all.textAt(0), all.textAt(1)});
    } else {
        QRandomGenerator random(0x5eed);
        SqliteStatement &probe = statement(
            "SELECT \"title\", \"url\" FROM \"HistoryItemFolded\" WHERE \"id\" >= ?1 ORDER BY \"id\" LIMIT 1");
        for (int i = 0; i < sampleSize; ++i) {
            auto done = qScopeGuard([&] { probe.reset(); });
            probe.bindInt(1, low + qint64(random.bounded(quint64(high - low + 1))));
            if (probe.step())
                sampled.append({probe.textAt(0), probe.textAt(1)});
        }
    }
    m_trigramSample.rebuild(int(sampled.size()), [&](int i) { return sampled.at(i); });
    m_trigramSample.rowsAtRebuild = rows;
}

void SqliteConnection::clearHistory()
{
    write([this] {
        execute("DELETE FROM \"HistoryItem\"");
        execute("DELETE FROM \"HistoryItemFolded\"");
        execute("INSERT INTO \"HistoryItemSearch\"(\"HistoryItemSearch\") VALUES('delete-all')");
    });
    m_trigramSample.invalidate();
}

qint64 SqliteConnection::historyCount()
{
    SqliteStatement &count = statement("SELECT count(*) FROM \"HistoryItem\"");
    auto done = qScopeGuard([&] { count.reset(); });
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
        removed = sqlite3_changes64(m_db) > 0;
    });
    return removed;
}

QList<Bookmark> SqliteConnection::allBookmarks()
{
    return readRecords<Bookmark>("ORDER BY \"id\"", {});
}

QList<DownloadItem> SqliteConnection::allDownloads()
{
    return readRecords<DownloadItem>("ORDER BY \"startTime\" DESC, \"id\" DESC", {});
}

void SqliteConnection::clearDownloads()
{
    write([this] { execute("DELETE FROM \"DownloadItem\""); });
}

QList<BrowserTab> SqliteConnection::allBrowserTabs()
{
    return readRecords<BrowserTab>("ORDER BY \"id\"", {});
}

QList<BrowserSetting> SqliteConnection::allBrowserSettings()
{
    return readRecords<BrowserSetting>("ORDER BY \"id\"", {});
}

std::optional<BrowserSetting> SqliteConnection::findBrowserSetting(const QString &key)
{
    const QList<BrowserSetting> found = readRecords<BrowserSetting>("WHERE \"key\" = ?1 LIMIT 1",
                                                                    [&](SqliteStatement &s) { s.bindText(1, key); });
    if (found.isEmpty())
        return std::nullopt;
    return found.first();
}

} // namespace nuvrela
