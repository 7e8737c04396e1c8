#include "Database.h"
#include "SessionKeeper.h"
#include "TabListNotifier.h"
#include "TabSession.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace nuvrela;

// The kept session on a real database file: what a record round trip keeps,
// what the next start does after a crash and after quitting, and how often
// changes reach the database.
class SessionTest : public QObject
{
    Q_OBJECT

private:
    // A database opened in `dir`, as a start of the program opens it.
    static std::unique_ptr<Database> openIn(const QTemporaryDir &dir)
    {
        auto db = std::make_unique<Database>();
        QFuture<OpenReport> opened = db->open(dir.path());
        opened.waitForFinished();
        return db;
    }

    static void pageTabs(TabListNotifier &list, const QStringList &names)
    {
        for (const QString &name : names) {
            if (list.tabs().last().url() != TabItem::blankUrl)
                list.addTab();
            list.updateTab(list.activeTabId(), {.url = u"http://127.0.0.1:8/"_qs + name, .title = name});
        }
    }

    static QStringList titles(const TabListNotifier &list)
    {
        QStringList out;
        for (const TabItem &tab : list.tabs())
            out.append(tab.title());
        return out;
    }

    // Runs one start of the program on `db`: a keeper over `list` that has
    // read what the last run left.
    static std::unique_ptr<SessionKeeper> start(Database &db, TabListNotifier &list)
    {
        auto keeper = std::make_unique<SessionKeeper>(&list, nullptr, nullptr);
        QSignalSpy begun(keeper.get(), &SessionKeeper::begun);
        keeper->begin(&db);
        // The answer may come at once, inside begin().
        if (begun.isEmpty() && !begun.wait(10000))
            qFatal("the session was not read");
        return keeper;
    }

    // Waits until everything asked of the keeper so far is on disk.
    static void settle(SessionKeeper &keeper)
    {
        QSignalSpy stored(&keeper, &SessionKeeper::stored);
        while (stored.wait(SessionKeeper::minimumWriteIntervalMs * 3)) {
        }
    }

private Q_SLOTS:
    // Tabs, their order, the active one and the window's place come back
    // as they were written; records of another shape are left out.
    void recordRoundTrip()
    {
        QTemporaryDir dir;
        std::unique_ptr<Database> db = openIn(dir);
        TabSession session;
        session.tabs = {{u"t1"_qs, u"One"_qs, u"http://127.0.0.1/1"_qs},
                        {u"t2"_qs, u"Two"_qs, u"about:blank"_qs},
                        {u"t3"_qs, u"Three \u2603"_qs, u"https://example.org/a?b=c#d"_qs}};
        session.activeTabId = u"t3"_qs;
        session.geometry = QRect(-20, 40, 1024, 700);
        session.maximized = true;
        QFuture<void> written = db->replaceBrowserTabs(session.tabRecords(), session.windowRecord());
        written.waitForFinished();
        // A second write replaces the first whole.
        session.tabs.move(0, 2);
        db->replaceBrowserTabs(session.tabRecords(), session.windowRecord()).waitForFinished();
        BrowserTab stray;
        stray.uuid = u"stray"_qs;
        stray.url = u"not an address"_qs;
        stray.position = 1;
        db->putBrowserTab(stray).waitForFinished();

        QFuture<QList<BrowserTab>> tabs = db->allBrowserTabs();
        QFuture<std::optional<BrowserSetting>> window = db->findBrowserSetting(TabSession::windowKey);
        const TabSession read = TabSession::fromRecords(tabs.result(), window.result());
        QCOMPARE(read, session);
        QCOMPARE(read.tabs.at(0).id, u"t2"_qs);
        QCOMPARE(read.geometry, QRect(-20, 40, 1024, 700));
    }

    // Killed with three tabs: the next start brings them back, the active
    // one active and each page waiting to be shown.
    void restoresAfterACrash()
    {
        QTemporaryDir dir;
        {
            std::unique_ptr<Database> db = openIn(dir);
            TabListNotifier list(nullptr);
            std::unique_ptr<SessionKeeper> keeper = start(*db, list);
            QVERIFY(!keeper->canRestorePreviousSession());
            pageTabs(list, {u"a"_qs, u"b"_qs, u"c"_qs});
            list.moveTab(2, 0);
            list.selectTab(list.tabs().at(1).id());
            settle(*keeper);
            // No finish(): the process ends without quitting.
        }
        std::unique_ptr<Database> db = openIn(dir);
        TabListNotifier list(nullptr);
        std::unique_ptr<SessionKeeper> keeper = start(*db, list);
        QCOMPARE(titles(list), (QStringList{u"c"_qs, u"a"_qs, u"b"_qs}));
        QCOMPARE(list.activeTab().title(), u"a"_qs);
        for (const TabItem &tab : list.tabs())
            QVERIFY(tab.isDeferred());
        QVERIFY(!keeper->canRestorePreviousSession());
    }

