#pragma once

#include <QString>

namespace nuvrela {

// What opening the database had to do that the user should hear about.
struct OpenReport
{
    // Full path of a damaged database file that was moved aside and kept
    // (its -wal and -shm files, if any, carry the same name plus those
    // suffixes); empty when the file opened normally.
    QString keptCorruptFile;
    // The history search tables were damaged and have been built again from
    // the records; nothing was moved aside.
    bool rebuiltSearchIndex = false;
    // Full path of the database file that is now open.
    QString databaseFile;
};

} // namespace nuvrela
