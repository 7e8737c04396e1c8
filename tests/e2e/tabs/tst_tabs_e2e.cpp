/*
 * Drives the tab strip and the tab overview with synthetic mouse and key events, then checks the
 * outcome both in the tab list and in the items drawn in the window. One browser serves all the
 * tests: initTestCase starts the page server and then the browser, and init brings the browser
 * back to a known state before each test. Several tests first open three pages and keep the
 * returned ids, by which they look up tiles, cards, tab pages and web pages.
 */
#include "ShellSuite.h"
#include "WebViewController.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace nuvrela;
using namespace nuvrela::test;

// The tab strip and the tab overview in the real browser, with real web views
// showing pages from 127.0.0.1.
class TabsE2ETest : public ShellSuite
{
    Q_OBJECT

public:
    explicit TabsE2ETest(StartupOptions options)
        : ShellSuite(std::move(options))
    {
    }

private:
    void openAndWait(const QString &path, const QString &title)
    {
        // A failed check returns from this helper only; the calling test is marked as failed but
        // goes on with its next line.
        QVERIFY2(m_app.openAndWait(m_pages.url(path), title), qPrintable(path));
    }

    // Three tabs showing pages A, B and C; the last is active.
    QStringList openThreePages()
    {
        const QStringList ids = m_app.openThreePages(m_pages);
        // QVERIFY returns without a value, so it cannot stand in a function that returns a list.
        // Ending the process also keeps callers, which index up to ids[2], from reading a short
        // list.
        if (ids.size() != 3)
            qFatal("the three pages did not load");
        return ids;
    }

    QQuickItem *tile(const QString &id) { return m_app.item(u"tabTile:"_qs + id); }
    QString chipText()
    {
        return m_app.item(u"tabCountText"_qs)->property("text").toString();
    }

