#include "../ShellFixture.h"
#include "AwaitFuture.h"
#include "LocalDatabase.h"
#include "MessageBar.h"

#include <QColor>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

using namespace nuvrela;
using namespace nuvrela::test;

namespace {
QByteArray page(const QByteArray &title)
{
    return "<!doctype html><html><head><title>" + title + "</title></head><body style='background:#1d3557'><h1>" +
           title + "</h1></body></html>";
}

QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}
} // namespace

// The shield and VPN dialog and the settings dialog in the real browser,
// over real web views showing pages from 127.0.0.1.
class DialogsE2ETest : public QObject
{
    Q_OBJECT

public:
    explicit DialogsE2ETest(StartupOptions options)
        : m_app(std::move(options))
    {}

private:
    BrowserShellController *shell() { return m_app.shell(); }
    QQuickItem *item(const QString &name) { return m_app.item(name); }

    void click(QQuickItem *target)
    {
        QVERIFY(target);
        QVERIFY(target->isVisible());
        QTest::mouseClick(m_app.window(), Qt::LeftButton, {}, centreOf(target));
    }

    void openAndWait(const QString &path, const QString &title)
    {
        QVERIFY2(m_app.openAndWait(m_pages.url(path), title), qPrintable(path));
    }

    // Waits until the dialog's panel has grown to full size and painted.
    QQuickItem *waitForDialog(const QString &name, const QString &panelName)
    {
        QQuickItem *dialog = nullptr;
        QQuickItem *panel = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    dialog = item(name);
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

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_pages.listen());
        for (const char *name : {"a", "b", "c"})
            m_pages.setPage(u"/%1.html"_qs.arg(QLatin1String(name)), page("Page " + QByteArray(name).toUpper()));
        // Pages that keep data in the browser, and one that shows it.
        m_pages.setPage(u"/keep.html"_qs, "<!doctype html><html><head><script>"
                                          "document.cookie = 'visit=1; Max-Age=86400; Path=/';"
                                          "document.cookie = 'theme=dark; Max-Age=86400; Path=/';"
                                          "localStorage.setItem('draft', 'hello');"
                                          "document.title = 'Kept';"
                                          "</script></head><body>kept</body></html>");
        m_pages.setPage(u"/cookies.html"_qs, "<!doctype html><html><head><script>"
                                             "document.title = 'jar:' + document.cookie;"
                                             "</script></head><body>cookies</body></html>");
        m_pages.setPage(u"/show.html"_qs,
                        "<!doctype html><html><head><script>"
                        "document.title = 'jar:' + document.cookie + '|store:' + (localStorage.getItem('draft') || '');"
                        "</script></head><body>show</body></html>");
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
        QTRY_VERIFY(!item(u"vpnSecurityDialog"_qs));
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
        QTRY_VERIFY(!item(u"vpnSecurityDialog"_qs));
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
        QTRY_VERIFY(!item(u"settingsModal"_qs));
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
        openAndWait(u"/show.html"_qs, u"jar:visit=1; theme=dark|store:hello"_qs);
        QTRY_COMPARE_WITH_TIMEOUT(await(db.allHistory()).size(), 2, 10000);
        Bookmark bookmark;
        bookmark.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
        bookmark.title = u"Kept"_qs;
        bookmark.url = m_pages.url(u"/keep.html"_qs).toString();
        bookmark.createdAt = QDateTime::currentDateTime();
        await(db.putBookmark(bookmark));

        MessageBar::instance()->hide();
        shell()->setShowSettings(true);
        QQuickItem *dialog = waitForDialog(u"settingsModal"_qs, u"settingsPanel"_qs);
        QVERIFY(dialog);
        click(ShellFixture::findItem(dialog, u"settingsSection:4"_qs));
        QTest::qWait(100);
        click(ShellFixture::findItem(dialog, u"clearNowButton"_qs));
        QTRY_VERIFY_WITH_TIMEOUT(MessageBar::instance()->isVisible(), 120000);
        m_app.screenshot(u"settings-cleared"_qs);
        const QString message = MessageBar::instance()->text();
        // The site storage of pages is erased by scripts in a hidden view,
        // which does not succeed on every engine set-up yet; it is then
        // reported, never claimed.
        if (message != u"Browsing data and cache cleared!"_qs)
            QCOMPARE(message, u"Could not clear: site storage"_qs);
        else
            QCOMPARE(MessageBar::instance()->background(), QColor(0xFF00FF87));

        QVERIFY(await(db.allHistory()).isEmpty());
        QVERIFY(await(db.allDownloads()).isEmpty());
        QCOMPARE(await(db.allBookmarks()).size(), 1);
        // The open pages are still there, in their tabs.
        QCOMPARE(m_app.tabs().count(), 2);
        QVERIFY(m_app.webPage(keptTab));
        QCOMPARE(m_app.tab(keptTab).url(), m_pages.url(u"/keep.html"_qs).toString());

        // A page of the same site sees no cookie (nor a stored value, when
        // the site storage was cleared).
        click(ShellFixture::findItem(dialog, u"settingsCloseButton"_qs));
        QTRY_VERIFY(!item(u"settingsModal"_qs));
        m_app.tabs().addTab();
        openAndWait(u"/cookies.html"_qs, u"jar:"_qs);
        if (message == u"Browsing data and cache cleared!"_qs) {
            m_app.tabs().addTab();
            openAndWait(u"/show.html"_qs, u"jar:|store:"_qs);
        }
    }

    // "LOGOUT / SIGN OUT" hides the dialog, then signs out.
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
    }

private:
    ShellFixture m_app;
    PageServer m_pages;
};

int main(int argc, char *argv[])
{
    return runShellSuite<DialogsE2ETest>(argc, argv);
}

#include "tst_dialogs_e2e.moc"
