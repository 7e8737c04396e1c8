/*
 * Exercises a session store that keeps one text in the system keychain, in three settings: a real
 * Secret Service, no keychain at all, and a scripted keychain that the test answers by hand.
 * NUVRELA_KEYCHAIN_MODE decides which tests run and which skip. The binary is also its own helper:
 * main passes `--child-` arguments to runChild, which writes or removes a session so that the
 * parent can check what outlives a process. Scripted tests share one State between two successive
 * stores, so the second finds what the first left, as the next run would. Answers arrive through
 * the event loop, so a test has to await a future or spin the loop before checking results.
 */
#include "AwaitFuture.h"
#include "KeychainBackend.h"
#include "NuvrelaLocalStorage.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QtTest>

using namespace nuvrela;
using nuvrela::test::await;

namespace {

// Differs from the default service name checked in initTestCase, which keeps test entries apart
// from a real browser session.
const QString kTestService = QStringLiteral("Nuvrela Browser Test");

// Empty when the variable is unset, a value that initTestCase rejects.
QString mode()
{
    return qEnvironmentVariable("NUVRELA_KEYCHAIN_MODE");
}

// A fresh key for each test keeps entries left in the shared keychain by an aborted test from
// being seen by the next one.
QString uniqueKey()
{
    return QStringLiteral("nuvrela_supabase_session_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The text goes to the child through a file as raw UTF-16, so nothing on the
// way can normalise or re-encode it.
QByteArray rawText(const QString &text)
{
    // The length is given explicitly in bytes, so an embedded NUL does not end the text: three
    // UTF-16 units become six bytes. The constructor copies them, so the result does not depend on
    // `text` staying alive.
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
}

// The inverse of rawText: six bytes give three QChars, and the characters are copied out of `raw`.
QString fromRaw(const QByteArray &raw)
{
    return QString(reinterpret_cast<const QChar *>(raw.constData()), raw.size() / qsizetype(sizeof(QChar)));
}

// Child process: persist the text from `file` under `key`, or remove it.
int runChild(const QStringList &args)
{
    // The arguments are the program, the command, the key and, for a write, the file. value()
    // yields an empty string past the end, so a write without a file name ends at the failed open
    // below.
    NuvrelaLocalStorage storage(kTestService, args.value(2));
    bool unavailable = false;
    // A store without a keychain still completes its futures, so only this signal tells a real
    // write from one that stayed in memory.
    QObject::connect(&storage, &NuvrelaLocalStorage::persistenceUnavailable, [&] { unavailable = true; });
    if (args.value(1) == QLatin1String("--child-write")) {
        QFile file(args.value(3));
        if (!file.open(QIODevice::ReadOnly))
            return 2;
        // The future must finish before the flag is read, because the process ends right after.
        await(storage.persistSession(fromRaw(file.readAll())));
    } else {
        await(storage.removePersistedSession());
    }
    // Exit codes for the parent test: 0 for done, 2 for an unreadable input file, 3 for a session
    // that was not persisted.
    return unavailable ? 3 : 0;
}

// True when any file below `root` contains `needle`.
bool anyFileContains(const QString &root, const QByteArray &needle)
{
    // Without the Hidden filter the iterator would pass over dot files and would not descend into
    // directories such as `.local`, where desktop programs keep their data.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // The whole file is read at once, so a match cannot be split between two chunks.
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            return true;
    }
    return false;
}

// A keychain the test drives: it holds requests until released (a keychain waiting
// on an unlock prompt) and keeps its entries across store objects (across runs).
class ScriptedKeychain : public KeychainBackend
{
public:
    // Holds all that is needed to answer later, including the callback, so a request can outlive
    // the start() call that brought it.
    struct Request
    {
        Action action;
        QString key;
        QByteArray data;
        Callback done;
    };
    // Kept outside the backend and shared by pointer: the store owns the backend, while the test
    // still inspects and drives the state and can hand it to a second store.
    struct State
    {
        QHash<QString, QByteArray> entries;
        // Looked at only when a request arrives; clearing it does not answer the requests already
        // waiting.
        bool hold = false;
        QList<Request> waiting;
        QStringList log;               // the requests that reached the keychain, in order
        QMap<Action, Status> failNext; // answer the next request of this kind so, once
    };

    explicit ScriptedKeychain(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {}

    // The service name is ignored, so entries are told apart by key alone.
    void start(Action action, const QString &, const QString &key, const QByteArray &data, Callback done) override
    {
        // Logged on arrival, before any answer, so a request that the store drops from its own
        // queue never shows up. Only writes carry their text: "write a", but plain "read" and
        // "remove".
        m_state->log.append(name(action) +
                            (action == Action::Write ? QStringLiteral(" ") + QString::fromUtf8(data) : QString()));
        Request request{action, key, data, std::move(done)};
        if (m_state->hold) {
            m_state->waiting.append(std::move(request));
            return;
        }
        // Answered from the event loop, as a real keychain does.
        QTimer::singleShot(0, &m_context, [state = m_state, request] { answer(*state, request); });
    }

    // Answers the oldest held request.
    static void release(State &state)
    {
        // takeFirst removes the request before its callback runs, so a follow-up request started
        // from the callback joins a list that no longer holds the answered one. An empty list is
        // allowed, which lets a test call this in a polling loop.
        if (!state.waiting.isEmpty())
            answer(state, state.waiting.takeFirst());
    }

    static QString name(Action action)
    {
        switch (action) {
        case Action::Read:
            return QStringLiteral("read");
        case Action::Write:
            return QStringLiteral("write");
        case Action::Remove:
            break;
        }
        return QStringLiteral("remove");
    }

private:
    static void answer(State &state, const Request &request)
    {
        // A write, or a remove that finds its entry, leaves the status at its default.
        Answer answer;
        // take() clears the scripted failure, so the next request of that kind works again. A
        // failed write never touches the entries: the older value stays in place.
        if (state.failNext.contains(request.action)) {
            answer.status = state.failNext.take(request.action);
            answer.errorText = QStringLiteral("scripted failure");
        } else if (request.action == Action::Read) {
            answer.status = state.entries.contains(request.key) ? Status::Ok : Status::NotFound;
            answer.data = state.entries.value(request.key);
        } else if (request.action == Action::Write) {
            // Replaces an existing value, so the last write to reach the keychain wins.
            state.entries.insert(request.key, request.data);
        } else if (!state.entries.remove(request.key)) {
            answer.status = Status::NotFound;
        }
        // Comes last, once the entries are up to date, because the store may go on to its next
        // request when it gets the answer.
        request.done(answer);
    }

    std::shared_ptr<State> m_state;
    // Context of the zero timers in start(): answers still pending when the backend is destroyed
    // are dropped with it.
    QObject m_context;
};

// With a null parent the caller owns the store, so the tests wrap it in a unique_ptr. The key is
// fixed to "key", which is the name the tests use when they fill or inspect the entries directly.
NuvrelaLocalStorage *scriptedStore(const std::shared_ptr<ScriptedKeychain::State> &state, QObject *parent)
{
    auto *storage =
        new NuvrelaLocalStorage(std::make_unique<ScriptedKeychain>(state), kTestService, QStringLiteral("key"), parent);
    // A short delay makes keychainWaiting fire soon while a request is held.
    storage->setSlowNoticeDelay(50);
    return storage;
}

} // namespace

// QSKIP returns from the function it is expanded in, so this has to stand in the test function
// itself, before any work, and not in a helper.
#define REQUIRE_KEYCHAIN()                                                                                             \
    do {                                                                                                               \
        if (mode() != QLatin1String("secret-service"))                                                                 \
            QSKIP("needs the Secret Service environment");                                                             \
    } while (false)

// The scripted keychain needs no environment; run those tests once, not in both CTests.
#define ONCE()                                                                                                         \
    do {                                                                                                               \
        if (mode() != QLatin1String("none"))                                                                           \
            QSKIP("runs in the no-keychain CTest only");                                                               \
    } while (false)

// The session store against a real Secret Service and without any keychain.
class SessionStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot before the others and skips them all if it fails.
    void initTestCase();

    void firstRunHasNothing();
    void roundTrip_data();
    void roundTrip();
    void roundTripAcrossProcesses_data();
    void roundTripAcrossProcesses();
    void removeWhenAbsent();
    void operationsKeepCallOrder();
    void secretNeverLandsInAFile();
    void keychainAnswersOnTheCallersThread();

    void withoutKeychainKeepsSessionInMemory();

    void slowKeychainIsWaitedFor();
    void writeThenRemoveRaces_data();
    void writeThenRemoveRaces();
    void onlyAMissingKeychainMeansMemory_data();
    void onlyAMissingKeychainMeansMemory();
};

void SessionStoreTest::initTestCase()
{
    // With any other mode every test below would skip itself and the run would look successful, so
    // an unset variable has to fail here.
    QVERIFY2(mode() == QLatin1String("secret-service") || mode() == QLatin1String("none"),
             "run through CTest: NUVRELA_KEYCHAIN_MODE selects the environment");
    // The names are pinned because a session stored under the old service or key would no longer
    // be found after a change.
    QCOMPARE(NuvrelaLocalStorage::defaultService(), QStringLiteral("Nuvrela Browser"));
    QCOMPARE(NuvrelaLocalStorage::defaultKey(), QStringLiteral("nuvrela_supabase_session"));
}

void SessionStoreTest::firstRunHasNothing()
{
    REQUIRE_KEYCHAIN();
    NuvrelaLocalStorage storage(kTestService, uniqueKey());
    // Connected before the first operation, so no notice can be missed.
    QSignalSpy unavailable(&storage, &NuvrelaLocalStorage::persistenceUnavailable);
    await(storage.initialize());
    QCOMPARE(await(storage.hasAccessToken()), false);
    // No session is an empty optional, which differs from a stored empty text; the "empty text"
    // row of roundTrip expects a value.
    QCOMPARE(await(storage.accessToken()), std::optional<QString>());
    QCOMPARE(unavailable.count(), 0);
    QVERIFY(!storage.isMemoryOnly());
}

void SessionStoreTest::roundTrip_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("session JSON") << QStringLiteral(
        R"({"access_token":"eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.sig","expires_at":1767229200,"refresh_token":"k3x9q2m8w1zp","user":{"id":"u"}})");
    // An empty text is still a session: hasAccessToken must say true.
    QTest::newRow("empty text") << QString();
    QTest::newRow("not JSON at all") << QStringLiteral("{{ definitely not json");
    // The `e` followed by U+0301 would shrink from two units to one under normalisation, and the
    // emoji needs a surrogate pair.
    QTest::newRow("unicode") << QStringLiteral("Grüße 🙂 日本語 e\u0301 \u200b");
    // The NUL is added as a QChar, so the text behind it counts; a store that handled the text as
    // a C string would lose "after nul".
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
    // Writer, reader and remover share this key, which is passed to the children on the command
    // line.
    const QString key = uniqueKey();
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("text")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(rawText(text));
    // Closing flushes the text to disk before the child opens the file.
    file.close();

