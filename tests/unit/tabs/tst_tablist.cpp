/*
 * Drives TabListNotifier as an item model and checks the tabs, the active one and the signals sent
 * on a change. Tabs are addressed by id, since rows shift when one is closed; tests keep the ids
 * in their starting order and compare against them. Spies are created after the setup, so they
 * count just the step under test. The last tests turn to single parts: copying a TabItem and
 * zooming through a WebViewController.
 */
#include "TabListNotifier.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

using namespace nuvrela;

// Tab list rules: start state, adding, selecting, updating and closing, and
// the model signals the views rely on.
class TabListTest : public QObject
{
    Q_OBJECT

private:
    // A list of n tabs (the first is the initial blank one), with tab
    // `active` selected; returns the ids in order.
    static QStringList makeTabs(TabListNotifier &list, int n, int active)
    {
        // Starts at 1 because the list already holds a tab: n = 3 adds two.
        for (int i = 1; i < n; ++i)
            list.addTab();
        QStringList ids;
        for (const TabItem &tab : list.tabs())
            ids.append(tab.id());
        // Comes last because addTab() activates the tab it adds; without it the last tab would be
        // active.
        list.selectTab(ids.at(active));
        return ids;
    }

private Q_SLOTS:
    void startsWithOneBlankActiveTab()
    {
        TabListNotifier list(nullptr);
        QCOMPARE(list.count(), 1);
        const TabItem tab = list.activeTab();
        QVERIFY(tab.isValid());
        QCOMPARE(tab.title(), QStringLiteral("New Tab"));
        QCOMPARE(tab.url(), QStringLiteral("about:blank"));
        QCOMPARE(tab.id(), list.tabs().first().id());
        QVERIFY(!tab.isLoading() && !tab.canGoBack() && !tab.canGoForward());
        QVERIFY(!tab.controller());
        // Ids are random (version 4) UUIDs without braces: 32 hex digits and 4 hyphens make 36
        // characters, where braces would make it 38.
        QCOMPARE(QUuid::fromString(tab.id()).version(), QUuid::Random);
        QCOMPARE(tab.id().size(), 36);
    }

    void addTabAppendsAndActivates()
    {
        TabListNotifier list(nullptr);
        // Follows the model's signals from here on and reports inconsistent row counts or changes
        // as test failures, so it has to exist before the list is altered.
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
        const QString first = list.activeTabId();
        list.addTab();
        QCOMPARE(list.count(), 2);
        QCOMPARE(inserted.count(), 1);
        // rowsInserted carries the parent, the first and the last row, so at(1) is the first new
        // row: 1, behind the initial tab.
        QCOMPARE(inserted.first().at(1).toInt(), 1);
        QCOMPARE(list.activeIndex(), 1);
        QVERIFY(list.activeTabId() != first);
        QCOMPARE(list.data(list.index(1), TabListNotifier::IsActiveRole).toBool(), true);
        QCOMPARE(list.data(list.index(0), TabListNotifier::IsActiveRole).toBool(), false);
        // A reset would make views throw away and rebuild their rows, so adding must show up as an
        // insertion.
        QCOMPARE(reset.count(), 0);
    }

    void closeTab_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("closed");
        // Counted in the list before closing, so the number keeps naming the same tab after the
        // rows shift. With three tabs and tab 0 closed while active, the expected 1 is the right
        // neighbour, which by then sits in row 0.
        QTest::addColumn<int>("expectedActive"); // index into the original list

