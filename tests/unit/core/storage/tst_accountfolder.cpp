#include "AccountFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace nuvrela;

namespace {

const QString kA = u"5f0c2b1e-7a3d-4c1e-9b2a-0d6e8f4a1c11"_qs;
const QString kB = u"9a8b7c6d-1234-4abc-8def-222233334444"_qs;

// The browsing data of a profile from before accounts had folders.
const QMap<QString, QByteArray> kLegacy{
    {u"default.sqlite"_qs, "db-main"},
    {u"default.sqlite-wal"_qs, "db-wal"},
    {u"webengine/Cookies"_qs, "cookie-jar"},
    {u"webengine/Local Storage/leveldb/000003.log"_qs, "site-storage"},
    {u"cache/webengine/Cache/data_0"_qs, "cached"},
};

void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray read(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file under `dir`, relative, sorted.
QStringList filesUnder(const QString &dir)
{
    QStringList found;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(dir).relativeFilePath(it.next()));
    found.sort();
    return found;
}

} // namespace

// Where each account's browsing data lives, and how a profile's older data
// reaches the first account.
class AccountFolderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void userIdsThatNameAFolder_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("valid");
        QTest::newRow("uuid") << kA << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("parent folder") << u".."_qs << false;
        QTest::newRow("path") << u"a/../../b"_qs << false;
        QTest::newRow("backslash") << u"a\\b"_qs << false;
        QTest::newRow("leading dash") << u"-rf"_qs << false;
        QTest::newRow("hidden") << u".adopting-x"_qs << false;
        QTest::newRow("too long") << QString(65, u'a') << false;
    }

    void userIdsThatNameAFolder()
    {
        QFETCH(QString, id);
        QFETCH(bool, valid);
        QCOMPARE(AccountFolder::isValidUserId(id), valid);
        QTemporaryDir profile;
        const AccountFolder::Result result = AccountFolder::prepare(profile.path(), id);
        QCOMPARE(result.ok(), valid);
        if (!valid)
            QCOMPARE(QDir(profile.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // Each row: the profile as found (older data or not, an adoption cut off
    // by a crash after the database files moved), then the accounts that
    // sign in one after another, which of those sign-ins adopted the data,
    // and whose folder holds it in the end.
    void adoption_data()
    {
        QTest::addColumn<bool>("legacy");
        QTest::addColumn<QString>("crashedAdoptionOf");
        QTest::addColumn<QStringList>("signIns");
        QTest::addColumn<QString>("adopted");
        QTest::addColumn<QString>("owner");

        QTest::newRow("fresh profile") << false << QString() << QStringList{kA} << u"0"_qs << QString();
        QTest::newRow("old profile") << true << QString() << QStringList{kA} << u"1"_qs << kA;
        QTest::newRow("second account gets none of it") << true << QString() << QStringList{kA, kB} << u"10"_qs << kA;
        QTest::newRow("same account again") << true << QString() << QStringList{kA, kB, kA} << u"100"_qs << kA;
        QTest::newRow("crash between steps, same account next") << true << kA << QStringList{kA} << u"1"_qs << kA;
        QTest::newRow("crash between steps, another account first")
            << true << kA << QStringList{kB, kA} << u"01"_qs << kA;
    }

    void adoption()
    {
        QFETCH(bool, legacy);
        QFETCH(QString, crashedAdoptionOf);
        QFETCH(QStringList, signIns);
        QFETCH(QString, adopted);
        QFETCH(QString, owner);

        QTemporaryDir profile;
        const QDir root(profile.path());
        if (legacy) {
            for (auto it = kLegacy.cbegin(); it != kLegacy.cend(); ++it)
                write(root.filePath(it.key()), it.value());
        }
        // Not browsing data: stays with the profile.
        write(root.filePath(u"preferences.ini"_qs), "prefs");
        write(root.filePath(u"instance.lock"_qs), "lock");
        if (!crashedAdoptionOf.isEmpty()) {
            // The crash came after the database files had moved and before
            // the web storage did.
            const QDir staging(AccountFolder::accountsDir(root.path()) + u"/.adopting-"_qs + crashedAdoptionOf);
            QVERIFY(QDir().mkpath(staging.path()));
            QVERIFY(QFile::setPermissions(staging.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            for (const QString name : {u"default.sqlite"_qs, u"default.sqlite-wal"_qs})
                QVERIFY(QDir().rename(root.filePath(name), staging.filePath(name)));
        }

        QString seen;
        for (const QString &user : std::as_const(signIns)) {
            const AccountFolder::Result result = AccountFolder::prepare(root.path(), user);
            QVERIFY2(result.ok(), qPrintable(result.error));
            QCOMPARE(result.path, QDir(AccountFolder::accountsDir(root.path())).filePath(user));
            QVERIFY(QFileInfo(result.path).isDir());
#ifdef Q_OS_UNIX
            // Nobody else on the machine reads an account's browsing.
            QCOMPARE(QFile::permissions(result.path) & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
                     QFile::Permissions());
#endif
            seen += result.adopted ? u'1' : u'0';
        }
        QCOMPARE(seen, adopted);

        // Moved, not copied: nothing of it is left in the profile, and every
        // byte is in the owner's folder.
        QCOMPARE(AccountFolder::legacyEntries(root.path()), QStringList());
        QCOMPARE(read(root.filePath(u"preferences.ini"_qs)), QByteArray("prefs"));
        QCOMPARE(read(root.filePath(u"instance.lock"_qs)), QByteArray("lock"));
        const QDir accounts(AccountFolder::accountsDir(root.path()));
        QStringList expectedFolders = signIns;
        expectedFolders.removeDuplicates();
        expectedFolders.sort();
        QCOMPARE(accounts.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden), expectedFolders);
        for (const QString &user : std::as_const(expectedFolders)) {
            const QString dir = accounts.filePath(user);
            if (user != owner) {
                QCOMPARE(filesUnder(dir), QStringList());
                continue;
            }
            QStringList expected = kLegacy.keys();
            expected.sort();
            QCOMPARE(filesUnder(dir), expected);
            for (auto it = kLegacy.cbegin(); it != kLegacy.cend(); ++it)
                QCOMPARE(read(QDir(dir).filePath(it.key())), it.value());
        }
        // The web storage goes where the account's profile will look.
        if (!owner.isEmpty()) {
            const QString dir = accounts.filePath(owner);
            QVERIFY(QFileInfo::exists(AccountFolder::webEngineStoragePath(dir) + u"/Cookies"_qs));
            QVERIFY(QFileInfo(AccountFolder::webEngineCachePath(dir)).isDir());
        }
    }
};

QTEST_GUILESS_MAIN(AccountFolderTest)
#include "tst_accountfolder.moc"
