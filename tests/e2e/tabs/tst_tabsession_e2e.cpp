#include "ChildProcess.h"
#include "PageServer.h"
#include "ShellSuite.h"

#include "NuvrelaLocalStorage.h"
#include "SessionKeeper.h"
#include "WindowController.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using namespace nuvrela;
using namespace nuvrela::test;

namespace {
const QString kRunFlag = QStringLiteral("--browser-run");
const QStringList kTitles = {u"Page A"_qs, u"Page B"_qs, u"Page C"_qs};
const QColor kPageColour(0x1d, 0x35, 0x57);
const QRect kPlace(40, 30, 1100, 720);

QByteArray page(const QByteArray &title)
{
    return "<!doctype html><html><head><title>" + title +
           "</title><style>html,body{margin:0;height:100%;background:#1d3557;color:#fff}</style></head><body>" + title +
           "</body></html>";
}

// One run of the browser in a process of its own on a profile that the
// runs share; the account's session comes from the keychain after the
// first run. `run` says what the run does; `root` holds the profile and
// the flag file the first run leaves once its session is kept.
class BrowserRun : public QObject
{
    Q_OBJECT

public:
    BrowserRun(const StartupOptions &options, const QString &run, const QString &root, const QUrl &pages)
        : m_app(options, run == u"crash"_qs ? ShellFixture::Account::SignedIn : ShellFixture::Account::SignedOut)
        , m_run(run)
        , m_root(root)
        , m_pages(pages)
    {}

private:
    QString url(const QString &name) const { return m_pages.resolved(QUrl(u"/%1.html"_qs.arg(name))).toString(); }

    QStringList titles()
    {
        QStringList out;
        for (const TabItem &tab : m_app.tabs().tabs())
            out.append(tab.title());
        return out;
    }

    // The page of the tab `id` shows: its background fills the middle of
    // the content area in what the window really drew.
    bool painted(const QString &id)
    {
        QQuickItem *view = m_app.webPage(id);
        if (!view || !view->isVisible() || view->width() < 10)
            return false;
        const QImage shot = m_app.window()->grabWindow();
        const QPointF middle =
            view->mapToScene(QPointF(view->width() / 2, view->height() / 2)) * shot.devicePixelRatio();
        const QColor c = shot.pixelColor(middle.toPoint());
        return std::abs(c.red() - kPageColour.red()) < 8 && std::abs(c.green() - kPageColour.green()) < 8 &&
               std::abs(c.blue() - kPageColour.blue()) < 8;
    }

