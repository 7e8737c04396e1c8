/*
 * Checks the service's user object once, on the way in, and keeps it whole, so that the accessors
 * can read optional fields out of the stored JSON without further checks.
 */
#include "AuthUser.h"

#include <QJsonArray>

namespace nuvrela {

namespace {

bool fail(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

// Missing and null both pass, because the service may leave a field unset; a number in "email"
// fails with: user field "email" has the wrong type.
bool optionalOfType(const QJsonObject &json, QLatin1String key, QJsonValue::Type type, QString *error)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull() || value.type() == type)
        return true;
    return fail(error, QStringLiteral("user field \"%1\" has the wrong type").arg(key));
}

} // namespace

std::optional<AuthUser> AuthUser::fromJson(const QJsonObject &json, QString *error)
{
    const QJsonValue id = json.value(QLatin1String("id"));
    if (!id.isString() || id.toString().isEmpty()) {
        fail(error, QStringLiteral("user without an id"));
        return std::nullopt;
    }
    if (!optionalOfType(json, QLatin1String("email"), QJsonValue::String, error) ||
        !optionalOfType(json, QLatin1String("user_metadata"), QJsonValue::Object, error) ||
        !optionalOfType(json, QLatin1String("app_metadata"), QJsonValue::Object, error) ||
        !optionalOfType(json, QLatin1String("identities"), QJsonValue::Array, error))
        return std::nullopt;

    // Built after every check has passed, so a caller never gets a half-filled user. A null email
    // becomes an empty string here, while m_json still holds the null.
    AuthUser user;
    user.m_id = id.toString();
    user.m_email = json.value(QLatin1String("email")).toString();
    user.m_json = json;
    return user;
}

QString AuthUser::displayName() const
{
    return m_json.value(QLatin1String("user_metadata")).toObject().value(QLatin1String("display_name")).toString();
}

QJsonArray AuthUser::identities() const
{
    return m_json.value(QLatin1String("identities")).toArray();
}

} // namespace nuvrela
