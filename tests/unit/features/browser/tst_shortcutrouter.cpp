/*
 * Runs shortcut actions through a router joined to a real shell and tab list, then checks both the
 * effect and the returned bool. That bool says whether the key is used up, so an action may return
 * true although it changed nothing. The shell carries out changes to tabs, panels and dialogs,
 * asks for page commands by signal, and the router itself signals a search. Tests build the tabs
 * first, then the shell over them, then the router, and call setShell() before running an action.
 */
#include "BrowserShellController.h"
#include "ShortcutRouter.h"
#include "TabListNotifier.h"
#include "WebViewController.h"

#include <QSignalSpy>
#include <QTest>

using namespace nuvrela;
using Action = ShortcutTable::Action;

// What a shortcut's action does to the shell, and whether it takes the key
// (a key that is not taken reaches the page).
class ShortcutRouterTest : public QObject
{
    Q_OBJECT

private:
    TabListNotifier *m_tabs = nullptr;
    // Stands for the page's view in the tabs that makeTabs() turns into page tabs.
    WebViewController *m_view = nullptr;

    // `n` tabs with the one at `active` in front; a page tab when `page`,
    // loading when `loading`; the dashboard otherwise.
    void makeTabs(int n, int active, bool page = false, bool loading = false)
    {
        // The list already has one tab, so `n` of 3 adds two.
        for (int i = 1; i < n; ++i)
            m_tabs->addTab();
        // Adding a tab brings it to the front, so the wanted one is selected afterwards.
        m_tabs->selectTab(m_tabs->tabAt(active).id());
        if (page)
            m_tabs->updateTab(m_tabs->activeTabId(),
                              {.url = u"https://a.example/"_qs, .isLoading = loading, .controller = m_view});
    }

private Q_SLOTS:
    void init()
    {
        m_tabs = new TabListNotifier(this);
        m_view = new WebViewController(this);
    }

    void cleanup()
    {
        // The tab list goes first, since its tabs may still point to the view.
        delete m_tabs;
        delete m_view;
    }

    void tabKeys_data()
    {
        // Positions count from 0, so three tabs are 0, 1 and 2.
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("active");
        QTest::addColumn<Action>("action");
        QTest::addColumn<int>("countAfter");
        QTest::addColumn<int>("activeAfter");

        QTest::newRow("next") << 3 << 0 << Action::NextTab << 3 << 1;
        QTest::newRow("next wraps to the first") << 3 << 2 << Action::NextTab << 3 << 0;
        QTest::newRow("previous wraps to the last") << 3 << 0 << Action::PreviousTab << 3 << 2;
        // Wrapping from the only tab leads back to it; the key is used up all the same.
        QTest::newRow("next with one tab") << 1 << 0 << Action::NextTab << 1 << 0;
        QTest::newRow("third") << 5 << 0 << Action::SelectTab3 << 5 << 2;
        // SelectTab8 means position 7, which three tabs do not have. The active tab stays at 1,
        // but tabKeys() still expects the key to be taken.
        QTest::newRow("eighth of three does nothing") << 3 << 1 << Action::SelectTab8 << 3 << 1;
        QTest::newRow("last") << 4 << 1 << Action::SelectLastTab << 4 << 3;
        QTest::newRow("new tab at the end, in front") << 2 << 0 << Action::NewTab << 3 << 2;
        // The active tab itself moves from 0 to 1 and stays in front, so the active position
        // follows it.
        QTest::newRow("moved right") << 3 << 0 << Action::MoveTabRight << 3 << 1;
        // Moving stops at the edge, unlike NextTab and PreviousTab, which wrap.
        QTest::newRow("moved left at the start stays") << 3 << 0 << Action::MoveTabLeft << 3 << 0;
        // The last of three closes, position 2 is gone, and the tab before it comes to the front.
        QTest::newRow("closing a dashboard tab") << 3 << 2 << Action::CloseTab << 2 << 1;
    }

    void tabKeys()
    {
        QFETCH(int, count);
        QFETCH(int, active);
        QFETCH(Action, action);
        QFETCH(int, countAfter);
        QFETCH(int, activeAfter);
        makeTabs(count, active);
        // Only the tab list is supplied. The shell is declared before the router, so it outlives
        // the router that points to it.
        BrowserShellController shell({.tabs = m_tabs});
        ShortcutRouter router;
        router.setShell(&shell);
        // Each row of this table expects the key to be taken, even where no tab changes.
        QVERIFY(router.run(action));
        QCOMPARE(m_tabs->count(), countAfter);
        QCOMPARE(m_tabs->activeIndex(), activeAfter);
    }