    // The three pages are the open tabs in their order, with Page B active,
    // loaded and painted (the other two wait to be shown).
    void verifyRestoredPages(int firstRow)
    {
        QTRY_COMPARE_WITH_TIMEOUT(titles().mid(firstRow), kTitles, 30000);
        const QList<TabItem> tabs = m_app.tabs().tabs().mid(firstRow);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(tabs.at(i).url(), url(QString(QChar(u'a' + i))));
        const QString active = tabs.at(1).id();
        QCOMPARE(m_app.tabs().activeTabId(), active);
        QTRY_VERIFY_WITH_TIMEOUT(m_app.tab(active).controller() && !m_app.tab(active).isLoading(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(painted(active), 30000);
        QVERIFY(!m_app.tab(tabs.at(0).id()).controller());
        QVERIFY(!m_app.tab(tabs.at(2).id()).controller());
        QVERIFY(!m_app.webPage(tabs.at(0).id()));
    }

    // Shows the first of them: it loads then, keeping its place and title.
    void verifyOthersLoadWhenShown(int firstRow)
    {
        const QString first = m_app.tabs().tabAt(firstRow).id();
        m_app.tabs().selectTab(first);
        QTRY_VERIFY_WITH_TIMEOUT(m_app.tab(first).controller() && !m_app.tab(first).isLoading(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(painted(first), 30000);
        QCOMPARE(m_app.tab(first).title(), kTitles.at(0));
        QCOMPARE(m_app.tabs().indexOf(first), firstRow);
        QVERIFY(!m_app.tab(m_app.tabs().tabAt(firstRow + 2).id()).controller());
        // Back to Page B, which the next run then finds active.
        m_app.tabs().selectTab(m_app.tabs().tabAt(firstRow + 1).id());
    }

    // The three pages in tabs, Page B active, in the window's own place;
    // returns once all of it has reached the database and the keychain.
    void openPagesAndKeepThem()
    {
        QVERIFY(m_app.shellShown());
        m_app.window()->setGeometry(kPlace);
        QTRY_COMPARE(m_app.services().window()->normalGeometry(), kPlace);
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                m_app.tabs().addTab();
            QVERIFY(m_app.openAndWait(QUrl(url(QString(QChar(u'a' + i)))), kTitles.at(i)));
        }
        m_app.tabs().selectTab(m_app.tabs().tabAt(1).id());
        QTRY_VERIFY(painted(m_app.tabs().activeTabId()));
        QCOMPARE(titles(), kTitles);

        NuvrelaLocalStorage reader;
        QVERIFY(!reader.isMemoryOnly());
        QVERIFY(QTest::qWaitFor(
            [&] {
                QFuture<std::optional<QString>> stored = reader.accessToken();
                return QTest::qWaitFor([&] { return stored.isFinished(); }, 10000) && stored.result().has_value();
            },
            30000));
        // The keeper stores within its interval; once it has gone quiet for
        // a few intervals everything above is on disk.
        QSignalSpy stored(m_app.services().session(), &SessionKeeper::stored);
        while (stored.wait(SessionKeeper::minimumWriteIntervalMs * 4)) {
        }
    }

private Q_SLOTS:
    void run()
    {
        QVERIFY(m_app.start());
        if (m_run == u"crash"_qs) {
            openPagesAndKeepThem();
            if (QTest::currentTestFailed())
                return;
            QFile flag(QDir(m_root).filePath(u"kept"_qs));
            QVERIFY(flag.open(QIODevice::WriteOnly));
            flag.close();
            // The test kills this process now; running on is a failure.
            QTest::qWait(120000);
            QFAIL("the browser was not killed");
        }
        // Nothing typed: the kept sign-in leads through the splash.
        QVERIFY(m_app.waitForShell(90000));
        if (m_run == u"restored"_qs) {
            // Back by itself after the kill, in the window's old place.
            QTRY_COMPARE(m_app.tabs().count(), 3);
            verifyRestoredPages(0);
            QTRY_COMPARE(m_app.services().window()->normalGeometry(), kPlace);
            QCOMPARE(m_app.window()->geometry(), kPlace);
            m_app.screenshot(u"tabs-restored"_qs);
            verifyOthersLoadWhenShown(0);
            QVERIFY(!m_app.services().session()->canRestorePreviousSession());
            return; // a clean quit
        }
        // After quitting: one new tab, the last session on request.
        QCOMPARE(m_app.tabs().count(), 1);
        QCOMPARE(m_app.tabs().tabAt(0).url(), TabItem::blankUrl);
        QTRY_VERIFY(m_app.services().session()->canRestorePreviousSession());
        if (m_run == u"quit-key"_qs) {
            QTest::keyClick(m_app.window(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
        } else {
            QTest::mouseClick(m_app.window(), Qt::LeftButton, {},
                              ShellSuite::centreOf(m_app.item(u"mainMenuButton"_qs)));
            QQuickItem *entry = nullptr;
            QTRY_VERIFY((entry = m_app.item(u"menuEntry:restore_session"_qs)) && entry->isVisible() &&
                        entry->opacity() == 1.0);
            QTest::mouseClick(m_app.window(), Qt::LeftButton, {}, ShellSuite::centreOf(entry));
        }
        QTRY_VERIFY(m_app.tabs().count() >= 3);
        QTRY_VERIFY(titles().size() >= 3 && titles().mid(titles().size() - 3) == kTitles);
        verifyRestoredPages(int(m_app.tabs().count()) - 3);
        QVERIFY(!m_app.services().session()->canRestorePreviousSession());
        if (m_run == u"quit-menu"_qs)
            m_app.screenshot(u"tabs-restored-from-menu"_qs);
    }

private:
    ShellFixture m_app;
    QString m_run;
    QString m_root;
    QUrl m_pages;
};

// Starts the dev server and the pages, then the browser several times on
// one profile: killed with three tabs open, then ended normally, twice.
class TabSessionE2ETest : public QObject
{
    Q_OBJECT

private:
    QProcess *startRun(const QString &run)
    {
        auto *browser = new QProcess(this);
        browser->setProcessChannelMode(QProcess::ForwardedChannels);
        endWithTestProcess(*browser);
        browser->start(QCoreApplication::applicationFilePath(),
                       {kRunFlag, run, m_root.path(), m_pages.url(u"/"_qs).toString()});
        return browser;
    }

    // Runs one run to its end; false unless it ended by itself with status 0.
    bool runToEnd(const QString &run)
    {
        QProcess *browser = startRun(run);
        if (!browser->waitForStarted(10000))
            return false;
        const bool ended = QTest::qWaitFor([&] { return browser->state() == QProcess::NotRunning; }, 200000);
        return ended && browser->exitStatus() == QProcess::NormalExit && browser->exitCode() == 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_pages.listen());
        for (const QString name : {u"a"_qs, u"b"_qs, u"c"_qs})
            m_pages.setPage(u"/%1.html"_qs.arg(name), page("Page " + name.toUpper().toLatin1()));
    }

    void killedBrowserComesBackWithItsTabs()
    {
        QProcess *browser = startRun(u"crash"_qs);
        QVERIFY(browser->waitForStarted(10000));
        const QString flag = m_root.filePath(u"kept"_qs);
        QVERIFY2(
            QTest::qWaitFor([&] { return QFile::exists(flag) || browser->state() == QProcess::NotRunning; }, 200000),
            "the first run did not open its pages");
        QVERIFY2(QFile::exists(flag), "the first run ended before it was killed");
        QCOMPARE(::kill(pid_t(browser->processId()), SIGKILL), 0);
        QVERIFY(QTest::qWaitFor([&] { return browser->state() == QProcess::NotRunning; }, 30000));
        QCOMPARE(browser->exitStatus(), QProcess::CrashExit);

        QVERIFY2(runToEnd(u"restored"_qs), "the run after the kill failed");
    }

    void quitBrowserOffersItsTabs_data()
    {
        QTest::addColumn<QString>("run");
        QTest::newRow("Ctrl+Shift+T") << u"quit-key"_qs;
        QTest::newRow("main menu") << u"quit-menu"_qs;
    }

    void quitBrowserOffersItsTabs()
    {
        QFETCH(QString, run);
        QVERIFY2(runToEnd(run), qPrintable(run + u" run failed"_qs));
    }

private:
    QTemporaryDir m_root;
    PageServer m_pages;
};
} // namespace

int main(int argc, char *argv[])
{
    QString run;
    QString root;
    QUrl pages;
    QList<char *> rest;
    for (int i = 0; i < argc; ++i) {
        if (QString::fromLocal8Bit(argv[i]) == kRunFlag && i + 3 < argc) {
            run = QString::fromLocal8Bit(argv[i + 1]);
            root = QString::fromLocal8Bit(argv[i + 2]);
            pages = QUrl(QString::fromLocal8Bit(argv[i + 3]));
            i += 3;
            continue;
        }
        rest.append(argv[i]);
    }
    int restCount = int(rest.size());
    if (run.isEmpty()) {
        QGuiApplication app(restCount, rest.data());
        // Every run inherits the server's address through the environment.
        const std::unique_ptr<DevServerProcess> accounts = startAccountsServer();
        if (!accounts)
            return 1;
        TabSessionE2ETest suite;
        return QTest::qExec(&suite, restCount, rest.data());
    }
    StartupOptions options;
    options.profileDir = QDir(root).filePath(u"profile"_qs);
    AppServices::prepareProcess(options);
    QGuiApplication app(restCount, rest.data());
    BrowserRun suite(options, run, root, pages);
    return QTest::qExec(&suite, restCount, rest.data());
}

#include "tst_tabsession_e2e.moc"
