/*
 * Checks both ends of each call: the ApiResult a caller is handed and the requests that reached
 * the loopback server. Each test gets its own server, auth client and ApiClient from init(),
 * queues the answers it wants, optionally signs in, posts, and then inspects the result and the
 * server's request log. Tests about time-outs, path joining or base URLs build a second ApiClient
 * aimed elsewhere, and most of these still pass the shared auth client, so that an unwanted
 * refresh would show up in the main server's log. The token numbers tell the two logins apart:
 * access-1 comes from signing in, access-2 from a refresh.
 */
#include "ApiClient.h"
#include "AwaitFuture.h"
#include "MuteServer.h"
#include "ScriptedHttpServer.h"
#include "SilentListener.h"
#include "SupabaseAuthClient.h"
#include "TestSessions.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <deque>

using namespace nuvrela;
using namespace nuvrela::test;

namespace {
using Response = ScriptedHttpServer::Response;
} // namespace

// Drives ApiClient against a scripted loopback server that plays both the
// backend and the authentication service (for the refresh).
class ApiClientTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void unauthorisedRefreshesOnceAndRepeats_data();
    void unauthorisedRefreshesOnceAndRepeats();
    void sessionTokenReplacesCallerAuthorization();
    void withoutSessionCallerHeadersStay();
    void withoutSessionA401ReachesTheCaller();
    void requestShapeAndPathJoining_data();
    void requestShapeAndPathJoining();
    void connectTimeoutFailsWithoutRefresh();
    void slowAnswerIsNotATimeout();
    void silentServerEndsInIdleTimeout_data();
    void silentServerEndsInIdleTimeout();
    void drippingAnswerEndsAtTheDeadline();
    void bodies_data();
    void bodies();
    void baseUrlPolicy_data();
    void baseUrlPolicy();

private:
    // Optional step of a test: without it the auth client holds no session.
    void signIn();

    // All three are parented to the test object but deleted in cleanup(), because that object
    // outlives every data row.
    ScriptedHttpServer *m_server = nullptr;
    SupabaseAuthClient *m_auth = nullptr;
    ApiClient *m_api = nullptr;
    // Answers for any path under /api/v1/, taken from the front, one per request. When the queue
    // is empty the server replies 200 with a default body.
    std::deque<Response> m_chatAnswers;
    // Answers for refresh requests only. When the queue is empty a refresh succeeds and yields
    // access-2, so a test pushes here just to make a refresh fail.
    std::deque<Response> m_refreshAnswers;
};

// Qt Test calls this before each data row, not just before each test function, so every row starts
// with no session and an empty request log.
void ApiClientTest::init()
{
    m_server = new ScriptedHttpServer(this);
    QVERIFY(m_server->start());
    // The queues are members that survive from row to row; an answer left unread would otherwise
    // be served to the next row's first request.
    m_chatAnswers.clear();
    m_refreshAnswers.clear();
    // Runs for each request the server receives, while the test waits in await(). It routes on
    // path and query, since both token grants share the path /auth/v1/token and differ only in
    // grant_type.
    m_server->setHandler([this](const ScriptedHttpServer::Request &request) -> Response {
        if (request.path() == "/auth/v1/token" && request.query() == "grant_type=password")
            return ScriptedHttpServer::json(
                200, TestSessions::tokenResponse(QStringLiteral("access-1"), QStringLiteral("refresh-1")));
        if (request.path() == "/auth/v1/token" && request.query() == "grant_type=refresh_token") {
            if (m_refreshAnswers.empty())
                return ScriptedHttpServer::json(
                    200, TestSessions::tokenResponse(QStringLiteral("access-2"), QStringLiteral("refresh-2")));
            Response answer = m_refreshAnswers.front();
            m_refreshAnswers.pop_front();
            return answer;
        }
        // A prefix match, so /auth/signup below the API base is answered from here too, not by the
        // token branches.
        if (request.path().startsWith("/api/v1/")) {
            if (m_chatAnswers.empty())
                return ScriptedHttpServer::json(200, R"({"reply":"default"})");
            Response answer = m_chatAnswers.front();
            m_chatAnswers.pop_front();
            return answer;
        }
        // An unexpected path gets a 404 rather than a default success, so a wrongly built URL
        // fails the test that sent it.
        return ScriptedHttpServer::json(404, R"({"message":"not here"})");
    });

    m_auth = new SupabaseAuthClient(this);
    SupabaseSettings settings;
    settings.url = m_server->url();
    settings.anonKey = QStringLiteral("anon-key");
    // Keeps refreshes out of the log that the auth client might start by itself; the counts on the
    // token path then reflect the ApiClient calls under test.
    settings.autoRefreshToken = false;
    await(m_auth->initialize(settings, nullptr));

    QUrl api = m_server->url();
    api.setPath(QStringLiteral("/api/v1"));
    m_api = new ApiClient(api, m_auth, this);
}

