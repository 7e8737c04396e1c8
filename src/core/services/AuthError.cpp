/*
 * Sorts failures of the authentication service into named errors and words them for logs and
 * people. fromHttp() looks at the status first and then at the JSON body, while network() covers
 * requests that got no answer. The name chosen there steers the rest: isRetryable() compares it,
 * and plainMessage() picks its sentence by it.
 */
#include "AuthError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace nuvrela {

namespace {

// Error texts reach message bars; a hostile or broken server must not be
// able to fill the screen.
constexpr qsizetype kMaxMessageLength = 300;

QString clipped(const QString &text)
{
    // A text of 350 characters becomes its first 300 plus the ellipsis.
    return text.size() > kMaxMessageLength ? text.left(kMaxMessageLength) + QStringLiteral("…") : text;
}

} // namespace

QString AuthError::toString() const
{
    return name + QStringLiteral("(message: ") + message + QStringLiteral(", statusCode: ") +
           (status > 0 ? QString::number(status) : QStringLiteral("null")) + QStringLiteral(", code: ") +
           (code.isEmpty() ? QStringLiteral("null") : code) + QLatin1Char(')');
}

QString AuthError::plainMessage() const
{
    // Both retryable cases come before the message is looked at, so the raw network detail is not
    // shown to the user. Status 0 tells an unreached service from one that answered with a server
    // error.
    if (isRetryable() && status == 0)
        return QStringLiteral("The authentication server could not be reached. Check the connection and try again.");
    if (isRetryable())
        return QStringLiteral("The authentication server is unavailable right now. Try again in a moment.");
    if (name == QLatin1String("AuthSessionMissingError"))
        return QStringLiteral("Your session has ended. Sign in again.");
    const QString text = message.trimmed();
    if (text.isEmpty())
        return status > 0 ? QStringLiteral("The authentication server refused the request (HTTP %1).").arg(status)
                          : QStringLiteral("Signing in failed. Try again.");
    return text;
}

AuthError AuthError::make(const QString &name, const QString &message, int status, const QString &code)
{
    AuthError error;
    error.name = name;
    error.message = message;
    error.status = status;
    error.code = code;
    return error;
}

AuthError AuthError::network(const QString &detail)
{
    return make(QStringLiteral("AuthRetryableFetchError"), clipped(detail), 0);
}

AuthError AuthError::fromHttp(int status, const QByteArray &body, bool newErrorFormat)
{
    // Decided before the body is parsed, so an answer that is not JSON still counts as retryable.
    // Statuses outside both ranges, such as 505, go on to the body.
    if ((status >= 500 && status <= 504) || (status >= 520 && status <= 530))
        return make(QStringLiteral("AuthRetryableFetchError"),
                    QStringLiteral("The authentication service is unavailable"), status);

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return make(QStringLiteral("AuthUnknownError"),
                    QStringLiteral("Unexpected answer from the authentication service"), status);

    const QJsonObject json = document.object();
    QString code;
    // A `code` that is not a string is passed over: {"code": 400, "error_code": "x"} gives "x" in
    // either format.
    if (newErrorFormat && json.value(QLatin1String("code")).isString())
        code = json.value(QLatin1String("code")).toString();
    else if (json.value(QLatin1String("error_code")).isString())
        code = json.value(QLatin1String("error_code")).toString();

    QString message;
    // The first key that holds a string wins. For {"error": "invalid_grant", "error_description":
    // "Bad code"} the message is "Bad code", as the description is tried before the bare error.
    for (const char *key : {"msg", "message", "error_description", "error"}) {
        const QJsonValue value = json.value(QLatin1String(key));
        if (value.isString()) {
            message = value.toString();
            break;
        }
    }
    if (message.isEmpty())
        message = QStringLiteral("Unexpected answer from the authentication service");
    message = clipped(message);
    code = clipped(code);

    // The `weak_password` object is enough without a code; both forms end up with the same name
    // and code.
    if (code == QLatin1String("weak_password") || json.value(QLatin1String("weak_password")).isObject())
        return make(QStringLiteral("AuthWeakPasswordError"), message, status, QStringLiteral("weak_password"));
    // This name makes plainMessage() ask the user to sign in again instead of showing the
    // service's text.
    if (code == QLatin1String("session_not_found"))
        return make(QStringLiteral("AuthSessionMissingError"), QStringLiteral("Auth session missing!"), status, code);
    return make(QStringLiteral("AuthApiError"), message, status, code);
}

} // namespace nuvrela
