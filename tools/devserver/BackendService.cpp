/*
 * Turns requests into JSON answers handed to a responder callback. The router picks a handler by
 * path; the sign-up handler returns its response directly, while chat takes the responder along
 * because its answer may only arrive when a network reply finishes. Whether chat stays local is
 * settled once, at construction, by whether a network manager is created. Both handlers check
 * credentials before they parse the body, and failures share one shape, an object with "error" and
 * "message".
 */
#include "BackendService.h"

#include "AuthService.h"
#include "AuthStore.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace nuvrela::devserver {

namespace {

// Sixty seconds without any transferred bytes, not a cap on the total time: Qt restarts the count
// as data moves. When it expires the reply finishes with an error, which the client sees as a 502.
constexpr int kUpstreamTimeoutMs = 60000;

HttpResponse errorJson(int status, const QString &error, const QString &message)
{
    return HttpResponse::json(status,
                              QJsonObject{{QStringLiteral("error"), error}, {QStringLiteral("message"), message}});
}

// Accepts only a JSON object at the top level. An empty body or a valid array such as [1] gives
// nullopt, while {} gives an empty object and leaves missing fields to the caller.
std::optional<QJsonObject> parseObject(const QByteArray &body)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

// The store and auth service are kept as references, so both must outlive this object.
BackendService::BackendService(AuthStore &store, const AuthService &auth, QUrl llmUrl, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_auth(auth)
    , m_llmUrl(std::move(llmUrl))
{
    // A null m_network is the switch that chat tests for local replies. An invalid URL therefore
    // behaves like an empty one instead of failing at startup. The manager is a child of this
    // object and is destroyed with it.
    if (m_llmUrl.isValid() && !m_llmUrl.isEmpty())
        m_network = new QNetworkAccessManager(this);
}

QString BackendService::localReply(const QString &message)
{
    return QStringLiteral("Local assistant: you said \"") + message + QStringLiteral("\"");
}

// Paths are compared exactly, so "/ai/chat/" with a trailing slash ends in the 404. The responder
// may be called before this returns or, for a forwarded chat, later from the event loop.
void BackendService::handle(const HttpRequest &request, const QString &subPath,
                            const HttpConnection::Responder &respond)
{
    // Tested ahead of routing so that no handler parses the body of a request flagged as too
    // large; an unknown path also gets 413 in that case.
    if (request.problem == HttpRequest::Problem::BodyTooLarge) {
        respond(errorJson(413, QStringLiteral("request_entity_too_large"), QStringLiteral("Request body too large")));
        return;
    }
    const bool post = request.method == "POST";
    if (subPath == QStringLiteral("/auth/signup")) {
        respond(post ? signupRecord(request)
                     : errorJson(405, QStringLiteral("method_not_allowed"), QStringLiteral("Use POST")));
        return;
    }
    if (subPath == QStringLiteral("/ai/chat")) {
        if (post)
            chat(request, respond);
        else
            respond(errorJson(405, QStringLiteral("method_not_allowed"), QStringLiteral("Use POST")));
        return;
    }
    respond(errorJson(404, QStringLiteral("not_found"), QStringLiteral("No such endpoint")));
}

HttpResponse BackendService::signupRecord(const HttpRequest &request)
{
    // Only the browser itself records sign-ups. A page cannot send the key
    // header without a preflight, which this route never grants, and a page
    // that posts a form or plain text anyway carries its origin.
    if (!request.header("origin").isEmpty())
        return errorJson(403, QStringLiteral("cross_origin_refused"),
                         QStringLiteral("Sign-up bookkeeping does not take requests from web pages"));
    const QByteArray key = request.header("apikey");
    if (key.isEmpty() || !m_auth.isValidApiKey(key))
        return errorJson(401, QStringLiteral("unauthorized"), QStringLiteral("A valid `apikey` header is required"));
    const std::optional<QJsonObject> body = parseObject(request.body);
    if (!body)
        return errorJson(400, QStringLiteral("bad_json"), QStringLiteral("The body must be a JSON object"));
    const QJsonValue emailValue = body->value(QStringLiteral("email"));
    const QJsonValue nameValue = body->value(QStringLiteral("display_name"));
    const QString email = emailValue.toString().trimmed().toLower();
    if (!emailValue.isString() || !email.contains(QLatin1Char('@')))
        return errorJson(400, QStringLiteral("validation_failed"),
                         QStringLiteral("\"email\" must be an e-mail address"));
    // The name is optional: a missing or null value is recorded as empty text. Other types are
    // refused because toString() would silently turn a number such as 5 into an empty name.
    if (!nameValue.isUndefined() && !nameValue.isNull() && !nameValue.isString())
        return errorJson(400, QStringLiteral("validation_failed"), QStringLiteral("\"display_name\" must be text"));
    // The password the client includes is deliberately never read into storage.
    const QString receivedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    // The timestamp is taken once, so the stored value and the one returned to the client are
    // identical.
    if (!m_store.insertSignupRecord(email, nameValue.toString(), receivedAt))
        return errorJson(500, QStringLiteral("unexpected_failure"), QStringLiteral("Could not record the sign-up"));
    return HttpResponse::json(201, QJsonObject{{QStringLiteral("status"), QStringLiteral("recorded")},
                                               {QStringLiteral("email"), email},
                                               {QStringLiteral("display_name"), nameValue.toString()},
                                               {QStringLiteral("received_at"), receivedAt}});
}

// Needs an access token, unlike the sign-up route, which takes an API key. Broken JSON from an
// unauthenticated caller thus yields 401, not 400.
void BackendService::chat(const HttpRequest &request, const HttpConnection::Responder &respond)
{
    ApiError authError;
    if (!m_auth.authenticate(request, &authError)) {
        respond(errorJson(401, QStringLiteral("unauthorized"),
                          QStringLiteral("A valid access token is required: ") + authError.message));
        return;
    }
    const std::optional<QJsonObject> body = parseObject(request.body);
    if (!body) {
        respond(errorJson(400, QStringLiteral("bad_json"), QStringLiteral("The body must be a JSON object")));
        return;
    }
    const QJsonValue message = body->value(QStringLiteral("message"));
    if (!message.isString()) {
        respond(errorJson(400, QStringLiteral("validation_failed"), QStringLiteral("\"message\" must be text")));
        return;
    }
    // The default replaces a missing or non-string value, so 42 becomes "gpt-4o", but an empty
    // string is kept as sent. The temperature below works alike: the text "0.2" is not a number
    // and falls back to 0.7.
    const QString model = body->value(QStringLiteral("model")).toString(QStringLiteral("gpt-4o"));
    if (!m_network) {
        respond(HttpResponse::json(200, QJsonObject{{QStringLiteral("response"), localReply(message.toString())},
                                                    {QStringLiteral("model"), model},
                                                    {QStringLiteral("provider"), QStringLiteral("local")}}));
        return;
    }
    forwardChat(message.toString(), model, body->value(QStringLiteral("temperature")).toDouble(0.7), respond);
}

// Requires a non-null m_network, which chat has checked before calling.
void BackendService::forwardChat(const QString &message, const QString &requestedModel, double temperature,
                                 const HttpConnection::Responder &respond)
{
    // Read on each call, and when set it wins over the client's choice. With the override "m1" and
    // a request for "gpt-4o", both the upstream payload and the final answer say "m1".
    const QString modelOverride = qEnvironmentVariable("NUVRELA_DEV_LLM_MODEL");
    const QString model = modelOverride.isEmpty() ? requestedModel : modelOverride;
    QNetworkRequest upstream(m_llmUrl);
    upstream.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    upstream.setTransferTimeout(kUpstreamTimeoutMs);
    const QByteArray apiKey = qgetenv("NUVRELA_DEV_LLM_API_KEY");
    if (!apiKey.isEmpty())
        upstream.setRawHeader("Authorization", "Bearer " + apiKey);
    // Carries just the one user message, with no earlier turns. Streaming is turned off because
    // the handler below parses the body once, as a single JSON document.
    const QJsonObject payload{
        {QStringLiteral("model"), model},
        {QStringLiteral("messages"), QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                                            {QStringLiteral("content"), message}}}},
        {QStringLiteral("temperature"), temperature},
        {QStringLiteral("stream"), false}};
    QNetworkReply *reply = m_network->post(upstream, QJsonDocument(payload).toJson(QJsonDocument::Compact));
    // The responder is captured by value, since the caller's reference may be gone when the reply
    // finishes. Passing this as context drops the connection if the service is destroyed first.
    // The reply must be released here, or finished replies would pile up under the manager.
    connect(reply, &QNetworkReply::finished, this, [reply, respond, model] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        // With no HTTP answer at all, as on a refused connection, the status attribute is unset
        // and converts to 0, so the message uses Qt's error text; an upstream 503 is reported by
        // its number.
        if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
            respond(errorJson(502, QStringLiteral("upstream_failed"),
                              QStringLiteral("The language model endpoint failed: ") +
                                  (status ? QString::number(status) : reply->errorString())));
            return;
        }
        // No step needs its own check, because Qt's JSON accessors return empty or undefined
        // values on a mismatch. For {"choices":[]}, at(0) is undefined, the lookups after it stay
        // undefined, and the string test below answers 502.
        const QJsonValue content = QJsonDocument::fromJson(body)
                                       .object()
                                       .value(QStringLiteral("choices"))
                                       .toArray()
                                       .at(0)
                                       .toObject()
                                       .value(QStringLiteral("message"))
                                       .toObject()
                                       .value(QStringLiteral("content"));
        if (!content.isString()) {
            respond(errorJson(502, QStringLiteral("upstream_failed"),
                              QStringLiteral("The language model endpoint answered without a message")));
            return;
        }
        respond(HttpResponse::json(200, QJsonObject{{QStringLiteral("response"), content.toString()},
                                                    {QStringLiteral("model"), model},
                                                    {QStringLiteral("provider"), QStringLiteral("forwarded")}}));
    });
}

} // namespace nuvrela::devserver