    // Written by one process (the previous run) ...
    QProcess writer;
    writer.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child-write"), key, file.fileName()});
    QVERIFY(writer.waitForFinished(30000));
    // Code 3 would mean that the session stayed in the child's memory and ended with it.
    QCOMPARE(writer.exitCode(), 0);

    // ... read by another (this run).
    NuvrelaLocalStorage storage(kTestService, key);
    QCOMPARE(await(storage.hasAccessToken()), true);
    const std::optional<QString> back = await(storage.accessToken());
    QVERIFY(back.has_value());
    QCOMPARE(rawText(*back), rawText(text));

    QProcess remover;
    remover.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child-remove"), key});
    QVERIFY(remover.waitForFinished(30000));
    QCOMPARE(remover.exitCode(), 0);
    // The same store object has already read the session, so a remembered copy would still say
    // true. The answer has to come from the keychain, which another process has changed.
    QCOMPARE(await(storage.hasAccessToken()), false);
}

void SessionStoreTest::removeWhenAbsent()
{
    REQUIRE_KEYCHAIN();
    NuvrelaLocalStorage storage(kTestService, uniqueKey());
    QSignalSpy unavailable(&storage, &NuvrelaLocalStorage::persistenceUnavailable);
    // The key was never written. Removing a missing entry counts as success, both times, and must
    // not be taken for a missing keychain.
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
    // The write above discards its future; it is queued all the same, and this removal is queued
    // behind it.
    auto removed = storage.removePersistedSession();
    auto afterRemove = storage.hasAccessToken();
    storage.persistSession(QStringLiteral("second"));
    storage.persistSession(QStringLiteral("third"));
    auto last = storage.accessToken();

    // Asked before "second" and "third" were queued, so it must not see them although they were
    // issued before this await.
    QCOMPARE(await(afterRemove), false);
    // A finished later request implies that the earlier removal has finished too, which shows that
    // the queue keeps its order.
    QVERIFY(removed.isFinished());
    QCOMPARE(await(last), std::optional<QString>(QStringLiteral("third")));
    await(storage.removePersistedSession());
}

