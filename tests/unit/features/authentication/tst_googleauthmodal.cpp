/*
 * Checks how the sign-in window reacts to each address its view reports, without any real web
 * view. The decision table runs against the static decide(), while the other tests feed addresses
 * to a state object through its navigation and load calls and watch its signals and the requests
 * reaching a local server. A page can be reported several times, so many checks count exchanges
 * and signals and wait a little for an unwanted extra one. A code exchange needs the client to
 * have produced a sign-in address first.
 */
#include "AwaitFuture.h"
#include "GoogleAuthModalState.h"
#include "ScriptedHttpServer.h"
#include "SupabaseAuthClient.h"
#include "TestSessions.h"

#include <QtTest>

#include <memory>

using namespace nuvrela;
using namespace nuvrela::test;
using Action = GoogleAuthModalState::Action;

// Needed for the Action column in the data tables; the macro must stand at global scope.
Q_DECLARE_METATYPE(nuvrela::GoogleAuthModalState::Action)

namespace {
// The address every page is measured against. Pages that should match are mostly built by
// appending a query or fragment to it.
const QUrl kTarget(QStringLiteral("http://127.0.0.1:3000/auth/callback"));

ScriptedHttpServer::Response versioned(int status, const QByteArray &body)
{
    return ScriptedHttpServer::json(status, body, {{"X-Supabase-Api-Version", "2024-01-01"}});
}
} // namespace

