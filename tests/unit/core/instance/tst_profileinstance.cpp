/*
 * Tests how several starts on one profile settle who owns it: the first serves, and later ones
 * hand their addresses over to it. The binary plays two roles: run plainly it is the test suite,
 * and run with --own-profile it is an owner that reports on stdout what it receives. OwnerProcess
 * starts that second role and reads its lines. Where owner and later start share the process, the
 * later one runs on a pool thread while the test thread's event loop serves it.
 */
#include "ProfileInstance.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent>

#include <csignal>
#include <cstdio>

using namespace nuvrela;
using Outcome = ProfileInstance::Outcome;

Q_DECLARE_METATYPE(nuvrela::ProfileInstance::Outcome)

namespace {
// A later start on `profile`, run on a pool thread so this thread's event
// loop can serve it when the owner is in this process.
QFuture<Outcome> laterStart(const QString &profile, const QStringList &addresses,
                            std::chrono::milliseconds patience = std::chrono::seconds(30))
{
    // The arguments are captured by copy because the task can outlive this call. The instance is
    // built inside the task, so it belongs to the pool thread that uses it.
    return QtConcurrent::run([profile, addresses, patience] {
        ProfileInstance later(profile);
        return later.claim(addresses, patience);
    });
}

// This test binary started as a browser holding `profile`: it prints
// "serving" once it owns the profile and "open <json>" for every hand-off.
class OwnerProcess
{
public:
    bool start(const QString &profile)
    {
        // The child's stderr goes straight to the test's own, leaving stdout for the lines that
        // waitForLine() reads.
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--own-profile"), profile});
        // Waiting for "serving" means the profile is already held on return, so a claim made next
        // cannot win it by being faster.
        return m_process.waitForStarted() && waitForLine("serving");
    }
    bool waitForLine(const QByteArray &prefix)
    {
        return QTest::qWaitFor(
                   [&] {
                       // Stops at the first matching line; lines behind it stay buffered in the
                       // process for the next call.
                       while (m_process.canReadLine()) {
                           const QByteArray line = m_process.readLine().trimmed();
                           m_lines.append(line);
                           if (line.startsWith(prefix))
                               return true;
                       }
                       // An exit of the child ends the wait at once instead of letting the 30
                       // seconds run out.
                       return m_process.state() == QProcess::NotRunning;
                   },
                   30000) &&
               m_lines.constLast().startsWith(prefix);
    }
    // With no lines yet the index is -1, for which value() gives an empty array.
    QByteArray lastLine() const { return m_lines.value(m_lines.size() - 1); }
    qint64 pid() const { return m_process.processId(); }
    void killHard()
    {
        ::kill(pid_t(m_process.processId()), SIGCONT);
        m_process.kill(); // SIGKILL: nothing is cleaned up
        // Returns once the process is gone, so the next claim meets a dead owner and not one still
        // ending.
        m_process.waitForFinished(30000);
    }
    // A failed QVERIFY returns from the test early; ending the child here keeps it from outliving
    // that test.
    ~OwnerProcess()
    {
        if (m_process.state() != QProcess::NotRunning)
            killHard();
    }

private:
    QProcess m_process;
    QByteArrayList m_lines;
};

// The child's side: exits with 2 when the profile cannot be claimed, otherwise stays in the event
// loop until it is killed.
int runOwner(const QString &profile)
{
    ProfileInstance owner(profile);
    if (owner.claim({}) != Outcome::Serving)
        return 2;
    QObject::connect(&owner, &ProfileInstance::activationRequested, [](const QStringList &addresses) {
        // The format has no line break because encodeRequest() ends its output with one, as
        // requestRoundTrip() checks.
        std::printf("open %s", ProfileInstance::encodeRequest(addresses).constData());
        // Output to a pipe is buffered in blocks; without the flush the parent would wait for a
        // line still held in this process.
        std::fflush(stdout);
    });
    // Printed after the signal is connected, so a hand-off made by a parent that has seen this
    // line is reported.
    std::printf("serving\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}
} // namespace

// Tests that claim a profile each place it in a fresh temporary folder, so none meets another's
// owner.
class ProfileInstanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void requestRoundTrip_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::newRow("none") << QStringList();
        QTest::newRow("two") << QStringList{u"example.com"_qs, u"http://127.0.0.1:8080/a?b=c#d"_qs};
        QTest::newRow("search text and unicode") << QStringList{u"two words"_qs, u"Grüße 東京"_qs};
        // The second address looks like a request itself; its line break must be escaped, or the
        // text would split into two lines.
        QTest::newRow("line breaks stay inside the line") << QStringList{u"a\nb"_qs, u"{\"open\":[]}\n"_qs};
    }
    void requestRoundTrip()
    {
        QFETCH(QStringList, addresses);
        const QByteArray line = ProfileInstance::encodeRequest(addresses);
        QVERIFY(line.endsWith('\n'));
        QCOMPARE(line.count('\n'), 1);
        // The closing line break is cut off first: decodeRequest() is given the bare JSON.
        QCOMPARE(ProfileInstance::decodeRequest(line.chopped(1)), std::optional<QStringList>(addresses));
    }