void SessionStoreTest::secretNeverLandsInAFile()
{
    REQUIRE_KEYCHAIN();
    const QString scratch = qEnvironmentVariable("NUVRELA_TEST_SCRATCH");
    QVERIFY(!scratch.isEmpty());
    // Unique for each run, so files left by an earlier run cannot match.
    const QByteArray marker = "refresh-" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    NuvrelaLocalStorage storage(kTestService, uniqueKey());
    // Gives {"refresh_token":"refresh-<uuid>"}, with the marker as the token.
    await(storage.persistSession(QString::fromLatin1(R"({"refresh_token":")" + marker + "\"}")));
    // Makes sure the session is stored before the files are searched; otherwise finding nothing
    // would prove nothing.
    QCOMPARE(await(storage.hasAccessToken()), true);
    QVERIFY2(!anyFileContains(scratch, marker), "the session reached a file in the clear");
    QVERIFY2(!anyFileContains(scratch, marker.toBase64()), "the session reached a file in base64");
    await(storage.removePersistedSession());
}

// The keychain works on a thread of its own; its answers come back on the
// thread that asked, and not at all once the asker is gone.
void SessionStoreTest::keychainAnswersOnTheCallersThread()
{
    REQUIRE_KEYCHAIN();
    const QString key = uniqueKey();
    // The size is 8 + 1 + 6 = 15 bytes. A conversion through a plain char pointer would stop at
    // the NUL and keep only 8.
    const QByteArray session = QByteArrayLiteral("session \0 bytes");
    QCOMPARE(session.size(), 15);
    using Backend = KeychainBackend;
    // Returns an empty optional for an answer given inside start(), for a timeout and for an
    // answer on another thread, so each QVERIFY on the result checks all three.
    auto ask = [&](Backend::Action action, const QByteArray &data = {}) {
        QtKeychainBackend backend;
        std::optional<Backend::Answer> answer;
        QThread *answeredOn = nullptr;
        backend.start(action, kTestService, key, data, [&](const Backend::Answer &a) {
            answer = a;
            answeredOn = QThread::currentThread();
        });
        // Not at once: the request is on its way to the keychain thread.
        if (answer)
            return std::optional<Backend::Answer>();
        // qWaitFor runs this thread's event loop while it waits; without that, an answer posted to
        // this thread would never be delivered.
        if (!QTest::qWaitFor([&] { return answer.has_value(); }, 20000) || answeredOn != QThread::currentThread())
            return std::optional<Backend::Answer>();
        return answer;
    };
    std::optional<Backend::Answer> answer = ask(Backend::Action::Read);
    QVERIFY(answer);
    QCOMPARE(answer->status, Backend::Status::NotFound);
    // Only checks that the write was answered; the read that follows shows its effect.
    QVERIFY(ask(Backend::Action::Write, session));
    answer = ask(Backend::Action::Read);
    QVERIFY(answer);
    QCOMPARE(answer->status, Backend::Status::Ok);
    QCOMPARE(answer->data, session);

    // Gone before the answer: the callback is never run.
    bool called = false;
    {
        QtKeychainBackend backend;
        backend.start(Backend::Action::Read, kTestService, key, {}, [&](const Backend::Answer &) { called = true; });
    }
    // Events are processed during the wait, so a callback that was still queued would get its
    // chance to run. `called` lives outside the block and stays valid for it.
    QTest::qWait(500);
    QVERIFY(!called);

    // Ok rather than NotFound shows that the entry survived the abandoned read, and the keychain
    // is left without it.
    answer = ask(Backend::Action::Remove);
    QVERIFY(answer);
    QCOMPARE(answer->status, Backend::Status::Ok);
}