// The Google sign-in window's address rule and its single success report.
class GoogleAuthModalTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The value column holds what the action works with: the code for ExchangeCode, the refresh
    // token for SetSession, and an empty string for the other actions.
    void checkUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("implicitFlow");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("value");
        const QString t = kTarget.toString();
        QTest::newRow("code in the query") << t + u"?code=abc123"_qs << false << Action::ExchangeCode << u"abc123"_qs;
        // The value is percent-decoded, so c%2B1 becomes c+1, and the code is found wherever it
        // stands in the query.
        QTest::newRow("code among other parameters")
            << t + u"?state=s&code=c%2B1&x=y"_qs << false << Action::ExchangeCode << u"c+1"_qs;
        // Under PKCE the redirect answers this window's request with a code;
        // tokens there are someone else's session.
        QTest::newRow("PKCE: tokens in the fragment")
            << t + u"#access_token=a1&expires_in=3600&refresh_token=r1&token_type=bearer"_qs << false << Action::None
            << QString();
        QTest::newRow("PKCE: tokens in the query")
            << t + u"?access_token=a1&refresh_token=r1"_qs << false << Action::None << QString();
        // Under PKCE the tokens are passed over without spoiling the code next to them; the
        // implicit row with the same address takes the refresh token instead.
        QTest::newRow("PKCE: code beside tokens")
            << t + u"?code=c1&access_token=a1&refresh_token=r1"_qs << false << Action::ExchangeCode << u"c1"_qs;
        QTest::newRow("implicit: tokens in the fragment")
            << t + u"#access_token=a1&expires_in=3600&refresh_token=r1&token_type=bearer"_qs << true
            << Action::SetSession << u"r1"_qs;
        QTest::newRow("implicit: tokens in the query")
            << t + u"?access_token=a1&refresh_token=r1"_qs << true << Action::SetSession << u"r1"_qs;
        QTest::newRow("implicit: tokens win over a code")
            << t + u"?code=c1&access_token=a1&refresh_token=r1"_qs << true << Action::SetSession << u"r1"_qs;
        // The session is set from the refresh token, so an access token alone gives nothing to act
        // on.
        QTest::newRow("implicit: access token without refresh token")
            << t + u"#access_token=a1&token_type=bearer"_qs << true << Action::None << QString();
        // Parameters are matched by whole key: here the key is state and its value is xcode=1,
        // which a plain text search for "code=" would take for a code.
        QTest::newRow("\"code=\" inside another value")
            << t + u"?state=xcode=1"_qs << false << Action::None << QString();
        // Neither a code nor a refusal: only a key named exactly error dismisses the window, and
        // error_code on its own does not.
        QTest::newRow("\"code=\" inside another key")
            << t + u"?error_code=bad_oauth_state"_qs << false << Action::None << QString();
        QTest::newRow("nothing at all") << t << false << Action::None << QString();
        QTest::newRow("refused sign-in") << t + u"?error=access_denied#error=access_denied&sb="_qs << false
                                         << Action::Dismiss << QString();
        QTest::newRow("declined, in the fragment only")
            << t + u"#error=access_denied&error_description=The%20user%20declined"_qs << false << Action::Dismiss
            << QString();
        // QUrl lower-cases the scheme when parsing, so HTTP still matches the target.
        QTest::newRow("upper-case scheme")
            << u"http://127.0.0.1:3000/auth/callback?code=k"_qs.replace(u"http"_qs, u"HTTP"_qs) << false
            << Action::ExchangeCode << u"k"_qs;
        // The right parameters on pages that are not the redirect target.
        QTest::newRow("another port") << u"http://127.0.0.1:3001/auth/callback?code=abc"_qs << false << Action::None
                                      << QString();
        // A missing port is not filled in from the target: without :3000 the page does not match.
        QTest::newRow("default port") << u"http://127.0.0.1/auth/callback?code=abc"_qs << false << Action::None
                                      << QString();
        QTest::newRow("another host") << u"http://evil.example:3000/auth/callback?code=abc"_qs << false << Action::None
                                      << QString();
        QTest::newRow("another loopback host")
            << u"http://localhost:3000/auth/callback?code=abc"_qs << false << Action::None << QString();
        QTest::newRow("https") << u"https://127.0.0.1:3000/auth/callback?code=abc"_qs << false << Action::None
                               << QString();
        // The path has to match as a whole; callbacks merely begins with the target's path.
        QTest::newRow("another path") << u"http://127.0.0.1:3000/auth/callbacks?code=abc"_qs << false << Action::None
                                      << QString();
        QTest::newRow("the service's own callback")
            << u"http://127.0.0.1:54321/auth/v1/callback?code=abc"_qs << false << Action::None << QString();
        // Uses the implicit flow, where these tokens would be accepted on the target, so the
        // address alone is what turns them down.
        QTest::newRow("tokens on a provider page")
            << u"https://accounts.example/#access_token=a&refresh_token=r"_qs << true << Action::None << QString();
        // The target appears inside a parameter value here, so searching the address for it would
        // give a false match.
        QTest::newRow("target only in the query")
            << u"http://evil.example/?next=http://127.0.0.1:3000/auth/callback&code=abc"_qs << false << Action::None
            << QString();
    }

    void checkUrl()
    {
        QFETCH(QString, url);
        QFETCH(bool, implicitFlow);
        QFETCH(Action, action);
        QFETCH(QString, value);
        const GoogleAuthModalState::Decision decision = GoogleAuthModalState::decide(
            QUrl(url), kTarget, implicitFlow ? SupabaseSettings::FlowType::Implicit : SupabaseSettings::FlowType::Pkce);
        QCOMPARE(decision.action, action);
        QCOMPARE(decision.value, value);
        // Checks the address rule against a second way of stating it: drop query and fragment,
        // then compare. For example /auth/callback?code=abc123 shrinks to the target and matches,
        // while /auth/callbacks does not, whatever the parameters say.
        QCOMPARE(GoogleAuthModalState::isRedirectTarget(QUrl(url), kTarget),
                 QUrl(url).adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment) == kTarget);
    }

    void userAgentWithoutTheToolkitToken()
    {
        // The QtWebEngine token must go together with one neighbouring space, or a double space
        // would remain before Chrome.
        QCOMPARE(GoogleAuthModalState::browserUserAgent(
                     u"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
                     "QtWebEngine/6.4.2 Chrome/102.0.5005.177 Safari/537.36"_qs),
                 u"Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
                 "Chrome/102.0.5005.177 Safari/537.36"_qs);
        const QString plain = u"Mozilla/5.0 Chrome/120.0 Safari/537.36"_qs;
        // A string without the token comes back unchanged.
        QCOMPARE(GoogleAuthModalState::browserUserAgent(plain), plain);
    }

    // Runs before every data row as well, so no session or pending sign-in carries over. The flow
    // type is left at its default, which the PKCE tests rely on.
    void init()
    {
        m_server = std::make_unique<ScriptedHttpServer>();
        QVERIFY(m_server->start());
        m_client = std::make_unique<SupabaseAuthClient>();
        SupabaseSettings settings;
        settings.url = m_server->url();
        settings.anonKey = u"anon-key-for-tests"_qs;
        settings.autoRefreshToken = false;
        await(m_client->initialize(settings, nullptr));
    }

    void cleanup()
    {
        // The client goes first, while the server it is connected to still exists.
        m_client.reset();
        m_server.reset();
    }

    // Both reports of one page (load start and load end) carry the code:
    // it is exchanged once, and success is reported once.
    void codeExchangedOnceAndSuccessReportedOnce()
    {
        // Starts the PKCE flow, so that the client holds the verifier it must send along with the
        // code.
        QVERIFY(await(m_client->getOAuthSignInUrl(u"google"_qs, kTarget)).ok());
        int exchanges = 0;
        m_server->setHandler([&](const ScriptedHttpServer::Request &request) {
            // Compares the path and the query, so any request other than the PKCE exchange gets a
            // 404 and cannot lead to success.
            if (request.target != "/auth/v1/token?grant_type=pkce")
                return versioned(404, TestSessions::error("not_found", "no route"));
            // A second exchange is refused, as with a real one-time code, and still counted, so
            // the final comparison notices it.
            if (++exchanges > 1)
                return versioned(404, TestSessions::error("flow_state_not_found", "invalid flow state"));
            return versioned(200, TestSessions::tokenResponse(u"access-g"_qs, u"refresh-g"_qs));
        });
        GoogleAuthModalState state;
        state.setClient(m_client.get());
        state.setRedirectTarget(kTarget);
        QSignalSpy succeeded(&state, &GoogleAuthModalState::succeeded);
        const QUrl page(kTarget.toString() + u"?code=good"_qs);
        // All three reports arrive before the event loop runs, so the later two meet an exchange
        // that is still unanswered and must not start another.
        QVERIFY(state.interceptNavigation(page));
        state.loadStarted(page);
        state.loadFinished(page);
        QTRY_COMPARE(succeeded.count(), 1);
        // Now the same page is reported after success, the other moment at which a repeat could
        // slip through.
        state.loadFinished(page);
        // Gives a stray second request or signal time to show up before the counts are compared
        // again.
        QTest::qWait(50);
        QCOMPARE(succeeded.count(), 1);
        QCOMPARE(exchanges, 1);
        QCOMPARE(m_client->currentSession()->accessToken(), u"access-g"_qs);
    }

    void tokensInTheFragment_data()
    {
        QTest::addColumn<bool>("implicitFlow");
        QTest::addColumn<int>("successes");
        // Both rows visit the same address; the client's flow type alone decides whether the
        // tokens are used.
        QTest::newRow("implicit flow: the refresh token sets the session once") << true << 1;
        QTest::newRow("PKCE: tokens are not taken") << false << 0;
    }

    void tokensInTheFragment()
    {
        QFETCH(bool, implicitFlow);
        QFETCH(int, successes);
        // Replaces the client from init(), since the flow type is part of the settings passed to
        // initialize(). This has to happen before setClient() below, because the old client is
        // destroyed here.
        if (implicitFlow) {
            m_client = std::make_unique<SupabaseAuthClient>();
            SupabaseSettings settings;
            settings.url = m_server->url();
            settings.anonKey = u"anon-key-for-tests"_qs;
            settings.autoRefreshToken = false;
            settings.authFlowType = SupabaseSettings::FlowType::Implicit;
            await(m_client->initialize(settings, nullptr));
        }
        int grants = 0;
        m_server->setHandler([&](const ScriptedHttpServer::Request &request) {
            // Only the refresh grant is answered with a session, so success shows that the refresh
            // token was traded in rather than the access token from the address being adopted.
            if (request.target != "/auth/v1/token?grant_type=refresh_token")
                return versioned(404, TestSessions::error("not_found", "no route"));
            ++grants;
            return versioned(200, TestSessions::tokenResponse(u"access-%1"_qs.arg(grants), u"refresh-next"_qs));
        });
        GoogleAuthModalState state;
        state.setClient(m_client.get());
        state.setRedirectTarget(kTarget);
        QSignalSpy succeeded(&state, &GoogleAuthModalState::succeeded);
        // The navigation is intercepted in both rows, even under PKCE where the tokens are
        // ignored: being the redirect target is enough, whatever the parameters hold.
        const QUrl page(kTarget.toString() + u"#access_token=a&refresh_token=r-from-fragment"_qs);
        // The navigation is caught before it is requested; then both load
        // reports of whatever the view shows still run the check.
        QVERIFY(state.interceptNavigation(page));
        state.loadStarted(page);
        state.loadFinished(page);
        // With 0 expected successes this passes at once, so for the PKCE row the wait and second
        // comparison below do the real checking.
        QTRY_COMPARE(succeeded.count(), successes);
        QTest::qWait(50);
        QCOMPARE(succeeded.count(), successes);
        if (successes == 0) {
            QCOMPARE(grants, 0);
            QVERIFY(!m_client->currentSession());
            return;
        }
        // Reads the request body to make sure the token sent is the one from the fragment.
        QCOMPARE(m_server->requestsTo("/auth/v1/token").first().json().value(u"refresh_token"_qs).toString(),
                 u"r-from-fragment"_qs);
    }

    // Cancel on the consent page sends the user back to the redirect target
    // with an error: the window closes on that first report, and nothing is
    // asked of the service.
    void declinedSignInDismissesTheWindow()
    {
        GoogleAuthModalState state;
        state.setClient(m_client.get());
        state.setRedirectTarget(kTarget);
        QSignalSpy dismissed(&state, &GoogleAuthModalState::dismissed);
        QSignalSpy succeeded(&state, &GoogleAuthModalState::succeeded);
        const QUrl page(kTarget.toString() + u"#error=access_denied&error_code=access_denied&sb="_qs);
        QVERIFY(state.interceptNavigation(page));
        // Checked without running the event loop, so the signal must come from within
        // interceptNavigation() itself.
        QCOMPARE(dismissed.count(), 1);
        QTest::qWait(50);
        QVERIFY(m_server->requests().isEmpty());
        QCOMPARE(succeeded.count(), 0);
    }

    void otherPagesAreNotIntercepted()
    {
        GoogleAuthModalState state;
        state.setClient(m_client.get());
        state.setRedirectTarget(kTarget);
        // The consent flow passes through pages like this one, which must load normally;
        // intercepting them would stop the sign-in.
        QVERIFY(!state.interceptNavigation(QUrl(u"http://127.0.0.1:54321/auth/v1/authorize?provider=google"_qs)));
        QVERIFY(!state.interceptNavigation(QUrl(u"http://127.0.0.1:3001/auth/callback?code=x"_qs)));
        // The service's own callback carries a code too, but at another port and path, so a load
        // report for it must not start an exchange.
        state.loadStarted(QUrl(u"http://127.0.0.1:54321/auth/v1/callback?code=x"_qs));
        QTest::qWait(50);
        QVERIFY(m_server->requests().isEmpty());
    }

    void failureLeavesTheWindowAsItIs()
    {
        QVERIFY(await(m_client->getOAuthSignInUrl(u"google"_qs, kTarget)).ok());
        m_server->setHandler([](const ScriptedHttpServer::Request &) {
            return versioned(404, TestSessions::error("flow_state_not_found", "invalid flow state"));
        });
        GoogleAuthModalState state;
        state.setClient(m_client.get());
        state.setRedirectTarget(kTarget);
        QSignalSpy succeeded(&state, &GoogleAuthModalState::succeeded);
        QSignalSpy loading(&state, &GoogleAuthModalState::isLoadingChanged);
        // Loading is true from the start, before any page has been reported.
        QVERIFY(state.isLoading());
        state.loadFinished(QUrl(kTarget.toString() + u"?code=spent"_qs));
        // The bar goes away when the page has loaded, without waiting for the exchange, whose
        // answer has not arrived yet.
        QVERIFY(!state.isLoading());
        // Counts every request since the server started, so this also shows that building the
        // sign-in address sent none.
        QTRY_COMPARE(m_server->requests().size(), 1);
        QTest::qWait(50);
        QCOMPARE(succeeded.count(), 0);
        // The bar never comes back for later pages.
        state.loadStarted(QUrl(u"http://127.0.0.1:54321/next"_qs));
        state.loadFinished(QUrl(u"http://127.0.0.1:54321/next"_qs));
        QVERIFY(!state.isLoading());
        // One change in all, from true to false; the later page did not switch it back even
        // briefly.
        QCOMPARE(loading.count(), 1);
    }

    void closedWhileExchangingReportsNothing()
    {
        QVERIFY(await(m_client->getOAuthSignInUrl(u"google"_qs, kTarget)).ok());
        m_server->setHandler([](const ScriptedHttpServer::Request &) {
            auto response = versioned(200, TestSessions::tokenResponse(u"access-late"_qs, u"refresh-late"_qs));
            // Long enough for the state object to be destroyed while the exchange is still waiting
            // for its answer.
            response.delayMs = 300;
            return response;
        });
        bool reported = false;
        auto state = std::make_unique<GoogleAuthModalState>();
        state->setClient(m_client.get());
        state->setRedirectTarget(kTarget);
        connect(state.get(), &GoogleAuthModalState::succeeded, this, [&] { reported = true; });
        // Watches the client, which outlives the state, to learn when the late answer has been
        // handled.
        QSignalSpy signedIn(m_client.get(), &SupabaseAuthClient::authStateChanged);
        state->checkUrl(QUrl(kTarget.toString() + u"?code=good"_qs));
        // Stands for closing the window. The client belongs to the test, not to the state, so the
        // running exchange goes on; its completion must not reach back into the destroyed object.
        state.reset();
        // The exchange still completes and the client announces the session.
        QTRY_VERIFY(signedIn.count() >= 1);
        // Meaningful only after the wait above: before the answer arrives, the flag would be false
        // in any case.
        QVERIFY(!reported);
    }

private:
    // Declared before the client, so that if cleanup() has not run, the client is still destroyed
    // first.
    std::unique_ptr<ScriptedHttpServer> m_server;
    std::unique_ptr<SupabaseAuthClient> m_client;
};

// No GUI application is created, which works because the window's logic is tested apart from its
// view.
QTEST_GUILESS_MAIN(GoogleAuthModalTest)
#include "tst_googleauthmodal.moc"
