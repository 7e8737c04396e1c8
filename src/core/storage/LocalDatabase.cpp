/*
 * Keeps one process-wide Database in a mutex-guarded holder that goes from Unset through Opening
 * to Set. Initializing claims the holder first, opens the file outside the lock and publishes the
 * database from a continuation; a failed open returns the state to Unset, so another attempt is
 * possible. Closing and resetting move the pointer out under the lock and let go of it only after
 * unlocking.
 */
#include "LocalDatabase.h"

#include "DatabaseError.h"

#include <QStandardPaths>

#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace nuvrela {

namespace {

// Opening marks the time when no database is stored yet but a second initialize() must already be
// refused.
enum class HolderState { Unset, Opening, Set };

// initialize() finishes on the worker thread while db() is read on the UI
// thread, so the holder is guarded.
struct Holder
{
    std::mutex mutex;
    HolderState state = HolderState::Unset;
    std::shared_ptr<Database> database;
};

Holder &holder()
{
    static Holder instance;
    return instance;
}

DatabaseError alreadyInitialized()
{
    return DatabaseError(DatabaseError::Kind::AlreadyInitialized, u"LocalDatabase.db has already been initialized"_s);
}

} // namespace

QFuture<OpenReport> LocalDatabase::initialize()
{
    return initialize(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}

QFuture<OpenReport> LocalDatabase::initialize(const QString &directory)
{
    Holder &h = holder();
    {
        std::lock_guard lock(h.mutex);
        // Test and claim share one lock, so of two simultaneous calls only one gets to open a
        // database.
        if (h.state != HolderState::Unset)
            return QtFuture::makeExceptionalFuture<OpenReport>(alreadyInitialized());
        h.state = HolderState::Opening;
    }
    auto database = std::make_shared<Database>();
    // Runs on the worker thread as soon as the open finishes, so db() is set
    // before anyone waiting on the returned future continues.
    return database->open(directory).then(QtFuture::Launch::Sync, [database](QFuture<OpenReport> opened) {
        Holder &h = holder();
        try {
            // Rethrows a failed open, which leads to the catch block below; the holder is not
            // touched before the result is known.
            OpenReport report = opened.result();
            std::lock_guard lock(h.mutex);
            h.database = database;
            h.state = HolderState::Set;
            return report;
        } catch (...) {
            std::lock_guard lock(h.mutex);
            h.state = HolderState::Unset;
            throw;
        }
    });
}

Database &LocalDatabase::db()
{
    Holder &h = holder();
    std::lock_guard lock(h.mutex);
    if (!h.database)
        throw DatabaseError(DatabaseError::Kind::NotInitialized,
                            u"LocalDatabase.db has not been initialized; call LocalDatabase::initialize() first"_s);
    // The lock covers only this lookup, and the reference carries no share of ownership.
    return *h.database;
}

bool LocalDatabase::isInitialized()
{
    Holder &h = holder();
    std::lock_guard lock(h.mutex);
    return h.database != nullptr;
}

QFuture<void> LocalDatabase::close()
{
    std::shared_ptr<Database> closing;
    {
        Holder &h = holder();
        std::lock_guard lock(h.mutex);
        if (h.state == HolderState::Opening)
            return QtFuture::makeExceptionalFuture(
                DatabaseError(DatabaseError::Kind::Sqlite, u"LocalDatabase.db is still opening"_s));
        // Leaves the holder's pointer null, so db() throws from here on.
        closing = std::move(h.database);
        h.state = HolderState::Unset;
    }
    if (!closing)
        return QtFuture::makeReadyFuture();
    return Database::release(std::move(closing));
}

void LocalDatabase::resetForTesting()
{
    std::shared_ptr<Database> closing;
    {
        Holder &h = holder();
        std::lock_guard lock(h.mutex);
        closing = std::move(h.database);
        h.state = HolderState::Unset;
    }
    // Destroyed outside the lock: it waits for the worker to drain.
    closing.reset();
}

} // namespace nuvrela