    // Hovers a tile, then clicks its close button.
    void closeFromStrip(const QString &id)
    {
        QQuickItem *t = tile(id);
        QVERIFY(t);
        // The pointer has to be on the tile first, and the click waits until the button reports
        // itself visible, because a click on a hidden item would not reach it.
        QTest::mouseMove(m_app.window(), centreOf(t));
        QQuickItem *button = ShellFixture::findItem(t, u"tabCloseButton"_qs);
        QTRY_VERIFY(button->isVisible());
        click(button);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_pages.listen());
        for (const char *name : {"a", "b", "c"})
            m_pages.setPage(u"/%1.html"_qs.arg(QLatin1String(name)), page("Page " + QByteArray(name).toUpper()));
        QVERIFY(m_app.start());
    }

    void init()
    {
        QVERIFY(m_app.shell());
        // overviewFilterAndCloseFromCard ends with the overview still open, so it is closed here
        // before the tabs are reset.
        m_app.shell()->setShowTabSwitcher(false);
        m_app.resetTabs();
        // Takes the pointer off whatever tile the last test hovered, so no hover state carries
        // over.
        QTest::mouseMove(m_app.window(), QPoint(600, 400));
    }

    void plusAddsATileAndCountsUp()
    {
        QCOMPARE(chipText(), u"1"_qs);
        const QString first = m_app.tabs().activeTabId();
        QVERIFY(tile(first));
        click(m_app.item(u"newTabButton"_qs));
        // The tab list has changed by the time the click returns and is compared at once; the chip
        // and the tile follow it and are polled.
        QCOMPARE(m_app.tabs().count(), 2);
        QTRY_COMPARE(chipText(), u"2"_qs);
        const QString added = m_app.tabs().activeTabId();
        QVERIFY(added != first);
        QTRY_VERIFY(tile(added));
        QVERIFY(tile(added)->x() > tile(first)->x());
        QVERIFY(tile(added)->property("isActive").toBool());
        QVERIFY(!tile(first)->property("isActive").toBool());
        // The new tab shows its dashboard; the first is hidden.
        QTRY_VERIFY(m_app.tabPage(added)->isVisible());
        QVERIFY(!m_app.tabPage(first)->isVisible());
    }

    void closingTilesFollowsTheTabList()
    {
        const QStringList ids = openThreePages();
        QTRY_VERIFY(tile(ids[1]));

        // An inactive tile: the active tab stays, the closed tab's view goes.
        closeFromStrip(ids[1]);
        QTRY_COMPARE(m_app.tabs().count(), 2);
        QCOMPARE(m_app.tabs().activeTabId(), ids[2]);
        QTRY_VERIFY(!m_app.webPage(ids[1]));
        QTRY_COMPARE(chipText(), u"2"_qs);
        QCOMPARE(m_app.tab(ids[0]).title(), u"Page A"_qs);

        // The active tile: its left neighbour takes over and shows its page.
        closeFromStrip(ids[2]);
        QTRY_COMPARE(m_app.tabs().count(), 1);
        // With B already gone, A is the only tab left of C, so closing C must activate ids[0].
        QCOMPARE(m_app.tabs().activeTabId(), ids[0]);
        QTRY_VERIFY(m_app.tabPage(ids[0])->isVisible());
        QCOMPARE(m_app.tab(ids[0]).title(), u"Page A"_qs);

        // The last tile: a new blank tab takes its place.
        closeFromStrip(ids[0]);
        // The count is 1 before and after this close, since a blank tab replaces the last one. It
        // cannot show that the close happened, so the test polls for the old id to leave the list.
        QTRY_VERIFY(m_app.tabs().indexOf(ids[0]) < 0);
        QCOMPARE(m_app.tabs().count(), 1);
        const QString fresh = m_app.tabs().activeTabId();
        QVERIFY(fresh != ids[0]);
        QCOMPARE(m_app.tab(fresh).url(), u"about:blank"_qs);
        QTRY_VERIFY(tile(fresh));
        QCOMPARE(ShellFixture::findItem(tile(fresh), u"tabCloseButton"_qs)->isVisible(), true);
        QTRY_VERIFY(!m_app.webPage(ids[0]));
    }

    void clickingATileSelectsItsPage()
    {
        const QStringList ids = openThreePages();
        QTRY_VERIFY(tile(ids[0]));
        click(tile(ids[0]));
        QCOMPARE(m_app.tabs().activeTabId(), ids[0]);
        QTRY_VERIFY(m_app.tabPage(ids[0])->isVisible());
        QVERIFY(!m_app.tabPage(ids[2])->isVisible());
        m_app.screenshot(u"tabs-strip-three-pages"_qs);
    }

    void switcherSelectsATabAndHides()
    {
        const QStringList ids = openThreePages();
        click(m_app.item(u"tabCountChip"_qs));
        QVERIFY(m_app.shell()->showTabSwitcher());
        QQuickItem *overlay = nullptr;
        // The assignment runs again on each poll, so overlay holds the item as soon as the lookup
        // finds it.
        QTRY_VERIFY((overlay = m_app.item(u"tabSwitcherOverlay"_qs)));
        QTRY_COMPARE(overlay->opacity(), 1.0);
        QQuickItem *card = nullptr;
        QTRY_VERIFY((card = ShellFixture::findItem(overlay, u"tabCard:"_qs + ids[0])));
        QQuickItem *content = m_app.item(u"contentArea"_qs);
        QCOMPARE(overlay->size(), content->size());
        QTest::qWait(300);
        m_app.screenshot(u"tabs-overview"_qs);

        // The strip stays usable above the overview.
        click(m_app.item(u"newTabButton"_qs));
        QCOMPARE(m_app.tabs().count(), 4);
        QVERIFY(m_app.shell()->showTabSwitcher());
        QTRY_VERIFY(ShellFixture::findItem(overlay, u"newTabCard"_qs));

        click(card);
        QCOMPARE(m_app.tabs().activeTabId(), ids[0]);
        QTRY_VERIFY(!m_app.shell()->showTabSwitcher());
        // The overlay must leave the window altogether, not merely become invisible.
        QTRY_VERIFY(!m_app.item(u"tabSwitcherOverlay"_qs));
        QTRY_VERIFY(m_app.tabPage(ids[0])->isVisible());
        QVERIFY(m_app.webPage(ids[0])->isVisible());
        m_app.screenshot(u"tabs-after-overview-select"_qs);
    }

    void overviewFilterAndCloseFromCard()
    {
        const QStringList ids = openThreePages();
        m_app.shell()->setShowTabSwitcher(true);
        QQuickItem *overlay = nullptr;
        QTRY_VERIFY((overlay = m_app.item(u"tabSwitcherOverlay"_qs)));
        QQuickItem *input = ShellFixture::findItem(overlay, u"tabFilterInput"_qs);
        // The click gives the field the focus; the keys below are sent to the window, which passes
        // them to the focused item.
        click(input);
        // The capitals check that the filter ignores case: "PAGE B" has to match the title "Page
        // B".
        for (const char ch : QByteArrayLiteral("PAGE B"))
            QTest::keyClick(m_app.window(), ch);
        // Card A must go first. Card B is there without a filter too, so finding it alone would
        // prove nothing.
        QTRY_VERIFY(!ShellFixture::findItem(overlay, u"tabCard:"_qs + ids[0]));
        QQuickItem *card = nullptr;
        QTRY_VERIFY((card = ShellFixture::findItem(overlay, u"tabCard:"_qs + ids[1])));
        m_app.screenshot(u"tabs-overview-filtered"_qs);

        click(ShellFixture::findItem(card, u"tabCardCloseButton"_qs));
        QCOMPARE(m_app.tabs().count(), 2);
        QVERIFY(m_app.shell()->showTabSwitcher());
        QTRY_VERIFY(!m_app.webPage(ids[1]));
        // The filter text still stands and its only match is closed, yet the label reads 3 - 1 =
        // 2: it counts the open tabs, not the matches.
        QCOMPARE(ShellFixture::findItem(overlay, u"tabSwitcherCount"_qs)->property("text").toString(), u"2"_qs);
        QVERIFY(ShellFixture::findItem(overlay, u"newTabCard"_qs));
    }

    void doubleClickOnTheStripTogglesMaximized()
    {
        QQuickWindow *window = m_app.window();
        QQuickItem *area = m_app.item(u"tabStripDragArea"_qs);
        // With a single tab open, a point 30 pixels from the right end is clear of tiles. An area
        // 900 wide and 40 high gives (870, 20), which is then mapped to window coordinates.
        const QPoint free = area->mapToScene(QPointF(area->width() - 30, area->height() / 2)).toPoint();
        QVERIFY(!(window->windowStates() & Qt::WindowMaximized));
        QTest::mouseDClick(window, Qt::LeftButton, {}, free);
        QTRY_VERIFY(window->windowStates() & Qt::WindowMaximized);
        // On a tile too.
        QTRY_VERIFY(tile(m_app.tabs().activeTabId()));
        QTest::mouseDClick(window, Qt::LeftButton, {}, centreOf(tile(m_app.tabs().activeTabId())));
        QTRY_VERIFY(!(window->windowStates() & Qt::WindowMaximized));
    }

    void openingAndClosingTabsLeavesNoWebView()
    {
        QTRY_COMPARE(WebViewController::liveCount(), 0);
        for (int i = 0; i < 12; ++i) {
            m_app.tabs().addTab();
            openAndWait(u"/a.html"_qs, u"Page A"_qs);
            // The blank tab that stays open throughout has no controller, so the only one alive
            // belongs to the tab just added. A controller that outlived its tab would make this 2
            // in the next round.
            QCOMPARE(WebViewController::liveCount(), 1);
            m_app.tabs().closeTab(m_app.tabs().activeTabId());
            QTRY_COMPARE(WebViewController::liveCount(), 0);
        }
        QCOMPARE(m_app.tabs().count(), 1);
    }

private:
    PageServer m_pages;
};

int main(int argc, char *argv[])
{
    return runShellSuite<TabsE2ETest>(argc, argv);
}

#include "tst_tabs_e2e.moc"
