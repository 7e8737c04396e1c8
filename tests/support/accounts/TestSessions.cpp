/*
 * Builds compact JSON texts for user, session and error answers. sessionObject() embeds the result
 * of userObject(), and both tokenResponse() and storedSession() serialise it, so a session
 * received from a server and one read from storage carry the same fields. The tokens are inserted
 * exactly as the caller gives them.
 */
#include "TestSessions.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace nuvrela::test {

namespace {

// Only the id and email vary; the other fields are fixed.
QJsonObject userObject(const QString &id, const QString &email)
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("aud"), QStringLiteral("authenticated")},
        {QStringLiteral("role"), QStringLiteral("authenticated")},
        {QStringLiteral("email"), email},
        {QStringLiteral("app_metadata"), QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")}}},
        {QStringLiteral("user_metadata"), QJsonObject{{QStringLiteral("display_name"), QStringLiteral("Ada")}}},
        {QStringLiteral("identities"), QJsonArray{QJsonObject{{QStringLiteral("provider"), QStringLiteral("email")}}}}};
}

// expires_at is absolute and taken from the clock at the call: at second 1000, an expiresIn of
// 3600 gives 4600, and a negative one gives a session that has already expired.
QJsonObject sessionObject(const QString &accessToken, const QString &refreshToken, qint64 expiresIn,
                          const QString &email)
{
    return QJsonObject{
        {QStringLiteral("access_token"), accessToken},
        {QStringLiteral("token_type"), QStringLiteral("bearer")},
        {QStringLiteral("expires_in"), expiresIn},
        {QStringLiteral("expires_at"), QDateTime::currentSecsSinceEpoch() + expiresIn},
        {QStringLiteral("refresh_token"), refreshToken},
        {QStringLiteral("user"), userObject(QStringLiteral("0b6f3c1e-5d2a-4a7e-9a51-3c2f0d9e7b11"), email)}};
}

} // namespace

QByteArray TestSessions::user(const QString &id, const QString &email)
{
    return QJsonDocument(userObject(id, email)).toJson(QJsonDocument::Compact);
}

QByteArray TestSessions::tokenResponse(const QString &accessToken, const QString &refreshToken, int expiresIn,
                                       const QString &email)
{
    return QJsonDocument(sessionObject(accessToken, refreshToken, expiresIn, email)).toJson(QJsonDocument::Compact);
}

// Returns a QString where tokenResponse() returns bytes, and always uses the default email.
QString TestSessions::storedSession(const QString &accessToken, const QString &refreshToken, qint64 expiresIn)
{
    return QString::fromUtf8(
        QJsonDocument(sessionObject(accessToken, refreshToken, expiresIn, QStringLiteral("ada@example.com")))
            .toJson(QJsonDocument::Compact));
}

QByteArray TestSessions::error(const QByteArray &code, const QByteArray &message)
{
    // The parts are joined as they are, so both arguments must be text that needs no JSON
    // escaping.
    return "{\"code\":\"" + code + "\",\"message\":\"" + message + "\"}";
}

} // namespace nuvrela::test
