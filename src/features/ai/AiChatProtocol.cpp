/*
 * Builds the request body from a prompt and turns the outcome of a request into the text the user
 * sees. The answer side meets in replyFor: a failed result goes to failureText, an answer that
 * holds no map is made into a BadResponse error and goes the same way, and a map passes through
 * replyText and then bounded. Nothing here keeps state, so the functions can be called in any
 * order.
 */
#include "AiChatProtocol.h"

#include "ApiError.h"
#include "ApiResult.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLocale>

namespace nuvrela::AiChatProtocol {

namespace {

QByteArray jsonString(const QString &text)
{
    // A one-element array is the shortest document QJsonDocument can write a
    // bare string in; the brackets come off again.
    QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // For the text a"b the array is ["a\"b"], 8 bytes long; the 6 bytes from index 1 are the
    // quoted and escaped string, ready to be spliced into requestBody's text.
    return array.mid(1, array.size() - 2);
}

bool isPresent(const QVariant &value)
{
    // A JSON null becomes a valid variant that is null, so isValid() alone would let it pass. An
    // empty string counts as present: an empty "response" gives an empty reply and "reply" is not
    // consulted.
    return value.isValid() && !value.isNull();
}

QString textForm(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float:
        // Writes the fewest digits that read back as the same double: 0.1 stays 0.1 instead of
        // 0.10000000000000001.
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QMetaType::QVariantMap:
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    case QMetaType::QVariantList:
        return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
    default:
        return value.toString();
    }
}

} // namespace

QByteArray requestBody(const QString &message)
{
    // QJsonObject sorts its keys; the backend contract names this order.
    return QByteArrayLiteral("{\"message\":") + jsonString(message) +
           QByteArrayLiteral(",\"provider\":\"openai\",\"model\":\"gpt-4o\",\"temperature\":0.7,\"stream\":false}");
}

QString replyText(const QVariantMap &map)
{
    const QVariant response = map.value(QStringLiteral("response"));
    if (isPresent(response))
        return textForm(response);
    const QVariant reply = map.value(QStringLiteral("reply"));
    if (isPresent(reply))
        return textForm(reply);
    return QString::fromLatin1(kFallbackReply);
}

QString bounded(const QString &text)
{
    if (text.size() <= kMaxReplyChars)
        return text;
    qsizetype cut = kMaxReplyChars;
    // The text is longer than the limit here, so the index is valid. With a limit of 65536, a high
    // surrogate at index 65535 has its partner at 65536, just past the cut; keeping it would leave
    // half a character, so 65535 units are kept. The ellipsis comes on top, which makes an
    // ordinary cut 65537 units long.
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

Reply replyFor(const ApiResult &result)
{
    if (!result.ok())
        return {failureText(result.error.value_or(ApiError())), true};
    // Guards the toMap() below, which would make an empty map of a list or a text and so show the
    // fallback reply as if the request had worked. An empty map does pass and gives that fallback.
    if (result.response->data.typeId() != QMetaType::QVariantMap) {
        ApiError notAnObject;
        notAnObject.kind = ApiError::Kind::BadResponse;
        notAnObject.message = QStringLiteral("the answer is not a JSON object");
        return {failureText(notAnObject), true};
    }
    return {bounded(replyText(result.response->data.toMap())), false};
}

QString failureText(const ApiError &error)
{
    QString reason;
    // Holds for each case that does not replace it. A case that empties it drops the closing
    // sentence: a 503 ends in "the server answered 503. Please try again.", while a 403 ends at
    // the full stop after its reason.
    QString advice = QStringLiteral("Please try again.");
    switch (error.kind) {
    case ApiError::Kind::BadStatus: {
        const int status = error.statusCode();
        // Has to come before the plain 401 test, which takes the 401s that are left, those without
        // a held session.
        if (status == 401 && error.sessionHeld) {
            reason = QStringLiteral("the server did not accept your session (it answered 401)");
            advice = QStringLiteral("Please try again; if it keeps happening, sign out and in again.");
        } else if (status == 401) {
            reason = QStringLiteral("you are signed out");
            advice = QStringLiteral("Please sign in again.");
        } else if (status == 403) {
            reason = QStringLiteral("your account is not allowed to use it (the server answered 403)");
            advice = QString();
        } else if (status == 429) {
            reason = QStringLiteral("too many requests (the server answered 429)");
            advice = QStringLiteral("Please wait a moment and try again.");
        } else {
            reason = QStringLiteral("the server answered %1").arg(status);
        }
        break;
    }
    case ApiError::Kind::ConnectTimeout:
        reason = QStringLiteral("the connection timed out");
        advice = QStringLiteral("Check your connection and try again.");
        break;
    case ApiError::Kind::IdleTimeout:
        reason = QStringLiteral("the server stopped answering (%1)").arg(error.message);
        break;
    case ApiError::Kind::Deadline:
        reason = QStringLiteral("the answer did not end in time (%1)").arg(error.message);
        break;
    case ApiError::Kind::Connection:
        reason = QStringLiteral("there is no connection to the server");
        advice = QStringLiteral("Check your connection and try again.");
        break;
    case ApiError::Kind::BadResponse:
        reason = error.message.isEmpty()
                     ? QStringLiteral("the server's answer could not be read")
                     : QStringLiteral("the server's answer could not be read (%1)").arg(error.message);
        break;
    case ApiError::Kind::Configuration:
        reason = QStringLiteral("the AI service address is not allowed (%1)").arg(error.message);
        advice = QString();
        break;
    case ApiError::Kind::Cancelled:
        reason = QStringLiteral("the request was cancelled");
        break;
    }
    QString text = QStringLiteral("Couldn't reach Nuvrel AI: ") + reason + QLatin1Char('.');
    if (!advice.isEmpty())
        text += QLatin1Char(' ') + advice;
    return text;
}

} // namespace nuvrela::AiChatProtocol
