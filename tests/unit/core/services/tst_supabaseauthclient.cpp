/*
 * Runs the authentication client over real loopback HTTP and checks both sides: the requests it
 * sends, and the results, events and stored session it produces. Before each test init() starts a
 * fresh server whose handler takes answers from m_answers in arrival order and falls back to
 * defaults once the queue is empty. newClient() connects the event recorder, then initializes the
 * client, so m_events also holds what initialization announces. A typical test clears m_events,
 * queues answers, awaits one client call, then inspects the result, the recorded requests and the
 * events. Answers must be queued before the call that triggers the request, because the queue is
 * matched by order and not by path.
 */
#include "AwaitFuture.h"
#include "MuteServer.h"
#include "NuvrelaLocalStorage.h"
#include "PkceCodes.h"
#include "ScriptedHttpServer.h"
#include "SupabaseAuthClient.h"
#include "TestSessions.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QUrlQuery>
#include <QtTest>

#include <deque>

using namespace nuvrela;
using namespace nuvrela::test;
using Event = AuthStateChange::Event;
using Response = ScriptedHttpServer::Response;

namespace {

// Used in both directions: answers built by versioned() carry it, and the sign-in test checks that
// the client's own requests carry it too.
const QByteArray kVersionHeader = "X-Supabase-Api-Version";

// Builds an answer that declares the API version. The header matters to error parsing: the tables
// below expect the error code from "code" when it is present, and from "error_code" in the legacy
// body that is sent without it.
Response versioned(int status, const QByteArray &body)
{
    return ScriptedHttpServer::json(status, body, {{kVersionHeader, "2024-01-01"}});
}

// Builds a normal token answer whose session is already over on arrival. rejectedRefresh() needs
// this to reach the branch where a refused renewal ends the session, without waiting for a real
// token to run out.
QByteArray expiredTokenResponse(const QString &access, const QString &refresh)
{
    QJsonObject json = QJsonDocument::fromJson(TestSessions::tokenResponse(access, refresh)).object();
    // insert() replaces a value already stored under the key, so the absolute expiry lies 30
    // seconds in the past whatever lifetime tokenResponse() wrote.
    json.insert(QStringLiteral("expires_at"), QDateTime::currentSecsSinceEpoch() - 30);
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

} // namespace

// The hosted authentication client against a scripted loopback server.
class SupabaseAuthClientTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init() and cleanup() around each test function, and again for each row of a
    // data-driven one, so rows share neither server, queue nor recorded events.
    void init();
    void cleanup();

    void signInSendsTheServiceRequest();
    // Qt Test pairs a function with its table by name: X_data() fills the rows, then X() runs once
    // per row. Renaming one without the other breaks the link.
    void badAnswersBecomeErrors_data();
    void badAnswersBecomeErrors();
    void unreachableServiceIsAnError();
    void errorsSpeakPlainly_data();
    void errorsSpeakPlainly();
    void silentServiceEndsInIdleTimeout();
    void signUp_data();
    void signUp();
    void signOutAnnouncesBeforeCallingTheService_data();
    void signOutAnnouncesBeforeCallingTheService();
    void oauthUrlAndCodeExchange();
    void exchangeWithoutVerifierSendsNothing();
    void refreshIsSharedAndRetried();
    void rejectedRefresh_data();
    void rejectedRefresh();
    void refreshOvertakenBySignOutIsDiscarded();
    void setSessionFromRefreshToken();
    void lateSubscriberGetsTheLatestEvent();
    void initializeRestoresStoredSession_data();
    void initializeRestoresStoredSession();
    void automaticRefresh_data();
    void automaticRefresh();
    void insecureProjectUrlIsRefused();

private:
    // The defaults keep a client free of storage and of background renewal, so a test that does
    // not ask for them sees only the requests it causes itself.
    SupabaseAuthClient *newClient(NuvrelaLocalStorage *storage = nullptr, bool autoRefresh = false, int tickMs = 30000);
    AuthResponse signIn(SupabaseAuthClient *client);

    ScriptedHttpServer *m_server = nullptr;
    // One entry is used up per request, whatever its path. An unexpected extra request therefore
    // takes the answer meant for the next one and shifts the rest of the script.
    std::deque<Response> m_answers; // scripted answers, in order; default answers when empty
    // Filled only by clients made through newClient(). Tests that construct SupabaseAuthClient
    // directly record nothing here.
    QList<AuthStateChange> m_events;
};

// Resets the script and the recorder, then starts a new server with the default handler. A test
// may replace that handler with setHandler(), and m_answers then has no effect unless the new
// handler reads it.
void SupabaseAuthClientTest::init()
{
    m_answers.clear();
    m_events.clear();
    m_server = new ScriptedHttpServer(this);
    QVERIFY(m_server->start());
    // The handler reads m_answers when a request arrives, not when it is installed, so tests can
    // go on queueing answers after this point.
    m_server->setHandler([this](const ScriptedHttpServer::Request &request) -> Response {
        if (!m_answers.empty()) {
            Response answer = m_answers.front();
            m_answers.pop_front();
            return answer;
        }
        // Default success for the token route, with recognisable values: if "access-default" turns
        // up in a failed comparison, the client sent more requests than the test had scripted.
        if (request.path() == "/auth/v1/token")
            return versioned(
                200, TestSessions::tokenResponse(QStringLiteral("access-default"), QStringLiteral("refresh-default")));
        // Lets a test sign out without scripting it. refreshOvertakenBySignOutIsDiscarded()
        // depends on this after its one queued answer has gone to the refresh.
        if (request.path() == "/auth/v1/logout")
            return ScriptedHttpServer::json(204, {});
        // Any other route fails visibly, so a request to a wrong path shows up as an error result
        // and not as an accidental success.
        return versioned(404, TestSessions::error("not_found", "no route"));
    });
}

// The clients are constructed with m_server as their parent and no test deletes them, so deleting
// the server also ends the clients of that run together with their timers and connections.
void SupabaseAuthClientTest::cleanup()
{
    delete m_server;
    m_server = nullptr;
}