void SessionStoreTest::withoutKeychainKeepsSessionInMemory()
{
    if (mode() != QLatin1String("none"))
        QSKIP("needs the no-keychain environment");
    // Home and the XDG directories point to a fresh directory before any store exists, so a
    // fallback file written there would be found by the search at the end.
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
        // In memory, too, an empty text counts as a session.
        await(storage.persistSession(QString()));
        QCOMPARE(await(storage.hasAccessToken()), true);
        QCOMPARE(await(storage.accessToken()), std::optional<QString>(QString()));
        await(storage.removePersistedSession());
        await(storage.removePersistedSession());
        QCOMPARE(await(storage.hasAccessToken()), false);
        // The session is present when the store goes away, so the next run would find it if it had
        // been kept anywhere.
        await(storage.persistSession(text));

        QVERIFY(storage.isMemoryOnly());
        // The ten operations above give a single notice, not one each.
        QCOMPARE(unavailable.count(), 1);
        QVERIFY(unavailable.first().first().toString().contains(QStringLiteral("sign in again")));
    }
    // The next run finds nothing, and nothing was written in the clear.
    NuvrelaLocalStorage nextRun(kTestService, key);
    QCOMPARE(await(nextRun.accessToken()), std::optional<QString>());
    QVERIFY(!anyFileContains(home.path(), "memory-only-secret-4711"));
}

