#pragma once

#include "ApiError.h"
#include "AuthStore.h"
#include "DevServerOptions.h"
#include "HttpRequest.h"
#include "HttpResponse.h"
#include "JwtCodec.h"

#include <QJsonArray>
#include <QJsonObject>
#include <optional>

namespace nuvrela::devserver {

// The /auth/v1 routes: accounts, password and OAuth sign-in, refresh-token
// rotation, sign-out and the gateway's API-key check, in the hosted service's wire format.
class AuthService
{
public:
    // Who a verified access token belongs to.
    struct Caller
    {
        AuthStore::User user;
        QString sessionId;
        QJsonObject claims;
    };

    AuthService(AuthStore &store, QByteArray secret, const DevServerOptions &options, QString issuer);

    // subPath is the path below /auth/v1, e.g. "/token".
    HttpResponse handle(const HttpRequest &request, const QString &subPath);

    // Checks an "Authorization: Bearer" access token, its session and its user.
    std::optional<Caller> authenticate(const HttpRequest &request, ApiError *error) const;

    QString anonKey() const { return m_anonKey; }
    bool isValidApiKey(const QByteArray &key) const;

private:
    HttpResponse signUp(const QJsonObject &body);
    HttpResponse token(const HttpRequest &request, const QJsonObject &body);
    HttpResponse passwordGrant(const QJsonObject &body);
    HttpResponse refreshGrant(const QJsonObject &body);
    HttpResponse pkceGrant(const QJsonObject &body);
    HttpResponse logout(const HttpRequest &request);
    HttpResponse user(const HttpRequest &request);
    HttpResponse authorize(const HttpRequest &request, bool newFormat);
    HttpResponse consentSubmitted(const HttpRequest &request);
    HttpResponse settings() const;

    // Creates a session with its first refresh token and answers with the token response.
    std::optional<QJsonObject> startSession(AuthStore::User &user, const QString &method, const QString &provider,
                                            ApiError *error);
    QJsonObject tokenResponse(const AuthStore::User &user, const AuthStore::Session &session,
                              const QString &refreshToken) const;
    std::optional<QString> issueRefreshToken(const AuthStore::Session &session, const QString &parentDigest);
    QJsonObject userJson(const AuthStore::User &user) const;
    std::optional<AuthStore::User> findOrCreateOAuthUser(const QString &provider, const QString &email,
                                                         ApiError *error);
    HttpResponse completeOAuth(AuthStore::FlowState state, const QString &email);
    // True for an account that signs in with a password: the consent page never opens it.
    bool hasPasswordIdentity(const AuthStore::User &user) const;
    QString sanitizedRedirect(const QString &requested) const;
    HttpResponse oauthErrorRedirect(const QString &redirectTo, const QString &error, const QString &description) const;

    AuthStore &m_store;
    QByteArray m_secret;
    JwtCodec m_jwt;
    const DevServerOptions &m_options;
    QString m_issuer;
    QString m_anonKey;
    // Checked against when the e-mail is unknown, so a miss costs what a wrong password costs.
    QByteArray m_dummyPasswordHash;
    bool m_newFormat = false;
};

} // namespace nuvrela::devserver
