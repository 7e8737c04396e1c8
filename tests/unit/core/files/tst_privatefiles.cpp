#include "PrivateFiles.h"
#include "ProfileInstance.h"
#include "SqliteConnection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace nuvrela;

namespace {
// The permission bits of `path` as the system has them, -1 when it is missing.
int modeOf(const QString &path)
{
    struct stat info
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

void setMode(const QString &path, int mode)
{
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(mode)), 0);
}

QString octal(int mode)
{
    return QString::number(mode, 8);
}
} // namespace

// What the browser leaves on disk is readable by its user alone, whatever
// the process's umask lets files be made with.
class PrivateFilesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The common default: new files readable by everyone.
        m_umask = ::umask(022);
    }

    void cleanupTestCase() { ::umask(m_umask); }

    // The profile folder and the folders above it that the browser makes
    // are owner-only; a folder that was there keeps its modes.
    void profileFolder()
    {
        QTemporaryDir root;
        setMode(root.path(), 0755);
        const QString profile = root.filePath(u"data/Nuvrela/nuvrela"_qs);
        QString error;
        QVERIFY2(PrivateFiles::makeFolder(profile, &error), qPrintable(error));
        QCOMPARE(octal(modeOf(profile)), u"700"_qs);
        QCOMPARE(octal(modeOf(root.filePath(u"data"_qs))), u"700"_qs);
        QCOMPARE(octal(modeOf(root.path())), u"755"_qs);
        // Again on what is there: nothing changes, no error.
        QVERIFY(PrivateFiles::makeFolder(profile, &error));
        QVERIFY(!PrivateFiles::makeFolder(QString(), &error));
        QFile plain(root.filePath(u"a-file"_qs));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QVERIFY(!PrivateFiles::makeFolder(plain.fileName() + u"/below"_qs, &error));
    }

    void databaseFiles_data()
    {
        QTest::addColumn<int>("oldMode"); // of files an older run left; 0: none
        QTest::newRow("new database") << 0;
        QTest::newRow("files an older run left open to all") << 0644;
        QTest::newRow("files open to the group") << 0660;
    }

    // The database, its WAL and its shared-memory file, and the folder the
    // database makes for itself (an account's folder).
    void databaseFiles()
    {
        QFETCH(int, oldMode);
        QTemporaryDir root;
        const QString folder = root.filePath(u"accounts/u1"_qs);
        const QString file = SqliteConnection::fileNameIn(folder);
        if (oldMode) {
            {
                SqliteConnection first;
                first.open(folder);
            }
            for (const QString &path : QStringList{file, file + u"-wal"_qs, file + u"-shm"_qs}) {
                if (QFile::exists(path))
                    setMode(path, oldMode);
            }
        }
        SqliteConnection connection;
        connection.open(folder);
        QCOMPARE(octal(modeOf(folder)), u"700"_qs);
        QCOMPARE(octal(modeOf(file)), u"600"_qs);
        // Written in WAL mode: the companions exist while the file is open.
        for (const QString &path : QStringList{file + u"-wal"_qs, file + u"-shm"_qs}) {
            QVERIFY2(modeOf(path) >= 0, qPrintable(path));
            QCOMPARE(octal(modeOf(path)), u"600"_qs);
        }
    }

    void userTempFolder_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("missing: made owner-only") << u"missing"_qs << true;
        QTest::newRow("ours but open to others: closed") << u"open"_qs << true;
        QTest::newRow("a link to a folder elsewhere") << u"link"_qs << false;
        QTest::newRow("a file") << u"file"_qs << false;
        QTest::newRow("another user's") << u"foreign"_qs << false;
    }

    // Without a runtime folder the instance socket lies in a folder of the
    // user's own in the shared temporary folder; one that someone else made
    // first is refused, and so is the start.
    void userTempFolder()
    {
        QFETCH(QString, situation);
        QFETCH(bool, accepted);
        QTemporaryDir tmp;
        QTemporaryDir elsewhere;
        const QByteArray oldTmp = qgetenv("TMPDIR");
        const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        qunsetenv("XDG_RUNTIME_DIR");
        const auto restore = qScopeGuard([&] {
            qputenv("TMPDIR", oldTmp);
            if (oldRuntime.isNull())
                qunsetenv("XDG_RUNTIME_DIR");
            else
                qputenv("XDG_RUNTIME_DIR", oldRuntime);
        });
        const QString name = ProfileInstance::userSocketFolderName();
        const QString folder = QDir(tmp.path()).filePath(name);
        if (situation == u"open"_qs) {
            QVERIFY(QDir().mkdir(folder));
            setMode(folder, 0777);
        } else if (situation == u"link"_qs) {
            QVERIFY(QFile::link(elsewhere.path(), folder));
        } else if (situation == u"file"_qs) {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (situation == u"foreign"_qs) {
            if (::getuid() != 0)
                QSKIP("making another user's folder needs root");
            QVERIFY(QDir().mkdir(folder));
            setMode(folder, 0700);
            QCOMPARE(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        }
        QString error;
        const QString got = PrivateFiles::userTempFolder(name, &error);
        QCOMPARE(got.isEmpty(), !accepted);
        QCOMPARE(error.isEmpty(), accepted);

        QTemporaryDir profile;
        QCOMPARE(QFileInfo(ProfileInstance::serverNameFor(profile.path())).path(), folder);
        ProfileInstance instance(profile.path());
        const ProfileInstance::Outcome outcome = instance.claim({}, std::chrono::seconds(2));
        QCOMPARE(outcome, accepted ? ProfileInstance::Outcome::Serving : ProfileInstance::Outcome::NoLock);
        if (!accepted) {
            QVERIFY2(instance.errorString().contains(u"instance socket"_qs), qPrintable(instance.errorString()));
            return;
        }
        QCOMPARE(octal(modeOf(folder)), u"700"_qs);
        QCOMPARE(octal(modeOf(profile.path())), u"700"_qs); // QTemporaryDir's own, kept
    }

private:
    mode_t m_umask = 022;
};

QTEST_GUILESS_MAIN(PrivateFilesTest)
#include "tst_privatefiles.moc"