// A keychain that answers long after the old 5-second cut-off (an unlock prompt):
// the store keeps waiting, tells the user, and applies the answers in order. The
// scripted keychain holds each answer until the notice has been given, which is
// what "slower than the notice delay" means, without the test waiting seconds.
void SessionStoreTest::slowKeychainIsWaitedFor()
{
    ONCE();
    auto state = std::make_shared<ScriptedKeychain::State>();
    state->entries.insert(QStringLiteral("key"), "stored session");
    // Set before the store makes its first request, so that one is held as well.
    state->hold = true;
    std::unique_ptr<NuvrelaLocalStorage> storage(scriptedStore(state, nullptr));
    QSignalSpy waiting(storage.get(), &NuvrelaLocalStorage::keychainWaiting);
    QSignalSpy unavailable(storage.get(), &NuvrelaLocalStorage::persistenceUnavailable);

    // Start-up reads the stored session.
    auto has = storage->hasAccessToken();
    auto text = storage->accessToken();
    QTRY_COMPARE_WITH_TIMEOUT(waiting.count(), 1, 20000);
    QVERIFY(waiting.first().first().toString().contains(QStringLiteral("unlock")));
    QVERIFY2(!has.isFinished() && !text.isFinished(), "nothing is answered before the keychain answers");
    // Two calls were made but only one read was sent: the second waits in the store until the
    // first is answered.
    QCOMPARE(state->log, QStringList{QStringLiteral("read")});
    ScriptedKeychain::release(*state);
    QCOMPARE(await(has), true);
    // The second request arrives only after the first answer has been handled. Releasing before
    // that would find an empty list and do nothing.
    QTRY_COMPARE_WITH_TIMEOUT(state->waiting.size(), 1, 20000);
    ScriptedKeychain::release(*state);
    QCOMPARE(await(text), std::optional<QString>(QStringLiteral("stored session")));

    // A new sign-in is saved, however late the keychain takes it.
    const int noticesBefore = int(waiting.count());
    auto saved = storage->persistSession(QStringLiteral("new session"));
    // Compared with a count taken just before, since the reads above may have given more than one
    // notice.
    QTRY_VERIFY_WITH_TIMEOUT(waiting.count() > noticesBefore, 20000);
    QVERIFY(!saved.isFinished());
    ScriptedKeychain::release(*state);
    await(saved);
    QCOMPARE(state->entries.value(QStringLiteral("key")), QByteArray("new session"));
    // Slowness alone is neither reported as lost persistence nor a reason to fall back to memory.
    QCOMPARE(unavailable.count(), 0);
    QVERIFY(!storage->isMemoryOnly());
}

