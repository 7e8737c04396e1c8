/*
 * Checks what a listener of the notifier sees during login, signup, logout and session restore,
 * and what goes over the wire. A test queues answers for the auth service or the backend, calls
 * build() to wire client, backend client, repository and notifier to one local server, then runs
 * an action and compares the emitted states. Both answer queues are shared with the server's
 * handler, which takes from the front, so answers must be queued in the order the requests will
 * arrive. Each test function and data row gets a fresh server from init() and gives everything
 * back in cleanup().
 */
#include "ApiClient.h"
#include "AuthNotifier.h"
#include "AuthRepository.h"
#include "AwaitFuture.h"
#include "NuvrelaLocalStorage.h"
#include "QmlSingletons.h"
#include "ScriptedHttpServer.h"
#include "SupabaseAuthClient.h"
#include "TestSessions.h"

#include <QJsonDocument>
#include <QQmlEngine>
#include <QUrlQuery>
#include <QtTest>

#include <deque>

using namespace nuvrela;
using namespace nuvrela::test;
using Response = ScriptedHttpServer::Response;

// Lets the enum serve as a test data column, alone or in a QList. The macro has to stand at global
// scope, hence the qualified name.
Q_DECLARE_METATYPE(nuvrela::AuthStatus)

namespace {

// Auth answers built here carry the API version header; the backend answers and the default logout
// answer go without it.
Response versioned(int status, const QByteArray &body)
{
    return ScriptedHttpServer::json(status, body, {{"X-Supabase-Api-Version", "2024-01-01"}});
}

// Dereferences the parse result unchecked, so the JSON from TestSessions::user() must stay an
// object that AuthUser::fromJson accepts.
AuthUser sampleUser()
{
    return *AuthUser::fromJson(QJsonDocument::fromJson(TestSessions::user()).object());
}

} // namespace

// AuthState, AuthRepository and AuthNotifier over the real hosted client and
// backend client, talking to a scripted loopback server.
class AuthNotifierTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void copyWith_data();
    void copyWith();
    void loginFailureThenSecondTry();
    void everyAssignmentNotifies();
    void signup_data();
    void signup();
    void logout_data();
    void logout();
    void googleAuthUrl();
    void restoredSessionIsThereAtCreation();
    void qmlSingletonIsTheOneHandedOver();

private:
    // Not part of init(), because the caller chooses the storage and copyWith() needs no objects
    // at all.
    void build(NuvrelaLocalStorage *storage = nullptr);
    QList<AuthState> statesDuring(const std::function<void()> &action);

    ScriptedHttpServer *m_server = nullptr;
    SupabaseAuthClient *m_client = nullptr;
    ApiClient *m_api = nullptr;
    AuthRepository *m_repository = nullptr;
    AuthNotifier *m_notifier = nullptr;
    // Scripted answers, consumed from the front. Anything left over is dropped by the next init(),
    // so one row cannot feed another.
    std::deque<Response> m_authAnswers;
    std::deque<Response> m_backendAnswers;
};

void AuthNotifierTest::init()
{
    m_authAnswers.clear();
    m_backendAnswers.clear();
    m_server = new ScriptedHttpServer(this);
    QVERIFY(m_server->start());
    // Picks the queue by path prefix: /api/v1/auth/signup draws from m_backendAnswers,
    // /auth/v1/logout from m_authAnswers. The handler runs when a request arrives, so answers may
    // be queued after build().
    m_server->setHandler([this](const ScriptedHttpServer::Request &request) -> Response {
        std::deque<Response> &queue = request.path().startsWith("/api/v1") ? m_backendAnswers : m_authAnswers;
        // A queued answer wins over the defaults below, which is how logout() can make the logout
        // request fail with 500.
        if (!queue.empty()) {
            Response answer = queue.front();
            queue.pop_front();
            return answer;
        }
        if (request.path() == "/auth/v1/logout")
            return ScriptedHttpServer::json(204, {});
        if (request.path().startsWith("/api/v1"))
            return ScriptedHttpServer::json(200, R"({"ok":true})");
        // Every other path gets a valid session, so an unscripted auth request succeeds here
        // rather than failing; tests that care must count or inspect requests.
        return versioned(
            200, TestSessions::tokenResponse(QStringLiteral("access-default"), QStringLiteral("refresh-default")));
    });
}

