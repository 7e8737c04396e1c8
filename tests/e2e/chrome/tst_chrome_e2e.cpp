#include "ShellSuite.h"
#include "AwaitFuture.h"
#include "LocalDatabase.h"
#include "OmniboxController.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace nuvrela;
using namespace nuvrela::test;

// The toolbar, main menu, bookmarks bar and address bar in the real browser,
// with real web views against pages on 127.0.0.1 and the real database.
class ChromeE2ETest : public ShellSuite
{
    Q_OBJECT

public:
    explicit ChromeE2ETest(StartupOptions options)
        : ShellSuite(std::move(options))
    {}

private:
    QQuickItem *field() { return item(u"addressField"_qs); }
    // Searched from the root item: the root is not a QObject child of the
    // window.
    OmniboxController *omnibox()
    {
        QQuickItem *bar = item(u"addressBar"_qs);
        return bar ? bar->findChild<OmniboxController *>(u"omniboxController"_qs) : nullptr;
    }

    // Clicks into the address bar and types `text` over what it shows.
    void typeIntoAddressBar(const QString &text)
    {
        click(field());
        QTRY_VERIFY(field()->hasActiveFocus());
        for (const QChar c : text)
            QTest::keyClick(m_app.window(), c.toLatin1());
    }

    void waitForPage(const QString &tabId, const QString &url, const QString &title)
    {
        QTRY_VERIFY_WITH_TIMEOUT(
            m_app.tab(tabId).url() == url && !m_app.tab(tabId).isLoading() && m_app.tab(tabId).title() == title, 30000);
    }

    QStringList suggestionUrls()
    {
        QStringList urls;
        for (const HistoryItem &record : omnibox()->suggestions()->items())
            urls.append(record.url);
        return urls;
    }

