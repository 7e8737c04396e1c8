/*
 * Renders auth API errors as JSON responses in one of two body shapes. with() adds extra fields
 * and returns the same object, so calls chain up to toResponse().
 */
#include "ApiError.h"

#include <QUuid>

namespace nuvrela::devserver {

ApiError::ApiError(int status, QString code, QString message)
    : status(status)
    , code(std::move(code))
    , message(std::move(message))
{}

ApiError &ApiError::with(const QString &key, const QJsonValue &value)
{
    extra.insert(key, value);
    return *this;
}

HttpResponse ApiError::toResponse(bool newFormat) const
{
    // Extras go in first, so a standard key inserted later replaces an extra of the same name.
    QJsonObject body = extra;
    if (newFormat) {
        body.insert(QStringLiteral("code"), code);
        body.insert(QStringLiteral("message"), message);
    } else {
        // In the older shape "code" holds the numeric status and the text code moves to
        // "error_code".
        body.insert(QStringLiteral("code"), status);
        body.insert(QStringLiteral("error_code"), code);
        body.insert(QStringLiteral("msg"), message);
        if (status >= 500)
            body.insert(QStringLiteral("error_id"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    }
    HttpResponse response = HttpResponse::json(status, body);
    response.setHeader("x-sb-error-code", code.toUtf8());
    if (newFormat)
        response.setHeader("X-Supabase-Api-Version", "2024-01-01");
    return response;
}

} // namespace nuvrela::devserver
