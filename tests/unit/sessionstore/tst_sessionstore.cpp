/*
 * Checks that a session text given to NuvrelaLocalStorage comes back unchanged, from the Secret
 * Service or, without a keychain, from memory. NUVRELA_KEYCHAIN_MODE selects the environment, and
 * tests meant for the other one skip themselves, so covering both takes two runs. The program is
 * also its own helper: main() hands a --child- argument to runChild(), which lets a test write or
 * remove an entry from a second process. Storage calls return futures, and await() turns them into
 * plain results.
 */
#include "AwaitFuture.h"
#include "NuvrelaLocalStorage.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>

using namespace nuvrela;
using nuvrela::test::await;

namespace {

// Differs from the default service name checked in initTestCase(), so the tests keep away from the
// entry of a browser installed on the same machine.
const QString kTestService = QStringLiteral("Nuvrela Browser Test");

// Empty when the variable is not set, which initTestCase() rejects.
QString mode()
{
    return qEnvironmentVariable("NUVRELA_KEYCHAIN_MODE");
}

// A random key per call keeps tests apart: an entry left behind by an aborted run cannot be found
// by a later one.
QString uniqueKey()
{
    return QStringLiteral("nuvrela_supabase_session_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The text goes to the child through a file as raw UTF-16, so nothing on the
// way can normalise or re-encode it.
QByteArray rawText(const QString &text)
{
    // The explicit length carries embedded NULs along. It counts bytes, not characters: "abc" has
    // 3 UTF-16 units and gives 6 bytes.
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
}

// Inverse of rawText(): 6 bytes give 3 characters. Byte order needs no marker because both
// processes run on the same machine.
QString fromRaw(const QByteArray &raw)
{
    return QString(reinterpret_cast<const QChar *>(raw.constData()), raw.size() / qsizetype(sizeof(QChar)));
}

// Child process: persist the text from `file` under `key`, or remove it.
int runChild(const QStringList &args)
{
    // Arguments are the program, the switch, the key and, for writing, the file. value() gives an
    // empty string for a missing index, where at() would assert.
    NuvrelaLocalStorage storage(kTestService, args.value(2));
    bool unavailable = false;
    // Connected before the operation starts, so a signal sent while it runs is not missed.
    QObject::connect(&storage, &NuvrelaLocalStorage::persistenceUnavailable, [&] { unavailable = true; });
    if (args.value(1) == QLatin1String("--child-write")) {
        QFile file(args.value(3));
        // Exit code 2 means the input file could not be read, 3 that the keychain was unavailable
        // and 0 success. The parent insists on 0, so a child that merely kept the text in memory
        // does not pass for one that stored it.
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        await(storage.persistSession(fromRaw(file.readAll())));
    } else {
        await(storage.removePersistedSession());
    }
    return unavailable ? 3 : 0;
}

// True when any file below `root` contains `needle`.
bool anyFileContains(const QString &root, const QByteArray &needle)
{
    // Hidden has to be asked for, or the iterator would pass over dot files and dot folders, where
    // programs commonly keep their data.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            return true;
    }
    return false;
}

} // namespace

// This has to be a macro: QSKIP returns from the function it stands in, so inside a helper
// function it would end the helper and let the test go on. The do/while wrapper makes it a single
// statement that takes a semicolon.
#define REQUIRE_KEYCHAIN()                                                                                             \
    do {                                                                                                               \
        if (mode() != QLatin1String("secret-service"))                                                                 \
            QSKIP("needs the Secret Service environment");                                                             \
    } while (false)

// The session store against a real Secret Service and without any keychain.
class SessionStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void firstRunHasNothing();
    void roundTrip_data();
    void roundTrip();
    void roundTripAcrossProcesses_data();
    void roundTripAcrossProcesses();
    void removeWhenAbsent();
    void operationsKeepCallOrder();
    void secretNeverLandsInAFile();

    void withoutKeychainKeepsSessionInMemory();
};

void SessionStoreTest::initTestCase()
{
    // With a missing or misspelt mode the tests would all skip and the run would look fine. A
    // failure in initTestCase() stops Qt Test before the first test.
    QVERIFY2(mode() == QLatin1String("secret-service") || mode() == QLatin1String("none"),
             "run through CTest: NUVRELA_KEYCHAIN_MODE selects the environment");
    // Fixes the names under which a session is looked up: after a change to either, an entry
    // stored under the old name would no longer be found.
    QCOMPARE(NuvrelaLocalStorage::defaultService(), QStringLiteral("Nuvrela Browser"));
    QCOMPARE(NuvrelaLocalStorage::defaultKey(), QStringLiteral("nuvrela_supabase_session"));
}

