/*
 * Checks how the browser shell treats windows that pages ask for, when a tab counts as secure, and
 * what happens to addresses that cannot load. NewWindowPolicy::decide is tested alone first; the
 * other tests send events to a BrowserShellController and read the outcome from the tab list and
 * message bar it was given. Those two are made anew for each test row, while pop-up permissions
 * are shared between shells and must be cleared by the tests that depend on them. Load events have
 * to come in order, since a start resets marks that a request or a stop sets.
 */
#include "BrowserShellController.h"
#include "MessageBar.h"
#include "NewWindowPolicy.h"
#include "TabListNotifier.h"

#include <QSignalSpy>
#include <QTest>

using namespace nuvrela;

// What a page may open, which addresses a tab can load, and when the padlock shows.
class NewWindowTest : public QObject
{
    Q_OBJECT

private:
    TabListNotifier *m_tabs = nullptr;
    MessageBar *m_bar = nullptr;

private Q_SLOTS:
    // Qt Test calls this before each row as well as each plain test, so a row starts with one
    // blank tab and a hidden message bar.
    void init()
    {
        m_tabs = new TabListNotifier(this);
        m_bar = new MessageBar(this);
    }

    // Deleting a child also takes it off its parent's list, so the test object does not delete it
    // again. The shells are locals of the test bodies and are gone before this runs.
    void cleanup()
    {
        delete m_tabs;
        delete m_bar;
    }

    void decision_data()
    {
        QTest::addColumn<bool>("gesture");
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("decision");
        using D = NewWindowPolicy::Decision;
        QTest::newRow("click on an https link") << true << u"https://example.org/a"_qs << int(D::Open);
        QTest::newRow("click on an http link") << true << u"http://127.0.0.1:8080/"_qs << int(D::Open);
        QTest::newRow("click opening a blank window") << true << u"about:blank"_qs << int(D::Open);
        QTest::newRow("script on load, https")
            << false << u"https://example.org/ad"_qs << int(D::BlockedWithoutGesture);
        QTest::newRow("script on load, blank") << false << u"about:blank"_qs << int(D::BlockedWithoutGesture);
        // The gesture is judged before the scheme: without a click even javascript: is reported as
        // lacking a gesture, and with one, two rows on, as a blocked scheme.
        QTest::newRow("script on load, javascript:")
            << false << u"javascript:alert(1)"_qs << int(D::BlockedWithoutGesture);
        QTest::newRow("click, javascript:") << true << u"javascript:alert(1)"_qs << int(D::BlockedScheme);
        QTest::newRow("click, data:") << true << u"data:text/html,<h1>x</h1>"_qs << int(D::BlockedScheme);
        QTest::newRow("click, file:") << true << u"file:///etc/passwd"_qs << int(D::BlockedScheme);
        QTest::newRow("click, view-source:") << true << u"view-source:https://example.org/"_qs << int(D::BlockedScheme);
        QTest::newRow("click, about: other than blank") << true << u"about:config"_qs << int(D::BlockedScheme);
        // An allowed scheme is not enough; without a host the answer is the same as for a
        // forbidden scheme.
        QTest::newRow("click, http without a host") << true << u"http://"_qs << int(D::BlockedScheme);
        // QUrl lower-cases the scheme when it parses, so this is an ordinary https address by the
        // time it is judged.
        QTest::newRow("click, upper-case scheme") << true << u"HTTPS://example.org/"_qs << int(D::Open);
    }

    void decision()
    {
        QFETCH(bool, gesture);
        QFETCH(QString, url);
        QFETCH(int, decision);
        QCOMPARE(int(NewWindowPolicy::decide(gesture, QUrl(url))), decision);
    }