// Creates a client aimed at the scripted server and returns it after initialization has finished.
// A stored session is restored during this call, so stored data and the answers for a renewal must
// be in place before it.
SupabaseAuthClient *SupabaseAuthClientTest::newClient(NuvrelaLocalStorage *storage, bool autoRefresh, int tickMs)
{
    auto *client = new SupabaseAuthClient(m_server);
    SupabaseSettings settings;
    settings.url = m_server->url();
    settings.anonKey = QStringLiteral("anon-key-for-tests");
    // Off unless a test asks for it: a renewal started by the timer would take an answer from
    // m_answers at an unpredictable moment.
    settings.autoRefreshToken = autoRefresh;
    settings.autoRefreshTickMs = tickMs;
    // Connected before initialize(), otherwise the InitialSession event could be missed. For the
    // same reason many tests clear m_events right after newClient().
    connect(client, &SupabaseAuthClient::authStateChanged, this,
            [this](const AuthStateChange &change) { m_events.append(change); });
    // Waiting here lets callers use the client at once. The result is dropped, since tests judge
    // initialization by events, session and requests.
    await(client->initialize(settings, storage));
    return client;
}

// Signs in with fixed credentials, which signInSendsTheServiceRequest() looks for in the request
// body. It works for any client, also one that was not made by newClient().
AuthResponse SupabaseAuthClientTest::signIn(SupabaseAuthClient *client)
{
    return await(client->signInWithPassword(QStringLiteral("ada@example.com"), QStringLiteral("s3cret-pw")));
}

// Follows one successful password sign-in through its effects: the result, the exact request, the
// event, the client's current state and the stored copy.
void SupabaseAuthClientTest::signInSendsTheServiceRequest()
{
    NuvrelaLocalStorage storage(QStringLiteral("test"), QStringLiteral("signin"));
    SupabaseAuthClient *client = newClient(&storage);
    // Drops what initialize() announced, so the count of one further down covers the sign-in
    // alone.
    m_events.clear();
    m_answers.push_back(
        versioned(200, TestSessions::tokenResponse(QStringLiteral("access-1"), QStringLiteral("refresh-1"))));

    const AuthResponse response = signIn(client);
    QVERIFY(response.ok());
    QCOMPARE(response.session->accessToken(), QStringLiteral("access-1"));
    QCOMPARE(response.user->email(), QStringLiteral("ada@example.com"));

    // signIn() has waited for the answer, so the last recorded request is the sign-in itself.
    const auto request = m_server->requests().constLast();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, QByteArray("/auth/v1/token?grant_type=password"));
    QCOMPARE(request.header("apikey"), QByteArray("anon-key-for-tests"));
    // No user token exists yet, so the anonymous key serves as the bearer as well. After sign-in
    // the user's own token takes its place, as the sign-out test shows with "Bearer access-1".
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer anon-key-for-tests"));
    QCOMPARE(request.header(kVersionHeader), QByteArray("2024-01-01"));
    QVERIFY(request.header("Content-Type").startsWith("application/json"));
    const QJsonObject body = request.json();
    QCOMPARE(body.value(QStringLiteral("email")).toString(), QStringLiteral("ada@example.com"));
    QCOMPARE(body.value(QStringLiteral("password")).toString(), QStringLiteral("s3cret-pw"));
    QVERIFY(body.value(QStringLiteral("gotrue_meta_security")).isObject());

    // Exactly one event: a sign-in must not also announce a refresh or repeat itself to
    // subscribers.
    QCOMPARE(m_events.size(), 1);
    QCOMPARE(m_events.first().event, Event::SignedIn);
    QCOMPARE(m_events.first().session->refreshToken(), QStringLiteral("refresh-1"));
    QCOMPARE(client->currentSession()->accessToken(), QStringLiteral("access-1"));
    QCOMPARE(client->currentUser()->displayName(), QStringLiteral("Ada"));

    // Persisted before it was announced, in a form the client reads back.
    const std::optional<QString> stored = await(storage.accessToken());
    // Checked before it is dereferenced below, as is reread: QVERIFY returns from the test on
    // failure, so an empty optional is not read.
    QVERIFY(stored);
    const std::optional<AuthSession> reread = AuthSession::fromStoredJson(*stored);
    QVERIFY(reread);
    QCOMPARE(reread->refreshToken(), QStringLiteral("refresh-1"));
    // The expiry must survive the round trip as the same point in time. If only a lifetime were
    // stored, a session read back later would seem fresh again.
    QCOMPARE(reread->expiresAt(), response.session->expiresAt());
}