void AuthNotifierTest::cleanup()
{
    // Reverse of the order in build(): the notifier goes before the repository and client it was
    // given, and the client before the server it talks to. Deleting null is harmless when a test
    // never called build().
    delete m_notifier;
    delete m_repository;
    delete m_api;
    delete m_client;
    delete m_server;
    // Without these resets, a test that skips build() would have its cleanup delete the previous
    // test's objects a second time.
    m_notifier = nullptr;
    m_repository = nullptr;
    m_api = nullptr;
    m_client = nullptr;
}

// Needs the server from init() to be listening already, since its url() feeds both clients. Call
// it at most once per test, because it overwrites the pointers without deleting the old objects.
void AuthNotifierTest::build(NuvrelaLocalStorage *storage)
{
    m_client = new SupabaseAuthClient;
    SupabaseSettings settings;
    settings.url = m_server->url();
    settings.anonKey = QStringLiteral("anon");
    // Keeps background refreshes from taking an answer that was queued for the request under test.
    settings.autoRefreshToken = false;
    // Initialisation must finish before the notifier is constructed, because a restored session is
    // expected in its very first state.
    await(m_client->initialize(settings, storage));
    QUrl api = m_server->url();
    // Only the path changes; host and port stay those of the auth service, and the handler tells
    // the two apart by this prefix.
    api.setPath(QStringLiteral("/api/v1"));
    m_api = new ApiClient(api, m_client);
    // The same host is expected in the redirect_to address that googleAuthUrl() checks.
    m_repository = new AuthRepository(m_client, m_api, QStringLiteral("127.0.0.1"));
    m_notifier = new AuthNotifier(m_repository, m_client);
}

// Records the states emitted while the action runs. The action must await its own future, since
// whatever is emitted after it returns is not recorded.
QList<AuthState> AuthNotifierTest::statesDuring(const std::function<void()> &action)
{
    QList<AuthState> states;
    const auto connection =
        connect(m_notifier, &AuthNotifier::stateChanged, this, [&](const AuthState &state) { states.append(state); });
    action();
    // The slot writes to a local list by reference, so it must be disconnected before this
    // function returns.
    disconnect(connection);
    return states;
}

void AuthNotifierTest::copyWith_data()
{
    QTest::addColumn<AuthState>("from");
    QTest::addColumn<AuthStatus>("status");
    QTest::addColumn<std::optional<QString>>("message");
    QTest::addColumn<AuthState>("expected");

    const AuthUser user = sampleUser();
    // Starts with a user and a message both set, so the rows show that the user is carried over
    // and what happens to the message.
    const AuthState failed(AuthStatus::error, user, QStringLiteral("old"));
    QTest::newRow("no message given keeps the old one")
        << failed << AuthStatus::authenticating << std::optional<QString>()
        << AuthState(AuthStatus::authenticating, user, QStringLiteral("old"));
    QTest::newRow("a new message replaces it")
        << failed << AuthStatus::error << std::optional<QString>(QStringLiteral("new"))
        << AuthState(AuthStatus::error, user, QStringLiteral("new"));
    // An optional holding an empty string differs from an empty optional: the first overwrites
    // "old" with nothing, the second keeps "old".
    QTest::newRow("an empty message is still a message")
        << failed << AuthStatus::error << std::optional<QString>(QString())
        << AuthState(AuthStatus::error, user, QString());
    QTest::newRow("fresh state stays without message")
        << AuthState() << AuthStatus::authenticating << std::optional<QString>()
        << AuthState(AuthStatus::authenticating);
    QTest::newRow("notice is kept") << AuthState(AuthStatus::unauthenticated, std::nullopt, std::nullopt,
                                                 QStringLiteral("check mail"))
                                    << AuthStatus::authenticating << std::optional<QString>()
                                    << AuthState(AuthStatus::authenticating, std::nullopt, std::nullopt,
                                                 QStringLiteral("check mail"));
}

