#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace nuvrela {

// A prepared SQLite statement with typed binding and reading; errors become
// DatabaseError. Bind indexes start at 1, column indexes at 0.
class SqliteStatement
{
public:
    SqliteStatement(sqlite3 *db, const QByteArray &sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    void bindNull(int index);
    void bindInt(int index, qint64 value);
    void bindText(int index, const QString &text);
    void bindBytes(int index, const QByteArray &utf8);

    // Advances to the next row; false when the statement has finished.
    bool step();
    // Runs a statement that returns no rows of interest.
    void exec();
    // Makes the statement ready for new bindings and releases its read lock.
    void reset();

    bool isNull(int column) const;
    qint64 intAt(int column) const;
    QString textAt(int column) const;
    int columnCount() const;

private:
    sqlite3 *m_db;
    sqlite3_stmt *m_stmt = nullptr;
    QByteArray m_sql;
};

} // namespace nuvrela