// Each row gives an HTTP answer and the full debug text of the error it must become. The first
// rows are failures reported by status; those named "200, ..." are successful statuses whose body
// cannot be used as a session.
void SupabaseAuthClientTest::badAnswersBecomeErrors_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("versionHeader");
    QTest::addColumn<QString>("expectedText");

    const QString invalid =
        QStringLiteral("AuthApiError(message: Invalid login credentials, statusCode: 400, code: invalid_credentials)");
    // The status in this text is 500 although the rows that use it answer with 200: it belongs to
    // the client's own error for an unusable token answer and does not echo the HTTP status.
    const QString badToken = QStringLiteral(
        "AuthInvalidTokenResponseError(message: Auth session or user missing, statusCode: 500, code: null)");
    const QString unknown200 = QStringLiteral(
        "AuthInvalidTokenResponseError(message: Auth session or user missing, statusCode: 500, code: null)");

    QTest::newRow("wrong password, current format")
        << 400 << TestSessions::error("invalid_credentials", "Invalid login credentials") << true << invalid;
    // Here "code" holds the number 400 and the textual code sits in "error_code". The result must
    // equal that of the current format, so callers need not know which format the service used.
    QTest::newRow("wrong password, legacy format")
        << 400 << QByteArray(R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})")
        << false << invalid;
    // A body with only "message" still gives an AuthApiError with that message; the code stays
    // null and is not made up from the status.
    QTest::newRow("gateway without code")
        << 401 << QByteArray(R"({"message":"Invalid API key","hint":"Double check"})") << false
        << QStringLiteral("AuthApiError(message: Invalid API key, statusCode: 401, code: null)");
    // The message comes from "error_description". The value of "error" is not taken over as the
    // code, which stays null.
    QTest::newRow("oauth-style body") << 400
                                      << QByteArray(R"({"error":"invalid_request","error_description":"Bad thing"})")
                                      << false
                                      << QStringLiteral(
                                             "AuthApiError(message: Bad thing, statusCode: 400, code: null)");
    // This code selects its own error type, so callers can tell a weak password from other
    // refusals by the error's name.
    QTest::newRow("weak password")
        << 422
        << QByteArray(
               R"({"code":"weak_password","message":"Password should be at least 6 characters.","weak_password":{"reasons":["length"]}})")
        << true
        << QStringLiteral("AuthWeakPasswordError(message: Password should be at least 6 characters., statusCode: 422, "
                          "code: weak_password)");
    // Status 500 becomes a retryable error with a fixed message, whereas the 4xx rows with a JSON
    // body become AuthApiError.
    QTest::newRow("server error") << 500 << QByteArray("{}") << false
                                  << QStringLiteral("AuthRetryableFetchError(message: The authentication service is "
                                                    "unavailable, statusCode: 500, code: null)");
    // Without JSON there is nothing to quote, so the type becomes AuthUnknownError while the HTTP
    // status 400 is kept.
    QTest::newRow("error body not JSON") << 400 << QByteArray("<html>oops</html>") << false
                                         << QStringLiteral("AuthUnknownError(message: Unexpected answer from the "
                                                           "authentication service, statusCode: 400, code: null)");
    // The body is valid JSON but both fields have the wrong type. Each is treated as absent: the
    // array gives code null and the number 7 gives the fallback message, while the error stays an
    // AuthApiError.
    QTest::newRow("error code of the wrong type")
        << 400 << QByteArray(R"({"code":["x"],"message":7})") << true
        << QStringLiteral(
               "AuthApiError(message: Unexpected answer from the authentication service, statusCode: 400, code: null)");
    QTest::newRow("200, not JSON") << 200 << QByteArray("hello") << false << badToken;
    // The first 40 characters end inside the object, which stands for an answer cut off in
    // transit.
    QTest::newRow("200, truncated") << 200
                                    << TestSessions::tokenResponse(QStringLiteral("a"), QStringLiteral("r")).left(40)
                                    << false << badToken;
    QTest::newRow("200, JSON array") << 200 << QByteArray("[1,2,3]") << false << badToken;
    QTest::newRow("200, empty object") << 200 << QByteArray("{}") << false << badToken;
    // A number is not converted to text. The next rows apply the same strictness to the refresh
    // token, the lifetime and the user, so a half-usable session is refused as a whole.
    QTest::newRow("200, access token is a number")
        << 200 << QByteArray(R"({"access_token":5,"refresh_token":"r","expires_in":3600,"user":{"id":"u"}})") << false
        << badToken;
    QTest::newRow("200, no refresh token")
        << 200 << QByteArray(R"({"access_token":"a","expires_in":3600,"user":{"id":"u"}})") << false << badToken;
    // The text "3600" is refused although it could be parsed as a number; the lifetime must be a
    // JSON number.
    QTest::newRow("200, expires_in is text")
        << 200 << QByteArray(R"({"access_token":"a","refresh_token":"r","expires_in":"3600","user":{"id":"u"}})")
        << false << badToken;
    // A lifetime of zero would give a session that has expired on arrival, so it is refused like a
    // missing one.
    QTest::newRow("200, expires_in is zero")
        << 200 << QByteArray(R"({"access_token":"a","refresh_token":"r","expires_in":0,"user":{"id":"u"}})") << false
        << badToken;
    // 1e300 is a valid JSON number but lies far outside any integer time range. It must be
    // rejected before conversion, since converting an out-of-range double to an integer is
    // undefined in C++.
    QTest::newRow("200, expires_at absurd")
        << 200
        << QByteArray(
               R"({"access_token":"a","refresh_token":"r","expires_in":3600,"expires_at":1e300,"user":{"id":"u"}})")
        << false << badToken;
    QTest::newRow("200, no user") << 200 << QByteArray(R"({"access_token":"a","refresh_token":"r","expires_in":3600})")
                                  << false << badToken;
    QTest::newRow("200, user without id")
        << 200 << QByteArray(R"({"access_token":"a","refresh_token":"r","expires_in":3600,"user":{"email":"x"}})")
        << false << badToken;
    QTest::newRow("200, user metadata of the wrong type")
        << 200
        << QByteArray(
               R"({"access_token":"a","refresh_token":"r","expires_in":3600,"user":{"id":"u","user_metadata":[]}})")
        << false << unknown200;
    // Twice the client's limit, so the size check must trip before any parsing matters. The
    // expected status is null even though the server sent 200.
    QTest::newRow("200, huge body") << 200 << QByteArray(2 * SupabaseAuthClient::kMaxResponseBytes, ' ') << false
                                    << QStringLiteral("AuthUnknownError(message: The authentication service sent too "
                                                      "much data, statusCode: null, code: null)");
}

// Signs in against one bad answer and checks that the failure leaves nothing behind: no session,
// no event and no stored token.
void SupabaseAuthClientTest::badAnswersBecomeErrors()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, versionHeader);
    QFETCH(QString, expectedText);

    NuvrelaLocalStorage storage(QStringLiteral("test"), QStringLiteral("bad"));
    SupabaseAuthClient *client = newClient(&storage);
    m_events.clear();
    m_answers.push_back(versionHeader ? versioned(status, body) : ScriptedHttpServer::json(status, body));

    const AuthResponse response = signIn(client);
    QVERIFY(!response.ok());
    // The debug text holds type, message, status and code, so this one comparison covers all four.
    QCOMPARE(response.error->toString(), expectedText);
    QVERIFY(!response.session);
    QVERIFY(!client->currentSession());
    // The events of initialize() were cleared above, so anything left here would come from the
    // failed sign-in.
    QVERIFY(m_events.isEmpty());
    QCOMPARE(await(storage.hasAccessToken()), false);
}