void SessionStoreTest::writeThenRemoveRaces_data()
{
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QString>("failing"); // the first request of this kind fails
    QTest::addColumn<QStringList>("reachedKeychain");
    QTest::addColumn<QStringList>("reads");
    QTest::addColumn<QString>("nextStart"); // what the next run reads; "-" for nothing

    // The write goes out at once and is held, so it can no longer be withdrawn; the removal
    // follows it and clears the entry.
    QTest::newRow("sign-out while the sign-in's write waits")
        << QStringList{QStringLiteral("write a"), QStringLiteral("remove")} << QString()
        << QStringList{QStringLiteral("write a"), QStringLiteral("remove")} << QStringList() << QStringLiteral("-");
    // The read occupies the keychain, so both writes are still queued in the store when the
    // removal is called. They are dropped and never appear in the log.
    QTest::newRow("writes queued behind a slow read never outlive the sign-out")
        << QStringList{QStringLiteral("read"), QStringLiteral("write a"), QStringLiteral("write b"),
                       QStringLiteral("remove")}
        << QString() << QStringList{QStringLiteral("read"), QStringLiteral("remove")}
        << QStringList{QStringLiteral("-")} << QStringLiteral("-");
    // Unlike in the row above, the write is already under way, and the read behind it returns "a"
    // before the removal takes effect.
    QTest::newRow("a read between write and sign-out sees the write")
        << QStringList{QStringLiteral("write a"), QStringLiteral("read"), QStringLiteral("remove")} << QString()
        << QStringList{QStringLiteral("write a"), QStringLiteral("read"), QStringLiteral("remove")}
        << QStringList{QStringLiteral("a")} << QStringLiteral("-");
    // A removal cancels only what came before it: "write b" is sent and the next run reads "b".
    QTest::newRow("a sign-in after the sign-out stays")
        << QStringList{QStringLiteral("write a"), QStringLiteral("remove"), QStringLiteral("write b")} << QString()
        << QStringList{QStringLiteral("write a"), QStringLiteral("remove"), QStringLiteral("write b")} << QStringList()
        << QStringLiteral("b");
    // The refused write leaves "older session" in place, so the removal must still be sent or the
    // next run would find that text.
    QTest::newRow("a refused write, then the sign-out")
        << QStringList{QStringLiteral("write a"), QStringLiteral("remove")} << QStringLiteral("write")
        << QStringList{QStringLiteral("write a"), QStringLiteral("remove")} << QStringList() << QStringLiteral("-");
}

