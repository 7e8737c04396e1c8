/*
 * Checks that a later start of the browser binary on a profile already in use hands its work to
 * the running browser and ends, and that a killed browser does not block the next start. In the
 * first two tests this process is the running browser: it claims the profile, connects activation
 * requests to the shell's services and then starts the window. Child processes play the later
 * starts, and their effect is read from the tabs and window state here. The last test has its own
 * profile, with a child as the running browser.
 */
#include "../ShellFixture.h"
#include "ChildProcess.h"
#include "ProfileInstance.h"
#include "WebViewController.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace nuvrela;
using namespace nuvrela::test;

namespace {
QByteArray page(const QByteArray &title)
{
    return "<!doctype html><html><head><title>" + title + "</title></head><body style='background:#264653'>" + title +
           "</body></html>";
}

// Runs the real browser binary to its end; false when it did not end by
// itself with status 0.
bool runToEnd(QProcess &process, const QStringList &arguments, int timeoutMs = 120000)
{
    // Separate channels keep log lines out of standard output, so a caller can test how it begins
    // and print standard error as the failure message.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    endWithTestProcess(process);
    process.start(QStringLiteral(NUVRELA_BIN), arguments);
    if (!process.waitForStarted(30000))
        return false;
    // Waits with the event loop running, because the browser that must answer the child may live
    // in this very process; a blocking waitForFinished here would keep it from answering.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}
} // namespace

// One browser per profile, with the real binary as the later start and the
// running browser in this process (real window, real web views).
class InstanceE2ETest : public QObject
{
    Q_OBJECT

public:
    // The profile path is copied out before options is moved into the shell, and m_instance is
    // built from that copy; the declaration order of the members makes this work.
    explicit InstanceE2ETest(StartupOptions options)
        : m_profile(options.profileDir)
        , m_app(std::move(options))
        , m_instance(m_profile)
    {}

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_pages.listen());
        m_pages.setPage(u"/one.html"_qs, page("One"));
        m_pages.setPage(u"/two.html"_qs, page("Two"));
        // The running browser takes its profile as the binary does.
        QCOMPARE(m_instance.claim({}), ProfileInstance::Outcome::Serving);
        QObject::connect(&m_instance, &ProfileInstance::activationRequested, &m_app.services(),
                         &AppServices::openFromAnotherStart);
        QVERIFY(m_app.start());
    }

    void secondStartOpensItsAddressesInTheRunningWindow()
    {
        const QString firstId = m_app.tabs().activeTabId();
        // The old count is also the index of the first new tab: with 1 tab before, the new ones
        // sit at 1 and 2.
        const int before = m_app.tabs().count();
        const QString one = m_pages.url(u"/one.html"_qs).toString();
        const QString two = m_pages.url(u"/two.html"_qs).toString();

        QProcess second;
        QVERIFY2(runToEnd(second, {u"--profile"_qs, m_profile, one, two}),
                 qPrintable(QString::fromLocal8Bit(second.readAllStandardError())));

        // Two new tabs, each made active in turn: the last one is shown.
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tabs().count(), before + 2, 30000);
        const TabItem first = m_app.tabs().tabAt(before);
        const TabItem last = m_app.tabs().tabAt(before + 1);
        QVERIFY(first.id() != firstId);
        QCOMPARE(m_app.tabs().activeTabId(), last.id());
        QTRY_VERIFY_WITH_TIMEOUT(m_app.tab(first.id()).title() == u"One"_qs && m_app.tab(first.id()).controller(),
                                 60000);
        QTRY_VERIFY_WITH_TIMEOUT(m_app.tab(last.id()).title() == u"Two"_qs && m_app.tab(last.id()).controller(), 60000);
        QCOMPARE(m_app.tab(first.id()).url(), one);
        QCOMPARE(m_app.tab(last.id()).url(), two);
        QVERIFY(m_app.tabPage(last.id())->isVisible());
        m_app.screenshot(u"instance-second-start-two-tabs"_qs);
    }

    void secondStartWithoutAddressesBringsTheWindowBack()
    {
        const int before = m_app.tabs().count();
        m_app.window()->showMinimized();
        QTRY_VERIFY(m_app.window()->windowStates() & Qt::WindowMinimized);

        QProcess second;
        QVERIFY2(runToEnd(second, {u"--profile"_qs, m_profile}),
                 qPrintable(QString::fromLocal8Bit(second.readAllStandardError())));
        QTRY_VERIFY_WITH_TIMEOUT(!(m_app.window()->windowStates() & Qt::WindowMinimized), 30000);
        QVERIFY(m_app.window()->isVisible());
        QCOMPARE(m_app.tabs().count(), before);
    }

    void startAfterTheBrowserWasKilledStartsNormally()
    {
        QTemporaryDir root;
        // A profile of its own, since this process has claimed m_profile for the suite.
        const QString profile = root.filePath(u"killed"_qs);
        QProcess browser;
        browser.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endWithTestProcess(browser);
        browser.start(QStringLiteral(NUVRELA_BIN), {u"--profile"_qs, profile});
        QVERIFY(browser.waitForStarted(30000));
        // It serves its profile once it holds the lock and a later start
        // is handed over to it.
        ProfileInstance probe(profile);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(probe.lockFilePath()), 60000);
        // The probe has to be handed off rather than start serving itself: that outcome shows that
        // the child answers for the profile before it is killed.
        QCOMPARE(probe.claim({}, std::chrono::seconds(60)), ProfileInstance::Outcome::HandedOff);

        // SIGKILL cannot be caught, so the child gets no chance to remove its lock file.
        QCOMPARE(::kill(pid_t(browser.processId()), SIGKILL), 0);
        QVERIFY(browser.waitForFinished(30000));
        QCOMPARE(browser.exitStatus(), QProcess::CrashExit);
        QVERIFY(QFileInfo::exists(probe.lockFilePath())); // left behind by the killed browser

        // runToEnd needs a browser that quits by itself, hence the extra switch; the output line
        // then shows that the window got as far as a frame.
        QProcess next;
        QVERIFY2(runToEnd(next, {u"--profile"_qs, profile, u"--exit-after-first-frame"_qs}),
                 qPrintable(QString::fromLocal8Bit(next.readAllStandardError())));
        QVERIFY(next.readAllStandardOutput().startsWith("first-frame-ms "));
    }

private:
    QString m_profile;
    ShellFixture m_app;
    ProfileInstance m_instance;
    PageServer m_pages;
};

int main(int argc, char *argv[])
{
    return runShellSuite<InstanceE2ETest>(argc, argv);
}

#include "tst_instance_e2e.moc"
