#pragma once

#include <QString>
#include <QStringList>

namespace nuvrela {

// Where one account's browsing data lives inside the profile: its database
// and its web storage and cache, in "accounts/<user id>". The profile keeps
// what is not an account's (instance lock, preferences, configuration,
// downloads).
//
// The browsing data of a profile from before accounts had folders of their
// own is handed to the first account that signs in: moved, never copied,
// through a staging folder named after that account, so a crash midway
// leaves every piece either still in the profile or in the staging folder,
// and the same account's next sign-in finishes the move.
class AccountFolder
{
public:
    struct Result
    {
        QString path;         // the account's folder, empty on failure
        bool adopted = false; // the profile's older browsing data moved in
        QString error;        // why the folder could not be made
        bool ok() const { return error.isEmpty() && !path.isEmpty(); }
    };

    AccountFolder() = delete;

    // A user id names a folder only when it is plain: letters, digits and
    // dashes (the service's ids are UUIDs), at most 64 characters.
    static bool isValidUserId(const QString &userId);

    // Makes (or finds) the folder of `userId` inside `profileDir`, adopting
    // the profile's older browsing data when this is the first account.
    // Plain renames only, so it is quick enough for the UI thread.
    static Result prepare(const QString &profileDir, const QString &userId);

    static QString accountsDir(const QString &profileDir);
    // Inside an account's folder.
    static QString webEngineStoragePath(const QString &accountDir);
    static QString webEngineCachePath(const QString &accountDir);

    // The entries (paths relative to the profile) that held browsing data
    // before accounts had folders, as they are found in `profileDir`.
    static QStringList legacyEntries(const QString &profileDir);
};

} // namespace nuvrela