void ApiClientTest::cleanup()
{
    // Reverse order of creation: the client was handed m_auth, and both talk to the server.
    // Deleting a child also detaches it from its parent, so nothing is deleted twice.
    delete m_api;
    delete m_auth;
    delete m_server;
}

void ApiClientTest::signIn()
{
    const AuthResponse response =
        await(m_auth->signInWithPassword(QStringLiteral("ada@example.com"), QStringLiteral("pw")));
    QVERIFY(response.ok());
    // Signing in has itself called /auth/v1/token. Left in the log, it would make a test that
    // expects one refresh count two.
    m_server->clearRequests();
}

void ApiClientTest::unauthorisedRefreshesOnceAndRepeats_data()
{
    // One status per attempt, in the order the server hands them out.
    QTest::addColumn<QList<int>>("chatStatuses");
    // Anything but 200 is queued as a refusal; 200 leaves the queue empty and lets the handler
    // grant access-2.
    QTest::addColumn<int>("refreshStatus");
    QTest::addColumn<int>("expectedStatus"); // 200 on success, else the failure's status
    QTest::addColumn<int>("expectedChatCalls");
    QTest::addColumn<int>("expectedRefreshCalls");
    QTest::addColumn<bool>("sessionHeld"); // of a failure: the user is still signed in

    // Traced: the first post takes the 401, the refresh brings access-2, the repeat takes the 200.
    // That makes two chat calls and one refresh.
    QTest::newRow("401, refresh, 200: caller gets the 200") << QList<int>{401, 200} << 200 << 200 << 2 << 1 << true;
    // A failed repeat does not replace the original failure: the 500 is dropped and the caller
    // sees status 401 with the first body.
    QTest::newRow("401, refresh, 500: caller gets the first 401")
        << QList<int>{401, 500} << 200 << 401 << 2 << 1 << true;
    // Guards against a loop: the second 401 must leave the refresh count at 1 and the chat count
    // at 2.
    QTest::newRow("401, refresh, 401: no second refresh") << QList<int>{401, 401} << 200 << 401 << 2 << 1 << true;
    // The service refused the refresh token, but the session stays while its
    // access token lasts: still signed in.
    QTest::newRow("401, refresh rejected: first 401") << QList<int>{401} << 400 << 401 << 1 << 1 << true;
    // These three rows pin the trigger to 401 alone. Even 403, also a refusal of access, goes
    // straight to the caller with no token request.
    QTest::newRow("404: no refresh") << QList<int>{404} << 200 << 404 << 1 << 0 << true;
    QTest::newRow("500: no refresh") << QList<int>{500} << 200 << 500 << 1 << 0 << true;
    QTest::newRow("403: no refresh") << QList<int>{403} << 200 << 403 << 1 << 0 << true;
    QTest::newRow("200 straight away") << QList<int>{200} << 200 << 200 << 1 << 0 << true;
}