void SessionStoreTest::firstRunHasNothing()
{
    REQUIRE_KEYCHAIN();
    NuvrelaLocalStorage storage(kTestService, uniqueKey());
    QSignalSpy unavailable(&storage, &NuvrelaLocalStorage::persistenceUnavailable);
    // An absent entry is an ordinary answer, not a keychain failure: the result is an empty
    // optional, no signal is sent and the store does not switch to memory.
    await(storage.initialize());
    QCOMPARE(await(storage.hasAccessToken()), false);
    QCOMPARE(await(storage.accessToken()), std::optional<QString>());
    QCOMPARE(unavailable.count(), 0);
    QVERIFY(!storage.isMemoryOnly());
}

void SessionStoreTest::roundTrip_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("session JSON") << QStringLiteral(
        R"({"access_token":"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.sig","expires_at":1767229200,"refresh_token":"k3x9q2m8w1zp","user":{"id":"u"}})");
    // An empty text still counts as a stored session: roundTrip() expects hasAccessToken() to be
    // true for it, so presence must not be judged by length.
    QTest::newRow("empty text") << QString();
    QTest::newRow("not JSON at all") << QStringLiteral("{{ definitely not json");
    // The letter e followed by a combining accent would shrink from two units to one under
    // normalisation, and the zero-width space could be lost to trimming. Either would change the
    // compared bytes.
    QTest::newRow("unicode") << QStringLiteral("Grüße 🙂 日本語 e\u0301 \u200b");
    // The NUL is appended as a QChar with more text behind it, so a path through C strings would
    // lose "after nul".
    QTest::newRow("control characters and NUL")
        << QString(QStringLiteral("a\tb\nc\r\"\\")) + QChar(0) + QStringLiteral("after nul");
    // 200 * 1024 is 204800 characters, or 409600 bytes as UTF-16.
    QTest::newRow("large") << QString(200 * 1024, QLatin1Char('z'));
}

void SessionStoreTest::roundTrip()
{
    REQUIRE_KEYCHAIN();
    QFETCH(QString, text);
    NuvrelaLocalStorage storage(kTestService, uniqueKey());
    QSignalSpy unavailable(&storage, &NuvrelaLocalStorage::persistenceUnavailable);

    await(storage.persistSession(text));
    QCOMPARE(await(storage.hasAccessToken()), true);
    const std::optional<QString> back = await(storage.accessToken());
    QVERIFY(back.has_value());
    QCOMPARE(rawText(*back), rawText(text));

    await(storage.removePersistedSession());
    QCOMPARE(await(storage.hasAccessToken()), false);
    QCOMPARE(unavailable.count(), 0);
}

void SessionStoreTest::roundTripAcrossProcesses_data()
{
    roundTrip_data();
}

void SessionStoreTest::roundTripAcrossProcesses()
{
    REQUIRE_KEYCHAIN();
    QFETCH(QString, text);
    const QString key = uniqueKey();
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("text")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(rawText(text));
    // Closing flushes the buffered bytes, so the child finds the whole text when it opens the
    // file.
    file.close();

    // Written by one process (the previous run) ...
    QProcess writer;
    // Starts this same executable; main() sees the --child- prefix and runs no tests.
    writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child-write"), key, file.fileName()});
    QVERIFY(writer.waitForFinished(30000));
    QCOMPARE(writer.exitCode(), 0);

    // ... read by another (this run).
    NuvrelaLocalStorage storage(kTestService, key);
    // This storage object has not been given the text, so what it returns must have come through
    // the keychain.
    QCOMPARE(await(storage.hasAccessToken()), true);
    const std::optional<QString> back = await(storage.accessToken());
    QVERIFY(back.has_value());
    QCOMPARE(rawText(*back), rawText(text));

    QProcess remover;
    remover.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child-remove"), key});
    QVERIFY(remover.waitForFinished(30000));
    QCOMPARE(remover.exitCode(), 0);
    // The entry was removed by another process after this object had read it, so an answer from a
    // copy kept since that read would fail here.
    QCOMPARE(await(storage.hasAccessToken()), false);
}

void SessionStoreTest::removeWhenAbsent()
{
    REQUIRE_KEYCHAIN();
    NuvrelaLocalStorage storage(kTestService, uniqueKey());
    QSignalSpy unavailable(&storage, &NuvrelaLocalStorage::persistenceUnavailable);
    // The first call meets a key that was not written, the second repeats it. Both must count as
    // success, without a signal or a switch to memory.
    await(storage.removePersistedSession());
    await(storage.removePersistedSession());
    QCOMPARE(await(storage.hasAccessToken()), false);
    QCOMPARE(unavailable.count(), 0);
    QVERIFY(!storage.isMemoryOnly());
}