    // Twenty pop-ups on load open nothing and mark the page once; a click opens
    // one tab; a new page starts unmarked.
    void shellOpensOnlyGestureTabs()
    {
        BrowserShellController shell({.tabs = m_tabs, .messages = m_bar});
        const QString page = m_tabs->activeTabId();
        shell.loadStarted(page, QUrl(u"http://127.0.0.1/popups.html"_qs));
        int published = 0;
        // Connected after loadStarted, so the count covers the pop-up requests alone.
        connect(m_tabs, &TabListNotifier::published, this, [&] { ++published; });
        for (int i = 0; i < 20; ++i)
            QVERIFY(!shell.newWindowRequested(page, QUrl(u"http://127.0.0.1/ad%1.html"_qs.arg(i)), false));
        QCOMPARE(m_tabs->count(), 1);
        QVERIFY(m_tabs->activeTab().popupsBlocked());
        // Twenty refusals publish the list once: the first sets the mark, and setting it again
        // changes nothing.
        QCOMPARE(published, 1);

        // The new tab becomes active and starts unmarked, while the page that asked keeps its mark
        // at index 0.
        QVERIFY(shell.newWindowRequested(page, QUrl(u"http://127.0.0.1/linked.html"_qs), true));
        QCOMPARE(m_tabs->count(), 2);
        QCOMPARE(m_tabs->activeTab().url(), u"http://127.0.0.1/linked.html"_qs);
        QVERIFY(!m_tabs->activeTab().popupsBlocked());
        QVERIFY(m_tabs->tabAt(0).popupsBlocked());

        // A click lifts the gesture rule but not the scheme rule.
        QVERIFY(!shell.newWindowRequested(page, QUrl(u"javascript:alert(1)"_qs), true));
        QCOMPARE(m_tabs->count(), 2);

        // The mark belongs to the loaded page, not the tab, so the next load in the same tab
        // clears it.
        shell.loadStarted(page, QUrl(u"http://127.0.0.1/next.html"_qs));
        QVERIFY(!m_tabs->tabAt(0).popupsBlocked());
    }

    void blockedPopupOffer_data()
    {
        QTest::addColumn<QString>("reported"); // what the page asked for
        QTest::addColumn<QString>("offered");  // empty: nothing to open
        QTest::newRow("an https address") << u"https://127.0.0.1/ad.html"_qs << u"https://127.0.0.1/ad.html"_qs;
        QTest::newRow("a blank window") << u"about:blank"_qs << u"about:blank"_qs;
        QTest::newRow("javascript:") << u"javascript:alert(1)"_qs << QString();
        QTest::newRow("a local file") << u"file:///etc/passwd"_qs << QString();
        QTest::newRow("not an address") << u"http://"_qs << QString();
    }

    // The engine refused a window: the glyph shows, its offer names what a
    // click could open, and opening it makes a tab.
    void blockedPopupOffer()
    {
        QFETCH(QString, reported);
        QFETCH(QString, offered);
        // Permissions outlive a shell, and another test grants one to this same scheme, host and
        // port. Clearing them keeps the result independent of test order.
        BrowserShellController::forgetPopupSites();
        BrowserShellController shell({.tabs = m_tabs, .messages = m_bar});
        const QString page = m_tabs->activeTabId();
        shell.loadStarted(page, QUrl(u"http://127.0.0.1:8080/popups.html"_qs));
        QSignalSpy offerChanged(&shell, &BrowserShellController::blockedPopupChanged);
        shell.popupBlocked(page, reported);
        // The mark appears even if the reported address is one that cannot be offered, such as
        // javascript:.
        QVERIFY(m_tabs->activeTab().popupsBlocked());
        // At least one signal is required; the exact number is left open.
        QVERIFY(offerChanged.count() >= 1);
        QCOMPARE(shell.blockedPopupUrl(), offered);
        // The site is named by host alone, although a permission also depends on scheme and port.
        QCOMPARE(shell.blockedPopupSite(), u"127.0.0.1"_qs);
        shell.openBlockedPopup();
        QCOMPARE(m_tabs->count(), offered.isEmpty() ? 1 : 2);
        // Acting on the offer clears the page's mark, even when there was nothing to open and the
        // tab count stays at 1.
        QVERIFY(!m_tabs->tabAt(0).popupsBlocked());
        // Parsing both sides compares them as addresses rather than as raw text.
        if (!offered.isEmpty())
            QCOMPARE(QUrl(m_tabs->activeTab().url()), QUrl(offered));
        QVERIFY(shell.blockedPopupUrl().isEmpty() || m_tabs->activeTabId() != page);
    }