// Covers a failure below HTTP: the connection is refused, so there is no status and no body to
// interpret.
void SupabaseAuthClientTest::unreachableServiceIsAnError()
{
    auto *client = new SupabaseAuthClient(m_server);
    SupabaseSettings settings;
    // Port 0 lets the system choose a free port. Closing the listener again leaves a port number
    // on which nothing listens, so the connection fails at once and not after a time-out.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
    settings.url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
    closed.close();
    settings.autoRefreshToken = false;
    await(client->initialize(settings, nullptr));
    const AuthResponse response = signIn(client);
    QVERIFY(!response.ok());
    QCOMPARE(response.error->name, QStringLiteral("AuthRetryableFetchError"));
    // Zero marks that no HTTP answer was received, unlike the 5xx rows, which keep their status.
    QCOMPARE(response.error->status, 0);
    QVERIFY(response.error->isRetryable());
    QCOMPARE(response.error->plainMessage(),
             QStringLiteral("The authentication server could not be reached. Check the connection and try again."));
}

// What the account screens say for each kind of answer: the service's own
// message, never the debug form with status and code.
void SupabaseAuthClientTest::errorsSpeakPlainly_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("versionHeader");
    QTest::addColumn<QString>("message");

    // The same kind of answer appears in badAnswersBecomeErrors_data() with its full debug text;
    // here only the service's sentence may remain.
    QTest::newRow("wrong password") << 400 << TestSessions::error("invalid_credentials", "Invalid login credentials")
                                    << true << QStringLiteral("Invalid login credentials");
    QTest::newRow("address already registered")
        << 422 << TestSessions::error("user_already_exists", "User already registered") << true
        << QStringLiteral("User already registered");
    QTest::newRow("legacy body")
        << 400 << QByteArray(R"({"code":400,"error_code":"email_not_confirmed","msg":"Email not confirmed"})") << false
        << QStringLiteral("Email not confirmed");
    QTest::newRow("weak password")
        << 422
        << QByteArray(
               R"({"code":"weak_password","message":"Password should be at least 6 characters.","weak_password":{"reasons":["length"]}})")
        << true << QStringLiteral("Password should be at least 6 characters.");
    QTest::newRow("rate limit") << 429 << TestSessions::error("over_request_rate_limit", "Request rate limit reached")
                                << true << QStringLiteral("Request rate limit reached");
    QTest::newRow("gateway, wrong key") << 401 << QByteArray(R"({"message":"Invalid API key","hint":"Double check"})")
                                        << false << QStringLiteral("Invalid API key");
    // A message of blanks counts as missing. The replacement text names the HTTP status, so the
    // user still has something to report.
    QTest::newRow("message of spaces") << 400 << QByteArray(R"({"code":"x","message":"   "})") << true
                                       << QStringLiteral("The authentication server refused the request (HTTP 400).");
    // A 5xx answer gets advice to try again, in place of the shorter wording that toString() uses
    // for such an error.
    QTest::newRow("server error") << 503 << QByteArray("{}") << false
                                  << QStringLiteral(
                                         "The authentication server is unavailable right now. Try again in a moment.");
    QTest::newRow("not JSON") << 400 << QByteArray("<html>oops</html>") << false
                              << QStringLiteral("Unexpected answer from the authentication service");
}

// Uses the same sign-in path as badAnswersBecomeErrors() but checks plainMessage(), so a change to
// the debug format cannot go unnoticed into what users read.
void SupabaseAuthClientTest::errorsSpeakPlainly()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, versionHeader);
    QFETCH(QString, message);

    NuvrelaLocalStorage storage(QStringLiteral("test"), QStringLiteral("plain"));
    SupabaseAuthClient *client = newClient(&storage);
    m_answers.push_back(versionHeader ? versioned(status, body) : ScriptedHttpServer::json(status, body));
    const AuthResponse response = signIn(client);
    QVERIFY(!response.ok());
    QCOMPARE(response.error->plainMessage(), message);
}

// A service that accepts the connection and never answers: the call fails with a
// clear, retryable error in bounded time instead of hanging.
void SupabaseAuthClientTest::silentServiceEndsInIdleTimeout()
{
    MuteServer mute;
    QVERIFY(mute.start());
    auto *client = new SupabaseAuthClient(m_server);
    // 500 ms keeps the test short and fixes the text expected below: the message reports the limit
    // in seconds, so 500 becomes "0.5 s".
    client->setIdleTimeout(500);
    SupabaseSettings settings;
    settings.url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(mute.port()));
    settings.autoRefreshToken = false;
    await(client->initialize(settings, nullptr));
    QElapsedTimer timer;
    timer.start();
    const AuthResponse response = signIn(client);
    QVERIFY(!response.ok());
    QCOMPARE(response.error->name, QStringLiteral("AuthRetryableFetchError"));
    QVERIFY2(response.error->message.contains(QStringLiteral("did not answer for 0.5 s")),
             qPrintable(response.error->toString()));
    // Shows that the request did reach the peer. Without this, a failure to connect could pass for
    // the idle time-out.
    QVERIFY(mute.bytesReceived() > 0);
    // A loose upper bound, far above 0.5 s, so a slow machine or repeated attempts do not fail the
    // test while a hang of a minute still does.
    QVERIFY2(timer.elapsed() < 60000, "the idle time-out did not fire");
}

// The service may answer a sign-up in two ways: with tokens, or with the bare user when the
// address must be confirmed first.
void SupabaseAuthClientTest::signUp_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("expectSession");

    QTest::newRow("signed in at once") << TestSessions::tokenResponse(QStringLiteral("access-s"),
                                                                      QStringLiteral("refresh-s"))
                                       << true;
    QTest::newRow("confirmation needed: bare user") << TestSessions::user() << false;
}