// Posts once per row and checks the outcome from three sides: how often each endpoint was called,
// what the caller got, and what each attempt carried on the wire.
void ApiClientTest::unauthorisedRefreshesOnceAndRepeats()
{
    QFETCH(QList<int>, chatStatuses);
    QFETCH(int, refreshStatus);
    QFETCH(int, expectedStatus);
    QFETCH(int, expectedChatCalls);
    QFETCH(int, expectedRefreshCalls);
    QFETCH(bool, sessionHeld);

    signIn();
    // Each failure body names its own status, for example {"error":"status 401"}, so the body in
    // the result reveals which attempt it came from.
    for (int status : std::as_const(chatStatuses)) {
        m_chatAnswers.push_back(ScriptedHttpServer::json(
            status, status == 200 ? QByteArray(R"({"reply":"hello"})")
                                  : QByteArray(R"({"error":"status )") + QByteArray::number(status) + "\"}"));
    }
    if (refreshStatus != 200)
        m_refreshAnswers.push_back(ScriptedHttpServer::json(
            refreshStatus, TestSessions::error("refresh_token_not_found", "Invalid Refresh Token")));

    const ApiResult result =
        await(m_api->post(QStringLiteral("/ai/chat"), QJsonObject{{QStringLiteral("prompt"), QStringLiteral("hi")}}));

    // More chat calls than queued answers would meet the default 200, so the exact count is what
    // exposes an extra attempt.
    QCOMPARE(m_server->countTo("/api/v1/ai/chat"), expectedChatCalls);
    QCOMPARE(m_server->countTo("/auth/v1/token"), expectedRefreshCalls);
    if (expectedStatus == 200) {
        QVERIFY(result.ok());
        QCOMPARE(result.response->statusCode, 200);
        QCOMPARE(result.response->data.toMap().value(QStringLiteral("reply")).toString(), QStringLiteral("hello"));
    } else {
        QVERIFY(!result.ok());
        QCOMPARE(result.error->kind, ApiError::Kind::BadStatus);
        QCOMPARE(result.error->statusCode(), expectedStatus);
        // Every row expects true here, since a session exists throughout;
        // withoutSessionA401ReachesTheCaller() covers the false case.
        QCOMPARE(result.error->sessionHeld, sessionHeld);
        // The error's response is the first attempt's, with its own body.
        QCOMPARE(result.error->response->data.toMap().value(QStringLiteral("error")).toString(),
                 QStringLiteral("status %1").arg(expectedStatus));
    }

    const auto chats = m_server->requestsTo("/api/v1/ai/chat");
    QCOMPARE(chats.first().header("Authorization"), QByteArray("Bearer access-1"));
    // Two entries exist only in rows where the refresh succeeded. The repeat must differ from the
    // first attempt in its token alone, with method and body resent as they were.
    if (chats.size() == 2) {
        QCOMPARE(chats.at(1).header("Authorization"), QByteArray("Bearer access-2"));
        QCOMPARE(chats.at(1).body, chats.at(0).body);
        QCOMPARE(chats.at(1).method, chats.at(0).method);
    }
}

// The caller's header is spelled in lower case on purpose: HTTP header names ignore case, so the
// session token has to displace it however it is written.
void ApiClientTest::sessionTokenReplacesCallerAuthorization()
{
    signIn();
    const ApiResult result =
        await(m_api->post(QStringLiteral("/auth/signup"), QJsonObject(),
                          {{QByteArrayLiteral("authorization"), QByteArrayLiteral("Bearer caller-token")}}));
    QVERIFY(result.ok());
    const auto requests = m_server->requestsTo("/api/v1/auth/signup");
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().header("Authorization"), QByteArray("Bearer access-1"));
}