void AuthNotifierTest::copyWith()
{
    QFETCH(AuthState, from);
    QFETCH(AuthStatus, status);
    QFETCH(std::optional<QString>, message);
    QFETCH(AuthState, expected);
    const AuthState copy = from.copyWith(status, message);
    // Status and message are compared on their own first, so a failure names the part that
    // differs; user and notice are left to the whole comparison below.
    QCOMPARE(authStatusName(copy.status()), authStatusName(expected.status()));
    QCOMPARE(copy.errorMessage(), expected.errorMessage());
    QVERIFY(copy == expected);
}

void AuthNotifierTest::loginFailureThenSecondTry()
{
    build();
    QCOMPARE(m_notifier->state().status(), AuthStatus::unauthenticated);

    m_authAnswers.push_back(versioned(400, TestSessions::error("invalid_credentials", "Invalid login credentials")));
    const QList<AuthState> failing =
        statesDuring([&] { await(m_notifier->login(QStringLiteral("ada@example.com"), QStringLiteral("wrong"))); });
    // The size is checked before at(0) and at(1), which must not be called out of range; a failed
    // QCOMPARE leaves the function here.
    QCOMPARE(failing.size(), 2);
    QCOMPARE(failing.at(0).status(), AuthStatus::authenticating);
    QCOMPARE(failing.at(1).status(), AuthStatus::error);
    const QString message = QStringLiteral("Invalid login credentials");
    QCOMPARE(m_notifier->state().errorMessage(), std::optional<QString>(message));
    QCOMPARE(m_notifier->errorMessageText(), message);
    QVERIFY(m_notifier->hasError());

    // The second try shows authenticating with the old message still there;
    // only the client's change event makes it authenticated.
    Response slow =
        versioned(200, TestSessions::tokenResponse(QStringLiteral("access-1"), QStringLiteral("refresh-1")));
    // Holds the answer back so that the checks inside the lambda run while the login is still in
    // flight.
    slow.delayMs = 200;
    m_authAnswers.push_back(slow);
    const QList<AuthState> passing = statesDuring([&] {
        auto done = m_notifier->login(QStringLiteral("ada@example.com"), QStringLiteral("right"));
        // A failing check in here returns from the lambda only, skipping the await; the test
        // function itself carries on with the comparisons below.
        QCOMPARE(m_notifier->state().status(), AuthStatus::authenticating);
        QCOMPARE(m_notifier->state().errorMessage(), std::optional<QString>(message));
        QVERIFY(m_notifier->isAuthenticating());
        await(done);
    });
    // Exactly two states: the finished login adds no third one to the state set by the change
    // event, and that state has dropped the old message.
    QCOMPARE(passing.size(), 2);
    QCOMPARE(passing.at(0).status(), AuthStatus::authenticating);
    QCOMPARE(passing.at(1).status(), AuthStatus::authenticated);
    QCOMPARE(passing.at(1).errorMessage(), std::optional<QString>());
    QCOMPARE(m_notifier->userEmail(), QStringLiteral("ada@example.com"));
}

void AuthNotifierTest::everyAssignmentNotifies()
{
    build();
    m_authAnswers.push_back(
        versioned(200, TestSessions::tokenResponse(QStringLiteral("access-1"), QStringLiteral("refresh-1"))));
    await(m_notifier->login(QStringLiteral("ada@example.com"), QStringLiteral("pw")));
    // Created after the login has finished, so the states of the login itself are not counted.
    QSignalSpy spy(m_notifier, &AuthNotifier::stateChanged);
    m_notifier->setAuthenticatedSuccess();
    // The second call assigns what is already there and must still emit, giving a count of 2;
    // skipping equal states in the setter would break this.
    m_notifier->setAuthenticatedSuccess();
    QCOMPARE(spy.count(), 2);
    QCOMPARE(m_notifier->state().status(), AuthStatus::authenticated);
    QCOMPARE(m_notifier->state().user()->id(), m_client->currentUser()->id());
}

