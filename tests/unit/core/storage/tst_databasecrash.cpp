#include "SqliteConnection.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;
using namespace nuvrela;

// Kills a writing process at random moments and checks that the file stays
// sound and keeps every write the process saw committed.
class DatabaseCrashTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void killedWriterLosesNothingCommitted();
};

namespace {

struct FileCheck
{
    QString integrity;
    QString searchIntegrity;
    QStringList missing;
    qint64 rows = 0;
};

FileCheck checkFile(const QString &file, const QSet<QByteArray> &committed)
{
    FileCheck check;
    if (!QFile::exists(file) && committed.isEmpty()) {
        // Killed before it made the file: nothing to lose yet.
        check.integrity = check.searchIntegrity = u"ok"_s;
        return check;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        check.integrity = u"cannot open: "_s + QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        return check;
    }
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        check.integrity += QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);

    // A writer killed while it first opened the file may have made only some
    // of the tables (each is made on its own; the next open makes the rest).
    // Until the first acknowledged write that is a sound file.
    sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_schema WHERE name = 'HistoryItemSearch'", -1, &stmt, nullptr);
    const bool hasSearch = sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_int(stmt, 0) > 0;
    sqlite3_finalize(stmt);

    char *error = nullptr;
    if (!hasSearch && committed.isEmpty())
        check.searchIntegrity = u"ok"_s;
    else if (sqlite3_exec(db, "INSERT INTO HistoryItemSearch(HistoryItemSearch) VALUES('integrity-check')", nullptr,
                          nullptr, &error) != SQLITE_OK)
        check.searchIntegrity = QString::fromUtf8(error ? error : "failed");
    else
        check.searchIntegrity = u"ok"_s;
    sqlite3_free(error);

    sqlite3_prepare_v2(db, "SELECT uuid FROM HistoryItem", -1, &stmt, nullptr);
    QSet<QByteArray> present;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        present.insert(QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    check.rows = present.size();
    for (const QByteArray &uuid : committed) {
        if (!present.contains(uuid))
            check.missing.append(QString::fromLatin1(uuid));
    }
    return check;
}

} // namespace

void DatabaseCrashTest::killedWriterLosesNothingCommitted()
{
#ifndef Q_OS_UNIX
    QSKIP("Kills the writer with SIGKILL");
#else
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = SqliteConnection::fileNameIn(dir.path());
    QRandomGenerator random(QRandomGenerator::global()->generate());
    QSet<QByteArray> committed;
    int kills = 0;
    int killsAfterCommits = 0;

    // Every other kill comes at a random moment after the writer's first
    // acknowledged write, the others at a random moment after its start
    // (opening included), so both kinds are there however slow the machine.
    while (kills < 24) {
        QProcess writer;
        writer.setProgram(QStringLiteral(NUVRELA_CRASH_WRITER));
        writer.setArguments({dir.path()});
        writer.start();
        QVERIFY2(writer.waitForStarted(5000), qPrintable(writer.errorString()));
        if (kills % 2 == 1) {
            QVERIFY2(QTest::qWaitFor([&] { return writer.peek(writer.bytesAvailable()).contains('\n'); }, 30000),
                     "the writer acknowledged no write");
            QTest::qWait(random.bounded(300));
        } else {
            QTest::qWait(80 + random.bounded(450));
        }
        writer.kill(); // SIGKILL
        QVERIFY(writer.waitForFinished(5000));
        QCOMPARE(writer.exitStatus(), QProcess::CrashExit);
        ++kills;

        // Only whole lines were acknowledged.
        const QByteArray output = writer.readAllStandardOutput();
        const QList<QByteArray> lines = output.split('\n');
        int acknowledged = 0;
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            if (!lines.at(i).isEmpty()) {
                committed.insert(lines.at(i));
                ++acknowledged;
            }
        }
        if (acknowledged > 0)
            ++killsAfterCommits;

        const FileCheck check = checkFile(file, committed);
        QCOMPARE(check.integrity, u"ok"_s);
        QCOMPARE(check.searchIntegrity, u"ok"_s);
        QVERIFY2(check.missing.isEmpty(),
                 qPrintable(u"lost %1 acknowledged writes after kill %2"_s.arg(check.missing.size()).arg(kills)));
        QVERIFY(check.rows >= committed.size());
    }
    qInfo("%d kills, %d of them after acknowledged writes, %lld acknowledged writes kept", kills, killsAfterCommits,
          qint64(committed.size()));
    QVERIFY(killsAfterCommits >= kills / 2);
#endif
}

QTEST_GUILESS_MAIN(DatabaseCrashTest)
#include "tst_databasecrash.moc"