// The counterpart with nobody signed in: whatever Authorization the caller gives goes out
// untouched, even the literal text "Bearer null".
void ApiClientTest::withoutSessionCallerHeadersStay()
{
    const ApiResult result =
        await(m_api->post(QStringLiteral("/auth/signup"), QJsonObject(),
                          {{QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer null")}}));
    QVERIFY(result.ok());
    QCOMPARE(m_server->requestsTo("/api/v1/auth/signup").first().header("Authorization"), QByteArray("Bearer null"));

    // With no session and no caller header, the request must carry no Authorization header at all,
    // not one with an empty token.
    const ApiResult bare = await(m_api->post(QStringLiteral("/ai/chat"), QJsonObject()));
    QVERIFY(bare.ok());
    QVERIFY(!m_server->requestsTo("/api/v1/ai/chat").first().hasHeader("Authorization"));
}

// With no session there is nothing to refresh, so the 401 is final after a single attempt.
void ApiClientTest::withoutSessionA401ReachesTheCaller()
{
    m_chatAnswers.push_back(ScriptedHttpServer::json(401, R"({"error":"status 401"})"));
    const ApiResult result = await(m_api->post(QStringLiteral("/ai/chat"), QJsonObject()));
    QVERIFY(!result.ok());
    QCOMPARE(result.error->statusCode(), 401);
    // Lets a caller tell "never signed in" from "signed in but refused", which share the status
    // 401.
    QVERIFY(!result.error->sessionHeld);
    QCOMPARE(m_server->countTo("/api/v1/ai/chat"), 1);
    // The refresh fails for want of a session without asking the service.
    QCOMPARE(m_server->countTo("/auth/v1/token"), 0);
}

// The expected target is the path plus query exactly as it stands in the request line.
void ApiClientTest::requestShapeAndPathJoining_data()
{
    QTest::addColumn<QString>("basePath");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("expectedTarget");

    QTest::newRow("plain") << QStringLiteral("/api/v1") << QStringLiteral("/ai/chat") << QByteArray("/api/v1/ai/chat");
    // Plain concatenation would give /api/v1//ai/chat; the slashes at the seam must collapse into
    // one.
    QTest::newRow("base with trailing slash")
        << QStringLiteral("/api/v1/") << QStringLiteral("/ai/chat") << QByteArray("/api/v1/ai/chat");
    // The question mark has to stay a separator. Passed through QUrl::setPath() it would be
    // encoded as %3F and the query would become part of the path.
    QTest::newRow("path with query") << QStringLiteral("/api/v1") << QStringLiteral("/ai/chat?stream=0")
                                     << QByteArray("/api/v1/ai/chat?stream=0");
}

void ApiClientTest::requestShapeAndPathJoining()
{
    QFETCH(QString, basePath);
    QFETCH(QString, path);
    QFETCH(QByteArray, expectedTarget);

    QUrl base = m_server->url();
    base.setPath(basePath);
    ApiClient api(base, m_auth);
    // The prompt mixes non-ASCII letters and quotation marks, so it survives the round trip only
    // if both the JSON escaping and the UTF-8 encoding are right.
    const ApiResult result =
        await(api.post(path, QJsonObject{{QStringLiteral("prompt"), QStringLiteral("Grüße \"x\"")}}));
    QVERIFY(result.ok());
    // No signIn() in this test, so the complete log, not just one path, must hold a single entry.
    QCOMPARE(m_server->requests().size(), 1);
    const auto &request = m_server->requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, expectedTarget);
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(request.header("Accept"), QByteArray("application/json"));
    QCOMPARE(request.json().value(QStringLiteral("prompt")).toString(), QStringLiteral("Grüße \"x\""));
}

// Signs in first so that a refresh would be possible; the zero count at the end then shows that a
// failure to connect is not treated like a 401.
void ApiClientTest::connectTimeoutFailsWithoutRefresh()
{
    signIn();
    SilentListener silent;
    QVERIFY(silent.isValid());
    QUrl base(QStringLiteral("http://127.0.0.1/api/v1"));
    base.setPort(silent.port());
    ApiClient api(base, m_auth);
    api.setConnectTimeout(400);

    QElapsedTimer timer;
    timer.start();
    const ApiResult result = await(api.post(QStringLiteral("/ai/chat"), QJsonObject()));
    QVERIFY(!result.ok());
    QCOMPARE(result.error->kind, ApiError::Kind::ConnectTimeout);
    // No HTTP answer ever arrived, so the error has no response to offer; callers must check
    // before reading it.
    QVERIFY(!result.error->response);
    // The bound is far above the 400 ms limit to allow for slow machines. It only tells a limit
    // that fired from a wait on the system's own time-out.
    QVERIFY2(timer.elapsed() < 10000, "the connect time-out did not fire");
    QCOMPARE(m_server->countTo("/auth/v1/token"), 0);
}

// The connect limit must stop counting once the connection stands: the answer comes after 1200 ms,
// four times the 300 ms limit, and still succeeds.
void ApiClientTest::slowAnswerIsNotATimeout()
{
    Response slow = ScriptedHttpServer::json(200, R"({"reply":"eventually"})");
    slow.delayMs = 1200;
    m_chatAnswers.push_back(slow);
    m_api->setConnectTimeout(300);
    const ApiResult result = await(m_api->post(QStringLiteral("/ai/chat"), QJsonObject()));
    QVERIFY2(result.ok(), qPrintable(result.error ? result.error->toString() : QString()));
    QCOMPARE(result.response->data.toMap().value(QStringLiteral("reply")).toString(), QStringLiteral("eventually"));
}

void ApiClientTest::silentServerEndsInIdleTimeout_data()
{
    QTest::addColumn<int>("clientTimeoutMs");
    QTest::addColumn<int>("requestTimeoutMs");
    // A request value of 0 means no limit of its own, so the client's 500 ms applies.
    QTest::newRow("the client's idle time-out") << 500 << 0;
    // The client's limit is ten minutes here, so ending in time proves that the request's own 500
    // ms takes precedence.
    QTest::newRow("a per-request idle time-out") << 600'000 << 500;
}

// A backend that accepts the connection and never answers: the call fails with the
// idle time-out instead of hanging, and without a refresh.
void ApiClientTest::silentServerEndsInIdleTimeout()
{
    QFETCH(int, clientTimeoutMs);
    QFETCH(int, requestTimeoutMs);
    signIn();
    MuteServer mute;
    QVERIFY(mute.start());
    QUrl base(QStringLiteral("http://127.0.0.1/api/v1"));
    base.setPort(mute.port());
    ApiClient api(base, m_auth);
    api.setIdleTimeout(clientTimeoutMs);

    QElapsedTimer timer;
    timer.start();
    const ApiResult result = await(api.post(QStringLiteral("/ai/chat"), QJsonObject(), {}, requestTimeoutMs));
    QVERIFY(!result.ok());
    QCOMPARE(result.error->kind, ApiError::Kind::IdleTimeout);
    QVERIFY(!result.error->response);
    QVERIFY2(result.error->toString().contains(QStringLiteral("idle timeout")), qPrintable(result.error->toString()));
    // Both rows end at 500 ms, written as 0.5 s. The text shows that the limit named is the one in
    // force, not the client's 600'000 ms.
    QVERIFY2(result.error->message.contains(QStringLiteral("0.5 s")), qPrintable(result.error->message));
    // Proves that the connection was made and the request sent, so the failure belongs to the idle
    // phase and not to connecting.
    QVERIFY2(mute.bytesReceived() > 0, "the request reached the server");
    QVERIFY2(timer.elapsed() < 60000, "the idle time-out did not fire");
    QCOMPARE(m_server->countTo("/auth/v1/token"), 0);
}

// An answer that sends a byte now and then is never idle, but the request
// still ends, at its deadline.
void ApiClientTest::drippingAnswerEndsAtTheDeadline()
{
    QTcpServer dripping;
    QVERIFY(dripping.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket *> clients;
    connect(&dripping, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *socket = dripping.nextPendingConnection();
        clients.append(socket);
        connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            // A request may arrive in several pieces, each raising readyRead; the property makes
            // sure the header block is written only once.
            if (!socket->property("answered").toBool()) {
                socket->setProperty("answered", true);
                // No Content-Length is sent, so the body ends only when the connection closes, and
                // the client has to keep waiting for more.
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n"
                              "{\"response\":\"");
            }
        });
    });
    // Declared after the list its slot reads, so it is destroyed first and cannot fire on a list
    // that is gone.
    QTimer drip;
    connect(&drip, &QTimer::timeout, this, [&] {
        for (QTcpSocket *socket : std::as_const(clients)) {
            if (socket->state() == QAbstractSocket::ConnectedState && socket->property("answered").toBool())
                socket->write("x");
        }
    });
    // One byte every 50 ms, well inside the 400 ms idle limit, keeps resetting that limit; only
    // the 1500 ms deadline is left to end the call.
    drip.start(50);
    QUrl base(QStringLiteral("http://127.0.0.1/api/v1"));
    base.setPort(dripping.serverPort());
    // A client without an auth client is valid too: it sends its requests with no session to draw
    // on.
    ApiClient api(base, nullptr);
    api.setIdleTimeout(400);
    api.setDeadline(1500);
    const ApiResult result = await(api.post(QStringLiteral("/ai/chat"), QJsonObject()));
    QVERIFY(!result.ok());
    QCOMPARE(result.error->kind, ApiError::Kind::Deadline);
    QVERIFY2(result.error->message.contains(QStringLiteral("1.5 s")), qPrintable(result.error->message));
    QVERIFY2(result.error->toString().contains(QStringLiteral("deadline")), qPrintable(result.error->toString()));
}