// Both answers count as success with a user. Only the token answer may create a session and an
// event, so callers must check response.session and not take ok() to mean signed in.
void SupabaseAuthClientTest::signUp()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, expectSession);

    SupabaseAuthClient *client = newClient();
    m_events.clear();
    m_answers.push_back(versioned(200, answer));
    const AuthResponse response =
        await(client->signUp(QStringLiteral("ada@example.com"), QStringLiteral("s3cret-pw"),
                             QJsonObject{{QStringLiteral("display_name"), QStringLiteral("Ada")}}));
    QVERIFY(response.ok());
    QVERIFY(response.user);
    QCOMPARE(response.session.has_value(), expectSession);
    QCOMPARE(client->currentSession().has_value(), expectSession);
    QCOMPARE(m_events.size(), expectSession ? 1 : 0);

    const auto request = m_server->requests().constLast();
    QCOMPARE(request.target, QByteArray("/auth/v1/signup"));
    const QJsonObject body = request.json();
    // The extra user data given to signUp() travels under "data", apart from the credentials.
    QCOMPARE(body.value(QStringLiteral("data")).toObject().value(QStringLiteral("display_name")).toString(),
             QStringLiteral("Ada"));
    QCOMPARE(body.value(QStringLiteral("password")).toString(), QStringLiteral("s3cret-pw"));
    // A sign-up also starts the proof-key flow, so its request carries a challenge just as the
    // OAuth URL does.
    QVERIFY(body.contains(QStringLiteral("code_challenge")));
}

// 403 and 404 count as success because the session no longer exists on the service, which is what
// the caller wanted. A 500 is reported as a failure.
void SupabaseAuthClientTest::signOutAnnouncesBeforeCallingTheService_data()
{
    QTest::addColumn<int>("logoutStatus");
    QTest::addColumn<bool>("expectOk");

    QTest::newRow("204") << 204 << true;
    QTest::newRow("already gone (403)") << 403 << true;
    QTest::newRow("already gone (404)") << 404 << true;
    QTest::newRow("service failure (500)") << 500 << false;
}

// Signing out takes effect locally whatever the service answers: the session, the stored token and
// the event are checked alike for each status, and only ok() differs.
void SupabaseAuthClientTest::signOutAnnouncesBeforeCallingTheService()
{
    QFETCH(int, logoutStatus);
    QFETCH(bool, expectOk);

    NuvrelaLocalStorage storage(QStringLiteral("test"), QStringLiteral("signout"));
    SupabaseAuthClient *client = newClient(&storage);
    m_answers.push_back(
        versioned(200, TestSessions::tokenResponse(QStringLiteral("access-1"), QStringLiteral("refresh-1"))));
    QVERIFY(signIn(client).ok());
    m_events.clear();

    // Set inside the handler, that is, at the moment the logout request arrives. Checking the
    // events after the call could not prove the order.
    bool announcedBeforeRequest = false;
    // Replaces the default handler after the sign-in, so m_answers is no longer consulted. The
    // captured locals stay valid because the requests are awaited within this function.
    m_server->setHandler([&](const ScriptedHttpServer::Request &) {
        announcedBeforeRequest = !m_events.isEmpty() && m_events.constLast().event == Event::SignedOut;
        return versioned(logoutStatus,
                         logoutStatus == 204 ? QByteArray() : TestSessions::error("x", "Sign-out failed"));
    });
    const AuthResponse response = await(client->signOut());
    QCOMPARE(response.ok(), expectOk);
    QVERIFY(announcedBeforeRequest);
    QVERIFY(!client->currentSession());
    QCOMPARE(await(storage.hasAccessToken()), false);
    QCOMPARE(m_events.size(), 1);

    const auto request = m_server->requests().constLast();
    QCOMPARE(request.target, QByteArray("/auth/v1/logout?scope=global"));
    // The request must carry the user's token, not the anonymous key, although the sign-out has
    // already been announced; the client has to keep the token until the request is built.
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer access-1"));
    if (!expectOk)
        QCOMPARE(response.error->status, 500);

    // Signing out again without a session asks the service nothing.
    const qsizetype before = m_server->requests().size();
    QVERIFY(await(client->signOut()).ok());
    QCOMPARE(m_server->requests().size(), before);
}

// Plays the whole proof-key flow: build the URL, fail one exchange, succeed with the next, then
// check that a new URL starts over with new secrets.
void SupabaseAuthClientTest::oauthUrlAndCodeExchange()
{
    SupabaseAuthClient *client = newClient();
    const QUrl redirect(QStringLiteral("http://127.0.0.1:3000/auth/callback"));
    const AuthResponse built = await(client->getOAuthSignInUrl(QStringLiteral("google"), redirect));
    QVERIFY(built.ok());
    QCOMPARE(built.url.path(), QStringLiteral("/auth/v1/authorize"));
    QCOMPARE(built.url.host(), QStringLiteral("127.0.0.1"));
    // The redirect is itself a URL, so its ":" and "/" must be percent-encoded inside the query.
    // The decoded comparison below would not notice a missing encoding.
    QVERIFY(built.url.toString(QUrl::FullyEncoded)
                .contains(QStringLiteral("redirect_to=http%3A%2F%2F127.0.0.1%3A3000%2Fauth%2Fcallback")));
    const QUrlQuery query(built.url);
    QCOMPARE(query.queryItemValue(QStringLiteral("provider")), QStringLiteral("google"));
    QCOMPARE(query.queryItemValue(QStringLiteral("redirect_to"), QUrl::FullyDecoded), redirect.toString());
    QCOMPARE(query.queryItemValue(QStringLiteral("code_challenge_method")), QStringLiteral("s256"));
    const QString challenge = query.queryItemValue(QStringLiteral("code_challenge"));
    // A SHA-256 digest has 32 bytes, which make 43 characters in unpadded base64url.
    QCOMPARE(challenge.size(), 43);
    QVERIFY(client->hasCodeVerifier());

    // The service checks the verifier against the challenge it was given.
    m_server->setHandler([&](const ScriptedHttpServer::Request &request) {
        const QJsonObject body = request.json();
        if (body.value(QStringLiteral("auth_code")).toString() != QLatin1String("good-code"))
            return versioned(
                404, TestSessions::error("flow_state_not_found", "invalid flow state, no valid flow state found"));
        if (PkceCodes::challengeFor(body.value(QStringLiteral("code_verifier")).toString()) != challenge)
            return versioned(400, TestSessions::error("bad_code_verifier", "code challenge does not match"));
        return versioned(200, TestSessions::tokenResponse(QStringLiteral("access-g"), QStringLiteral("refresh-g")));
    });

    m_events.clear();
    const AuthResponse spent = await(client->exchangeCodeForSession(QStringLiteral("provider-code")));
    QVERIFY(!spent.ok());
    QCOMPARE(spent.error->code, QStringLiteral("flow_state_not_found"));
    // The verifier cannot be recovered from the challenge, so dropping it here would make the
    // "good-code" exchange below impossible.
    QVERIFY2(client->hasCodeVerifier(), "a failed exchange must keep the verifier");

    const AuthResponse exchanged = await(client->exchangeCodeForSession(QStringLiteral("good-code")));
    QVERIFY2(exchanged.ok(), qPrintable(exchanged.error ? exchanged.error->toString() : QString()));
    QCOMPARE(m_server->requests().constLast().target, QByteArray("/auth/v1/token?grant_type=pkce"));
    QCOMPARE(client->currentSession()->accessToken(), QStringLiteral("access-g"));
    // A verifier belongs to one sign-in, so success uses it up, while the failure above did not.
    QVERIFY(!client->hasCodeVerifier());
    QCOMPARE(m_events.size(), 1);
    QCOMPARE(m_events.first().event, Event::SignedIn);

    // A second URL gets a fresh verifier and challenge.
    const AuthResponse again = await(client->getOAuthSignInUrl(QStringLiteral("google"), redirect));
    QVERIFY(QUrlQuery(again.url).queryItemValue(QStringLiteral("code_challenge")) != challenge);
}