// Sign-in and sign-out issued back to back while the keychain is slow: whatever
// the order of answers, the removal is the last thing the keychain does, so the
// next start finds no session.
void SessionStoreTest::writeThenRemoveRaces()
{
    ONCE();
    QFETCH(QStringList, calls);
    QFETCH(QString, failing);
    QFETCH(QStringList, reachedKeychain);
    QFETCH(QStringList, reads);
    QFETCH(QString, nextStart);

    auto state = std::make_shared<ScriptedKeychain::State>();
    state->entries.insert(QStringLiteral("key"), "older session");
    if (failing == QLatin1String("write"))
        state->failNext.insert(KeychainBackend::Action::Write, KeychainBackend::Status::Failed);
    // The row that starts with a read expects "-", so the older session is taken out first.
    if (calls.constFirst() == QLatin1String("read"))
        state->entries.remove(QStringLiteral("key"));
    state->hold = true;
    std::unique_ptr<NuvrelaLocalStorage> storage(scriptedStore(state, nullptr));
    QSignalSpy waiting(storage.get(), &NuvrelaLocalStorage::keychainWaiting);
    QSignalSpy unavailable(storage.get(), &NuvrelaLocalStorage::persistenceUnavailable);

    // Holds the futures of removals as well, since both calls return QFuture<void>.
    QList<QFuture<void>> writes;
    QList<QFuture<std::optional<QString>>> readFutures;
    // The loop never waits, so the calls after the first pile up in the store while the keychain
    // holds the first request.
    for (const QString &call : std::as_const(calls)) {
        if (call.startsWith(QLatin1String("write ")))
            writes.append(storage->persistSession(call.mid(6)));
        else if (call == QLatin1String("read"))
            readFutures.append(storage->accessToken());
        else
            writes.append(storage->removePersistedSession());
    }
    // The first request is slower than the notice delay before it is answered.
    QTRY_COMPARE_WITH_TIMEOUT(waiting.count(), 1, 20000);
    const auto allDone = [&] {
        for (const auto &future : std::as_const(writes)) {
            if (!future.isFinished())
                return false;
        }
        for (const auto &future : std::as_const(readFutures)) {
            if (!future.isFinished())
                return false;
        }
        return true;
    };
    // Each round answers at most one request, and qWait lets the store handle it and send the
    // next. No row needs more than three answers; the limit of 100 turns a stuck store into a
    // failed check instead of a hang.
    for (int guard = 0; guard < 100 && !allDone(); ++guard) {
        ScriptedKeychain::release(*state);
        QTest::qWait(1);
    }
    // Must hold before the results are read below, because result() blocks on an unfinished
    // future.
    QVERIFY(allDone());
    QCOMPARE(state->log, reachedKeychain);
    QStringList readTexts;
    for (const auto &future : std::as_const(readFutures))
        readTexts.append(future.result().value_or(QStringLiteral("-")));
    QCOMPARE(readTexts, reads);
    QVERIFY(!storage->isMemoryOnly());
    // A refused write is reported once, yet the store keeps using the keychain.
    QCOMPARE(unavailable.count(), failing.isEmpty() ? 0 : 1);

    // The next run.
    state->hold = false;
    // A second store on the same State stands for the next start: it sees only the entries the
    // first one left.
    NuvrelaLocalStorage nextRun(std::make_unique<ScriptedKeychain>(state), kTestService, QStringLiteral("key"));
    QCOMPARE(await(nextRun.accessToken()).value_or(QStringLiteral("-")), nextStart);
}

void SessionStoreTest::onlyAMissingKeychainMeansMemory_data()
{
    QTest::addColumn<int>("firstReadStatus");
    QTest::addColumn<bool>("memoryOnly");
    QTest::newRow("no keychain service") << int(KeychainBackend::Status::NoService) << true;
    QTest::newRow("a refused request") << int(KeychainBackend::Status::Failed) << false;
}

void SessionStoreTest::onlyAMissingKeychainMeansMemory()
{
    ONCE();
    QFETCH(int, firstReadStatus);
    QFETCH(bool, memoryOnly);
    auto state = std::make_shared<ScriptedKeychain::State>();
    // Only the first read fails. The scripted keychain would accept the write that follows, so an
    // entry missing at the end shows that the store itself stopped asking.
    state->failNext.insert(KeychainBackend::Action::Read, KeychainBackend::Status(firstReadStatus));
    std::unique_ptr<NuvrelaLocalStorage> storage(scriptedStore(state, nullptr));
    QSignalSpy unavailable(storage.get(), &NuvrelaLocalStorage::persistenceUnavailable);

    // A failed read is answered as no session; the future still completes.
    QCOMPARE(await(storage->hasAccessToken()), false);
    await(storage->persistSession(QStringLiteral("session")));
    QCOMPARE(await(storage->accessToken()), std::optional<QString>(QStringLiteral("session")));
    QCOMPARE(storage->isMemoryOnly(), memoryOnly);
    // A refused read gives no notice, unlike the refused write in writeThenRemoveRaces.
    QCOMPARE(unavailable.count(), memoryOnly ? 1 : 0);
    if (memoryOnly)
        QVERIFY(unavailable.first().first().toString().contains(QStringLiteral("no keychain")));
    // Only a store that has a keychain leaves the session for the next run.
    QCOMPARE(state->entries.contains(QStringLiteral("key")), !memoryOnly);
}

int main(int argc, char **argv)
{
    // Created before either path, because the child and the tests both need an event loop for
    // keychain answers.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Needs the program, the command and the key. Checked before qExec, which would reject these
    // options as unknown.
    if (args.size() >= 3 && args.at(1).startsWith(QLatin1String("--child-")))
        return runChild(args);
    SessionStoreTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sessionstore.moc"
