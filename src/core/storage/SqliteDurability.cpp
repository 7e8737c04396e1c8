// How far each write is synced to disk, and the journal settings that make
// those choices safe. One piece of SqliteConnection.
#include "SqliteConnection.h"

#include "DatabaseError.h"

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace nuvrela {

void SqliteConnection::applyDurabilitySettings()
{
    // WAL never leaves a torn file and a commit is one append; each write
    // then picks how far it is synced (see Durability).
    execute("PRAGMA journal_mode=WAL");
    // Clearing a large history writes a large log; give the space back after
    // the next checkpoint.
    execute("PRAGMA journal_size_limit=67108864");
    // What is deleted is overwritten, not just unlinked from the b-tree: a
    // cleared history must not be readable from the file's free pages.
    execute("PRAGMA secure_delete=ON");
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
        m_search.afterRollback();
        throw;
    }
}

} // namespace nuvrela