// Without a preceding getOAuthSignInUrl() there is no verifier, and the exchange could not
// succeed. The client must say so itself; the empty request list also shows that initialization
// without storage contacts nobody.
void SupabaseAuthClientTest::exchangeWithoutVerifierSendsNothing()
{
    SupabaseAuthClient *client = newClient();
    const AuthResponse response = await(client->exchangeCodeForSession(QStringLiteral("some-code")));
    QVERIFY(!response.ok());
    QCOMPARE(response.error->code, QStringLiteral("pkce_code_verifier_not_found"));
    QVERIFY(m_server->requests().isEmpty());
}

// Three callers ask for a renewal at once while the service fails twice. They must share one run,
// because a refresh token may be usable only once and parallel runs could invalidate each other.
void SupabaseAuthClientTest::refreshIsSharedAndRetried()
{
    SupabaseAuthClient *client = newClient();
    m_answers.push_back(
        versioned(200, TestSessions::tokenResponse(QStringLiteral("access-1"), QStringLiteral("refresh-1"))));
    QVERIFY(signIn(client).ok());
    // Removes the sign-in from the record, so the count below covers renewal requests alone.
    m_server->clearRequests();
    m_events.clear();
    // The failures 503 and 502 are temporary, so the client tries again; the 200 that follows ends
    // the run. A 400 is not repeated, as rejectedRefresh() shows.
    m_answers.push_back(ScriptedHttpServer::json(503, "{}"));
    m_answers.push_back(ScriptedHttpServer::json(502, "{}"));
    m_answers.push_back(
        versioned(200, TestSessions::tokenResponse(QStringLiteral("access-2"), QStringLiteral("refresh-2"))));

    // All three calls are made before anything is awaited, so they overlap. Three separate runs
    // would need at least five requests, and the last two would receive "access-default" from the
    // default handler.
    auto first = client->refreshSession();
    auto second = client->refreshSession();
    auto token = client->refreshAccessToken();
    const AuthResponse a = await(first);
    const AuthResponse b = await(second);
    QVERIFY(a.ok());
    QVERIFY(b.ok());
    QCOMPARE(await(token), std::optional<QString>(QStringLiteral("access-2")));
    QCOMPARE(m_server->requests().size(), 3); // two retried failures, one success, shared by all callers
    for (const auto &request : m_server->requests()) {
        QCOMPARE(request.target, QByteArray("/auth/v1/token?grant_type=refresh_token"));
        // The retries must repeat the original token, since no new one has been issued yet.
        QCOMPARE(request.json().value(QStringLiteral("refresh_token")).toString(), QStringLiteral("refresh-1"));
    }
    QCOMPARE(m_events.size(), 1);
    QCOMPARE(m_events.first().event, Event::TokenRefreshed);
    QCOMPARE(client->currentAccessToken(), std::optional<QString>(QStringLiteral("access-2")));
}

void SupabaseAuthClientTest::rejectedRefresh_data()
{
    QTest::addColumn<bool>("accessTokenExpired");
    QTest::newRow("access token still valid: session kept") << false;
    QTest::newRow("access token expired: signed out") << true;
}

// A refused renewal does not by itself end the session. While the access token is valid the user
// stays signed in and no event is sent; once it has expired, the session is dropped and SignedOut
// follows.
void SupabaseAuthClientTest::rejectedRefresh()
{
    QFETCH(bool, accessTokenExpired);
    SupabaseAuthClient *client = newClient();
    m_answers.push_back(
        versioned(200, accessTokenExpired
                           ? expiredTokenResponse(QStringLiteral("access-1"), QStringLiteral("refresh-1"))
                           : TestSessions::tokenResponse(QStringLiteral("access-1"), QStringLiteral("refresh-1"))));
    QVERIFY(signIn(client).ok());
    m_events.clear();
    m_answers.push_back(
        versioned(400, TestSessions::error("refresh_token_already_used", "Invalid Refresh Token: Already Used")));

    const AuthResponse response = await(client->refreshSession());
    QVERIFY(!response.ok());
    QCOMPARE(response.error->code, QStringLiteral("refresh_token_already_used"));
    QCOMPARE(client->currentSession().has_value(), !accessTokenExpired);
    QCOMPARE(m_events.size(), accessTokenExpired ? 1 : 0);
    if (accessTokenExpired) {
        QCOMPARE(m_events.first().event, Event::SignedOut);
        // Nothing left to renew: no request.
        const qsizetype before = m_server->requests().size();
        // With no session left the call ends with an empty optional instead of an error, and the
        // unchanged request count shows that it was answered locally.
        QCOMPARE(await(client->refreshAccessToken()), std::optional<QString>());
        QCOMPARE(m_server->requests().size(), before);
    }
}

