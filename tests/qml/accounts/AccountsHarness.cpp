/*
 * Runs a scripted HTTP server and points the given client at it. The handler installed in start()
 * looks at the current mode for each request, so the answerWith... methods take effect on later
 * requests without a restart. The counting, clearing and last-request methods read the server's
 * own record, so they need start() to have created it.
 */
#include "AccountsHarness.h"

#include "ScriptedHttpServer.h"
#include "SupabaseAuthClient.h"
#include "TestSessions.h"

#include <QJsonDocument>
#include <QTest>

namespace nuvrela::test {

namespace {
ScriptedHttpServer::Response versioned(int status, const QByteArray &body, int delayMs)
{
    ScriptedHttpServer::Response response =
        ScriptedHttpServer::json(status, body, {{"X-Supabase-Api-Version", "2024-01-01"}});
    response.delayMs = delayMs;
    return response;
}
} // namespace

AccountsHarness::AccountsHarness(SupabaseAuthClient *client, QObject *parent)
    : QObject(parent)
    , m_client(client)
{}

AccountsHarness::~AccountsHarness() = default;

bool AccountsHarness::start()
{
    if (m_started)
        return true;
    m_server = std::make_unique<ScriptedHttpServer>();
    if (!m_server->start())
        return false;
    // The handler captures this, which is fine because the harness owns the server.
    m_server->setHandler([this](const ScriptedHttpServer::Request &request) {
        const QString email = request.json().value(QStringLiteral("email")).toString();
        const bool token = request.path() == "/auth/v1/token";
        const bool signup = request.path() == "/auth/v1/signup";
        // Other paths get a 404 at once, whatever mode and delay are set.
        if (!token && !signup)
            return versioned(404, TestSessions::error("not_found", "no route"), 0);
        switch (m_mode) {
        case Mode::Error:
            return versioned(m_status, TestSessions::error(m_code.toUtf8(), m_message.toUtf8()), m_delayMs);
        case Mode::UserOnly:
            return versioned(200, TestSessions::user(QStringLiteral("7d1c0e9a-0000-4000-8000-000000000001"), email),
                             m_delayMs);
        case Mode::Session:
            break;
        }
        return versioned(200,
                         TestSessions::tokenResponse(QStringLiteral("access-1"), QStringLiteral("refresh-1"), 3600,
                                                     email.isEmpty() ? QStringLiteral("ada@example.com") : email),
                         m_delayMs);
    });
    SupabaseSettings settings;
    settings.url = m_server->url();
    settings.anonKey = QStringLiteral("anon-key-for-tests");
    // A background refresh would post to the token path too and be counted by signInCount().
    settings.autoRefreshToken = false;
    QFuture<void> ready = m_client->initialize(settings, nullptr);
    // Waits with events being processed, up to ten seconds. On a timeout m_started stays false, so
    // the next start() replaces the server and tries again.
    m_started = QTest::qWaitFor([&] { return ready.isFinished(); }, 10000);
    return m_started;
}

void AccountsHarness::answerWithSession(int delayMs)
{
    m_mode = Mode::Session;
    m_delayMs = delayMs;
}

void AccountsHarness::answerWithError(int status, const QString &code, const QString &message, int delayMs)
{
    m_mode = Mode::Error;
    m_status = status;
    m_code = code;
    m_message = message;
    m_delayMs = delayMs;
}

void AccountsHarness::answerWithUserOnly()
{
    m_mode = Mode::UserOnly;
    // Clears a delay left by an earlier answer, since this method takes none of its own.
    m_delayMs = 0;
}

void AccountsHarness::clearRequests()
{
    m_server->clearRequests();
}

int AccountsHarness::signInCount() const
{
    // Counts by path alone, whatever grant was asked for.
    return m_server->countTo("/auth/v1/token");
}

int AccountsHarness::signUpCount() const
{
    return m_server->countTo("/auth/v1/signup");
}

QVariantMap AccountsHarness::lastSignIn() const
{
    const auto requests = m_server->requestsTo("/auth/v1/token");
    return requests.isEmpty() ? QVariantMap() : requests.constLast().json().toVariantMap();
}

QVariantMap AccountsHarness::lastSignUp() const
{
    const auto requests = m_server->requestsTo("/auth/v1/signup");
    return requests.isEmpty() ? QVariantMap() : requests.constLast().json().toVariantMap();
}

void AccountsHarness::signOut()
{
    QFuture<AuthResponse> done = m_client->signOut();
    QTest::qWaitFor([&] { return done.isFinished(); }, 10000);
}

} // namespace nuvrela::test