        QTest::newRow("first of three, active: right neighbour") << 3 << 0 << 0 << 1;
        QTest::newRow("last of three, active: left neighbour") << 3 << 2 << 2 << 1;
        // Both neighbours exist here and the left one wins; the right one takes over when the
        // first tab is closed and nothing lies to its left.
        QTest::newRow("middle of three, active: left neighbour") << 3 << 1 << 1 << 0;
        // Closing tab 0 moves the active tab from row 2 to row 1. It must stay active, so the
        // selection cannot simply be kept as a row number.
        QTest::newRow("inactive tab: active unchanged") << 3 << 2 << 0 << 2;
        QTest::newRow("inactive later tab: active unchanged") << 3 << 0 << 1 << 0;
        QTest::newRow("two tabs, close active second") << 2 << 1 << 1 << 0;
    }

    void closeTab()
    {
        QFETCH(int, count);
        QFETCH(int, active);
        QFETCH(int, closed);
        QFETCH(int, expectedActive);
        TabListNotifier list(nullptr);
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QStringList ids = makeTabs(list, count, active);
        QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
        QSignalSpy published(&list, &TabListNotifier::published);

        list.closeTab(ids.at(closed));

        QCOMPARE(list.count(), count - 1);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.first().at(1).toInt(), closed);
        // Removing the tab and choosing its successor must be published as one change, so
        // listeners do not see a state in between.
        QCOMPARE(published.count(), 1);
        QCOMPARE(list.activeTab().id(), ids.at(expectedActive));
        QCOMPARE(list.indexOf(ids.at(closed)), -1);
        // Exactly the active row reports itself active.
        for (int row = 0; row < list.count(); ++row)
            QCOMPARE(list.data(list.index(row), TabListNotifier::IsActiveRole).toBool(), row == list.activeIndex());
    }

    void closingTheOnlyTabLeavesANewBlankTab()
    {
        TabListNotifier list(nullptr);
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QString old = list.activeTabId();
        // Gives the tab an address and a title first, so that a tab carried over instead of
        // replaced would show.
        list.updateTab(old, {.url = QStringLiteral("https://a.b/"), .title = QStringLiteral("A")});
        list.closeTab(old);
        QCOMPARE(list.count(), 1);
        QVERIFY(list.activeTabId() != old);
        QCOMPARE(list.activeTab().url(), QStringLiteral("about:blank"));
        QCOMPARE(list.activeTab().title(), QStringLiteral("New Tab"));
    }

    void selectUnknownIdFallsBackToFirst()
    {
        TabListNotifier list(nullptr);
        const QStringList ids = makeTabs(list, 3, 2);
        QSignalSpy published(&list, &TabListNotifier::published);
        list.selectTab(QStringLiteral("no-such-tab"));
        QCOMPARE(published.count(), 1);
        // The unknown id is kept as given, while activeTab() and activeIndex() resolve it to the
        // first tab. Code that needs an existing tab should therefore go through activeTab() and
        // not look up activeTabId() itself.
        QCOMPARE(list.activeTabId(), QStringLiteral("no-such-tab"));
        QCOMPARE(list.activeTab().id(), ids.at(0));
        QCOMPARE(list.activeIndex(), 0);
    }

    void updateTabChangesOnlyThatTab()
    {
        TabListNotifier list(nullptr);
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QStringList ids = makeTabs(list, 3, 0);
        // Created after makeTabs(), whose selection may change data as well; the count of 1 covers
        // the update alone.
        QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
        list.updateTab(ids.at(1), {.url = QStringLiteral("https://x.y/"), .isLoading = true});
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(list.tabs().at(1).url(), QStringLiteral("https://x.y/"));
        QVERIFY(list.tabs().at(1).isLoading());
        // The title was not among the given fields, so it keeps its value.
        QCOMPARE(list.tabs().at(1).title(), QStringLiteral("New Tab"));
        QCOMPARE(list.tabs().at(0).url(), QStringLiteral("about:blank"));
        QCOMPARE(list.tabs().at(2).url(), QStringLiteral("about:blank"));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(list.tabs().at(i).id(), ids.at(i));
        QCOMPARE(list.activeTab().id(), ids.at(0));

        // An id that is gone changes nothing.
        list.updateTab(QStringLiteral("gone"), {.title = QStringLiteral("x")});
        QCOMPARE(list.count(), 3);
        // Still 1 from the update before: an unknown id must not send a signal either.
        QCOMPARE(changed.count(), 1);
    }

    void copyWithKeepsAbsentFieldsAndController()
    {
        WebViewController controller;
        WebViewController other;
        // The fields are named one by one, and those left out keep the value of the tab being
        // copied. The original stays as it is, which the checks below rely on.
        const TabItem tab = TabItem::create().copyWith({.url = QStringLiteral("https://a.b/"),
                                                        .title = QStringLiteral("A"),
                                                        .isLoading = true,
                                                        .canGoBack = true,
                                                        .canGoForward = true,
                                                        .controller = &controller});
        const TabItem same = tab.copyWith();
        QCOMPARE(same.id(), tab.id());
        QCOMPARE(same.url(), tab.url());
        QCOMPARE(same.title(), tab.title());
        QCOMPARE(same.isLoading(), true);
        QCOMPARE(same.canGoBack(), true);
        QCOMPARE(same.canGoForward(), true);
        QCOMPARE(same.controller(), &controller);

        // Absent controller keeps it; a given one replaces it.
        QCOMPARE(tab.copyWith({.isLoading = false}).controller(), &controller);
        // A null controller means the same as none given, so copyWith() can replace a controller
        // but not clear it.
        QCOMPARE(tab.copyWith({.controller = nullptr}).controller(), &controller);
        QCOMPARE(tab.copyWith({.controller = &other}).controller(), &other);
        QCOMPARE(tab.copyWith({.isLoading = false}).isLoading(), false);
        QVERIFY(tab.hasLiveWebView());
        // The controller is still set on this copy, so a controller alone does not make a live
        // view: the blank address decides here.
        QVERIFY(!tab.copyWith({.url = QStringLiteral("about:blank")}).hasLiveWebView());
    }

    void zoomSteps_data()
    {
        QTest::addColumn<qreal>("from");
        QTest::addColumn<int>("direction");
        QTest::addColumn<qreal>("to");

        QTest::newRow("in from the page's size") << 1.0 << 1 << 1.1;
        QTest::newRow("out from the page's size") << 1.0 << -1 << 0.9;
        QTest::newRow("in") << 1.1 << 1 << 1.25;
        QTest::newRow("out") << 0.5 << -1 << 0.33;
        // The value lies just below 1.1 and has to count as 1.1. A strict search for the next
        // larger level would return 1.1 and the zoom would seem stuck; the expected step is 1.25.
        QTest::newRow("as the engine hands it back") << 1.0999999 << 1 << 1.25;
        // From 1.3, which is no level itself, the step goes to the nearest level in the given
        // direction: 1.5 going in, 1.25 going out.
        QTest::newRow("between two steps, in") << 1.3 << 1 << 1.5;
        QTest::newRow("between two steps, out") << 1.3 << -1 << 1.25;
        QTest::newRow("largest stays") << 5.0 << 1 << 5.0;
        QTest::newRow("smallest stays") << 0.25 << -1 << 0.25;
        // Direction 0 returns to 1.0 whatever the current factor.
        QTest::newRow("reset") << 2.5 << 0 << 1.0;
    }

    // Zooming a view through its controller, a level at a time.
    void zoomSteps()
    {
        QFETCH(qreal, from);
        QFETCH(int, direction);
        QFETCH(qreal, to);
        // The controller reaches its view through the property name zoomFactor, so a plain QObject
        // with that dynamic property is enough and no web engine is needed. It is declared before
        // the controller and so outlives it.
        QObject view;
        view.setProperty("zoomFactor", from);
        WebViewController controller;
        controller.setView(&view);
        controller.zoom(direction);
        // Read once from the view and once through the controller, as the new factor must have
        // arrived in the view and both must agree.
        QCOMPARE(view.property("zoomFactor").toReal(), to);
        QCOMPARE(controller.zoomFactor(), to);
    }
};

QTEST_GUILESS_MAIN(TabListTest)
#include "tst_tablist.moc"