    // Tabs given at start-up stay active, after the restored ones.
    void startTabsStayOnTopOfARestoredSession()
    {
        QTemporaryDir dir;
        {
            std::unique_ptr<Database> db = openIn(dir);
            TabListNotifier list(nullptr);
            std::unique_ptr<SessionKeeper> keeper = start(*db, list);
            pageTabs(list, {u"a"_qs, u"b"_qs});
            settle(*keeper);
        }
        std::unique_ptr<Database> db = openIn(dir);
        TabListNotifier list(nullptr);
        pageTabs(list, {u"given"_qs});
        std::unique_ptr<SessionKeeper> keeper = start(*db, list);
        QCOMPARE(titles(list), (QStringList{u"a"_qs, u"b"_qs, u"given"_qs}));
        QCOMPARE(list.activeTab().title(), u"given"_qs);
    }

    // Quitting (or signing out): the next start has one new tab, and the
    // quit run's tabs come back on request, once, after the open ones.
    void quittingStartsFreshWithTheSessionOnRequest()
    {
        QTemporaryDir dir;
        {
            std::unique_ptr<Database> db = openIn(dir);
            TabListNotifier list(nullptr);
            std::unique_ptr<SessionKeeper> keeper = start(*db, list);
            pageTabs(list, {u"a"_qs, u"b"_qs, u"c"_qs});
            list.selectTab(list.tabs().at(1).id());
            keeper->finish();
            // Nothing after quitting is kept.
            list.addTab();
        }
        for (int run = 0; run < 2; ++run) {
            std::unique_ptr<Database> db = openIn(dir);
            TabListNotifier list(nullptr);
            std::unique_ptr<SessionKeeper> keeper = start(*db, list);
            QCOMPARE(list.count(), 1);
            QVERIFY(list.activeTab().isBlank());
            QCOMPARE(keeper->canRestorePreviousSession(), run == 0);
            if (run == 1)
                break;
            QSignalSpy offered(keeper.get(), &SessionKeeper::previousSessionChanged);
            QVERIFY(keeper->restorePreviousSession());
            QCOMPARE(titles(list), (QStringList{u"a"_qs, u"b"_qs, u"c"_qs}));
            QCOMPARE(list.activeTab().title(), u"b"_qs);
            QVERIFY(!keeper->canRestorePreviousSession());
            QCOMPARE(offered.count(), 1);
            QVERIFY(!keeper->restorePreviousSession());
            // This run quits with a blank tab only.
            list.closeTab(list.tabs().at(0).id());
            list.closeTab(list.tabs().at(0).id());
            list.closeTab(list.tabs().at(0).id());
            keeper->finish();
        }
    }

    // A burst of page events costs one write, made after the burst on the
    // worker; the last state is what is stored.
    void changesAreCoalesced()
    {
        QTemporaryDir dir;
        std::unique_ptr<Database> db = openIn(dir);
        TabListNotifier list(nullptr);
        std::unique_ptr<SessionKeeper> keeper = start(*db, list);
        settle(*keeper);
        QSignalSpy stored(keeper.get(), &SessionKeeper::stored);
        pageTabs(list, {u"a"_qs});
        for (int i = 0; i < 200; ++i)
            list.updateTab(list.activeTabId(), {.title = QString::number(i), .isLoading = i % 2 == 0});
        QVERIFY(stored.wait(5000));
        QTest::qWait(SessionKeeper::minimumWriteIntervalMs * 2);
        QCOMPARE(stored.count(), 1);
        const TabSession read = TabSession::fromRecords(db->allBrowserTabs().result(), std::nullopt);
        QCOMPARE(read.tabs.size(), 1);
        QCOMPARE(read.tabs.first().title, u"199"_qs);
        // Loading flags alone are not kept, so they cost nothing.
        list.updateTab(list.activeTabId(), {.isLoading = true});
        QTest::qWait(SessionKeeper::minimumWriteIntervalMs * 2);
        QCOMPARE(stored.count(), 1);
    }

    // A keeper goes away right after its last write was asked for, as at
    // quitting or when a window closes, while the worker may be finishing
    // that write at the same moment. Neither the keeper nor anything it owned
    // may be reached afterwards, and the write itself is kept.
    void goingAwayWithAWriteInFlight()
    {
        QTemporaryDir dir;
        std::unique_ptr<Database> db = openIn(dir);
        TabListNotifier list(nullptr);
        pageTabs(list, {u"a"_qs});
        for (int round = 0; round < 1000; ++round) {
            std::unique_ptr<SessionKeeper> keeper = start(*db, list);
            list.updateTab(list.activeTabId(), {.title = QString::number(round)});
            keeper->finish();
            // Spread the moment of destruction over the write's own time.
            QElapsedTimer spin;
            spin.start();
            while (spin.nsecsElapsed() < (round % 40) * 25'000) {
            }
            keeper.reset();
            QCoreApplication::processEvents();
        }
        // Tasks run in order: the read sees the last write.
        const TabSession read = TabSession::fromRecords(db->allBrowserTabs().result(), std::nullopt);
        QCOMPARE(read.tabs.size(), 1);
        QCOMPARE(read.tabs.first().title, u"999"_qs);
    }
};

QTEST_GUILESS_MAIN(SessionTest)
#include "tst_session.moc"
