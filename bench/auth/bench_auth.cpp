// What the account code costs on the UI thread: reading and writing the
// session text, building PKCE codes, and one token request over loopback.

#include "AuthSession.h"
#include "PkceCodes.h"
#include "SupabaseAuthClient.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

using namespace nuvrela;

namespace {

// Builds a token answer in the shape a password sign-in returns. The expiry is computed at call
// time, so the session is always one hour from expiring when it is parsed.
QByteArray tokenResponse()
{
    QJsonObject user{{QStringLiteral("id"), QStringLiteral("0b6f3c1e-5d2a-4a7e-9a51-3c2f0d9e7b11")},
                     {QStringLiteral("email"), QStringLiteral("ada@example.com")},
                     {QStringLiteral("aud"), QStringLiteral("authenticated")},
                     {QStringLiteral("app_metadata"), QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")}}},
                     {QStringLiteral("user_metadata"), QJsonObject{{QStringLiteral("display_name"), QStringLiteral("Ada")}}},
                     {QStringLiteral("identities"), QJsonArray{QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")}}}}};
    // The 700-character access token is more than half of the body, so it weighs most on the parse
    // and store figures.
    QJsonObject session{{QStringLiteral("access_token"), QString(700, QLatin1Char('a'))},
                        {QStringLiteral("token_type"), QStringLiteral("bearer")},
                        {QStringLiteral("expires_in"), 3600},
                        {QStringLiteral("expires_at"), QDateTime::currentSecsSinceEpoch() + 3600},
                        {QStringLiteral("refresh_token"), QStringLiteral("k3x9q2m8w1zp")},
                        {QStringLiteral("user"), user}};
    return QJsonDocument(session).toJson(QJsonDocument::Compact);
}

void BM_ParseTokenResponse(benchmark::State &state)
{
    // Built once outside the loop so that only the parsing is timed.
    const QByteArray body = tokenResponse();
    for (auto _ : state)
        benchmark::DoNotOptimize(AuthSession::fromTokenResponse(body, 0));
}
BENCHMARK(BM_ParseTokenResponse);

void BM_StoreAndRestoreSession(benchmark::State &state)
{
    // The dereference relies on the parser accepting the body from tokenResponse().
    const AuthSession session = *AuthSession::fromTokenResponse(tokenResponse(), 0);
    // Each iteration writes the session text and reads it back, so the figure is the sum of both.
    for (auto _ : state)
        benchmark::DoNotOptimize(AuthSession::fromStoredJson(session.toJson()));
}
BENCHMARK(BM_StoreAndRestoreSession);

void BM_PkceCodes(benchmark::State &state)
{
    // DoNotOptimize keeps the otherwise unused codes from being optimised away.
    for (auto _ : state)
        benchmark::DoNotOptimize(PkceCodes::generate());
}
BENCHMARK(BM_PkceCodes);

// A password sign-in against a minimal loopback responder: the client's own
// overhead plus one local HTTP exchange.
void BM_SignInOverLoopback(benchmark::State &state)
{
    const QByteArray body = tokenResponse();
    QTcpServer server;
    // Port 0 lets the system pick a free port, which serverPort() reports for the client's URL
    // below.
    server.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server, &QTcpServer::newConnection, [&] {
        QTcpSocket *socket = server.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, body] {
            // Headers and body can arrive in separate reads. The marker is a field of the JSON
            // body, so headers alone get no answer.
            if (!socket->readAll().contains("gotrue_meta_security"))
                return;
            // Content-Length tells the client where the answer ends, as the socket is not closed
            // after it.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                          + "\r\n\r\n" + body);
        });
    });
    SupabaseAuthClient client;
    SupabaseSettings settings;
    settings.url = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
    // Keeps background token refreshes out of the timing.
    settings.autoRefreshToken = false;
    client.initialize(settings, nullptr);
    for (auto _ : state) {
        auto future = client.signInWithPassword(QStringLiteral("ada@example.com"), QStringLiteral("pw"));
        // Client and responder share this thread, so a blocking wait would never end: the
        // responder could not run. Without WaitForMoreEvents the call returns at once when idle,
        // so the loop spins and its CPU time counts too.
        while (!future.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (!future.result().ok())
            state.SkipWithError("sign-in failed");
    }
}
BENCHMARK(BM_SignInOverLoopback)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Must exist before the benchmarks run, since the loopback sign-in needs an application object
    // for its events and sockets.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
