#pragma once

#include <QByteArray>
#include <QString>

namespace nuvrela {

// A failure of the hosted authentication service or of reaching it. The text
// form carries the service's message, the HTTP status and the error code.
class AuthError
{
public:
    QString name; // AuthApiError, AuthRetryableFetchError, AuthUnknownError, ...
    QString message;
    int status = 0; // HTTP status; 0 when the service was not reached
    QString code;   // the service's error code, empty when it gave none

    // "AuthApiError(message: Invalid login credentials, statusCode: 400, code: invalid_credentials)"
    QString toString() const;

    // What a person is told: the service's own message when it gave one, a
    // plain sentence otherwise; a service that was not reached says so.
    QString plainMessage() const;

    // Network failures and 5xx answers are worth another attempt; 4xx are not.
    bool isRetryable() const { return name == QLatin1String("AuthRetryableFetchError"); }

    static AuthError fromHttp(int status, const QByteArray &body, bool newErrorFormat);
    static AuthError network(const QString &detail);
    static AuthError make(const QString &name, const QString &message, int status = 0, const QString &code = {});
};

} // namespace nuvrela
