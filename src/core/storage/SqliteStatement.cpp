/*
 * Wraps one prepared SQLite statement and turns engine errors into DatabaseError. A caller binds
 * values from index 1, steps through rows and reads columns from index 0, then resets before
 * binding again; exec does the stepping and reset for statements without results. The object owns
 * the statement, but only borrows the connection, which has to outlive its use.
 */
#include "SqliteStatement.h"

#include "DatabaseError.h"

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace nuvrela {

namespace {

[[noreturn]] void raiseFrom(sqlite3 *db, int rc, const QString &action)
{
    // Only the engine's message and code go into the error: bound values
    // (titles, addresses) never do.
    const int code = db ? sqlite3_extended_errcode(db) : rc;
    const QString detail = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    // Should the connection report no error of its own, the code returned by the failed call is
    // used.
    throw DatabaseError(DatabaseError::Kind::Sqlite, action % u": "_s % detail, code ? code : rc);
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3 *db, const QByteArray &sql)
    : m_db(db)
    , m_sql(sql)
{
    // PERSISTENT tells SQLite that the statement will be kept for long. Only the first statement
    // in the text is compiled. On failure m_stmt is null, so throwing here leaks nothing.
    const int rc = sqlite3_prepare_v3(db, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &m_stmt,
                                      nullptr);
    if (rc != SQLITE_OK)
        raiseFrom(db, rc, u"Cannot prepare a database query"_s);
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

void SqliteStatement::bindNull(int index)
{
    if (const int rc = sqlite3_bind_null(m_stmt, index); rc != SQLITE_OK)
        raiseFrom(m_db, rc, u"Cannot bind a query value"_s);
}

void SqliteStatement::bindInt(int index, qint64 value)
{
    if (const int rc = sqlite3_bind_int64(m_stmt, index, value); rc != SQLITE_OK)
        raiseFrom(m_db, rc, u"Cannot bind a query value"_s);
}

void SqliteStatement::bindText(int index, const QString &text)
{
    bindBytes(index, text.toUtf8());
}

void SqliteStatement::bindBytes(int index, const QByteArray &utf8)
{
    // A null QByteArray would bind SQL NULL; text fields are never NULL.
    const char *data = utf8.isNull() ? "" : utf8.constData();
    // TRANSIENT has SQLite copy the bytes; bindText passes a temporary that is gone before the
    // step.
    if (const int rc = sqlite3_bind_text64(m_stmt, index, data, sqlite3_uint64(utf8.size()), SQLITE_TRANSIENT,
                                           SQLITE_UTF8);
        rc != SQLITE_OK)
        raiseFrom(m_db, rc, u"Cannot bind a query value"_s);
}

bool SqliteStatement::step()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Keep the error of the step, then leave the statement reusable.
    try {
        raiseFrom(m_db, rc, u"Database operation failed"_s);
    } catch (...) {
        sqlite3_reset(m_stmt);
        throw;
    }
}

// If step throws, the bindings remain, which is why callers also hold a reset guard.
void SqliteStatement::exec()
{
    while (step()) {
    }
    reset();
}

// The result of sqlite3_reset is ignored because it only repeats the error step has already
// thrown.
void SqliteStatement::reset()
{
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

bool SqliteStatement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 SqliteStatement::intAt(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

QString SqliteStatement::textAt(int column) const
{
    // Text before size, as fetching the text may convert the value and change its length. SQL NULL
    // becomes a null QString.
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    const int size = sqlite3_column_bytes(m_stmt, column);
    return text ? QString::fromUtf8(text, size) : QString();
}

int SqliteStatement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

} // namespace nuvrela
