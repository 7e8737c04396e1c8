#include "../ShellFixture.h"
#include "SupabaseAuthClient.h"

#include "AuthNotifier.h"
#include "SignInGate.h"

#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

using namespace nuvrela;
using namespace nuvrela::test;

// With access tokens that last 60 s, the session renews itself while a page
// holds typed form input: nothing on screen is rebuilt and the page is not
// loaded again.
class SignInRenewalE2ETest : public QObject
{
    Q_OBJECT

public:
    explicit SignInRenewalE2ETest(StartupOptions options)
        : m_app(std::move(options))
    {}

private Q_SLOTS:
    void renewalLeavesTypedInputUntouched()
    {
        QVERIFY(m_pages.listen());
        // Whatever is typed shows in the title, so the tab reports it.
        m_pages.setPage(u"/form.html"_qs,
                        "<!doctype html><html><head><title>Form</title></head><body style='background:#123'>"
                        "<input id='q' autofocus oninput=\"document.title='typed:'+this.value\" "
                        "style='font-size:30px'></body></html>");
        QVERIFY(m_app.start());
        QVERIFY(m_app.openAndWait(m_pages.url(u"/form.html"_qs), u"Form"_qs));
        const QString id = m_app.tabs().activeTabId();
        QQuickItem *page = m_app.webPage(id);
        QVERIFY(page);
        QQuickItem *view = qvariant_cast<QQuickItem *>(page->property("view"));
        QVERIFY(view);
        view->forceActiveFocus();
        QTRY_VERIFY(view->hasActiveFocus());
        QTest::qWait(300);
        for (const QChar c : QString(u"kept"_qs))
            QTest::keyClick(m_app.window(), c.toLatin1());
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(id).title(), u"typed:kept"_qs, 10000);

        SupabaseAuthClient *client = m_app.services().authClient();
        const QString firstToken = *client->currentAccessToken();
        QList<AuthStateChange::Event> events;
        QObject::connect(client, &SupabaseAuthClient::authStateChanged, this,
                         [&events](const AuthStateChange &change) { events.append(change.event); });
        const int generation = m_app.services().gate()->generation();
        const int loads = m_pages.requestCount(u"/form.html"_qs);

        // The client looks every 30 s and renews within 120 s of expiry.
        QTRY_VERIFY_WITH_TIMEOUT(!events.isEmpty(), 120000);
        QVERIFY(events.first() == AuthStateChange::Event::TokenRefreshed);
        QVERIFY(*client->currentAccessToken() != firstToken);
        QVERIFY(m_app.services().auth()->isAuthenticated());

        // Give a rebuild, had there been one, time to show.
        QTest::qWait(1000);
        QCOMPARE(m_app.services().gate()->generation(), generation);
        QVERIFY(!m_app.item(u"startupSplashScreen"_qs));
        QVERIFY(m_app.shellShown());
        QCOMPARE(m_app.webPage(id), page);
        QCOMPARE(m_pages.requestCount(u"/form.html"_qs), loads);
        QCOMPARE(m_app.tab(id).title(), u"typed:kept"_qs);
        for (const QChar c : QString(u"!"_qs))
            QTest::keyClick(m_app.window(), c.toLatin1());
        QTRY_COMPARE_WITH_TIMEOUT(m_app.tab(id).title(), u"typed:kept!"_qs, 10000);
        m_app.screenshot(u"signin-renewal-kept-input"_qs);
    }

private:
    ShellFixture m_app;
    PageServer m_pages;
};

int main(int argc, char *argv[])
{
    return runShellSuite<SignInRenewalE2ETest>(argc, argv, {}, {u"--access-token-ttl"_qs, u"60"_qs});
}

#include "tst_signin_renewal_e2e.moc"
