/*
 * Passes account calls on to the hosted client and adds a second step to signing up. After the
 * client has accepted a sign-up and returned a user, the same details are posted to the backend,
 * and only then does the caller's future finish, with the client's response. The other calls
 * return the client's future unchanged.
 */
#include "AuthRepository.h"

#include "ApiClient.h"
#include "SupabaseAuthClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPromise>

#include <memory>

namespace nuvrela {

namespace {

QByteArray jsonString(const QString &text)
{
    // Let Qt do the escaping, then drop the array brackets around it.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // For the text a"b this turns ["a\"b"] into "a\"b", quotes included, so callers add none of
    // their own.
    return array.mid(1, array.size() - 2);
}

} // namespace

AuthRepository::AuthRepository(SupabaseAuthClient *client, ApiClient *api, const QString &redirectHost, QObject *parent)
    : QObject(parent)
    , m_client(client)
    , m_api(api)
    , m_redirectHost(redirectHost)
{}

QFuture<AuthResponse> AuthRepository::signIn(const QString &email, const QString &password)
{
    return m_client->signInWithPassword(email, password);
}

QFuture<AuthResponse> AuthRepository::signUp(const QString &email, const QString &password, const QString &displayName)
{
    // Held by the continuations, since the answer comes after this function has returned.
    auto promise = std::make_shared<QPromise<AuthResponse>>();
    promise->start();
    const QJsonObject metadata{{QStringLiteral("display_name"), displayName}};
    m_client->signUp(email, password, metadata)
        .then(this, [this, promise, email, password, displayName](const AuthResponse &response) {
            // Keeps its own copy of the client's response, because it may run much later, from the
            // backend call's continuation. Both ways out use it, so the caller gets the same
            // result whether the backend call succeeded, failed or was not made.
            const auto finish = [promise, response] {
                promise->addResult(response);
                promise->finish();
            };
            // With an error, no user or no backend client there is nothing to post, and the future
            // finishes at once.
            if (!response.ok() || !response.user || !m_api) {
                finish();
                return;
            }
            // Without a session the header still goes out, as "Bearer null"; the
            // backend decides what that means.
            const QByteArray token =
                response.session ? response.session->accessToken().toUtf8() : QByteArrayLiteral("null");
            // The sign-up waits for this call and ignores its failure, so a silent
            // backend is given up on sooner than the client's general idle time-out.
            m_api
                ->postJson(QStringLiteral("/auth/signup"), signUpBookkeepingBody(email, password, displayName),
                           {{QByteArrayLiteral("Authorization"), "Bearer " + token},
                            {QByteArrayLiteral("apikey"), m_client->settings().anonKey.toUtf8()}},
                           kBookkeepingIdleTimeoutMs)
                .then(this, [finish](const ApiResult &) { finish(); });
        });
    return promise->future();
}

QFuture<AuthResponse> AuthRepository::signOut()
{
    return m_client->signOut();
}

QFuture<AuthResponse> AuthRepository::getGoogleOAuthUrl()
{
    return m_client->getOAuthSignInUrl(QStringLiteral("google"), googleRedirectUrl(m_redirectHost));
}

QUrl AuthRepository::googleRedirectUrl(const QString &host)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    // An empty host means loopback; port and path are fixed.
    url.setHost(host.isEmpty() ? QStringLiteral("127.0.0.1") : host);
    url.setPort(3000);
    url.setPath(QStringLiteral("/auth/callback"));
    return url;
}

QByteArray AuthRepository::signUpBookkeepingBody(const QString &email, const QString &password,
                                                 const QString &displayName)
{
    // Put together by hand to keep this key order; a QJsonObject would sort the keys and write
    // display_name first. The values go through jsonString, so quotes and backslashes in them
    // cannot break the object.
    return "{\"email\":" + jsonString(email) + ",\"password\":" + jsonString(password) +
           ",\"display_name\":" + jsonString(displayName) + '}';
}

} // namespace nuvrela
