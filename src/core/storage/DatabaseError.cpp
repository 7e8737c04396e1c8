/*
 * Implements the error that carries a kind, a message and a SQLite code across threads.
 */
#include "DatabaseError.h"

#include <sqlite3.h>

namespace nuvrela {

DatabaseError::DatabaseError(Kind kind, const QString &message, int sqliteCode)
    : m_kind(kind)
    , m_message(message)
    , m_what(message.toUtf8())
    , m_sqliteCode(sqliteCode)
{
}

bool DatabaseError::isCorruption() const
{
    // The low byte of an extended code is its primary code: SQLITE_CORRUPT_VTAB is 267, and 267 &
    // 0xff gives 11, SQLITE_CORRUPT.
    const int primary = m_sqliteCode & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

const char *DatabaseError::what() const noexcept
{
    return m_what.constData();
}

void DatabaseError::raise() const
{
    // Rethrows with the full type, so handlers for DatabaseError still match.
    throw *this;
}

DatabaseError *DatabaseError::clone() const
{
    return new DatabaseError(*this);
}

} // namespace nuvrela