// Every row answers with status 200, so whether the call succeeds depends on the body alone.
void ApiClientTest::bodies_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QVariant>("expectedData");

    // The charset parameter after the media type must not stop the body from being parsed as JSON.
    QTest::newRow("JSON object") << 200 << QByteArray("application/json; charset=utf-8") << QByteArray(R"({"a":1})")
                                 << true << QVariant(QVariantMap{{QStringLiteral("a"), 1}});
    QTest::newRow("JSON array") << 200 << QByteArray("application/json") << QByteArray("[1,2]") << true
                                << QVariant(QVariantList{1, 2});
    // A body that is not declared as JSON comes back as a plain string.
    QTest::newRow("text") << 200 << QByteArray("text/plain") << QByteArray("plain words") << true
                          << QVariant(QStringLiteral("plain words"));
    // An empty body is a success with an invalid QVariant, although empty text is not valid JSON.
    QTest::newRow("empty JSON body") << 200 << QByteArray("application/json") << QByteArray() << true << QVariant();
    QTest::newRow("truncated JSON") << 200 << QByteArray("application/json") << QByteArray(R"({"a":)") << false
                                    << QVariant();
    QTest::newRow("non-JSON claiming JSON")
        << 200 << QByteArray("application/json") << QByteArray("<html>") << false << QVariant();
    // Sized from the client's own constant, so the row stays above the cap if that value changes.
    QTest::newRow("huge body") << 200 << QByteArray("application/json")
                               << QByteArray(ApiClient::kMaxResponseBytes + 1024, 'x') << false << QVariant();
}

