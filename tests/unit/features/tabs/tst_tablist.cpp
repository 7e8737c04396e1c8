/*
 * Drives the tab list with the calls that open, close, move, select and restore tabs, then
 * compares order, ids and active tab with what is expected. Ids carry the tests: they are noted
 * before a change and show afterwards which tab is which, since row numbers shift. Signal spies
 * count what views are told, and in many tests QAbstractItemModelTester checks that the row
 * signals agree with the contents. One group of helpers gives tabs one-letter titles, so that a
 * whole order can be written as a string such as "bcda". Copies of a single tab and zooming
 * through a controller are tested without a list.
 */
#include "TabListNotifier.h"

#include <QAbstractItemModelTester>
#include <QSet>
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
        // Counting starts at 1 because a new list already holds its first tab.
        for (int i = 1; i < n; ++i)
            list.addTab();
        QStringList ids;
        for (const TabItem &tab : list.tabs())
            ids.append(tab.id());
        // Selecting comes last because each addTab() makes the new tab active.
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
        QCOMPARE(QUuid::fromString(tab.id()).version(), QUuid::Random);
        // 32 hex digits and 4 hyphens make 36 characters, so the id is written without the braces
        // that QUuid adds by default, which would make it 38.
        QCOMPARE(tab.id().size(), 36);
    }

    void addTabAppendsAndActivates()
    {
        TabListNotifier list(nullptr);
        // In this mode a broken model rule is reported as a failure of the running test.
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
        const QString first = list.activeTabId();
        list.addTab();
        QCOMPARE(list.count(), 2);
        QCOMPARE(inserted.count(), 1);
        // rowsInserted carries the parent, the first row and the last row, so argument 1 is the
        // row where the tab went in.
        QCOMPARE(inserted.first().at(1).toInt(), 1);
        QCOMPARE(list.activeIndex(), 1);
        QVERIFY(list.activeTabId() != first);
        QCOMPARE(list.data(list.index(1), TabListNotifier::IsActiveRole).toBool(), true);
        // The old row must give up the active role as well, or two tabs would look active.
        QCOMPARE(list.data(list.index(0), TabListNotifier::IsActiveRole).toBool(), false);
        // A reset would make views rebuild all their rows, so adding has to be announced as an
        // insertion.
        QCOMPARE(reset.count(), 0);
    }

    // A tab opened from another (its page's source) comes right after it.
    void addTabAfterInsertsNextToItsOpener()
    {
        TabListNotifier list(nullptr);
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        list.addTab();
        list.addTab();
        const QString first = list.tabAt(0).id();
        const QString last = list.tabAt(2).id();
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
        // The last tab is active at this point, so landing at row 1 shows that the place follows
        // the given id and not the active tab.
        list.addTabAfter(first);
        QCOMPARE(list.count(), 4);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 1);
        QCOMPARE(list.activeIndex(), 1);
        QCOMPARE(list.tabAt(0).id(), first);
        QCOMPARE(list.tabAt(3).id(), last);
        // No such tab: at the end.
        list.addTabAfter(u"gone"_qs);
        // The fallback tab is the fifth, hence row 4, and it becomes active like any other new
        // tab.
        QCOMPARE(list.activeIndex(), 4);
    }

    void closeTab_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("closed");
        // Rows shift once a tab is closed, so the result is named by its original row. Closing row
        // 0 of three expects original row 1, which by then is row 0.
        QTest::addColumn<int>("expectedActive"); // index into the original list

        QTest::newRow("first of three, active: right neighbour") << 3 << 0 << 0 << 1;
        QTest::newRow("last of three, active: left neighbour") << 3 << 2 << 2 << 1;
        // With neighbours on both sides the left one is chosen; the right one is used just when
        // the closed tab was the first.
        QTest::newRow("middle of three, active: left neighbour") << 3 << 1 << 1 << 0;
        // The active tab keeps its id while its row drops from 2 to 1, so an index left unadjusted
        // would point at the wrong tab.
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
        // Created after makeTabs(), so that the signals of the setup are not counted.
        QSignalSpy published(&list, &TabListNotifier::published);

        list.closeTab(ids.at(closed));

        QCOMPARE(list.count(), count - 1);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.first().at(1).toInt(), closed);
        // Removing the row and choosing the next active tab are published together, once.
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
        // Gives the tab a page first. Otherwise a blank tab after the closing could be the old one
        // left in place.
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
        // The unknown id is stored as given, while activeTab() and activeIndex() fall back to the
        // first tab. Code that needs the id of the tab on show must therefore take it from
        // activeTab(), since activeTabId() can name a tab that is not in the list.
        QCOMPARE(list.activeTabId(), QStringLiteral("no-such-tab"));
        QCOMPARE(list.activeTab().id(), ids.at(0));
        QCOMPARE(list.activeIndex(), 0);
    }

    void updateTabChangesOnlyThatTab()
    {
        TabListNotifier list(nullptr);
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QStringList ids = makeTabs(list, 3, 0);
        QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
        list.updateTab(ids.at(1), {.url = QStringLiteral("https://x.y/"), .isLoading = true});
        // Address and loading flag change in one call, and views get a single dataChanged for
        // both.
        QCOMPARE(changed.count(), 1);
        // Argument 0 of dataChanged is the top-left index, whose row shows which tab was reported.
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(list.tabs().at(1).url(), QStringLiteral("https://x.y/"));
        QVERIFY(list.tabs().at(1).isLoading());
        // The title was not part of the change, so it keeps its old value.
        QCOMPARE(list.tabs().at(1).title(), QStringLiteral("New Tab"));
        QCOMPARE(list.tabs().at(0).url(), QStringLiteral("about:blank"));
        QCOMPARE(list.tabs().at(2).url(), QStringLiteral("about:blank"));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(list.tabs().at(i).id(), ids.at(i));
        QCOMPARE(list.activeTab().id(), ids.at(0));

        // An id that is gone changes nothing.
        list.updateTab(QStringLiteral("gone"), {.title = QStringLiteral("x")});
        QCOMPARE(list.count(), 3);
        QCOMPARE(changed.count(), 1);
    }

    void copyWithKeepsAbsentFieldsAndController()
    {
        WebViewController controller;
        WebViewController other;
        // Every field is given a value other than that of a new tab, so a field lost in a later
        // copy cannot go unnoticed.
        const TabItem tab = TabItem::create().copyWith({.url = QStringLiteral("https://a.b/"),
                                                        .title = QStringLiteral("A"),
                                                        .isLoading = true,
                                                        .canGoBack = true,
                                                        .canGoForward = true,
                                                        .controller = &controller});
        // Without arguments the copy is the same tab, id included; copyWith() does not make a new
        // identity.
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
        // A null controller counts as absent, so copyWith() cannot take a controller away from a
        // tab.
        QCOMPARE(tab.copyWith({.controller = nullptr}).controller(), &controller);
        QCOMPARE(tab.copyWith({.controller = &other}).controller(), &other);
        // Flags do tell false from absent: an explicit false replaces true, whereas the plain copy
        // above kept true.
        QCOMPARE(tab.copyWith({.isLoading = false}).isLoading(), false);
        QVERIFY(tab.hasLiveWebView());
        // The copy still has its controller, but a tab at about:blank does not count as having a
        // live view.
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
        // The engine may return a factor slightly off the step that was set. 1.0999999 has to
        // count as 1.1, or zooming in would move just to 1.1 and seem to do nothing.
        QTest::newRow("as the engine hands it back") << 1.0999999 << 1 << 1.25;
        // A factor between two steps goes to the next step in the chosen direction: 1.3 lies
        // between 1.25 and 1.5, so in gives 1.5 and out gives 1.25.
        QTest::newRow("between two steps, in") << 1.3 << 1 << 1.5;
        QTest::newRow("between two steps, out") << 1.3 << -1 << 1.25;
        // At either end of the steps the factor stays put and does not wrap round.
        QTest::newRow("largest stays") << 5.0 << 1 << 5.0;
        QTest::newRow("smallest stays") << 0.25 << -1 << 0.25;
        // Direction 0 goes back to 1.0 from any factor.
        QTest::newRow("reset") << 2.5 << 0 << 1.0;
    }

    // Titles of the list in order ("a", "b", ... as given by pageTabs()).
    static QStringList titles(const TabListNotifier &list)
    {
        QStringList out;
        // A blank tab becomes "-" instead of "New Tab", so the joined string keeps one character
        // for each tab.
        for (const TabItem &tab : list.tabs())
            out.append(tab.isBlank() ? QStringLiteral("-") : tab.title());
        return out;
    }
    // A list of tabs showing pages titled by the letters of `names`.
    static void pageTabs(TabListNotifier &list, const QString &names)
    {
        for (qsizetype i = 0; i < names.size(); ++i) {
            // The first letter uses the blank tab the list starts with. Afterwards the tab of the
            // last letter is active, which the callers rely on or change by selecting another.
            if (i > 0)
                list.addTab();
            const QString name = names.mid(i, 1);
            list.updateTab(list.activeTabId(), {.url = u"http://127.0.0.1/"_qs + name, .title = name});
        }
    }

    void moveTab_data()
    {
        QTest::addColumn<int>("from");
        // The target is the row the tab has after the move, as in moving 1 to 2, which turns
        // "abcd" into "acbd". Qt's own beginMoveRows() counts differently: it takes the row to
        // insert before, so there 1 to 2 would be no move at all.
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("order");
        QTest::newRow("first to last") << 0 << 3 << u"bcda"_qs;
        QTest::newRow("last to first") << 3 << 0 << u"dabc"_qs;
        QTest::newRow("one right") << 1 << 2 << u"acbd"_qs;
        QTest::newRow("one left") << 2 << 1 << u"acbd"_qs;
        QTest::newRow("in place") << 2 << 2 << u"abcd"_qs;
        // Targets outside the list are clamped: 9 becomes the last row and -3 the first.
        QTest::newRow("past the end") << 1 << 9 << u"acdb"_qs;
        QTest::newRow("before the start") << 2 << -3 << u"cabd"_qs;
    }

    // Moving keeps every tab and the active one, and tells the views with
    // a row move, not a reset.
    void moveTab()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, order);
        TabListNotifier list(nullptr);
        pageTabs(list, u"abcd"_qs);
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
        // With "b" active, some rows move the active tab itself and others move a tab across it,
        // so its row changes in different ways while its id must not.
        const QString active = list.tabs().at(1).id();
        list.selectTab(active);
        list.moveTab(from, to);
        QCOMPARE(titles(list).join(QString()), order);
        QCOMPARE(list.activeTabId(), active);
        QCOMPARE(list.activeTab().title(), u"b"_qs);
        QCOMPARE(reset.count(), 0);
    }

    void moveActiveTabStopsAtTheEnds()
    {
        TabListNotifier list(nullptr);
        pageTabs(list, u"abc"_qs);
        list.moveActiveTab(1); // "c" is last already
        QCOMPARE(titles(list).join(QString()), u"abc"_qs);
        list.moveActiveTab(-1);
        list.moveActiveTab(-1);
        // The first two steps turn "abc" into "acb" and then "cab". This third one finds the tab
        // already at the start and must not wrap it round to the end.
        list.moveActiveTab(-1);
        QCOMPARE(titles(list).join(QString()), u"cab"_qs);
        QCOMPARE(list.activeTab().title(), u"c"_qs);
    }

    // Closed pages come back most recent first, each at its old place and
    // under its old id, active, their pages to be loaded again; blank tabs
    // are not kept.
    void reopenClosedTabs()
    {
        TabListNotifier list(nullptr);
        pageTabs(list, u"abcd"_qs);
        const QString b = list.tabs().at(1).id();
        list.closeTab(b);
        // With "b" gone the list is "acd", so row 2 is now "d".
        list.closeTab(list.tabs().at(2).id()); // d
        list.addTab();
        list.closeTab(list.activeTabId()); // blank
        QCOMPARE(titles(list).join(QString()), u"ac"_qs);
        // Three tabs were closed, but the blank one is left out of the stack.
        QCOMPARE(list.closedTabCount(), 2);
        // "d" was closed after "b", so it comes back first, at row 2 where it stood when it was
        // closed.
        QVERIFY(list.reopenClosedTab());
        QCOMPARE(titles(list).join(QString()), u"acd"_qs);
        QCOMPARE(list.activeTab().title(), u"d"_qs);
        QVERIFY(list.reopenClosedTab());
        QCOMPARE(titles(list).join(QString()), u"abcd"_qs);
        // The old id is kept, so anything that still refers to the tab by id finds it again.
        QCOMPARE(list.activeTabId(), b);
        QCOMPARE(list.activeTab().url(), u"http://127.0.0.1/b"_qs);
        QVERIFY(list.activeTab().isDeferred());
        // With the stack empty the call returns false and adds no blank tab in place of a closed
        // one.
        QVERIFY(!list.reopenClosedTab());
        QCOMPARE(list.count(), 4);
    }

    // The stack keeps the latest closedTabLimit tabs (at least 25).
    void closedTabStackKeepsTheLatest()
    {
        QVERIFY(TabListNotifier::closedTabLimit >= 25);
        TabListNotifier list(nullptr);
        // Five more than fit, so the oldest five have to be dropped. With a limit of 25, for
        // example, 30 tabs are closed and those titled 29 down to 5 come back.
        const int closed = TabListNotifier::closedTabLimit + 5;
        for (int i = 0; i < closed; ++i) {
            list.addTab();
            list.updateTab(list.activeTabId(), {.url = u"http://127.0.0.1/%1"_qs.arg(i), .title = QString::number(i)});
            list.closeTab(list.activeTabId());
        }
        QCOMPARE(list.closedTabCount(), TabListNotifier::closedTabLimit);
        int reopened = 0;
        while (list.reopenClosedTab()) {
            // The newest closed tab has the title closed - 1, and each reopening steps one back
            // from there.
            QCOMPARE(list.activeTab().title(), QString::number(closed - 1 - reopened));
            ++reopened;
        }
        QCOMPARE(reopened, TabListNotifier::closedTabLimit);
    }

    void openTabFrom_data()
    {
        QTest::addColumn<QString>("links"); // letter: opener's title; upper case: in the background
        QTest::addColumn<QString>("order");
        QTest::newRow("one link") << u"b"_qs << u"ab1cd"_qs;
        QTest::newRow("after earlier children") << u"bBb"_qs << u"ab123cd"_qs;
        QTest::newRow("of the last tab") << u"d"_qs << u"abcd1"_qs;
        // Tab 1 goes after "a" and tab 2 after "b". Tab 3 is from "a" again and goes after its
        // earlier child 1, not directly after "a", which gives "a13b2cd".
        QTest::newRow("two openers") << u"ABa"_qs << u"a13b2cd"_qs;
        QTest::newRow("opener gone") << u"?"_qs << u"abcd1"_qs;
    }

    // A tab opened from a link lands after its opener and the tabs the
    // opener opened before; a background tab leaves the active one.
    void openTabFrom()
    {
        QFETCH(QString, links);
        QFETCH(QString, order);
        TabListNotifier list(nullptr);
        pageTabs(list, u"abcd"_qs);
        list.selectTab(list.tabs().first().id());
        int n = 0;
        for (const QChar link : links) {
            const QString opener = link.toLower();
            // This id stays in use when no title matches, as with "?", and the new tab then goes
            // to the end of the list.
            QString openerId = u"gone"_qs;
            for (const TabItem &tab : list.tabs()) {
                if (tab.title() == opener)
                    openerId = tab.id();
            }
            // Noted before opening, because a background tab must leave this one active while a
            // foreground tab takes over.
            const QString before = list.activeTabId();
            const bool background = link.isUpper();
            // New tabs are titled 1, 2, 3 in the order they are opened, so they cannot be mistaken
            // for the lettered openers.
            const QString id = list.openTabFrom(openerId, u"http://127.0.0.1/x"_qs, QString::number(++n), background);
            QCOMPARE(list.activeTabId(), background ? before : id);
        }
        QCOMPARE(titles(list).join(QString()), order);
    }

    void restoreTabs_data()
    {
        QTest::addColumn<bool>("startTabs"); // a tab given at start-up is open
        QTest::addColumn<int>("place");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("active");
        QTest::newRow("replaces the first blank tab")
            << false << int(TabListNotifier::RestorePlace::BeforeOpenTabs) << u"xyz"_qs << u"y"_qs;
        // A page the user asked for at start-up stays active; the active id of the restored tabs
        // is passed over in this case.
        QTest::newRow("before a start tab")
            << true << int(TabListNotifier::RestorePlace::BeforeOpenTabs) << u"xyzs"_qs << u"s"_qs;
        // Placed after the open tabs, the restored set brings its own active tab to the front.
        QTest::newRow("after the open tabs")
            << true << int(TabListNotifier::RestorePlace::AfterOpenTabs) << u"sxyz"_qs << u"y"_qs;
    }

    void restoreTabs()
    {
        QFETCH(bool, startTabs);
        QFETCH(int, place);
        QFETCH(QString, order);
        QFETCH(QString, active);
        TabListNotifier list(nullptr);
        // Puts a page into the first tab. Left blank, that tab would be replaced by the restored
        // ones, as the first data row expects.
        if (startTabs)
            pageTabs(list, u"s"_qs);
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const QList<TabItem> restored = {TabItem::restored(u"id-x"_qs, u"http://127.0.0.1/x"_qs, u"x"_qs),
                                         TabItem::restored(u"id-y"_qs, u"http://127.0.0.1/y"_qs, u"y"_qs),
                                         TabItem::restored(u"id-z"_qs, u"http://127.0.0.1/z"_qs, u"z"_qs)};
        list.restoreTabs(restored, u"id-y"_qs, TabListNotifier::RestorePlace(place));
        QCOMPARE(titles(list).join(QString()), order);
        QCOMPARE(list.activeTab().title(), active);
        // A restored tab is deferred: it has its title and address, but its page is still to be
        // loaded.
        QCOMPARE(list.tabAt(list.indexOf(u"id-x"_qs)).isDeferred(), true);
        // Brought back again, they get ids of their own.
        list.restoreTabs(restored, u"id-y"_qs, TabListNotifier::RestorePlace::AfterOpenTabs);
        // The first call left as many tabs as the expected order has letters, and the second adds
        // three more: "xyzs" gives 4 + 3 = 7.
        QCOMPARE(list.count(), order.size() + 3);
        // A set drops duplicates, so it would end up smaller than the list if the second restore
        // had reused the ids id-x, id-y and id-z.
        QSet<QString> ids;
        for (const TabItem &tab : list.tabs())
            ids.insert(tab.id());
        QCOMPARE(ids.size(), list.count());
    }

    // Zooming a view through its controller, a level at a time.
    void zoomSteps()
    {
        QFETCH(qreal, from);
        QFETCH(int, direction);
        QFETCH(qreal, to);
        // A plain object with a dynamic zoomFactor property is enough as a view, since the
        // controller is seen to read and write the factor through that property.
        QObject view;
        view.setProperty("zoomFactor", from);
        WebViewController controller;
        // The view is declared before the controller and so outlives it, which keeps the pointer
        // given here valid.
        controller.setView(&view);
        controller.zoom(direction);
        QCOMPARE(view.property("zoomFactor").toReal(), to);
        // The controller must report the same factor as the view, so the two cannot drift apart
        // after a step.
        QCOMPARE(controller.zoomFactor(), to);
    }
};

// Runs with a core application and no GUI; the tests check the list and its signals without
// showing a window.
QTEST_GUILESS_MAIN(TabListTest)
#include "tst_tablist.moc"
