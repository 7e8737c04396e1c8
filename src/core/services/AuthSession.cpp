/*
 * Builds a session from a fresh token response or from stored JSON, and writes it back as JSON.
 * Both ways parse the text and meet in fromObject(), which checks every field it uses before
 * filling the session, so a failure yields no session and a reason. They differ in expiry: a token
 * response must bring a lifetime, while stored text must bring the absolute time. toJson() writes
 * the kept object, with that time added where it was lacking, so the result can be read back.
 */
#include "AuthSession.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace nuvrela {

namespace {

std::optional<AuthSession> failWith(QString *error, const QString &why)
{
    // Callers that do not need the reason may pass null.
    if (error)
        *error = why;
    return std::nullopt;
}

bool nonEmptyString(const QJsonObject &json, QLatin1String key)
{
    // A missing key gives an undefined value, which is not a string and so fails like an empty
    // one.
    const QJsonValue value = json.value(key);
    return value.isString() && !value.toString().isEmpty();
}

// A finite number inside a range that no real expiry leaves; keeps a forged
// 1e300 from turning into undefined integer conversions later.
bool sensibleNumber(const QJsonValue &value)
{
    // A number written as a string, such as "3600", is refused.
    if (!value.isDouble())
        return false;
    const double number = value.toDouble();
    return std::isfinite(number) && number > -1e12 && number < 1e12;
}

} // namespace

bool AuthSession::looksLikeSession(const QJsonObject &json)
{
    // One key is enough and its value is not checked; fromObject() is stricter and needs both
    // tokens.
    return json.contains(QLatin1String("access_token")) || json.contains(QLatin1String("refresh_token"));
}

std::optional<AuthSession> AuthSession::fromTokenResponse(const QByteArray &body, qint64 nowSecs, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return failWith(error, QStringLiteral("the token response is not a JSON object"));
    return fromTokenResponse(document.object(), nowSecs, error);
}

std::optional<AuthSession> AuthSession::fromTokenResponse(const QJsonObject &json, qint64 nowSecs, QString *error)
{
    return fromObject(json, nowSecs, false, error);
}

std::optional<AuthSession> AuthSession::fromStoredJson(const QString &text, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return failWith(error, QStringLiteral("the stored session is not a JSON object"));
    // The time passed is 0 because it is never used: a stored session without expires_at is
    // rejected.
    return fromObject(document.object(), 0, true, error);
}

std::optional<AuthSession> AuthSession::fromObject(const QJsonObject &json, qint64 nowSecs, bool stored, QString *error)
{
    if (!nonEmptyString(json, QLatin1String("access_token")))
        return failWith(error, QStringLiteral("session without an access token"));
    if (!nonEmptyString(json, QLatin1String("refresh_token")))
        return failWith(error, QStringLiteral("session without a refresh token"));

    const QJsonValue tokenType = json.value(QLatin1String("token_type"));
    // A missing or null type is accepted and becomes "bearer" below.
    if (!tokenType.isUndefined() && !tokenType.isNull() && !tokenType.isString())
        return failWith(error, QStringLiteral("session field \"token_type\" has the wrong type"));

    const QJsonValue expiresIn = json.value(QLatin1String("expires_in"));
    const QJsonValue expiresAt = json.value(QLatin1String("expires_at"));
    const bool hasExpiresIn = !expiresIn.isUndefined() && !expiresIn.isNull();
    const bool hasExpiresAt = !expiresAt.isUndefined() && !expiresAt.isNull();
    if (hasExpiresIn && !sensibleNumber(expiresIn))
        return failWith(error, QStringLiteral("session field \"expires_in\" is not a number"));
    if (hasExpiresAt && !sensibleNumber(expiresAt))
        return failWith(error, QStringLiteral("session field \"expires_at\" is not a number"));
    // The relative lifetime alone is useless here, since the moment it was counted from is not
    // known.
    if (stored && !hasExpiresAt)
        return failWith(error, QStringLiteral("stored session without expires_at"));
    if (!stored && (!hasExpiresIn || expiresIn.toDouble() <= 0))
        return failWith(error, QStringLiteral("token response without a positive expires_in"));

    const QJsonValue userValue = json.value(QLatin1String("user"));
    if (!userValue.isObject())
        return failWith(error, QStringLiteral("session without a user"));
    QString userError;
    std::optional<AuthUser> user = AuthUser::fromJson(userValue.toObject(), &userError);
    if (!user)
        return failWith(error, userError);

    AuthSession session;
    // The whole object is kept, so fields this class does not read survive being stored and
    // loaded.
    session.m_json = json;
    session.m_accessToken = json.value(QLatin1String("access_token")).toString();
    session.m_refreshToken = json.value(QLatin1String("refresh_token")).toString();
    session.m_tokenType = tokenType.isString() ? tokenType.toString() : QStringLiteral("bearer");
    session.m_expiresIn = hasExpiresIn ? expiresIn.toDouble() : 0;
    // An expires_at in the answer takes precedence over the local clock. Otherwise a lifetime of
    // 59.5 received at 1000 is rounded up to 60 and gives 1060.
    session.m_expiresAt = hasExpiresAt ? static_cast<qint64>(expiresAt.toDouble())
                                       : nowSecs + static_cast<qint64>(std::ceil(session.m_expiresIn));
    // Written into the kept object as well, because fromStoredJson() refuses a session without it.
    if (!hasExpiresAt)
        session.m_json.insert(QLatin1String("expires_at"), session.m_expiresAt);
    session.m_user = std::move(*user);
    return session;
}

QString AuthSession::toJson() const
{
    return QString::fromUtf8(QJsonDocument(m_json).toJson(QJsonDocument::Compact));
}

} // namespace nuvrela