    // Allowing a site's pop-ups lasts until quit, for that site only (scheme,
    // host and port), across shell screens; the page then gets its windows.
    void popupsAllowedForTheSiteUntilQuit()
    {
        BrowserShellController::forgetPopupSites();
        const QString page = m_tabs->activeTabId();
        const QUrl site(u"http://127.0.0.1:8080/popups.html"_qs);
        {
            // The inner block destroys this shell while the tab list lives on, so the second shell
            // can show that the permission did not go with the first.
            BrowserShellController shell({.tabs = m_tabs, .messages = m_bar});
            shell.loadStarted(page, site);
            QVERIFY(!shell.popupsAllowed(site));
            shell.popupBlocked(page, u"http://127.0.0.1:8080/ad.html"_qs);
            QSignalSpy sites(&shell, &BrowserShellController::popupSitesChanged);
            const int revision = shell.popupSitesRevision();
            // The permission goes to the site of the active tab, so the page must be selected
            // first.
            m_tabs->selectTab(page);
            shell.allowPopupsForActiveSite();
            QCOMPARE(sites.count(), 1);
            // Only a different number is required, not a particular step.
            QVERIFY(shell.popupSitesRevision() != revision);
            QCOMPARE(m_tabs->count(), 2); // the refused one opened too
        }
        m_tabs->selectTab(page);
        BrowserShellController later({.tabs = m_tabs, .messages = m_bar});
        // Path and query play no part in the match. The refusals that follow change one thing at a
        // time: port, scheme, then host, where localhost is not equated with 127.0.0.1.
        QVERIFY(later.popupsAllowed(QUrl(u"http://127.0.0.1:8080/other/page.html?x=1"_qs)));
        QVERIFY(!later.popupsAllowed(QUrl(u"http://127.0.0.1:8081/popups.html"_qs)));
        QVERIFY(!later.popupsAllowed(QUrl(u"https://127.0.0.1:8080/popups.html"_qs)));
        QVERIFY(!later.popupsAllowed(QUrl(u"http://localhost:8080/popups.html"_qs)));
        QVERIFY(!later.popupsAllowed(QUrl(u"about:blank"_qs)));
        // A window asked for without a click now opens, where a tab can show it.
        QVERIFY(later.newWindowRequested(page, QUrl(u"http://127.0.0.1:8080/ad2.html"_qs), false));
        // The page, the pop-up that was refused earlier and this one make three.
        QCOMPARE(m_tabs->count(), 3);
        m_tabs->selectTab(page);
        // The permission replaces the click, nothing more: a javascript: address is still refused.
        QVERIFY(!later.newWindowRequested(page, QUrl(u"javascript:alert(1)"_qs), false));
        QCOMPARE(m_tabs->count(), 3);
        BrowserShellController::forgetPopupSites();
        // The existing shell sees the cleared list at once, so it consults the shared record and
        // keeps no copy of its own.
        QVERIFY(!later.popupsAllowed(site));
    }

    // A middle click or the link menu opens the tab behind the page the user is on;
    // the scheme rule still holds there.
    void backgroundTabKeepsTheActiveTab()
    {
        BrowserShellController shell({.tabs = m_tabs, .messages = m_bar});
        const QString page = m_tabs->activeTabId();
        // The last argument asks for a background tab: it is added at index 1 and the active tab
        // stays the same.
        QVERIFY(shell.newWindowRequested(page, QUrl(u"http://127.0.0.1/later.html"_qs), true, true));
        QCOMPARE(m_tabs->count(), 2);
        QCOMPARE(m_tabs->activeTabId(), page);
        QCOMPARE(m_tabs->tabAt(1).url(), u"http://127.0.0.1/later.html"_qs);
        QVERIFY(!shell.newWindowRequested(page, QUrl(u"file:///etc/hostname"_qs), true, true));
        // Opening in the background does not excuse a missing gesture. No permission covers this
        // site, since the one granted elsewhere is for port 8080.
        QVERIFY(!shell.newWindowRequested(page, QUrl(u"http://127.0.0.1/ad.html"_qs), false, true));
        QCOMPARE(m_tabs->count(), 2);
        QCOMPARE(m_tabs->activeTabId(), page);
    }