void AuthNotifierTest::signup_data()
{
    QTest::addColumn<Response>("authAnswer");
    QTest::addColumn<int>("backendStatus");
    QTest::addColumn<QByteArray>("expectedBearer"); // empty: no backend call
    QTest::addColumn<AuthStatus>("expectedStatus");
    QTest::addColumn<bool>("expectNotice");

    const Response withSession =
        versioned(200, TestSessions::tokenResponse(QStringLiteral("access-s"), QStringLiteral("refresh-s")));
    // A 200 answer with a user but no tokens stands for an account that still has to confirm its
    // address.
    const Response bareUser = versioned(200, TestSessions::user());
    const Response weak = versioned(
        422,
        R"({"code":"weak_password","message":"Password should be at least 6 characters.","weak_password":{"reasons":["length"]}})");

    QTest::newRow("signed in, backend 200")
        << withSession << 200 << QByteArray("Bearer access-s") << AuthStatus::authenticated << false;
    // The backend's answer does not decide the outcome: 500 here ends in the same state as 200
    // above.
    QTest::newRow("signed in, backend 500 ignored")
        << withSession << 500 << QByteArray("Bearer access-s") << AuthStatus::authenticated << false;
    // Without a session there is no access token, and the header then carries the literal word
    // null; the backend is called all the same.
    QTest::newRow("confirmation needed: Bearer null")
        << bareUser << 200 << QByteArray("Bearer null") << AuthStatus::unauthenticated << true;
    QTest::newRow("confirmation needed, backend 401")
        << bareUser << 401 << QByteArray("Bearer null") << AuthStatus::unauthenticated << true;
    QTest::newRow("service refuses: no backend call") << weak << 200 << QByteArray() << AuthStatus::error << false;
}

void AuthNotifierTest::signup()
{
    QFETCH(Response, authAnswer);
    QFETCH(int, backendStatus);
    QFETCH(QByteArray, expectedBearer);
    QFETCH(AuthStatus, expectedStatus);
    QFETCH(bool, expectNotice);

    build();
    m_authAnswers.push_back(authAnswer);
    // Queued for the refused row too, where no request ever takes it.
    m_backendAnswers.push_back(ScriptedHttpServer::json(backendStatus, R"({"status":"x"})"));
    // The quotes in the display name are there for the body check below, where they must arrive
    // escaped.
    const QList<AuthState> states = statesDuring([&] {
        await(m_notifier->signup(QStringLiteral("ada@example.com"), QStringLiteral("s3cret-pw"),
                                 QStringLiteral("Ada \"Countess\"")));
    });
    QCOMPARE(states.first().status(), AuthStatus::authenticating);
    QCOMPARE(authStatusName(m_notifier->state().status()), authStatusName(expectedStatus));
    QCOMPARE(m_notifier->state().notice().has_value(), expectNotice);
    if (expectNotice)
        QCOMPARE(m_notifier->noticeText(), AuthNotifier::confirmEmailNotice());

    const auto calls = m_server->requestsTo("/api/v1/auth/signup");
    // An empty expected header marks the refused signup: nothing may reach the backend, and the
    // service's own message is shown. The checks after this block need a recorded call.
    if (expectedBearer.isEmpty()) {
        QVERIFY(calls.isEmpty());
        QVERIFY(m_notifier->errorMessageText().startsWith(QStringLiteral("Password should be")));
        return;
    }
    QCOMPARE(calls.size(), 1); // failures are not retried
    QCOMPARE(calls.first().header("Authorization"), expectedBearer);
    QCOMPARE(calls.first().header("apikey"), m_client->settings().anonKey.toUtf8());
    // Compared byte for byte, so key order and spacing count. A QJsonObject would write its keys
    // sorted, with display_name first, and would not match.
    QCOMPARE(
        calls.first().body,
        QByteArray(
            "{\"email\":\"ada@example.com\",\"password\":\"s3cret-pw\",\"display_name\":\"Ada \\\"Countess\\\"\"}"));
    QCOMPARE(calls.first().header("Content-Type"), QByteArray("application/json"));
}

// Both rows expect two states. The first is unauthenticated either way; the second tells whether
// the service accepted the logout.
void AuthNotifierTest::logout_data()
{
    QTest::addColumn<int>("logoutStatus");
    QTest::addColumn<QList<AuthStatus>>("expectedStates");

    QTest::newRow("service agrees") << 204
                                    << QList<AuthStatus>{AuthStatus::unauthenticated, AuthStatus::unauthenticated};
    QTest::newRow("service fails: signed out anyway, then error")
        << 500 << QList<AuthStatus>{AuthStatus::unauthenticated, AuthStatus::error};
}

