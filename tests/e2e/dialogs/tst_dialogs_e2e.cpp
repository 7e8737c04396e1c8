#include "AppConfig.h"
#include "AwaitFuture.h"
#include "BrowsingDataCleaner.h"
#include "LocalDatabase.h"
#include "MessageBar.h"
#include "ShellSuite.h"
#include "WebProfileHolder.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

using namespace nuvrela;
using namespace nuvrela::test;

// The shield and VPN dialog and the settings dialog in the real browser,
// over real web views showing pages from 127.0.0.1.
class DialogsE2ETest : public ShellSuite
{
    Q_OBJECT

public:
    explicit DialogsE2ETest(StartupOptions options)
        : ShellSuite(std::move(options))
    {}

private:
    void openAndWait(const QString &path, const QString &title)
    {
        QVERIFY2(m_app.openAndWait(m_pages.url(path), title), qPrintable(path));
    }

    // The dialog named `name` while it is on screen: the dialogs stay in
    // the window, hidden, between openings.
    QQuickItem *shownDialog(const QString &name)
    {
        QQuickItem *dialog = item(name);
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }

    // Waits until the dialog's panel has grown to full size and painted.
    QQuickItem *waitForDialog(const QString &name, const QString &panelName)
    {
        QQuickItem *dialog = nullptr;
        QQuickItem *panel = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    dialog = shownDialog(name);
                    panel = dialog ? ShellFixture::findItem(dialog, panelName) : nullptr;
                    return panel && panel->scale() == 1.0;
                },
                30000))
            return nullptr;
        // The next frames show the dialog.
        QTest::qWait(100);
        return dialog;
    }

    QString text(QQuickItem *root, const QString &name)
    {
        QQuickItem *found = ShellFixture::findItem(root, name);
        return found ? found->property("text").toString() : u"<missing %1>"_qs.arg(name);
    }

    QColor shieldColour() { return item(u"shieldButton"_qs)->property("iconColor").value<QColor>(); }

    // Pages that keep data in the browser (cookies, local storage and an
    // IndexedDB database whose connection stays open, closed only when
    // another document asks to delete it), and pages that show it.
    static QByteArray keepHtml()
    {
        return "<!doctype html><html><head><script>"
               "document.cookie = 'visit=1; Max-Age=86400; Path=/';"
               "document.cookie = 'theme=dark; Max-Age=86400; Path=/';"
               "localStorage.setItem('draft', 'hello');"
               "const open = indexedDB.open('notes', 1);"
               "open.onupgradeneeded = () => open.result.createObjectStore('items');"
               "open.onsuccess = () => {"
               "  const db = open.result;"
               "  db.onversionchange = () => db.close();"
               "  const tx = db.transaction('items', 'readwrite');"
               "  tx.objectStore('items').put('hi', 'k');"
               "  tx.oncomplete = () => { document.title = 'Kept'; };"
               "};"
               "</script></head><body>kept</body></html>";
    }
    static QByteArray cookiesHtml()
    {
        return "<!doctype html><html><head><script>"
               "document.title = 'jar:' + document.cookie;"
               "</script></head><body>cookies</body></html>";
    }
    static QByteArray showHtml()
    {
        return "<!doctype html><html><head><script>"
               "indexedDB.databases().then(list => {"
               "  document.title = 'jar:' + document.cookie + '|store:' +"
               "    (localStorage.getItem('draft') || '') + '|idb:' + list.map(d => d.name).join(',');"
               "});"
               "</script></head><body>show</body></html>";
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_pages.listen());
        for (const char *name : {"a", "b", "c"})
            m_pages.setPage(u"/%1.html"_qs.arg(QLatin1String(name)), page("Page " + QByteArray(name).toUpper()));
        m_pages.setPage(u"/keep.html"_qs, keepHtml());
        m_pages.setPage(u"/cookies.html"_qs, cookiesHtml());
        m_pages.setPage(u"/show.html"_qs, showHtml());
        // A page that registers a service worker.
        m_pages.setPage(u"/worker.js"_qs, "self.addEventListener('install', () => self.skipWaiting());",
                        "text/javascript");
        m_pages.setPage(u"/worker.html"_qs, "<!doctype html><html><head><script>"
                                            "navigator.serviceWorker.register('/worker.js', { scope: '/' })"
                                            "  .then(() => navigator.serviceWorker.ready)"
                                            "  .then(() => { document.title = 'Registered'; },"
                                            "        e => { document.title = 'Not registered: ' + e; });"
                                            "</script></head><body>worker</body></html>");
        QVERIFY(m_app.start());
        QVERIFY(shell());
    }

    void vpnDialogSwitchesTheShield()
    {
        m_app.resetTabs();
        QVERIFY(m_app.openThreePages(m_pages).size() == 3);
        QVERIFY(shell()->isVpnActive());
        const QColor on = shieldColour();

        click(item(u"shieldButton"_qs));
        QQuickItem *dialog = waitForDialog(u"vpnSecurityDialog"_qs, u"vpnPanel"_qs);
        QVERIFY(dialog);
        QCOMPARE(text(dialog, u"vpnStatusLine"_qs), u"VPN PROTECTED & ENCRYPTED"_qs);
        m_app.screenshot(u"vpn-on"_qs);

        click(ShellFixture::findItem(dialog, u"vpnPowerOrb"_qs));
        QTRY_VERIFY(!shell()->isVpnActive());
        QCOMPARE(text(dialog, u"vpnStatusLine"_qs), u"VPN DISCONNECTED"_qs);
        QVERIFY(shieldColour() != on);
        QTest::qWait(100);
        m_app.screenshot(u"vpn-off"_qs);

        // A click inside the panel keeps it; one outside closes it.
        click(ShellFixture::findItem(dialog, u"pingLatencyCard"_qs));
        QTest::qWait(100);
        QVERIFY(shell()->showVpnDialog());
        const QPointF corner = dialog->mapToScene(QPointF(10, 10));
        QTest::mouseClick(m_app.window(), Qt::LeftButton, {}, corner.toPoint());
        QTRY_VERIFY(!shell()->showVpnDialog());
        QTRY_VERIFY(!shownDialog(u"vpnSecurityDialog"_qs));
        QVERIFY(!shell()->isVpnActive());
        QVERIFY(shieldColour() != on);

        // Reopened: off, as last reported; the toolbar still works meanwhile.
        click(item(u"shieldButton"_qs));
        dialog = waitForDialog(u"vpnSecurityDialog"_qs, u"vpnPanel"_qs);
        QVERIFY(dialog);
        QCOMPARE(text(dialog, u"vpnStatusLine"_qs), u"VPN DISCONNECTED"_qs);
        click(ShellFixture::findItem(dialog, u"vpnPowerOrb"_qs));
        QTRY_VERIFY(shell()->isVpnActive());
        QCOMPARE(shieldColour(), on);
        click(ShellFixture::findItem(dialog, u"vpnCloseButton"_qs));
        QTRY_VERIFY(!shownDialog(u"vpnSecurityDialog"_qs));
    }

    void settingsSectionsOverPages()
    {
        m_app.resetTabs();
        QVERIFY(m_app.openThreePages(m_pages).size() == 3);
        shell()->setShowSettings(true);
        QQuickItem *dialog = waitForDialog(u"settingsModal"_qs, u"settingsPanel"_qs);
        QVERIFY(dialog);
        const QStringList names = {u"shields"_qs, u"appearance"_qs, u"web3"_qs,
                                   u"search"_qs,  u"clear-data"_qs, u"account"_qs};
        for (int i = 0; i < names.size(); ++i) {
            click(ShellFixture::findItem(dialog, u"settingsSection:%1"_qs.arg(i)));
            QTRY_COMPARE(dialog->property("settings").value<QObject *>()->property("selectedSection").toInt(), i);
            QTest::qWait(100);
            m_app.screenshot(u"settings-"_qs + names.at(i));
        }
        // The toolbar above the dialog still reacts.
        click(item(u"historyButton"_qs));
        QTRY_VERIFY(shell()->showHistoryPanel());
        shell()->setShowHistoryPanel(false);
        QVERIFY(shell()->showSettings());
        click(ShellFixture::findItem(dialog, u"settingsCloseButton"_qs));
        QTRY_VERIFY(!shell()->showSettings());
        QTRY_VERIFY(!shownDialog(u"settingsModal"_qs));
    }

    // A dialog blurs the whole content area: a side panel open behind it
    // shows through the darkened blur, not only the page.
    void dialogBlursTheWholeContentArea_data()
    {
        QTest::addColumn<QString>("dialogName");
        QTest::addColumn<QString>("panelName");
        QTest::newRow("shield") << u"vpnSecurityDialog"_qs << u"vpnPanel"_qs;
        QTest::newRow("settings") << u"settingsModal"_qs << u"settingsPanel"_qs;
    }
    void dialogBlursTheWholeContentArea()
    {
        QFETCH(QString, dialogName);
        QFETCH(QString, panelName);
        shell()->setShowVpnDialog(false);
        shell()->setShowSettings(false);
        m_app.resetTabs();
        openAndWait(u"/a.html"_qs, u"Page A"_qs);
        QQuickItem *content = item(u"contentArea"_qs);
        QVERIFY(content);
        shell()->setShowHistoryPanel(true);
        // Slid in: its left edge rests 340 px from the right.
        QTRY_VERIFY_WITH_TIMEOUT(
            item(u"historyPanel"_qs) &&
                qAbs(item(u"historyPanel"_qs)->mapToItem(content, QPointF(0, 0)).x() - (content->width() - 340)) < 0.5,
            30000);
        // Low in the content area, beside and behind the dialog's panel.
        const QPointF below = content->mapToScene(QPointF(0, content->height() - 40));
        const QPoint overPanel(int(below.x() + content->width() - 170), int(below.y()));
        const QPoint overPage(int(below.x() + 170), int(below.y()));
        // A grab takes long on a loaded machine: the waits count real time.
        QImage shot;
        QVERIFY(QTest::qWaitFor(
            [&] {
                shot = m_app.window()->grabWindow();
                return qGray(shot.pixel(overPanel)) + 10 < qGray(shot.pixel(overPage));
            },
            30000));

        if (dialogName == u"vpnSecurityDialog"_qs)
            shell()->setShowVpnDialog(true);
        else
            shell()->setShowSettings(true);
        QQuickItem *dialog = waitForDialog(dialogName, panelName);
        QVERIFY(dialog);
        // The page's blue, darkened, on the left; the panel's darker glass,
        // blurred and darkened, on the right.
        const bool panelShowsThrough = QTest::qWaitFor(
            [&] {
                shot = m_app.window()->grabWindow();
                return qBlue(shot.pixel(overPanel)) + 8 < qBlue(shot.pixel(overPage));
            },
            30000);
        QVERIFY2(panelShowsThrough, qPrintable(QColor(shot.pixel(overPanel)).name() + u" beside "_qs +
                                               QColor(shot.pixel(overPage)).name()));
        QVERIFY2(qBlue(shot.pixel(overPage)) > 10, qPrintable(QColor(shot.pixel(overPage)).name()));
        m_app.screenshot((dialogName == u"vpnSecurityDialog"_qs ? u"vpn"_qs : u"settings"_qs) + u"-over-panel"_qs);
        shell()->setShowVpnDialog(false);
        shell()->setShowSettings(false);
        shell()->setShowHistoryPanel(false);
        QTRY_VERIFY(!shownDialog(dialogName));
        QTRY_VERIFY(!item(u"historyPanel"_qs));
    }

    // Pages that set cookies and keep local storage, then "CLEAR NOW": the
    // history and the site data are gone, bookmarks stay, open pages keep
    // running.
    void clearNowClearsBrowsingData()
    {
        m_app.resetTabs();
        Database &db = LocalDatabase::db();
        await(db.clearHistory());
        openAndWait(u"/keep.html"_qs, u"Kept"_qs);
        const QString keptTab = m_app.tabs().activeTabId();
        m_app.tabs().addTab();
        openAndWait(u"/show.html"_qs, u"jar:visit=1; theme=dark|store:hello|idb:notes"_qs);
        QTRY_COMPARE_WITH_TIMEOUT(await(db.allHistory()).size(), 2, 10000);
        Bookmark bookmark;
        bookmark.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        bookmark.title = u"Kept"_qs;
        bookmark.url = m_pages.url(u"/keep.html"_qs).toString();
        bookmark.createdAt = QDateTime::currentDateTime();
        await(db.putBookmark(bookmark));

        m_app.services().messages()->hide();
        shell()->setShowSettings(true);
        QQuickItem *dialog = waitForDialog(u"settingsModal"_qs, u"settingsPanel"_qs);
        QVERIFY(dialog);
        click(ShellFixture::findItem(dialog, u"settingsSection:4"_qs));
        QTest::qWait(100);
        click(ShellFixture::findItem(dialog, u"clearNowButton"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(m_app.services().messages()->isVisible(), 120000);
        m_app.screenshot(u"settings-cleared"_qs);
        // The engine keeps showing the visited links until the next start (their
        // table is gone from disk), and the clearing says so.
        QCOMPARE(m_app.services().messages()->text(), u"Could not clear: visited links"_qs);
        QCOMPARE(m_app.services().messages()->background(), QColor(0xFFFF5A7A));
        QCOMPARE(BrowsingDataCleaner::visitedLinkCount(WebProfileHolder::storagePath()), -1);

        QVERIFY(await(db.allHistory()).isEmpty());
        QVERIFY(await(db.allDownloads()).isEmpty());
        QCOMPARE(await(db.allBookmarks()).size(), 1);
        // The open pages are still there, in their tabs.
        QCOMPARE(m_app.tabs().count(), 2);
        QVERIFY(m_app.webPage(keptTab));
        QCOMPARE(m_app.tab(keptTab).url(), m_pages.url(u"/keep.html"_qs).toString());

        // A page of the same site finds no cookie, stored value or database.
        click(ShellFixture::findItem(dialog, u"settingsCloseButton"_qs));
        QTRY_VERIFY(!shownDialog(u"settingsModal"_qs));
        m_app.tabs().addTab();
        openAndWait(u"/cookies.html"_qs, u"jar:"_qs);
        m_app.tabs().addTab();
        openAndWait(u"/show.html"_qs, u"jar:|store:|idb:"_qs);
    }

    void clearNowClearsSitesTheHistoryForgot_data()
    {
        QTest::addColumn<bool>("inFrame"); // the other site's page was a frame of a page of this one
        QTest::newRow("a site the history no longer holds") << false;
        QTest::newRow("a third-party frame") << true;
    }

    // Data a site keeps is cleared although neither the history (cleared in
    // the panel before) nor an open page names the site: it is found in the
    // profile's files, and no page of the site finds any of it afterwards.
    void clearNowClearsSitesTheHistoryForgot()
    {
        QFETCH(bool, inFrame);
        PageServer other;
        QVERIFY(other.listen());
        for (const QString &path : {u"/keep.html"_qs, u"/show.html"_qs, u"/cookies.html"_qs})
            other.setPage(path, path == u"/keep.html"_qs   ? keepHtml()
                                : path == u"/show.html"_qs ? showHtml()
                                                           : cookiesHtml());
        const QString otherOrigin = BrowsingDataCleaner::originsOf({other.url(u"/"_qs).toString()}).value(0);
        m_pages.setPage(u"/frame.html"_qs,
                        "<!doctype html><html><head><title>Framing</title></head><body>"
                        "<iframe src='" +
                            other.url(u"/keep.html"_qs).toString().toUtf8() +
                            "'></iframe>"
                            "<script>document.querySelector('iframe').onload = () => document.title = 'Framed';"
                            "</script></body></html>");
        m_app.resetTabs();
        Database &db = LocalDatabase::db();
        if (inFrame)
            openAndWait(u"/frame.html"_qs, u"Framed"_qs);
        else
            QVERIFY(m_app.openAndWait(other.url(u"/keep.html"_qs), u"Kept"_qs));
        const QString storagePath = WebProfileHolder::storagePath();
        QTRY_VERIFY_WITH_TIMEOUT(BrowsingDataCleaner::storedOrigins(storagePath).contains(otherOrigin), 30000);
        // The panel's "Clear All", and the page is left.
        await(db.clearHistory());
        shell()->navigateToUrl(u"about:blank"_qs);
        QTRY_VERIFY(m_app.tabs().activeTab().isBlank());

        m_app.services().messages()->hide();
        shell()->setShowSettings(true);
        QQuickItem *dialog = waitForDialog(u"settingsModal"_qs, u"settingsPanel"_qs);
        QVERIFY(dialog);
        click(ShellFixture::findItem(dialog, u"settingsSection:4"_qs));
        QTest::qWait(100);
        click(ShellFixture::findItem(dialog, u"clearNowButton"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(m_app.services().messages()->isVisible(), 120000);
        if (!inFrame)
            m_app.screenshot(u"security-clear-result"_qs);
        QCOMPARE(m_app.services().messages()->text(), u"Could not clear: visited links"_qs);
        click(ShellFixture::findItem(dialog, u"settingsCloseButton"_qs));
        QTRY_VERIFY(!shownDialog(u"settingsModal"_qs));

        QVERIFY(m_app.openAndWait(other.url(u"/show.html"_qs), u"jar:|store:|idb:"_qs));
        shell()->navigateToUrl(u"about:blank"_qs);
        QTRY_VERIFY(m_app.tabs().activeTab().isBlank());
    }

    // A service worker cannot be removed by the clearing: that is said, and
    // everything else is cleared all the same.
    void clearNowReportsTheServiceWorkerItKeeps()
    {
        m_app.resetTabs();
        Database &db = LocalDatabase::db();
        await(db.clearHistory());
        openAndWait(u"/worker.html"_qs, u"Registered"_qs);
        const QString storagePath = WebProfileHolder::storagePath();
        QTRY_VERIFY_WITH_TIMEOUT(!BrowsingDataCleaner::serviceWorkerScripts(storagePath).isEmpty(), 30000);
        openAndWait(u"/keep.html"_qs, u"Kept"_qs);
        QTRY_COMPARE_WITH_TIMEOUT(await(db.allHistory()).size(), 2, 10000);

        m_app.services().messages()->hide();
        shell()->setShowSettings(true);
        QQuickItem *dialog = waitForDialog(u"settingsModal"_qs, u"settingsPanel"_qs);
        QVERIFY(dialog);
        click(ShellFixture::findItem(dialog, u"settingsSection:4"_qs));
        QTest::qWait(100);
        click(ShellFixture::findItem(dialog, u"clearNowButton"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(m_app.services().messages()->isVisible(), 120000);
        QCOMPARE(m_app.services().messages()->text(), u"Could not clear: visited links, service workers"_qs);
        QCOMPARE(m_app.services().messages()->background(), QColor(0xFFFF5A7A));
        m_app.screenshot(u"settings-cleared-but-worker"_qs);
        QVERIFY(await(db.allHistory()).isEmpty());

        click(ShellFixture::findItem(dialog, u"settingsCloseButton"_qs));
        QTRY_VERIFY(!shownDialog(u"settingsModal"_qs));
        m_app.tabs().addTab();
        openAndWait(u"/show.html"_qs, u"jar:|store:|idb:"_qs);
    }

    // "LOGOUT / SIGN OUT" hides the dialog, then signs out: the login screen
    // follows. Runs last.
    void logoutClosesThenSignsOut()
    {
        bool shownAtLogout = true;
        int logouts = 0;
        connect(shell(), &BrowserShellController::logoutRequested, this, [&] {
            ++logouts;
            shownAtLogout = shell()->showSettings();
        });
        shell()->setShowSettings(true);
        QQuickItem *dialog = waitForDialog(u"settingsModal"_qs, u"settingsPanel"_qs);
        QVERIFY(dialog);
        click(ShellFixture::findItem(dialog, u"settingsSection:5"_qs));
        QTest::qWait(100);
        click(ShellFixture::findItem(dialog, u"logoutButton"_qs));
        QTRY_COMPARE(logouts, 1);
        QVERIFY(!shownAtLogout);
        // Signed out, the window holds a fresh login screen and no dialog.
        QVERIFY(m_app.waitForLoginScreen());
        QVERIFY(!shownDialog(u"settingsModal"_qs));
        m_app.screenshot(u"settings-logout-login"_qs);
        // Signed in again, the suite ends with a shell on screen as every
        // other suite does: tearing the fixture down after the shell had
        // gone made the web engine crash at exit (after all tests passed).
        QVERIFY(m_app.signUp(ShellFixture::uniqueEmail()));
    }

private:
    PageServer m_pages;
};

int main(int argc, char *argv[])
{
    return runShellSuite<DialogsE2ETest>(argc, argv);
}

#include "tst_dialogs_e2e.moc"