// A renewal that finishes after the user has signed out must not bring the session back. Its
// result is reported as AuthRefreshDiscardedError even though the service answered 200.
void SupabaseAuthClientTest::refreshOvertakenBySignOutIsDiscarded()
{
    SupabaseAuthClient *client = newClient();
    m_answers.push_back(
        versioned(200, TestSessions::tokenResponse(QStringLiteral("access-1"), QStringLiteral("refresh-1"))));
    QVERIFY(signIn(client).ok());
    Response slow =
        versioned(200, TestSessions::tokenResponse(QStringLiteral("access-2"), QStringLiteral("refresh-2")));
    // The delay keeps the renewal pending while signOut() runs, which creates the overlap under
    // test.
    slow.delayMs = 400;
    m_answers.push_back(slow);

    // Started before signOut() so that its request takes the slow answer. The logout request then
    // finds the queue empty and gets the default 204; in the opposite order the two answers would
    // be swapped.
    auto refresh = client->refreshSession();
    await(client->signOut());
    const AuthResponse response = await(refresh);
    QVERIFY(!response.ok());
    QCOMPARE(response.error->name, QStringLiteral("AuthRefreshDiscardedError"));
    QVERIFY(!client->currentSession());
    QCOMPARE(m_events.constLast().event, Event::SignedOut);
}

// A bare refresh token is enough to obtain a session: it is exchanged through the refresh route
// and the result becomes current.
void SupabaseAuthClientTest::setSessionFromRefreshToken()
{
    SupabaseAuthClient *client = newClient();
    m_events.clear();
    m_answers.push_back(
        versioned(200, TestSessions::tokenResponse(QStringLiteral("access-r"), QStringLiteral("refresh-r2"))));
    const AuthResponse response = await(client->setSession(QStringLiteral("refresh-from-redirect")));
    QVERIFY(response.ok());
    const auto request = m_server->requests().constLast();
    QCOMPARE(request.target, QByteArray("/auth/v1/token?grant_type=refresh_token"));
    QCOMPARE(request.json().value(QStringLiteral("refresh_token")).toString(), QStringLiteral("refresh-from-redirect"));
    QCOMPARE(client->currentAccessToken(), std::optional<QString>(QStringLiteral("access-r")));
    QCOMPARE(m_events.size(), 1);
    QVERIFY(m_events.first().session);

    // A refused token must leave the existing session alone, so "access-r" is still current after
    // the failed call.
    m_answers.push_back(versioned(
        400, TestSessions::error("refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found")));
    QVERIFY(!await(client->setSession(QStringLiteral("rejected"))).ok());
    QCOMPARE(client->currentAccessToken(), std::optional<QString>(QStringLiteral("access-r")));
}

// A subscriber that arrives after the sign-in must still learn the current state, otherwise it
// would wait for a change that may not come.
void SupabaseAuthClientTest::lateSubscriberGetsTheLatestEvent()
{
    SupabaseAuthClient *client = newClient();
    m_answers.push_back(
        versioned(200, TestSessions::tokenResponse(QStringLiteral("access-1"), QStringLiteral("refresh-1"))));
    QVERIFY(signIn(client).ok());

    QObject receiver;
    QList<AuthStateChange> seen;
    client->onAuthStateChange(&receiver, [&](const AuthStateChange &change) { seen.append(change); });
    // Checked without returning to the event loop, so the latest event is delivered during the
    // onAuthStateChange() call itself.
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen.first().event, Event::SignedIn);
    QCOMPARE(seen.first().session->accessToken(), QStringLiteral("access-1"));

    await(client->signOut());
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen.last().event, Event::SignedOut);
    QVERIFY(!seen.last().session);
}

// Each row describes what storage holds at start and what must follow. Stored text that cannot be
// used leads to the same outcome as nothing stored: an InitialSession event without a session, no
// request and no stored token afterwards.
void SupabaseAuthClientTest::initializeRestoresStoredSession_data()
{
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<QList<Response>>("answers");
    QTest::addColumn<QString>("expectedAccessToken"); // empty: no session afterwards
    QTest::addColumn<QList<int>>("expectedEvents");
    QTest::addColumn<int>("expectedRequests");
    QTest::addColumn<bool>("expectStored");

    // Held as int so that the expected lists can be compared with the recorded events by a plain
    // cast.
    const QList<int> initialOnly{int(Event::InitialSession)};
    QTest::newRow("nothing stored") << std::optional<QString>() << QList<Response>() << QString() << initialOnly << 0
                                    << false;
    QTest::newRow("valid session") << std::optional<QString>(TestSessions::storedSession(
                                          QStringLiteral("access-s"), QStringLiteral("refresh-s"), 3600))
                                   << QList<Response>() << QStringLiteral("access-s") << initialOnly << 0 << true;
    QTest::newRow("not JSON") << std::optional<QString>(QStringLiteral("garbage{")) << QList<Response>() << QString()
                              << initialOnly << 0 << false;
    QTest::newRow("empty text") << std::optional<QString>(QString()) << QList<Response>() << QString() << initialOnly
                                << 0 << false;
    // Stored sessions need an absolute expiry. Without it the client could not tell whether the
    // token is still good, so the entry is refused.
    QTest::newRow("no expires_at") << std::optional<QString>(QStringLiteral(
                                          R"({"access_token":"a","refresh_token":"r","user":{"id":"u"}})"))
                                   << QList<Response>() << QString() << initialOnly << 0 << false;
    QTest::newRow("user of the wrong type")
        << std::optional<QString>(
               QStringLiteral(R"({"access_token":"a","refresh_token":"r","expires_at":99999999999,"user":"u"})"))
        << QList<Response>() << QString() << initialOnly << 0 << false;
    // Stored 60 seconds past its expiry, so one renewal is needed. Subscribers see a single
    // InitialSession that already carries "access-new", not the expired token followed by a
    // refresh event.
    QTest::newRow("expired, renewed") << std::optional<QString>(TestSessions::storedSession(
                                             QStringLiteral("access-old"), QStringLiteral("refresh-old"), -60))
                                      << QList<Response>{versioned(
                                             200, TestSessions::tokenResponse(QStringLiteral("access-new"),
                                                                              QStringLiteral("refresh-new")))}
                                      << QStringLiteral("access-new") << initialOnly << 1 << true;
    // The refused renewal is announced as SignedOut in place of InitialSession, and the stored
    // session is gone, so the next start does not try the same token again.
    QTest::newRow("expired, renewal rejected")
        << std::optional<QString>(
               TestSessions::storedSession(QStringLiteral("access-old"), QStringLiteral("refresh-old"), -60))
        << QList<Response>{versioned(
               400, TestSessions::error("refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found"))}
        << QString() << QList<int>{int(Event::SignedOut)} << 1 << false;
}