void AuthNotifierTest::logout()
{
    QFETCH(int, logoutStatus);
    QFETCH(QList<AuthStatus>, expectedStates);

    build();
    m_authAnswers.push_back(
        versioned(200, TestSessions::tokenResponse(QStringLiteral("access-1"), QStringLiteral("refresh-1"))));
    await(m_notifier->login(QStringLiteral("ada@example.com"), QStringLiteral("pw")));
    QVERIFY(m_notifier->isAuthenticated());

    // Goes to the same queue the login has just emptied, so the logout request is the one that
    // receives it.
    m_authAnswers.push_back(versioned(
        logoutStatus, logoutStatus == 204 ? QByteArray() : TestSessions::error("unexpected_failure", "boom")));
    const QList<AuthState> states = statesDuring([&] { await(m_notifier->logout()); });
    // Equal sizes make the indexed access to expectedStates in the loop valid.
    QCOMPARE(states.size(), expectedStates.size());
    for (qsizetype i = 0; i < states.size(); ++i)
        QCOMPARE(authStatusName(states.at(i).status()), authStatusName(expectedStates.at(i)));
    QVERIFY(!m_notifier->state().user());
    // The local session is gone even when the service answered 500.
    QVERIFY(!m_client->currentSession());
    // After a clean logout the state equals a newly built one, with no user, message or notice
    // left. After a 500 the user reads a fixed text, not the service's "boom".
    if (logoutStatus == 204)
        QCOMPARE(m_notifier->state(), AuthState(AuthStatus::unauthenticated));
    else
        QCOMPARE(m_notifier->errorMessageText(),
                 QStringLiteral("The authentication server is unavailable right now. Try again in a moment."));
}

void AuthNotifierTest::googleAuthUrl()
{
    build();
    QSignalSpy spy(m_notifier, &AuthNotifier::stateChanged);
    const AuthResponse response = await(m_notifier->getGoogleAuthUrl());
    QVERIFY(response.ok());
    const QUrlQuery query(response.url);
    QCOMPARE(query.queryItemValue(QStringLiteral("provider")), QStringLiteral("google"));
    // Decoded fully, because the colons and slashes of a nested address are otherwise returned
    // percent-encoded.
    QCOMPARE(query.queryItemValue(QStringLiteral("redirect_to"), QUrl::FullyDecoded),
             QStringLiteral("http://127.0.0.1:3000/auth/callback"));
    // A SHA-256 hash has 32 bytes, which is 256 bits; at 6 bits per base64url character that makes
    // 43 without padding.
    QCOMPARE(query.queryItemValue(QStringLiteral("code_challenge")).size(), 43);
    // Asking for the address is not yet a sign-in, so no state may be emitted.
    QCOMPARE(spy.count(), 0);
}

void AuthNotifierTest::restoredSessionIsThereAtCreation()
{
    NuvrelaLocalStorage storage(QStringLiteral("test"), QStringLiteral("notifier-restore"));
    // Has to be stored before build(), which initialises the client from this storage.
    await(storage.persistSession(
        TestSessions::storedSession(QStringLiteral("access-s"), QStringLiteral("refresh-s"), 3600)));
    build(&storage);
    QCOMPARE(m_notifier->state().status(), AuthStatus::authenticated);
    QCOMPARE(m_notifier->userDisplayName(), QStringLiteral("Ada"));
    // The stored session is taken as it is: no refresh or user request is sent to confirm it.
    QVERIFY(m_server->requests().isEmpty());
}

void AuthNotifierTest::qmlSingletonIsTheOneHandedOver()
{
    build();
    QQmlEngine engine;
    QQmlEngine other;
    // The hand-over is tied to one engine, which is why a second engine is asked below.
    QmlSingletons::handOver(&engine, m_notifier);
    QCOMPARE(AuthNotifier::create(&engine, &engine), m_notifier);
    // cleanup() deletes the notifier, so the engine must not own it; with JavaScript ownership it
    // could be deleted twice.
    QCOMPARE(QQmlEngine::objectOwnership(m_notifier), QQmlEngine::CppOwnership);
    // An engine nobody handed a notifier gets none rather than a copy.
    QCOMPARE(AuthNotifier::create(&other, &other), nullptr);
}

// Runs on a QCoreApplication, which supplies the event loop without a display. The moc include
// below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(AuthNotifierTest)
#include "tst_authnotifier.moc"