    void malformedRequestsAreRejected_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("not json") << QByteArray("open example.com");
        QTest::newRow("array") << QByteArray("[\"example.com\"]");
        // Differs from an empty list, which requestRoundTrip() accepts as a valid request without
        // addresses.
        QTest::newRow("no addresses") << QByteArray("{}");
        QTest::newRow("addresses not a list") << QByteArray("{\"open\":\"example.com\"}");
        // One wrong element rejects the whole request; the valid "a" beside it is not kept.
        QTest::newRow("a number") << QByteArray("{\"open\":[\"a\",1]}");
        QTest::newRow("a null") << QByteArray("{\"open\":[null]}");
    }
    void malformedRequestsAreRejected()
    {
        QFETCH(QByteArray, line);
        QVERIFY(!ProfileInstance::decodeRequest(line));
    }

    void serverNameFollowsTheProfilePath()
    {
        QTemporaryDir root;
        const QString a = root.filePath(u"a"_qs);
        // Both spellings mean the same folder, which the test does not create. Different names
        // would keep a later start from finding its owner.
        QCOMPARE(ProfileInstance::serverNameFor(a), ProfileInstance::serverNameFor(a + u"/../a/"_qs));
        QVERIFY(ProfileInstance::serverNameFor(a) != ProfileInstance::serverNameFor(root.filePath(u"b"_qs)));
    }

    void laterStartHandsOverItsAddresses_data()
    {
        QTest::addColumn<QStringList>("addresses");
        QTest::newRow("two addresses") << QStringList{u"http://127.0.0.1/one"_qs, u"two words"_qs};
        QTest::newRow("none: just come to the front") << QStringList();
    }
    void laterStartHandsOverItsAddresses()
    {
        QFETCH(QStringList, addresses);
        QTemporaryDir root;
        const QString profile = root.filePath(u"profile"_qs);
        ProfileInstance owner(profile);
        QSignalSpy requests(&owner, &ProfileInstance::activationRequested);
        QCOMPARE(owner.claim({}), Outcome::Serving);
        QVERIFY(QFileInfo::exists(owner.lockFilePath()));

        // Calling claim() on this thread would block the event loop the owner answers from; the
        // QTRY macros keep that loop turning while the pool thread waits.
        QFuture<Outcome> later = laterStart(profile, addresses);
        QTRY_VERIFY_WITH_TIMEOUT(later.isFinished(), 30000);
        QCOMPARE(later.result(), Outcome::HandedOff);
        // The later start may finish before the owner's signal is emitted, so the count is waited
        // for. An empty address list must raise the signal too.
        QTRY_COMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).at(0).toStringList(), addresses);

        // The owner keeps serving: a third start is handed over as well.
        QFuture<Outcome> third = laterStart(profile, {u"x"_qs});
        QTRY_VERIFY_WITH_TIMEOUT(third.isFinished(), 30000);
        QCOMPARE(third.result(), Outcome::HandedOff);
        QTRY_COMPARE(requests.size(), 2);
    }

    // A free profile is taken without an owner to ask; a held one is not,
    // and the later start then hands over through claim().
    void freeProfileIsTakenWithoutAsking()
    {
        QTemporaryDir root;
        const QString profile = root.filePath(u"profile"_qs);
        ProfileInstance owner(profile);
        QVERIFY(owner.claimIfFree());
        QVERIFY(QFileInfo::exists(owner.lockFilePath()));
        // claimIfFree() has only taken the profile; the owner must listen before the later start
        // below can be answered.
        owner.listen();

        ProfileInstance second(profile);
        // The refusal holds between two instances in one process as well.
        QVERIFY(!second.claimIfFree());
        QFuture<Outcome> later = laterStart(profile, {u"a.test"_qs});
        QTRY_VERIFY_WITH_TIMEOUT(later.isFinished(), 30000);
        QCOMPARE(later.result(), Outcome::HandedOff);
    }

    void ownerInAnotherProcessGetsTheAddresses()
    {
        QTemporaryDir root;
        const QString profile = root.filePath(u"profile"_qs);
        OwnerProcess owner;
        QVERIFY(owner.start(profile));
        ProfileInstance later(profile);
        // Can be called directly on this thread, since the owner runs its own event loop in
        // another process.
        QCOMPARE(later.claim({u"a.test"_qs, u"b.test"_qs}), Outcome::HandedOff);
        QVERIFY(owner.waitForLine("open"));
        // mid(5) drops "open " and leaves the JSON; waitForLine() has already trimmed the line
        // break that decodeRequest() does not expect.
        QCOMPARE(ProfileInstance::decodeRequest(owner.lastLine().mid(5)),
                 std::optional<QStringList>({u"a.test"_qs, u"b.test"_qs}));
    }

    void killedOwnerDoesNotBlockTheNextStart()
    {
        QTemporaryDir root;
        const QString profile = root.filePath(u"profile"_qs);
        {
            OwnerProcess owner;
            QVERIFY(owner.start(profile));
            owner.killHard();
        }
        // The killed owner left its lock file (and its socket) behind.
        ProfileInstance next(profile);
        // Shows that the file's existence alone must not count as a held profile: the claim below
        // has to succeed despite it.
        QVERIFY(QFileInfo::exists(next.lockFilePath()));
        QSignalSpy requests(&next, &ProfileInstance::activationRequested);
        QCOMPARE(next.claim({u"a.test"_qs}, std::chrono::seconds(30)), Outcome::Serving);

        // ...and the new owner is the one later starts reach.
        QFuture<Outcome> later = laterStart(profile, {u"b.test"_qs});
        QTRY_VERIFY_WITH_TIMEOUT(later.isFinished(), 30000);
        QCOMPARE(later.result(), Outcome::HandedOff);
        // The single request holds b.test only: the a.test passed to the new owner's own claim()
        // is not announced through the signal.
        QTRY_COMPARE(requests.size(), 1);
        QCOMPARE(requests.at(0).at(0).toStringList(), QStringList{u"b.test"_qs});
    }

    void ownerThatDoesNotAnswerIsReported()
    {
        QTemporaryDir root;
        const QString profile = root.filePath(u"profile"_qs);
        OwnerProcess owner;
        QVERIFY(owner.start(profile));
        // Alive and holding the profile, but stopped: it never answers.
        QCOMPARE(::kill(pid_t(owner.pid()), SIGSTOP), 0);
        ProfileInstance later(profile);
        // A stopped process still exists, so its lock must not be taken over as a dead owner's
        // would be. The short patience limits how long the claim waits for an answer.
        QCOMPARE(later.claim({u"a.test"_qs}, std::chrono::milliseconds(1500)), Outcome::Unreachable);
        // The message must name the process id, which tells the user which process holds the
        // profile.
        QVERIFY2(later.errorString().contains(QString::number(owner.pid())), qPrintable(later.errorString()));
        owner.killHard();
    }

    void unusableFolderGivesNoLock()
    {
        QTemporaryDir root;
        QFile file(root.filePath(u"afile"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The path runs through a regular file, so the folder cannot be made even by root, which
        // permission bits would not stop.
        ProfileInstance instance(root.filePath(u"afile/profile"_qs));
        QCOMPARE(instance.claim({}), Outcome::NoLock);
        QVERIFY(!instance.errorString().isEmpty());
    }
};

int main(int argc, char *argv[])
{
    // Created before the roles part: runOwner() needs it for exec(), and OwnerProcess for
    // applicationFilePath().
    QCoreApplication app(argc, argv);
    // Checked before qExec() reads the arguments, because --own-profile is not an option of Qt
    // Test.
    if (argc == 3 && qstrcmp(argv[1], "--own-profile") == 0)
        return runOwner(QString::fromLocal8Bit(argv[2]));
    ProfileInstanceTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_profileinstance.moc"