    void takenOnlyWhenItApplies_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<bool>("page");     // the active tab shows a page, else the dashboard
        QTest::addColumn<bool>("loading");  // that page is loading
        QTest::addColumn<bool>("findBar");  // the find bar is shown
        QTest::addColumn<bool>("overview"); // the tab overview is shown
        QTest::addColumn<bool>("history");  // the history panel is shown
        QTest::addColumn<bool>("taken");

        // Stopping needs both a page and a load in progress; the next two rows remove one
        // condition and then both.
        QTest::newRow("Esc stops a loading page")
            << Action::StopLoading << true << true << false << false << false << true;
        QTest::newRow("Esc passes a loaded page by")
            << Action::StopLoading << true << false << false << false << false << false;
        QTest::newRow("Esc passes the dashboard by")
            << Action::StopLoading << false << false << false << false << false << false;
        QTest::newRow("Esc closes the find bar")
            << Action::CloseFindBar << true << false << true << false << false << true;
        // The "without" rows matter for Escape: an action that is not taken leaves the key for the
        // next one in line.
        QTest::newRow("Esc without a find bar")
            << Action::CloseFindBar << true << false << false << false << false << false;
        QTest::newRow("Esc closes the tab overview")
            << Action::CloseTabOverview << false << false << false << true << false << true;
        QTest::newRow("Esc without a tab overview")
            << Action::CloseTabOverview << false << false << false << false << false << false;
        QTest::newRow("Esc closes a panel")
            << Action::CloseTopLayer << false << false << false << false << true << true;
        QTest::newRow("Esc with nothing on top")
            << Action::CloseTopLayer << false << false << false << false << false << false;
        // Nothing in this test enters full screen, so there is nothing to leave and the key is
        // passed on.
        QTest::newRow("never full screen to leave")
            << Action::ExitFullScreen << true << false << false << false << false << false;
        // From here to the bookmark row the dashboard gives the action nothing to work on. The key
        // is used up all the same, and the checks below make sure that no command or tab comes of
        // it.
        QTest::newRow("print on the dashboard is still taken")
            << Action::Print << false << false << false << false << false << true;
        QTest::newRow("save on the dashboard is still taken")
            << Action::SavePage << false << false << false << false << false << true;
        QTest::newRow("developer tools on the dashboard")
            << Action::DevTools << false << false << false << false << false << true;
        QTest::newRow("source on the dashboard")
            << Action::ViewSource << false << false << false << false << false << true;
        QTest::newRow("find on the dashboard is taken")
            << Action::Find << false << false << false << false << false << true;
        QTest::newRow("reload on the dashboard is taken")
            << Action::Reload << false << false << false << false << false << true;
        QTest::newRow("star on the dashboard is taken")
            << Action::ToggleBookmark << false << false << false << false << false << true;
        QTest::newRow("nothing") << Action::None << true << false << false << false << false << false;
    }

    void takenOnlyWhenItApplies()
    {
        QFETCH(Action, action);
        QFETCH(bool, page);
        QFETCH(bool, loading);
        QFETCH(bool, findBar);
        QFETCH(bool, overview);
        QFETCH(bool, history);
        QFETCH(bool, taken);
        makeTabs(1, 0, page, loading);
        BrowserShellController shell({.tabs = m_tabs});
        // All three layers are set explicitly from the row, so the state before the action is
        // fully known.
        shell.setShowFindBar(findBar);
        shell.setShowTabSwitcher(overview);
        shell.setShowHistoryPanel(history);
        ShortcutRouter router;
        router.setShell(&shell);
        // Created just before the action runs, so only commands caused by it are counted.
        QSignalSpy commands(&shell, &BrowserShellController::pageCommandRequested);
        QCOMPARE(router.run(action), taken);
        // What was closed is closed; nothing else changed.
        QCOMPARE(shell.showFindBar(), findBar && action != Action::CloseFindBar);
        // A shown overview is expected to stay unless this action closes it: true with
        // CloseTabOverview gives false, true with another action gives true.
        QCOMPARE(shell.showTabSwitcher(), overview && action != Action::CloseTabOverview);
        QCOMPARE(shell.showHistoryPanel(), history && action != Action::CloseTopLayer);
        // The dashboard has no page to print, save or inspect.
        if (!page) {
            // The tab count matters for ViewSource, which would otherwise show up as a second tab.
            QCOMPARE(commands.count(), 0);
            QCOMPARE(m_tabs->count(), 1);
        }
    }

    // Searching the page is the screen's to do; the dashboard has nothing to
    // search.
    void findAsksTheScreen()
    {
        makeTabs(1, 0, true);
        BrowserShellController shell({.tabs = m_tabs});
        ShortcutRouter router;
        router.setShell(&shell);
        QSignalSpy find(&router, &ShortcutRouter::findRequested);
        QSignalSpy again(&router, &ShortcutRouter::findAgainRequested);
        // On a page, Find does two things: it opens the bar through the shell and signals the
        // screen once.
        QVERIFY(router.run(Action::Find));
        QCOMPARE(find.count(), 1);
        QVERIFY(shell.showFindBar());
        QVERIFY(router.run(Action::FindPrevious));
        QVERIFY(router.run(Action::FindNext));
        QCOMPARE(again.count(), 2);
        // The signal's argument is true for searching backwards. FindPrevious ran first, so entry
        // 0 is true and entry 1, from FindNext, is false.
        QCOMPARE(again.at(0).at(0).toBool(), true);
        QCOMPARE(again.at(1).at(0).toBool(), false);

        m_tabs->addTab(); // the dashboard in front
        // The bar was opened by the earlier Find; it is closed by hand so that the last check can
        // show that Find does not open it here.
        shell.setShowFindBar(false);
        QVERIFY(router.run(Action::Find));
        QVERIFY(router.run(Action::FindNext));
        // Both keys were taken, yet the counts are still those from the page tab.
        QCOMPARE(find.count(), 1);
        QCOMPARE(again.count(), 2);
        QVERIFY(!shell.showFindBar());
    }

    void pageCommands()
    {
        makeTabs(1, 0, true);
        BrowserShellController shell({.tabs = m_tabs});
        ShortcutRouter router;
        router.setShell(&shell);
        QSignalSpy commands(&shell, &BrowserShellController::pageCommandRequested);
        // The order of this list is the order of the recorded signals read below.
        for (Action action : {Action::Print, Action::SavePage, Action::DevTools})
            QVERIFY(router.run(action));
        QCOMPARE(commands.count(), 3);
        QCOMPARE(commands.at(0).at(0).toString(), u"print"_qs);
        QCOMPARE(commands.at(1).at(0).toString(), u"savePage"_qs);
        QCOMPARE(commands.at(2).at(0).toString(), u"devTools"_qs);
        // The source opens in a new tab right after the page.
        QVERIFY(router.run(Action::ViewSource));
        // The page was at 0, so its source lands at 1, comes to the front and carries the page's
        // address behind a "view-source:" prefix.
        QCOMPARE(m_tabs->count(), 2);
        QCOMPARE(m_tabs->activeIndex(), 1);
        QCOMPARE(m_tabs->activeTab().url(), u"view-source:https://a.example/"_qs);
    }

    void panelsToggle()
    {
        // The panels do not depend on a page, so the single dashboard tab from init() is enough.
        BrowserShellController shell({.tabs = m_tabs});
        ShortcutRouter router;
        router.setShell(&shell);
        QVERIFY(router.run(Action::ToggleHistory));
        QVERIFY(router.run(Action::ToggleBookmarks));
        QVERIFY(router.run(Action::ToggleDownloads));
        // The three panels are independent: opening one does not close another, and the second
        // bookmark toggle below hides only its own.
        QVERIFY(shell.showHistoryPanel() && shell.showBookmarksPanel() && shell.showDownloadsPanel());
        QVERIFY(router.run(Action::ToggleBookmarks));
        QVERIFY(shell.showHistoryPanel() && !shell.showBookmarksPanel() && shell.showDownloadsPanel());
    }

    // The clearing key opens the settings dialog on its section, but does
    // not move an open dialog away from the section the user is in.
    void clearBrowsingDataOpensItsSection()
    {
        BrowserShellController shell({.tabs = m_tabs});
        ShortcutRouter router;
        router.setShell(&shell);
        QVERIFY(router.run(Action::ClearBrowsingData));
        QVERIFY(shell.showSettings());
        QCOMPARE(shell.settingsSection(), BrowserShellController::clearDataSection);
        shell.setShowSettings(false);
        // Closing the dialog puts the section back to 0, so the next ordinary opening does not
        // land on the clearing section.
        QCOMPARE(shell.settingsSection(), 0);
        shell.setShowSettings(true);
        // The dialog is already open at section 0. The key is taken but the section stays.
        QVERIFY(router.run(Action::ClearBrowsingData));
        QCOMPARE(shell.settingsSection(), 0);
    }

    void withoutShellNothingIsTaken()
    {
        // setShell() is not called, so run() has to refuse the action and not reach for a shell;
        // the list keeps its initial tab.
        ShortcutRouter router;
        QVERIFY(!router.run(Action::NewTab));
        QCOMPARE(m_tabs->count(), 1);
    }
};

QTEST_GUILESS_MAIN(ShortcutRouterTest)
#include "tst_shortcutrouter.moc"
