#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace nuvrela {

class ApiError;

// The assistant's side of the chat endpoint: the request body it sends, how a
// reply is read from the answer, and what the user is told when a request fails.
namespace AiChatProtocol {

// Path below the backend base URL.
inline constexpr char kChatPath[] = "/ai/chat";
inline constexpr char kFallbackReply[] = "Done!";

// The JSON object {"message", "provider", "model", "temperature", "stream"}
// in that key order; `message` is sent exactly as given.
QByteArray requestBody(const QString &message);

// "response" when present and not null, else "reply", else "Done!". A value
// that is not text is shown in its text form (numbers in shortest decimal
// form, objects and arrays as compact JSON).
QString replyText(const QVariant &body);

// A sentence for the conversation saying that the service could not be
// reached and why, in words a user understands.
QString failureText(const ApiError &error);

} // namespace AiChatProtocol

} // namespace nuvrela