    void padlock_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("succeeded");
        QTest::addColumn<bool>("certificateError");
        QTest::addColumn<bool>("secure");
        // The padlock needs three things together: https, a load that succeeded and no certificate
        // error. The other rows break at least one of them.
        QTest::newRow("https loaded") << u"https://example.org/"_qs << true << false << true;
        QTest::newRow("https, certificate refused") << u"https://self-signed.example/"_qs << false << true << false;
        QTest::newRow("https, handshake failed") << u"https://127.0.0.1:1/"_qs << false << false << false;
        QTest::newRow("https, stopped") << u"https://example.org/"_qs << false << false << false;
        // Success does not cancel the certificate error, so the tab stays without a padlock.
        QTest::newRow("https loaded after a certificate error") << u"https://x.example/"_qs << true << true << false;
        QTest::newRow("http loaded") << u"http://example.org/"_qs << true << false << false;
    }

    void padlock()
    {
        QFETCH(QString, url);
        QFETCH(bool, succeeded);
        QFETCH(bool, certificateError);
        QFETCH(bool, secure);
        BrowserShellController shell({.tabs = m_tabs, .messages = m_bar});
        WebViewController controller;
        const QString id = m_tabs->activeTabId();
        // A secure page is loaded first, so the check after loadStarted sees the padlock being
        // taken away rather than one that was never there.
        shell.loadStopped(id, QUrl(u"https://earlier.example/"_qs), &controller, true, false);
        QVERIFY(m_tabs->activeTab().isSecure());
        shell.loadStarted(id, QUrl(url));
        QVERIFY2(!m_tabs->activeTab().isSecure(), "a page that is still loading has no padlock");
        shell.loadStopped(id, QUrl(url), &controller, succeeded, certificateError);
        QCOMPARE(m_tabs->activeTab().isSecure(), secure);
    }

    void unloadableAddresses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("loadable");
        QTest::newRow("bracket without its end") << u"http://[bad"_qs << false;
        QTest::newRow("scheme only") << u"http://"_qs << false;
        QTest::newRow("https scheme only") << u"https://"_qs << false;
        QTest::newRow("space in the host") << u"http://exa mple.com/"_qs << false;
        // A space is refused in the host but accepted in the path, so the row above fails and this
        // one loads.
        QTest::newRow("space in the path") << u"http://example.com/a b"_qs << true;
        QTest::newRow("plain address") << u"example.org/x"_qs << true;
        QTest::newRow("search words") << u"how to bake"_qs << true;
        QTest::newRow("blank tab") << u"about:blank"_qs << true;
    }

    // An address the engine cannot load is named to the user; the tab stays as it was.
    void unloadableAddresses()
    {
        QFETCH(QString, typed);
        QFETCH(bool, loadable);
        BrowserShellController shell({.tabs = m_tabs, .messages = m_bar});
        // The tab is new and still blank here, which is why typing about:blank leaves the address
        // equal to this value.
        const QString before = m_tabs->activeTab().url();
        shell.navigateToUrl(typed);
        // The bar starts hidden in each row, so it is visible exactly when this address was
        // refused.
        QCOMPARE(m_bar->isVisible(), !loadable);
        if (!loadable) {
            QVERIFY2(m_bar->text().contains(typed.trimmed()), qPrintable(m_bar->text()));
            QCOMPARE(m_tabs->activeTab().url(), before);
        } else {
            // A loadable address must change the tab; about:blank is excepted because the tab
            // already shows it.
            QVERIFY(m_tabs->activeTab().url() != before || typed == u"about:blank"_qs);
        }
    }
};

QTEST_GUILESS_MAIN(NewWindowTest)
#include "tst_newwindow.moc"