    void chooseFromMenu(const QString &value)
    {
        click(item(u"mainMenuButton"_qs));
        QQuickItem *entry = nullptr;
        QTRY_VERIFY((entry = m_app.item(u"menuEntry:"_qs + value)) && entry->isVisible());
        click(entry);
        QTRY_VERIFY(!m_app.item(u"menuEntry:"_qs + value) || !m_app.item(u"menuEntry:"_qs + value)->isVisible());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_pages.listen());
        m_pages.setPage(u"/journey-one.html"_qs, page("Journey One"));
        m_pages.setPage(u"/journey-two.html"_qs, page("Journey Two"));
        QVERIFY(m_app.start());
        QVERIFY(shell());
        await(LocalDatabase::db().clearHistory());
    }

    void typedAddressLoadsInTheActiveTab()
    {
        const QString id = m_app.tabs().activeTabId();
        const QString one = m_pages.url(u"/journey-one.html"_qs).toString();
        QCOMPARE(field()->property("text").toString(), QString());
        typeIntoAddressBar(one);
        QTest::keyClick(m_app.window(), Qt::Key_Return);
        QVERIFY(!field()->hasActiveFocus());
        waitForPage(id, one, u"Journey One"_qs);
        QCOMPARE(m_pages.requestCount(u"/journey-one.html"_qs), 1);
        // The field follows the page once it is not being edited.
        QTRY_COMPARE(field()->property("text").toString(), one);
        QCOMPARE(item(u"securityGlyph"_qs)->property("name").toString(), u"info_outline"_qs);
        m_app.screenshot(u"chrome-loaded-page"_qs);
    }

    void suggestionsListEarlierVisitsAndOpenThem()
    {
        const QString id = m_app.tabs().activeTabId();
        const QString one = m_pages.url(u"/journey-one.html"_qs).toString();
        const QString two = m_pages.url(u"/journey-two.html"_qs).toString();
        typeIntoAddressBar(two);
        QTest::keyClick(m_app.window(), Qt::Key_Return);
        waitForPage(id, two, u"Journey Two"_qs);
        QTRY_COMPARE_WITH_TIMEOUT(await(LocalDatabase::db().allHistory()).size(), 2, 10000);

        // Part of both titles, typed in other letter case: both visits,
        // oldest first.
        typeIntoAddressBar(u"URNEY"_qs);
        QTRY_COMPARE(suggestionUrls(), (QStringList{one, two}));
        QQuickItem *lastRow = nullptr;
        QTRY_VERIFY((lastRow = m_app.item(u"suggestionRow:1"_qs)) && lastRow->isVisible());
        QCOMPARE(ShellFixture::findItem(lastRow, u"suggestionTitle"_qs)->property("text").toString(),
                 u"Journey Two"_qs);
        m_app.screenshot(u"chrome-suggestions"_qs);

        // While the field has the focus a tab switch leaves the typed text;
        // a click into the page takes the focus away.
        click(m_app.webPage(id));
        QTRY_VERIFY(!field()->hasActiveFocus());
        QCOMPARE(field()->property("text").toString(), u"URNEY"_qs);

        // In a fresh tab, a click on the first row opens that visit.
        m_app.tabs().addTab();
        const QString fresh = m_app.tabs().activeTabId();
        QTRY_COMPARE(field()->property("text").toString(), QString());
        QSignalSpy applied(omnibox(), &OmniboxController::suggestionsApplied);
        typeIntoAddressBar(u"journey"_qs);
        // Every letter matches both visits: wait for the answer to the last.
        QTRY_VERIFY(!applied.isEmpty() && applied.last().first().toString() == u"journey"_qs);
        QCOMPARE(suggestionUrls(), (QStringList{one, two}));
        QQuickItem *row = nullptr;
        QTRY_VERIFY((row = m_app.item(u"suggestionRow:0"_qs)) && row->isVisible());
        const int before = m_pages.requestCount(u"/journey-one.html"_qs);
        click(row);
        waitForPage(fresh, one, u"Journey One"_qs);
        QCOMPARE(m_pages.requestCount(u"/journey-one.html"_qs), before + 1);
        QTRY_VERIFY(!m_app.item(u"suggestionRow:0"_qs) || !m_app.item(u"suggestionRow:0"_qs)->isVisible());
        // The earlier tab kept its own page.
        QCOMPARE(m_app.tab(id).url(), two);
    }

    void menuAndButtonsReachTheShell()
    {
        BrowserShellController *shell = this->shell();
        QSignalSpy logout(shell, &BrowserShellController::logoutRequested);

        click(item(u"mainMenuButton"_qs));
        QTRY_VERIFY(m_app.item(u"menuEntry:logout"_qs) && m_app.item(u"menuEntry:logout"_qs)->isVisible());
        // Past the menu's opening animation.
        QTest::qWait(500);
        m_app.screenshot(u"chrome-main-menu"_qs);
        click(item(u"menuEntry:ai"_qs));
        QTRY_VERIFY(shell->showAiDrawer());
        click(item(u"aiButton"_qs));
        QTRY_VERIFY(!shell->showAiDrawer());

        chooseFromMenu(u"settings"_qs);
        QVERIFY(shell->showSettings());
        shell->setShowSettings(false);
        chooseFromMenu(u"clear_data"_qs);
        QVERIFY(shell->showSettings());

        chooseFromMenu(u"history"_qs);
        QVERIFY(shell->showHistoryPanel());
        click(item(u"historyButton"_qs));
        QTRY_VERIFY(!shell->showHistoryPanel());

        chooseFromMenu(u"downloads"_qs);
        QVERIFY(shell->showDownloadsPanel());
        chooseFromMenu(u"bookmarks"_qs);
        QVERIFY(shell->showBookmarksPanel());
        click(item(u"bookmarksButton"_qs));
        QTRY_VERIFY(!shell->showBookmarksPanel());
        click(item(u"importBookmarksLink"_qs));
        QTRY_VERIFY(shell->showBookmarksPanel());

        shell->setShowVpnDialog(false);
        click(item(u"shieldButton"_qs));
        QTRY_VERIFY(shell->showVpnDialog());
        shell->setIsVpnActive(false);
        QTRY_COMPARE(item(u"shieldButton"_qs)->property("tooltip").toString(), u"VPN Disconnected"_qs);

        const int tabs = m_app.tabs().count();
        chooseFromMenu(u"new_tab"_qs);
        QCOMPARE(m_app.tabs().count(), tabs + 1);
        chooseFromMenu(u"logout"_qs);
        QCOMPARE(logout.count(), 1);
        // Signed out, the browser shows the login screen; sign in again for
        // the tests that follow.
        QVERIFY(m_app.waitForLoginScreen());
        QVERIFY(m_app.signInAgain());
    }

    // The menu's keys run their entries' actions (every key, from every
    // place, is in the habits suite); Ctrl+Shift+N names an entry without
    // an action, and opens nothing either.
    void menuKeysRunTheirEntries()
    {
        BrowserShellController *shell = this->shell();
        shell->setShowHistoryPanel(false);
        shell->setShowBookmarksPanel(false);
        shell->setShowDownloadsPanel(false);
        const int tabs = m_app.tabs().count();
        QTest::keyClick(m_app.window(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(m_app.tabs().count(), tabs);
        QTest::keyClick(m_app.window(), Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(m_app.tabs().count(), tabs + 1);
        QTest::keyClick(m_app.window(), Qt::Key_H, Qt::ControlModifier);
        QTest::keyClick(m_app.window(), Qt::Key_B, Qt::ControlModifier);
        QTest::keyClick(m_app.window(), Qt::Key_J, Qt::ControlModifier);
        QVERIFY(shell->showHistoryPanel());
        QVERIFY(shell->showBookmarksPanel());
        QVERIFY(shell->showDownloadsPanel());
        QTest::keyClick(m_app.window(), Qt::Key_H, Qt::ControlModifier);
        QVERIFY(!shell->showHistoryPanel());
        shell->setShowBookmarksPanel(false);
        shell->setShowDownloadsPanel(false);
    }

private:
    PageServer m_pages;
};

int main(int argc, char *argv[])
{
    return runShellSuite<ChromeE2ETest>(argc, argv);
}

#include "tst_chrome_e2e.moc"
