#pragma once

#include "Database.h"
#include "OpenReport.h"

#include <QFuture>
#include <QString>

namespace nuvrela {

// Holder of the one application-wide database: opened once at start-up by
// initialize(), then reached everywhere through db().
class LocalDatabase
{
public:
    LocalDatabase() = delete;

    // Opens "default.sqlite" in the platform's per-application data folder.
    static QFuture<OpenReport> initialize();
    // Opens <directory>/default.sqlite (the profile folder). Fails with an
    // already-initialised DatabaseError when a database is open or opening;
    // the open one stays in place. A folder that cannot be created or written
    // fails with a DatabaseError naming the folder and the reason.
    static QFuture<OpenReport> initialize(const QString &directory);

    // The open database; throws a not-initialised DatabaseError before
    // initialize() has completed.
    static Database &db();
    static bool isInitialized();

    // Forgets the open database, so another one can be initialized (the
    // next account's). Requests made before still run, on the database's own
    // thread, which then closes the file; the future finishes once the last
    // of them has run. Nothing waits on the calling thread.
    static QFuture<void> close();

    // Closes the database (after its pending requests) and forgets it, so a
    // test can initialize again. Not for the application.
    static void resetForTesting();
};

} // namespace nuvrela
