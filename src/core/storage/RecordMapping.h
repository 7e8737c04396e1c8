/*
 * Moves records in and out of SQLite statements through one Table specialisation for each record
 * class. Binder and Reader find a column purely by counting calls, so a specialisation's columns
 * array, bind() and read() must name the same fields in the same order; a swap of two fields of
 * like type would compile and mix up their values. The id stands outside that list: bind() leaves
 * it to the caller and read() takes it from the first result column. selectColumns() builds its
 * SELECT from the same array, which keeps the results in the order Reader expects.
 */
#pragma once

// How each record class maps to its table: column names and types in the
// stored order, binding a record to an INSERT and reading one back from a
// SELECT. Shared by the pieces of SqliteConnection; not part of the API.

#include "Bookmark.h"
#include "BrowserSetting.h"
#include "BrowserTab.h"
#include "DatabaseError.h"
#include "DownloadItem.h"
#include "HistoryItem.h"
#include "SqliteStatement.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <array>
#include <limits>
#include <optional>

namespace nuvrela::records {

using namespace Qt::StringLiterals;

// Bool and DateTime are both stored as INTEGER; the separate values record how the number is to be
// understood.
enum class ColumnType { Text, Integer, Bool, DateTime };

struct Column
{
    const char *name;
    ColumnType type;
};

inline const char *sqlType(ColumnType type)
{
    return type == ColumnType::Text ? "TEXT" : "INTEGER";
}

// Only wraps the name and does not double quotes inside it, so it is meant for plain identifiers
// like the literals in the tables below.
inline QByteArray quoted(const QByteArray &identifier)
{
    return '"' + identifier + '"';
}

// Date-times are stored as microseconds since the epoch (UTC); QDateTime only
// carries milliseconds, so the last three digits are always zero when we
// write, and are dropped (rounding down) when a file carries finer values.
inline qint64 toMicros(const QDateTime &time, const char *table, const char *field)
{
    const qint64 msecs = time.toMSecsSinceEpoch();
    // The largest millisecond count that can still be multiplied by 1000: 9223372036854775 gives
    // 9223372036854775000, which fits in 64 bits, while one more would overflow. The same bound is
    // used for times before 1970.
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 1000;
    if (msecs > limit || msecs < -limit)
        throw DatabaseError(DatabaseError::Kind::InvalidRecord,
                            QString::fromLatin1(table) % u'.' % QString::fromLatin1(field) % u" is out of range"_s);
    return msecs * 1000;
}

inline QDateTime fromMicros(qint64 micros)
{
    // Division in C++ cuts towards zero, which for negative values is upwards. For -1500 it gives
    // -1 with remainder -500, so one more is taken off to reach -2; -2000 leaves no remainder and
    // stays -2.
    qint64 msecs = micros / 1000;
    if (micros % 1000 < 0)
        --msecs;
    // The instant is unchanged, but it is always presented in local time; the time zone a record
    // had when written is not stored.
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
}

// Complements the range check in toMicros(), which does not look at validity; the table and field
// names only serve the error message.
inline void requireTime(const QDateTime &time, const char *table, const char *field)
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
    // Throws when the value is out of range. Parameters before it are then already bound, so the
    // statement must not be run in that state.
    void time(const QDateTime &value, const char *table, const char *field)
    {
        m_statement.bindInt(m_index++, toMicros(value, table, field));
    }
    // A missing value still uses up its parameter; otherwise every later field would land one
    // column too early.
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
            // Being optional only allows the value to be absent; one that is present must be
            // valid.
            requireTime(*value, table, field);
            time(*value, table, field);
        } else {
            m_statement.bindNull(m_index++);
        }
    }

private:
    SqliteStatement &m_statement;
    // Parameters count from 1 and the first belongs to the id, so the record's own fields begin at
    // 2.
    int m_index = 2;
};

// Reads fields in column order after the id. A NULL (a column the record
// was written without) reads as the type's default.
class Reader
{
public:
    // The column position only moves forward, so each row needs a new Reader.
    explicit Reader(const SqliteStatement &statement) : m_statement(statement) {}
    qint64 id() const { return m_statement.intAt(0); }
    // next() has already stepped past the column when the value is fetched, hence the minus one
    // here and in the other readers: the first call tests column 1, moves to 2 and reads column 1.
    QString text() { return next() ? QString(u""_s) : m_statement.textAt(m_column - 1); }
    qint64 integer() { return next() ? autoIncrementId : m_statement.intAt(m_column - 1); }
    bool boolean() { return next() ? false : m_statement.intAt(m_column - 1) != 0; }
    // A NULL becomes the epoch, a valid date-time that passes requireTime() if the record is
    // stored again.
    QDateTime time() { return fromMicros(next() ? 0 : m_statement.intAt(m_column - 1)); }
    std::optional<QString> optionalText()
    {
        if (next())
            return std::nullopt;
        return m_statement.textAt(m_column - 1);
    }
    // Unlike time(), keeps NULL apart from a real date, matching what Binder::optionalTime()
    // writes.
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
    // Result columns count from 0, with the id there, so fields start at 1 although their
    // parameters start at 2.
    int m_column = 1;
};

// Left without a definition, so using a record class that has no specialisation fails to compile.
template <typename Record> struct Table;

template <> struct Table<Bookmark>
{
    static constexpr const char *name = "Bookmark";
    static constexpr const char *key = "uuid";
    // The place in this array fixes both positions: createdAt is the seventh entry, so it is bound
    // as parameter 8 and read from result column 7.
    static constexpr std::array columns{
        Column{"uuid", ColumnType::Text},       Column{"title", ColumnType::Text},
        Column{"url", ColumnType::Text},        Column{"parentUuid", ColumnType::Text},
        Column{"isFolder", ColumnType::Bool},   Column{"position", ColumnType::Integer},
        Column{"createdAt", ColumnType::DateTime}, Column{"isSynced", ColumnType::Bool},
    };
    static constexpr std::array<const char *, 1> indexed{"url"};
    // Must return the field stored in the column that key names.
    static QString keyOf(const Bookmark &r) { return r.uuid; }
    static void bind(Binder &b, const Bookmark &r)
    {
        // Checked before the first bind, so an invalid date leaves the statement untouched.
        requireTime(r.createdAt, name, "createdAt");
        b.text(r.uuid);
        b.text(r.title);
        b.text(r.url);
        // An absent parent is stored as NULL and comes back as absent, not as empty text.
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
    // The element type is written out because an empty list gives the compiler nothing to deduce
    // it from.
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
        // Read as plain text, so a NULL here cannot be told from an empty value, unlike a
        // bookmark's parentUuid.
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
        // Stored as a bare number; neither bind() nor read() checks that it is a known status.
        b.integer(r.status);
        b.time(r.startTime, name, "startTime");
        // A download without an end time is stored with NULL here, whereas startTime is mandatory.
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
        // Sits between url and domain as in columns; moving it to the end beside the other numbers
        // would shift domain and visitCount.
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

// For BrowserSetting this yields SELECT "id","key","value" FROM "BrowserSetting" with a space at
// the end, so a WHERE or ORDER BY clause can be appended directly. Naming the columns instead of
// using a star keeps the result independent of the column order in the file's own table.
template <typename Record> QByteArray selectColumns()
{
    QByteArray list = "\"id\"";
    for (const Column &column : Table<Record>::columns)
        list += ',' + quoted(column.name);
    return "SELECT " + list + " FROM " + quoted(Table<Record>::name) + ' ';
}

} // namespace nuvrela::records
