#pragma once

#include <QString>

namespace nuvrela {

// Makes folders and files private to the user who runs the browser: what
// the profile holds (history, cookies, the session's traces) is nobody
// else's business on a shared machine. Where the platform has no such modes
// (Windows keeps per-user folders private by their access lists) these only
// create what is missing.
class PrivateFiles
{
public:
    // Creates `path` and any missing parents, each one it creates readable
    // only by its owner (0700). A folder that already exists keeps its
    // modes: one given on purpose may be shared on purpose. False, with
    // `error` set, when a folder could not be made.
    static bool makeFolder(const QString &path, QString *error = nullptr);

    // Creates `path` empty and owner-only (0600) if it is missing, or makes
    // the existing file owner-only. SQLite gives the journal and WAL files
    // of a database the modes of the database file itself.
    static bool makeFile(const QString &path, QString *error = nullptr);

    // Restricts an existing file to its owner; a missing file is fine.
    static void restrictFile(const QString &path);

    // A folder in the shared temporary folder that only this user can use:
    // created owner-only when missing, and accepted only when it is a real
    // folder (not a link), owned by this user and closed to everyone else,
    // since another user could have made it first to catch what is put in
    // it. Empty, with `error` set, when it cannot be had.
    static QString userTempFolder(const QString &name, QString *error = nullptr);
};

} // namespace nuvrela