void SessionStoreTest::operationsKeepCallOrder()
{
    REQUIRE_KEYCHAIN();
    NuvrelaLocalStorage storage(kTestService, uniqueKey());

    // Nobody waits in between: a sign-in followed at once by a sign-out must
    // leave nothing behind, and the last write must win.
    storage.persistSession(QStringLiteral("first"));
    auto removed = storage.removePersistedSession();
    // Queued between the removal and the next write, this query must report the state at its own
    // place in the sequence: false, although "second" and "third" are requested before anyone
    // waits.
    auto afterRemove = storage.hasAccessToken();
    storage.persistSession(QStringLiteral("second"));
    storage.persistSession(QStringLiteral("third"));
    auto last = storage.accessToken();

    QCOMPARE(await(afterRemove), false);
    // The removal was requested before the query just awaited, so it must be finished by now
    // without a wait of its own.
    QVERIFY(removed.isFinished());
    QCOMPARE(await(last), std::optional<QString>(QStringLiteral("third")));
    await(storage.removePersistedSession());
}

void SessionStoreTest::secretNeverLandsInAFile()
{
    REQUIRE_KEYCHAIN();
    const QString scratch = qEnvironmentVariable("NUVRELA_TEST_SCRATCH");
    QVERIFY(!scratch.isEmpty());
    // A fresh marker per run means that a hit in the scratch folder comes from this run and not
    // from leftovers.
    const QByteArray marker = "refresh-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    NuvrelaLocalStorage storage(kTestService, uniqueKey());
    await(storage.persistSession(QString::fromLatin1(R"({"refresh_token":")" + marker + "\"}")));
    // Shows that the entry exists while the files are searched; without it, a store that dropped
    // the text would pass as well.
    QCOMPARE(await(storage.hasAccessToken()), true);
    QVERIFY2(!anyFileContains(scratch, marker), "the session reached a file in the clear");
    QVERIFY2(!anyFileContains(scratch, marker.toBase64()), "the session reached a file in base64");
    await(storage.removePersistedSession());
}

void SessionStoreTest::withoutKeychainKeepsSessionInMemory()
{
    if (mode() != QLatin1String("none"))
        QSKIP("needs the no-keychain environment");
    // The home and XDG folders are redirected before the storage is created, so files it places
    // there end up in one folder that can be searched afterwards.
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));

    const QString key = uniqueKey();
    const QString text = QStringLiteral(R"({"refresh_token":"memory-only-secret-4711"})");
    {
        NuvrelaLocalStorage storage(kTestService, key);
        QSignalSpy unavailable(&storage, &NuvrelaLocalStorage::persistenceUnavailable);
        QCOMPARE(await(storage.hasAccessToken()), false);
        await(storage.persistSession(text));
        QCOMPARE(await(storage.accessToken()), std::optional<QString>(text));
        // Saving an empty text is not the same as removing: the entry stays present with an empty
        // value until removePersistedSession() is called.
        await(storage.persistSession(QString()));
        QCOMPARE(await(storage.hasAccessToken()), true);
        QCOMPARE(await(storage.accessToken()), std::optional<QString>(QString()));
        await(storage.removePersistedSession());
        await(storage.removePersistedSession());
        QCOMPARE(await(storage.hasAccessToken()), false);
        // Leaves a session in the object as it goes out of scope, so that the lookup by the next
        // object has something to miss.
        await(storage.persistSession(text));

        QVERIFY(storage.isMemoryOnly());
        // Several writes and removals ran by now, yet the signal must have come once, so the user
        // is told a single time.
        QCOMPARE(unavailable.count(), 1);
        QVERIFY(unavailable.first().first().toString().contains(QStringLiteral("sign in again")));
    }
    // The next run finds nothing, and nothing was written in the clear.
    NuvrelaLocalStorage nextRun(kTestService, key);
    QCOMPARE(await(nextRun.accessToken()), std::optional<QString>());
    QVERIFY(!anyFileContains(home.path(), "memory-only-secret-4711"));
}

// Written by hand instead of with a QTEST macro because the child mode has to branch off before
// qExec(), which would treat --child-write as a test option. The application object comes first,
// as both paths use Qt facilities that rely on it. A child needs at least three arguments:
// program, switch and key.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 3 && args.at(1).startsWith(QLatin1String("--child-")))
        return runChild(args);
    SessionStoreTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sessionstore.moc"
