#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace nuvrela {

class ApiError;
class ApiResult;

// The assistant's side of the chat endpoint: the request body it sends, how a
// reply is read from the answer, and what the user is told when a request fails.
namespace AiChatProtocol {

// Path below the backend base URL.
inline constexpr char kChatPath[] = "/ai/chat";
inline constexpr char kFallbackReply[] = "Done!";

// The JSON object {"message", "provider", "model", "temperature", "stream"}
// in that key order; `message` is sent exactly as given.
QByteArray requestBody(const QString &message);

// The longest reply shown, in UTF-16 units; a longer one is cut and ends in
// "…". A bubble's layout cost grows with its text, and one reply must not be
// able to hold the window for seconds.
inline constexpr qsizetype kMaxReplyChars = 64 * 1024;

// "response" when present and not null, else "reply", else "Done!". A value
// that is not text is shown in its text form (numbers in shortest decimal
// form, objects and arrays as compact JSON). Only for a JSON object.
QString replyText(const QVariantMap &body);

// `text` cut to kMaxReplyChars (never inside a surrogate pair) with "…"
// after it, or unchanged when it fits.
QString bounded(const QString &text);

// What the conversation shows for one finished request.
struct Reply
{
    QString text;
    bool isError = false;
};
// A JSON object answer gives its reply; anything else the server sends (an
// HTML page, an array, text, no body) is a failure, not a reply.
Reply replyFor(const ApiResult &result);

// A sentence for the conversation saying that the service could not be
// reached and why, in words a user understands.
QString failureText(const ApiError &error);

} // namespace AiChatProtocol

} // namespace nuvrela