void SupabaseAuthClientTest::initializeRestoresStoredSession()
{
    QFETCH(std::optional<QString>, stored);
    QFETCH(QList<Response>, answers);
    QFETCH(QString, expectedAccessToken);
    QFETCH(QList<int>, expectedEvents);
    QFETCH(int, expectedRequests);
    QFETCH(bool, expectStored);

    // Storage and answers are prepared before the client exists, because newClient() already
    // restores the session and may send the renewal.
    NuvrelaLocalStorage storage(QStringLiteral("test"), QStringLiteral("restore"));
    if (stored)
        await(storage.persistSession(*stored));
    for (const Response &answer : std::as_const(answers))
        m_answers.push_back(answer);

    // The events of a renewal arrive after initialize() finished.
    SupabaseAuthClient *client = newClient(&storage, true);
    QTRY_COMPARE(m_events.size(), expectedEvents.size());
    // The wait above ends as soon as the expected count is reached. This pause gives a surplus
    // event time to arrive, and the second comparison then catches it.
    QTest::qWait(100);
    QCOMPARE(m_events.size(), expectedEvents.size());
    for (qsizetype i = 0; i < expectedEvents.size(); ++i)
        QCOMPARE(int(m_events.at(i).event), expectedEvents.at(i));

    QCOMPARE(client->currentAccessToken().value_or(QString()), expectedAccessToken);
    // The last event must agree with the client: it has a session exactly when an access token is
    // expected.
    QCOMPARE(m_events.constLast().session.has_value(), !expectedAccessToken.isEmpty());
    QCOMPARE(int(m_server->requests().size()), expectedRequests);
    QCOMPARE(await(storage.hasAccessToken()), expectStored);
    // What is stored must be the current session, so in the "expired, renewed" row the old token
    // has to have been replaced by "access-new".
    if (expectStored)
        QCOMPARE(AuthSession::fromStoredJson(*await(storage.accessToken()))->accessToken(), expectedAccessToken);
}

// The two lifetimes lie on either side of the 120 s margin: 60 is below it, so the token is due at
// the first check, while 3600 is far above it.
void SupabaseAuthClientTest::automaticRefresh_data()
{
    QTest::addColumn<int>("lifetime");
    QTest::addColumn<bool>("expectRefresh");
    QTest::newRow("60 s token: renewed inside the 120 s margin") << 60 << true;
    QTest::newRow("1 h token: left alone") << 3600 << false;
}

void SupabaseAuthClientTest::automaticRefresh()
{
    QFETCH(int, lifetime);
    QFETCH(bool, expectRefresh);

    // The tick is 100 ms instead of the helper's 30 s, so several checks fit into the short waits
    // below.
    SupabaseAuthClient *client = newClient(nullptr, true, 100);
    m_answers.push_back(
        versioned(200, TestSessions::tokenResponse(QStringLiteral("access-1"), QStringLiteral("refresh-1"), lifetime)));
    QVERIFY(signIn(client).ok());
    m_events.clear();
    m_server->clearRequests();
    // Queued right after signIn() returned, with no event loop in between, so a timer tick cannot
    // ask for the renewal before its answer is ready. In the 1 h row it stays unused, and init()
    // clears it for the next test.
    m_answers.push_back(
        versioned(200, TestSessions::tokenResponse(QStringLiteral("access-2"), QStringLiteral("refresh-2"), 3600)));

    if (expectRefresh) {
        QTRY_COMPARE(m_events.size(), 1);
        QCOMPARE(m_events.first().event, Event::TokenRefreshed);
        QCOMPARE(client->currentAccessToken(), std::optional<QString>(QStringLiteral("access-2")));
        // The renewed 1 h token is not renewed again.
        QTest::qWait(500);
        QCOMPARE(m_server->requests().size(), 1);
    } else {
        // Absence can only be shown by waiting: 600 ms covers about six ticks, none of which may
        // send a request.
        QTest::qWait(600);
        QVERIFY(m_server->requests().isEmpty());
        QVERIFY(m_events.isEmpty());
    }
}

void SupabaseAuthClientTest::insecureProjectUrlIsRefused()
{
    auto *client = new SupabaseAuthClient(m_server);
    SupabaseSettings settings;
    settings.url = QUrl(QStringLiteral("http://auth.example.com"));
    settings.autoRefreshToken = false;
    // initialize() completes here as usual and its result is not examined; the refusal is checked
    // at the calls that would use the URL.
    await(client->initialize(settings, nullptr));
    const AuthResponse response = signIn(client);
    QVERIFY(!response.ok());
    QCOMPARE(response.error->name, QStringLiteral("AuthConfigurationError"));
    // Building the sign-in URL must fail too, or the browser would be sent to the refused address.
    QVERIFY(!await(client->getOAuthSignInUrl(QStringLiteral("google"), QUrl())).ok());
}

// Provides a main() with a QCoreApplication, which gives the sockets and timers their event loop
// without needing a display. The .moc include after it is required because the Q_OBJECT class is
// defined in a .cpp file.
QTEST_GUILESS_MAIN(SupabaseAuthClientTest)
#include "tst_supabaseauthclient.moc"