void ApiClientTest::bodies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(QVariant, expectedData);

    Response answer = ScriptedHttpServer::json(status, body);
    answer.contentType = contentType;
    m_chatAnswers.push_back(answer);
    const ApiResult result = await(m_api->post(QStringLiteral("/ai/chat"), QJsonObject()));
    QCOMPARE(result.ok(), ok);
    if (ok) {
        QCOMPARE(result.response->data, expectedData);
    } else {
        // BadResponse, not BadStatus: the server reported success, but its body could not be used.
        QCOMPARE(result.error->kind, ApiError::Kind::BadResponse);
        QVERIFY(!result.error->toString().isEmpty());
    }
}

// Plain http is accepted for loopback hosts only; any other host needs https. Allowed rows are
// never contacted, as the test ends once isConfigured() has been checked.
void ApiClientTest::baseUrlPolicy_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("allowed");

    QTest::newRow("https") << QStringLiteral("https://api.example.com/api/v1") << true;
    QTest::newRow("http loopback v4") << QStringLiteral("http://127.0.0.1:9/api/v1") << true;
    QTest::newRow("http loopback range") << QStringLiteral("http://127.3.4.5:9/api/v1") << true;
    QTest::newRow("http localhost") << QStringLiteral("http://localhost:9/api/v1") << true;
    QTest::newRow("http loopback v6") << QStringLiteral("http://[::1]:9/api/v1") << true;
    QTest::newRow("http remote") << QStringLiteral("http://api.example.com/api/v1") << false;
    QTest::newRow("http private address") << QStringLiteral("http://192.168.1.2/api/v1") << false;
    // A check on the text prefix "127." would let this remote host name through.
    QTest::newRow("http name starting like loopback") << QStringLiteral("http://127.0.0.1.example.com/api/v1") << false;
    // A loopback host does not excuse the scheme.
    QTest::newRow("other scheme") << QStringLiteral("ftp://127.0.0.1/api/v1") << false;
    QTest::newRow("empty") << QString() << false;
}

void ApiClientTest::baseUrlPolicy()
{
    QFETCH(QString, base);
    QFETCH(bool, allowed);

    ApiClient api(QUrl(base), m_auth);
    QCOMPARE(api.isConfigured(), allowed);
    if (allowed)
        return;
    QVERIFY(!api.configurationError().isEmpty());
    // Refused before anything is sent.
    const auto future = api.post(QStringLiteral("/ai/chat"), QJsonObject());
    // The event loop has not run since post() returned, so a future that is already finished
    // cannot have waited for the network. It also means result() below does not block.
    QVERIFY(future.isFinished());
    QCOMPARE(future.result().error->kind, ApiError::Kind::Configuration);
}

// Creates a QCoreApplication, which sockets and timers need for their event loop, without asking
// for a display.
QTEST_GUILESS_MAIN(ApiClientTest)
#include "tst_apiclient.moc"
