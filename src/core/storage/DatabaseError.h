#pragma once

#include <QByteArray>
#include <QException>
#include <QString>

namespace nuvrela {

// The one error type of the local database: carried by failed futures and
// thrown by LocalDatabase::db() before the database is open.
class DatabaseError : public QException
{
public:
    enum class Kind {
        NotInitialized,
        AlreadyInitialized,
        CannotOpen,   // the folder or the file cannot be created or opened
        InvalidRecord, // a record was refused before anything was written
        Closed,       // the database was closed before the request ran
        Sqlite,       // the engine reported an error; see sqliteCode()
    };

    DatabaseError(Kind kind, const QString &message, int sqliteCode = 0);

    Kind kind() const { return m_kind; }
    QString message() const { return m_message; }
    // Extended SQLite result code, 0 when the error did not come from SQLite.
    int sqliteCode() const { return m_sqliteCode; }
    // True when SQLite found the file damaged or not a database at all.
    bool isCorruption() const;

    const char *what() const noexcept override;
    void raise() const override;
    DatabaseError *clone() const override;

private:
    Kind m_kind;
    QString m_message;
    QByteArray m_what;
    int m_sqliteCode;
};

} // namespace nuvrela
