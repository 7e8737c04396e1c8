/*
 * Renders an ApiError as a single line of text, adding the status and message only where they
 * exist.
 */
#include "ApiError.h"

namespace nuvrela {

// A 503 gives "ApiError(bad response status, status: 503, message: the server answered 503)"; a
// timeout has no response and so shows no status.
QString ApiError::toString() const
{
    QString kindName;
    // There is no default case: a kind added to the enum without a case here would print an empty
    // name.
    switch (kind) {
    case Kind::BadStatus:
        kindName = QStringLiteral("bad response status");
        break;
    case Kind::ConnectTimeout:
        kindName = QStringLiteral("connection timeout");
        break;
    case Kind::IdleTimeout:
        kindName = QStringLiteral("idle timeout");
        break;
    case Kind::Deadline:
        kindName = QStringLiteral("deadline exceeded");
        break;
    case Kind::Connection:
        kindName = QStringLiteral("connection error");
        break;
    case Kind::BadResponse:
        kindName = QStringLiteral("bad response");
        break;
    case Kind::Configuration:
        kindName = QStringLiteral("configuration error");
        break;
    case Kind::Cancelled:
        kindName = QStringLiteral("cancelled");
        break;
    }
    QString text = QStringLiteral("ApiError(") + kindName;
    if (response)
        text += QStringLiteral(", status: ") + QString::number(response->statusCode);
    if (!message.isEmpty())
        text += QStringLiteral(", message: ") + message;
    return text + QLatin1Char(')');
}

} // namespace nuvrela
