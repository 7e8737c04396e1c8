#include "MessageBar.h"
#include "ShellSuite.h"

#include <QDebug>
#include <QGuiApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace nuvrela;
using namespace nuvrela::test;

// Hostile pages in the real browser: markup in titles, https addresses that
// fail, and addresses the engine cannot load.
class HardeningE2ETest : public ShellSuite
{
    Q_OBJECT

public:
    explicit HardeningE2ETest(StartupOptions options)
        : ShellSuite(std::move(options))
    {}

private:
    // A tab of its own for each test, so tab counts start from one.
    void freshTab()
    {
        while (m_app.tabs().count() > 1)
            m_app.tabs().closeTab(m_app.tabs().tabs().last().id());
        if (!m_app.tabs().activeTab().isBlank())
            m_app.shell()->navigateToUrl(u"about:blank"_qs);
        QTRY_VERIFY(m_app.tabs().activeTab().isBlank());
    }

    // Opens `url` in the active tab and waits for `title`; says what the tab shows when it does not come.
    void open(const QString &path, const QString &title)
    {
        const QString id = m_app.tabs().activeTabId();
        const bool opened = m_app.openAndWait(m_pages.url(path), title);
        const TabItem tab = m_app.tab(id);
        if (!opened)
            qWarning() << "web page item" << m_app.webPage(id) << "tab page" << m_app.tabPage(id);
        QVERIFY2(
            opened,
            qPrintable(u"url \"%1\", title \"%2\", loading %3"_qs.arg(tab.url(), tab.title()).arg(tab.isLoading())));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_pages.listen());
        m_pages.setPage(u"/linked.html"_qs, "<!doctype html><title>Linked</title><body style='background:#243'>linked");
        // Answers anything with bytes that are not TLS, so an https load fails in the handshake.
        QVERIFY(m_notTls.listen(QHostAddress::LocalHost, 0));
        connect(&m_notTls, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_notTls.nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                socket->disconnectFromHost();
            }
        });
        QVERIFY(m_app.start());
    }

    // A title with markup is drawn as the literal text in the tab strip and the
    // overview, and the interface never fetches the image it names.
    void htmlTitleIsDrawnAsText()
    {
        freshTab();
        const QString image = m_pages.url(u"/x.png"_qs).toString();
        const QString title = u"<b>big</b><img src=\""_qs + image + u"\">"_qs;
        m_pages.setPage(u"/markup.html"_qs, "<!doctype html><html><head><title>" + title.toUtf8() +
                                                "</title></head><body style='background:#234'>markup</body></html>");
        const QString id = m_app.tabs().activeTabId();
        open(u"/markup.html"_qs, title);
        if (QTest::currentTestFailed())
            return;

        QQuickItem *tile = item(u"tabTile:"_qs + id);
        QVERIFY(tile);
        QQuickItem *tileTitle = ShellFixture::findItem(tile, u"tabTitle"_qs);
        QVERIFY(tileTitle);
        QCOMPARE(tileTitle->property("text").toString(), title);
        QCOMPARE(tileTitle->property("textFormat").toInt(), int(Qt::PlainText));
        m_app.screenshot(u"hardening-html-title-strip"_qs);

        m_app.shell()->setShowTabSwitcher(true);
        QQuickItem *card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = m_app.item(u"tabCard:"_qs + id)) && card->isVisible(), 10000);
        QQuickItem *cardTitle = ShellFixture::findItem(card, u"tabCardTitle"_qs);
        QVERIFY(cardTitle);
        QCOMPARE(cardTitle->property("text").toString(), title);
        QCOMPARE(cardTitle->property("textFormat").toInt(), int(Qt::PlainText));
        // Frames are drawn (and any image a text asked for would be requested) before the grab returns.
        m_app.screenshot(u"hardening-html-title-overview"_qs);
        QTest::qWait(500);
        m_app.screenshot(u"hardening-html-title-overview"_qs);
        QCOMPARE(m_pages.requestCount(u"/x.png"_qs), 0);
        m_app.shell()->setShowTabSwitcher(false);
    }

    // The padlock needs a finished https load: a failed handshake shows the info glyph.
    void failingHttpsShowsNoPadlock()
    {
        freshTab();
        const QString id = m_app.tabs().activeTabId();
        const QString address = u"https://127.0.0.1:%1/secure.html"_qs.arg(m_notTls.serverPort());
        m_app.shell()->navigateToUrl(address);
        QTRY_VERIFY_WITH_TIMEOUT(m_app.tab(id).url() == address && !m_app.tab(id).isLoading(), 30000);
        QVERIFY(!m_app.tab(id).isSecure());
        QQuickItem *glyph = item(u"securityGlyph"_qs);
        QVERIFY(glyph);
        QTRY_COMPARE(glyph->property("name").toString(), u"info_outline"_qs);
        m_app.screenshot(u"hardening-failed-https"_qs);
    }

    // An address the engine cannot load is named in a message instead of a blank page.
    void unloadableAddressIsReported()
    {
        freshTab();
        const QString id = m_app.tabs().activeTabId();
        QQuickItem *field = item(u"addressField"_qs);
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        const QString typed = u"http://[bad"_qs;
        for (const QChar c : typed)
            QTest::keyClick(m_app.window(), c.toLatin1());
        QTest::keyClick(m_app.window(), Qt::Key_Return);
        QTRY_VERIFY(m_app.services().messages()->isVisible());
        QVERIFY2(m_app.services().messages()->text().contains(typed), qPrintable(m_app.services().messages()->text()));
        QCOMPARE(m_app.tab(id).url(), u"about:blank"_qs);
        QQuickItem *bar = item(u"messageBarText"_qs);
        QVERIFY(bar);
        QTRY_VERIFY(bar->isVisible() && bar->property("text").toString().contains(typed));
        m_app.screenshot(u"hardening-bad-address"_qs);
    }

private:
    PageServer m_pages;
    QTcpServer m_notTls;
};

int main(int argc, char *argv[])
{
    return runShellSuite<HardeningE2ETest>(argc, argv);
}

#include "tst_hardening_e2e.moc"
