#pragma once

#include <QString>

// What opening the database does with its folder and with a file that is not
// a sound SQLite database: the folder is created, and a damaged file is moved
// aside (with its companion files) so a fresh one can take its place while
// the user's data is kept for inspection.
namespace nuvrela::recovery {

// Creates the folder (and its parents); throws a CannotOpen DatabaseError
// naming the folder and the reason when it cannot.
void ensureFolder(const QString &directory);

// False only for a non-empty file that does not begin with SQLite's magic
// header; a missing or empty file becomes a fresh database.
bool looksLikeDatabase(const QString &path);

// Moves a damaged database and its -journal, -wal and -shm files to one new
// name next to it and returns the new name of the database file.
QString moveAside(const QString &file);

} // namespace nuvrela::recovery
