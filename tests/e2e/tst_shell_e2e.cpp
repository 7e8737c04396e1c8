/*
 * Runs the browser shell against a local page server and checks that tabs, web views, history,
 * bookmarks and messages agree after each step. One browser serves the whole run: initTestCase
 * starts it and init resets its tabs, but the database, the server's request counts and the
 * profile carry over from test to test. The tests therefore compare counts with a value taken
 * beforehand, clear the history or take back their own bookmark. Their order matters too: the
 * first looks at the window as it starts up, and the last at what the whole run left on disk.
 */
#include "AccountSpace.h"
#include "AwaitFuture.h"
#include "LocalDatabase.h"
#include "MessageBar.h"
#include "ShellFixture.h"
#include "WebProfileHolder.h"
#include "WebViewController.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace nuvrela;
using namespace nuvrela::test;

namespace {
QByteArray page(const QByteArray &title, const QByteArray &body = {})
{
    // A null title leaves the title element out, which is how untitled.html is made. An empty but
    // non-null one would still write an empty element.
    return "<!doctype html><html><head>" + (title.isNull() ? QByteArray() : "<title>" + title + "</title>") +
           "</head><body style='background:#123'>" + body + "</body></html>";
}
} // namespace

// The browser shell with real web views against pages on 127.0.0.1.
class ShellE2ETest : public QObject
{
    Q_OBJECT

public:
    // HOME is read when the test object is built, so main must have replaced it by then.
    explicit ShellE2ETest(StartupOptions options)
        : m_app(std::move(options))
        , m_home(qEnvironmentVariable("HOME"))
    {}

private:
    // Opens `path` of the page server in the active tab and waits for it.
    void openAndWait(const QString &path, const QString &title)
    {
        // Pass the page's address as `title` for a page without one, because the tab then shows
        // the address.
        QVERIFY2(m_app.openAndWait(m_pages.url(path), title), qPrintable(path));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_pages.listen());
        m_pages.setPage(u"/a.html"_qs, page("Page A"));
        m_pages.setPage(u"/b.html"_qs, page("Page B"));
        m_pages.setPage(u"/c.html"_qs, page("Page C"));
        m_pages.setPage(u"/untitled.html"_qs, page(QByteArray(), "no title here"));
        // The script leaves for about:blank 100 ms after it runs, so the tab first holds a real
        // page and then loses it.
        m_pages.setPage(u"/to-blank.html"_qs,
                        page("Leaving", "<script>setTimeout(function(){location.href='about:blank'},100)</script>"));
        // The link covers the whole viewport, so a click in the middle of the view hits it
        // whatever the window's size.
        m_pages.setPage(u"/links.html"_qs,
                        page("Links", "<a id='l' href='/popup.html' target='_blank' "
                                      "style='position:fixed;left:0;top:0;right:0;bottom:0;display:block'>open</a>"));
        m_pages.setPage(u"/popup.html"_qs, page("Popup"));
        QVERIFY(m_app.start());
    }

    // Leaves one blank tab, whose id the tests then take from activeTabId().
    void init() { m_app.resetTabs(); }

    void startsWithDashboardOfOneBlankTab()
    {
        QQuickWindow *window = m_app.window();
        QCOMPARE(window->title(), u"Nuvrela Browser"_qs);
        QCOMPARE(window->size(), QSize(1366, 768));
        QCOMPARE(window->minimumSize(), QSize(800, 600));
        QVERIFY(window->flags() & Qt::FramelessWindowHint);
        QCOMPARE(window->windowStates(), Qt::WindowNoState);
        QCOMPARE(m_app.tabs().count(), 1);
        const QString id = m_app.tabs().activeTabId();
        QQuickItem *dashboard = ShellFixture::findItem(m_app.tabPage(id), u"newTabDashboard"_qs);
        QVERIFY(dashboard);
        QVERIFY(dashboard->isVisible());
        // A blank tab has a tab page holding the dashboard, but no web view.
        QVERIFY(!m_app.webPage(id));
        QVERIFY(!m_app.item(u"backButton"_qs)->isEnabled());
        QVERIFY(!m_app.item(u"forwardButton"_qs)->isEnabled());
        m_app.screenshot(u"shell-start-dashboard"_qs);

        // Every control is drawn in the dark Material style with the theme's
        // colours, set for the whole application.
        {
            // The probe item has no parent, so it inherits nothing from the shell's window and
            // shows the values set for the application as a whole.
            QQmlComponent probe(m_app.services().engine());
            probe.setData(R"(
                import QtQuick
                import QtQuick.Controls.Material
                Item {
                    readonly property bool dark: Material.theme === Material.Dark
                    readonly property color accent: Material.accent
                    readonly property color background: Material.background
                    readonly property color foreground: Material.foreground
                }
            )",
                          QUrl(u"qrc:/test/StyleProbe.qml"_qs));
            // create() hands over an object that the caller owns, or null if the QML has errors,
            // which errorString() then explains.
            std::unique_ptr<QObject> style(probe.create());
            QVERIFY2(style, qPrintable(probe.errorString()));
            QVERIFY(style->property("dark").toBool());
            QCOMPARE(style->property("accent").value<QColor>(), QColor(u"#00F2FE"_qs));
            QCOMPARE(style->property("background").value<QColor>(), QColor(u"#090D16"_qs));
            QCOMPARE(style->property("foreground").value<QColor>(), QColor(u"#F8FAFC"_qs));
        }

        // With no page open, the web engine is started in the background
        // once the shell has been on show for a moment: the browsing profile
        // and the tab page's component are ready for the first page.
        QQmlEngine *engine = m_app.services().engine();
        // Asks the engine for the singleton that its QML code uses; a holder constructed here
        // would be a different object and say nothing about the shell.
        auto *holder =
            engine->singletonInstance<WebProfileHolder *>(qmlTypeId("Nuvrela.Web", 1, 0, "WebProfileHolder"));
        QVERIFY(holder);
        QTRY_VERIFY_WITH_TIMEOUT(holder->currentProfile(), 20000);
        // The macro evaluates its expression on every poll, so the lambda reads the property
        // afresh each time. The component may be missing at first or exist without being ready,
        // and both count as not yet.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                auto *prepared =
                    qvariant_cast<QQmlComponent *>(m_app.item(u"browserShellScreen"_qs)->property("preparedPage"));
                return prepared && prepared->isReady();
            }(),
            20000);
        // Getting the engine ready must not give the blank tab a view.
        QVERIFY(!m_app.webPage(id));
    }

    void tabFollowsItsPage()
    {
        const QString id = m_app.tabs().activeTabId();
        const QString a = m_pages.url(u"/a.html"_qs).toString();
        m_app.shell()->navigateToUrl(a);
        // A blank tab takes the target as address and title at once.
        QCOMPARE(m_app.tab(id).url(), a);
        QCOMPARE(m_app.tab(id).title(), a);
        // The controller comes with the web view, which is created only after the navigation has
        // been asked for, hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(m_app.tab(id).controller(), 30000);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(id).title(), u"Page A"_qs, 30000);
        QTRY_VERIFY(!m_app.tab(id).isLoading());
        // The dashboard is not an entry in the page history, so the first real page has nothing to
        // go back to.
        QCOMPARE(m_app.tab(id).canGoBack(), false);
        QCOMPARE(m_app.tab(id).canGoForward(), false);
        // The server counts over its whole life, so exactly 1 holds only while no earlier test
        // loads a.html. Later tests compare with a count taken beforehand.
        QCOMPARE(m_pages.requestCount(u"/a.html"_qs), 1);

        openAndWait(u"/b.html"_qs, u"Page B"_qs);
        QCOMPARE(m_app.tab(id).title(), u"Page B"_qs);
        QVERIFY(m_app.tab(id).canGoBack());
        QVERIFY(m_app.item(u"backButton"_qs)->isEnabled());

        m_app.shell()->goBack();
        // Both conditions are polled together, because the address can change while the page is
        // still loading.
        QTRY_VERIFY_WITH_TIMEOUT(m_app.tab(id).url() == a && !m_app.tab(id).isLoading(), 30000);
        QTRY_VERIFY(m_app.tab(id).canGoForward());
        QCOMPARE(m_app.tab(id).title(), u"Page A"_qs);

        // A page without a title is named by its address.
        openAndWait(u"/untitled.html"_qs, m_pages.url(u"/untitled.html"_qs).toString());
        m_app.screenshot(u"shell-loaded-page"_qs);
    }

    void switchingTabsKeepsPagesWithoutReload()
    {
        const QString first = m_app.tabs().activeTabId();
        openAndWait(u"/a.html"_qs, u"Page A"_qs);
        m_app.tabs().addTab();
        const QString second = m_app.tabs().activeTabId();
        openAndWait(u"/b.html"_qs, u"Page B"_qs);
        // The item pointers are kept to compare identity later: a view that was destroyed and
        // built again would show the same page at another address in memory.
        QQuickItem *viewA = m_app.webPage(first);
        QQuickItem *viewB = m_app.webPage(second);
        QVERIFY(viewA && viewB);
        const int requestsA = m_pages.requestCount(u"/a.html"_qs);
        const int requestsB = m_pages.requestCount(u"/b.html"_qs);

        m_app.tabs().selectTab(first);
        QTRY_VERIFY(m_app.tabPage(first)->isVisible());
        QVERIFY(!m_app.tabPage(second)->isVisible());
        m_app.tabs().selectTab(second);
        QTRY_VERIFY(m_app.tabPage(second)->isVisible());
        m_app.tabs().selectTab(first);
        // A missing reload cannot be polled for, so this leaves time for an unwanted request to
        // reach the server before the counts are compared.
        QTest::qWait(500);

        QCOMPARE(m_pages.requestCount(u"/a.html"_qs), requestsA);
        QCOMPARE(m_pages.requestCount(u"/b.html"_qs), requestsB);
        QCOMPARE(m_app.webPage(first), viewA);
        QCOMPARE(m_app.webPage(second), viewB);
        QCOMPARE(m_app.tab(first).title(), u"Page A"_qs);
    }

    void closingTheMiddleTabKeepsTheOthers()
    {
        const QStringList ids = m_app.openThreePages(m_pages);
        QCOMPARE(ids.size(), 3);
        // Tab C is active here, as it was opened last; closing B must leave it active and both
        // outer views untouched.
        QQuickItem *viewA = m_app.webPage(ids[0]);
        QQuickItem *viewC = m_app.webPage(ids[2]);
        const int requestsA = m_pages.requestCount(u"/a.html"_qs);
        const int requestsC = m_pages.requestCount(u"/c.html"_qs);

        m_app.tabs().closeTab(ids[1]);

        QTRY_VERIFY(!m_app.webPage(ids[1]));
        QCOMPARE(m_app.tabs().count(), 2);
        QCOMPARE(m_app.webPage(ids[0]), viewA);
        QCOMPARE(m_app.webPage(ids[2]), viewC);
        QCOMPARE(m_app.tab(ids[0]).title(), u"Page A"_qs);
        QCOMPARE(m_app.tab(ids[2]).title(), u"Page C"_qs);
        QCOMPARE(m_app.tabs().activeTabId(), ids[2]);
        // Each remaining view still belongs to its own tab.
        QCOMPARE(m_app.tab(ids[0]).controller()->url(), m_pages.url(u"/a.html"_qs));
        QCOMPARE(m_app.tab(ids[2]).controller()->url(), m_pages.url(u"/c.html"_qs));
        QTest::qWait(300);
        QCOMPARE(m_pages.requestCount(u"/a.html"_qs), requestsA);
        QCOMPARE(m_pages.requestCount(u"/c.html"_qs), requestsC);
    }

    void pageLeavingForBlankShowsTheDashboard()
    {
        const QString id = m_app.tabs().activeTabId();
        // openAndWait does not fit here, since the page leaves by itself shortly after loading.
        m_app.shell()->navigateToUrl(m_pages.url(u"/to-blank.html"_qs).toString());
        // The tab was blank to begin with, but navigateToUrl sets its address to the target at
        // once, so seeing about:blank again means the page has left.
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(id).url(), u"about:blank"_qs, 30000);
        QTRY_VERIFY(!m_app.webPage(id));
        QQuickItem *dashboard = ShellFixture::findItem(m_app.tabPage(id), u"newTabDashboard"_qs);
        QVERIFY(dashboard && dashboard->isVisible());

        // Typing an address there loads it in a new view.
        const int before = m_pages.requestCount(u"/a.html"_qs);
        openAndWait(u"/a.html"_qs, u"Page A"_qs);
        QVERIFY(m_app.webPage(id));
        QCOMPARE(m_pages.requestCount(u"/a.html"_qs), before + 1);
    }

    void targetBlankLinkOpensANewTab()
    {
        openAndWait(u"/links.html"_qs, u"Links"_qs);
        const QString opener = m_app.tabs().activeTabId();
        QQuickItem *view = m_app.webPage(opener);
        QVERIFY(view);
        QTest::qWait(300);
        const QPoint centre = view->mapToScene(QPointF(view->width() / 2, view->height() / 2)).toPoint();
        QTest::mouseClick(m_app.window(), Qt::LeftButton, {}, centre);

        QTRY_COMPARE_WITH_TIMEOUT(m_app.tabs().count(), 2, 20000);
        // The new tab is expected at the end of the list, and the next line requires it to be the
        // active one.
        const QString popup = m_app.tabs().tabs().last().id();
        QCOMPARE(m_app.tabs().activeTabId(), popup);
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(popup).title(), u"Popup"_qs, 30000);
        // The link must not navigate the tab it was clicked in.
        QCOMPARE(m_app.tab(opener).url(), m_pages.url(u"/links.html"_qs).toString());
        m_app.screenshot(u"shell-popup-tab"_qs);
    }

    void eachFinishedLoadIsRecordedOnce()
    {
        // Loads in earlier tests were recorded too; without clearing them the size could not be
        // exactly 2.
        await(LocalDatabase::db().clearHistory());
        openAndWait(u"/a.html"_qs, u"Page A"_qs);
        openAndWait(u"/untitled.html"_qs, m_pages.url(u"/untitled.html"_qs).toString());
        QList<HistoryItem> history;
        // Recording goes on after the page has loaded, so the list is fetched again on each poll
        // until both visits are in. The last result stays in `history` for the checks below.
        QTRY_VERIFY_WITH_TIMEOUT((history = await(LocalDatabase::db().allHistory())).size() == 2, 10000);
        // Newest first.
        QCOMPARE(history[1].title, u"Page A"_qs);
        QCOMPARE(history[1].url, m_pages.url(u"/a.html"_qs).toString());
        QCOMPARE(history[1].domain, u"127.0.0.1"_qs);
        QCOMPARE(history[1].visitCount, 1);
        QCOMPARE(history[1].isSynced, false);
        // The absolute difference allows a minute either way, so rounding or a slow run does not
        // fail the check.
        QVERIFY(qAbs(history[1].visitTime.secsTo(QDateTime::currentDateTime())) < 60);
        QCOMPARE(history[0].title, m_pages.url(u"/untitled.html"_qs).toString());
        // A second record of the same load might arrive late. The list already held 2 entries
        // above, so it is read once more after a pause.
        QTest::qWait(300);
        QCOMPARE(await(LocalDatabase::db().allHistory()).size(), 2);
    }

    void starAddsThenRemovesABookmark()
    {
        openAndWait(u"/c.html"_qs, u"Page C"_qs);
        const QString url = m_pages.url(u"/c.html"_qs).toString();
        QVERIFY(!m_app.shell()->isBookmarked());

        m_app.shell()->toggleBookmark();
        QTRY_VERIFY(m_app.shell()->isBookmarked());
        QTRY_COMPARE(m_app.services().messages()->text(), u"Bookmark added"_qs);
        QVERIFY(m_app.services().messages()->isVisible());
        m_app.screenshot(u"shell-bookmark-added"_qs);
        std::optional<Bookmark> stored = await(LocalDatabase::db().findBookmarkByUrl(url));
        QVERIFY(stored);
        QCOMPARE(stored->title, u"Page C"_qs);
        QCOMPARE(stored->isFolder, false);
        // Position 0 without a parent is the first entry at the top level. This holds because no
        // earlier test leaves a bookmark behind.
        QCOMPARE(stored->position, 0);
        QVERIFY(!stored->parentUuid);
        // The message goes after a second.
        QTRY_VERIFY_WITH_TIMEOUT(!m_app.services().messages()->isVisible(), 3000);

        m_app.shell()->toggleBookmark();
        QTRY_VERIFY(!m_app.shell()->isBookmarked());
        QTRY_COMPARE(m_app.services().messages()->text(), u"Bookmark removed"_qs);
        QVERIFY(!await(LocalDatabase::db().findBookmarkByUrl(url)));
    }

    void starOnTheDashboardDoesNothing()
    {
        // Hides any message left by an earlier test, so one seen after the toggle could only come
        // from the toggle itself.
        m_app.services().messages()->hide();
        const int before = int(await(LocalDatabase::db().allBookmarks()).size());
        m_app.shell()->toggleBookmark();
        // Nothing is expected to happen, so there is no change to wait for; the pause gives a
        // wrong message or record time to appear.
        QTest::qWait(300);
        QVERIFY(!m_app.services().messages()->isVisible());
        QVERIFY(!m_app.shell()->isBookmarked());
        QCOMPARE(int(await(LocalDatabase::db().allBookmarks()).size()), before);
    }

    void starFollowsTheActiveTab()
    {
        const QString first = m_app.tabs().activeTabId();
        openAndWait(u"/a.html"_qs, u"Page A"_qs);
        m_app.shell()->toggleBookmark();
        QTRY_VERIFY(m_app.shell()->isBookmarked());

        m_app.tabs().addTab();
        QTRY_VERIFY(!m_app.shell()->isBookmarked());
        openAndWait(u"/b.html"_qs, u"Page B"_qs);
        // Leaves time for a late answer about the bookmarked first page, which must not light the
        // star for this one.
        QTest::qWait(200);
        QVERIFY(!m_app.shell()->isBookmarked());

        m_app.tabs().selectTab(first);
        QTRY_VERIFY(m_app.shell()->isBookmarked());
        // The click on the star removes rather than adds a second one.
        m_app.shell()->toggleBookmark();
        // Removing the bookmark is both the check and the clean-up: the other tests rely on a.html
        // not being kept.
        QTRY_VERIFY(!m_app.shell()->isBookmarked());
        QVERIFY(!await(LocalDatabase::db().findBookmarkByUrl(m_pages.url(u"/a.html"_qs).toString())));
    }

    void nothingIsWrittenOutsideTheProfile()
    {
        // HOME points at an empty folder for this process; the browser must
        // not have put anything there. The GL driver's shader cache is the
        // system's, not the browser's: it may sit in the user's cache folder.
        const auto driverCache = [](const QString &path) { return path.contains(u"/mesa_shader_cache"_qs); };
        QStringList written;
        // Hidden entries must be included, as programs mostly write to dot folders in HOME such as
        // .config, which the iterator would otherwise pass over.
        QDirIterator it(m_home, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // The .cache folder itself is excused because the driver creates it as the parent of
            // its own. Other content still counts: .cache/mesa_shader_cache/x is skipped, while
            // .cache/other is reported.
            if (!driverCache(path) && path != m_home + u"/.cache"_qs)
                written.append(path);
        }
        QVERIFY2(written.isEmpty(), qPrintable(written.join(u", "_qs)));
        const QString profile = m_app.services().config()->profileDir();
        const QString account = m_app.services().accounts()->accountDir();
        // The empty HOME alone would also fit a browser that stored nothing, so the engine's
        // folder must exist inside the account's own folder.
        QVERIFY2(account.startsWith(profile + u"/accounts/"_qs) && QDir(account).exists(u"webengine"_qs),
                 qPrintable(account));

        // ...and the driver's cache is not moved into the profile, where
        // every fresh profile would compile every shader again.
        QStringList driverFiles;
        QDirIterator inProfile(profile, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                               QDirIterator::Subdirectories);
        while (inProfile.hasNext()) {
            const QString path = inProfile.next();
            // Here a match is the failure, the reverse of the search through HOME.
            if (driverCache(path) || path.endsWith(u"/cache/mesa"_qs))
                driverFiles.append(path);
        }
        QVERIFY2(driverFiles.isEmpty(), qPrintable(driverFiles.join(u", "_qs)));
    }

private:
    // Members are destroyed in reverse order, so the page server goes before the browser.
    ShellFixture m_app;
    PageServer m_pages;
    QString m_home;
};

int main(int argc, char *argv[])
{
    // Everything of this process that is not under the profile would land
    // in this empty HOME, where the last test looks for it.
    QTemporaryDir home;
    // This has to come before runShellSuite, because the test object reads HOME in its constructor
    // and the browser takes its default folders from the environment. `home` lives until main
    // returns, so the folder is there for the whole run.
    qputenv("HOME", home.path().toLocal8Bit());
    // Where these variables are set they take precedence over HOME, and files would land in
    // folders the last test never searches.
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qunsetenv(name);
    return runShellSuite<ShellE2ETest>(argc, argv);
}

#include "tst_shell_e2e.moc"
