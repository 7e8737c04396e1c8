#pragma once

#include "AuthUser.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace nuvrela {

// A signed-in session of the hosted authentication service: access token,
// refresh token, expiry and user. Keeps the service's JSON object so that
// what is stored is what the service sent.
//
// Holds secrets: never print it, log it or write it anywhere but the session store.
class AuthSession
{
public:
    AuthSession() = default;

    // A token response from the service. It counts as a session only with an
    // access token, a refresh token, a positive expires_in and a user.
    // `nowSecs` fills expires_at when the service left it out.
    static std::optional<AuthSession> fromTokenResponse(const QJsonObject &json, qint64 nowSecs,
                                                        QString *error = nullptr);
    static std::optional<AuthSession> fromTokenResponse(const QByteArray &body, qint64 nowSecs,
                                                        QString *error = nullptr);

    // A session text written earlier by `toJson`. Needs access token, refresh
    // token, expires_at and user; expires_in may be fractional or missing.
    static std::optional<AuthSession> fromStoredJson(const QString &text, QString *error = nullptr);

    // True when the body is a token response rather than a bare user record.
    static bool looksLikeSession(const QJsonObject &json);

    QString toJson() const;

    QString accessToken() const { return m_accessToken; }
    QString refreshToken() const { return m_refreshToken; }
    QString tokenType() const { return m_tokenType; }
    qint64 expiresAt() const { return m_expiresAt; }
    double expiresIn() const { return m_expiresIn; }
    const AuthUser &user() const { return m_user; }

    // Seconds left before the access token expires (negative once it has).
    qint64 secondsLeft(qint64 nowSecs) const { return m_expiresAt - nowSecs; }

private:
    static std::optional<AuthSession> fromObject(const QJsonObject &json, qint64 nowSecs, bool stored, QString *error);

    QJsonObject m_json;
    QString m_accessToken;
    QString m_refreshToken;
    QString m_tokenType;
    qint64 m_expiresAt = 0;
    double m_expiresIn = 0;
    AuthUser m_user;
};

} // namespace nuvrela
