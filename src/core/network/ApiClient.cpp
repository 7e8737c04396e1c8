/*
 * Turns each POST into one future that finishes with either a decoded response or an error value.
 * Both public entry points lead to send(), which builds the headers and limits, hands the exchange
 * to GuardedRequest and sorts its outcome into success or an ApiError. Failures of a sent request
 * go through handleFailure(), which either reports them or, for a first 401, refreshes the token
 * and enters send() a second time with isRepeat set. The configuration error is fixed at
 * construction and checked before anything reaches the network.
 */
#include "ApiClient.h"

#include "AuthSessionSource.h"
#include "GuardedRequest.h"
#include "ServiceUrlPolicy.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPromise>

#include <memory>

namespace nuvrela {

namespace {

const QByteArray kAuthorization = QByteArrayLiteral("Authorization");

// Removes every spelling of the name before appending, so a caller's "authorization" cannot remain
// in the list beside the session's "Authorization".
void setHeader(ApiClient::Headers &headers, const QByteArray &name, const QByteArray &value)
{
    for (auto it = headers.begin(); it != headers.end();) {
        if (it->first.compare(name, Qt::CaseInsensitive) == 0)
            it = headers.erase(it);
        else
            ++it;
    }
    headers.append({name, value});
}

bool isJsonContentType(const QByteArray &contentType)
{
    // Parameters and letter case are dropped first: "Application/JSON; charset=utf-8" becomes
    // "application/json", and "application/problem+json" matches by its suffix. A missing header
    // still splits into one empty element, so constFirst() has something to read and the body
    // counts as text.
    const QByteArray mime = contentType.split(';').constFirst().trimmed().toLower();
    return mime == "application/json" || mime.endsWith("+json");
}

// Decodes a body the way callers expect it: JSON when the server says so,
// UTF-8 text otherwise. Returns false for a body that claims JSON but is not.
bool decodeBody(const QByteArray &contentType, const QByteArray &body, QVariant *out)
{
    if (!isJsonContentType(contentType)) {
        *out = QString::fromUtf8(body);
        return true;
    }
    // An empty body labelled as JSON, as a 204 may have, counts as decoded and yields a null
    // QVariant; the parser would report it as an error.
    if (body.trimmed().isEmpty()) {
        *out = QVariant();
        return true;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // The start of the unparsable body is kept as text, at most 4096 bytes, so the error's
    // response still shows what arrived.
    if (parseError.error != QJsonParseError::NoError) {
        *out = QString::fromUtf8(body.left(4096));
        return false;
    }
    *out =
        document.isObject() ? QVariant(document.object().toVariantMap()) : QVariant(document.array().toVariantList());
    return true;
}

} // namespace

ApiClient::ApiClient(const QUrl &baseUrl, AuthSessionSource *sessionSource, QObject *parent)
    : QObject(parent)
    , m_baseUrl(baseUrl)
    , m_configurationError(ServiceUrlPolicy::refusalReason(baseUrl))
    , m_sessionSource(sessionSource)
    , m_network(new QNetworkAccessManager(this))
{
    // A redirect would carry the bearer token to wherever it points; the
    // backend has no reason to redirect, so a 3xx is simply a failure.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

ApiClient::~ApiClient() = default;

// QJsonObject keeps its keys sorted, so the bytes sent follow that order and not the order of
// insertion.
QFuture<ApiResult> ApiClient::post(const QString &path, const QJsonObject &body, const Headers &headers,
                                   int idleTimeoutMs)
{
    return postJson(path, QJsonDocument(body).toJson(QJsonDocument::Compact), headers, idleTimeoutMs);
}

QFuture<ApiResult> ApiClient::postJson(const QString &path, const QByteArray &jsonBody, const Headers &headers,
                                       int idleTimeoutMs)
{
    // QPromise can only be moved while std::function needs a copyable callable, hence the shared
    // pointer. The completion may run before send() returns, as it does for a refused base URL;
    // the result is then already stored when future() is called.
    auto promise = std::make_shared<QPromise<ApiResult>>();
    promise->start();
    RequestOptions options{QByteArrayLiteral("POST"), path, jsonBody, headers, false, idleTimeoutMs};
    send(std::move(options), [promise](const ApiResult &result) {
        promise->addResult(result);
        promise->finish();
    });
    return promise->future();
}

QUrl ApiClient::urlFor(const QString &path) const
{
    QString base = m_baseUrl.toString(QUrl::FullyEncoded);
    if (base.endsWith(QLatin1Char('/')) && path.startsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + path, QUrl::TolerantMode);
}

void ApiClient::send(RequestOptions options, Completion done)
{
    // Completes synchronously and bypasses handleFailure(), so sessionHeld keeps its default of
    // false.
    if (!isConfigured()) {
        ApiError error;
        error.kind = ApiError::Kind::Configuration;
        error.message = m_configurationError;
        done(ApiResult{std::nullopt, error});
        return;
    }

    // Request step: the session's token always wins over a caller's value.
    Headers headers = options.headers;
    if (m_sessionSource) {
        if (const std::optional<QString> token = m_sessionSource->currentAccessToken())
            setHeader(headers, kAuthorization, "Bearer " + token->toUtf8());
    }

    QNetworkRequest request(urlFor(options.path));
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Accept", "application/json");
    // Applied after the two defaults because setRawHeader() replaces an earlier value: a caller's
    // own Content-Type or Accept takes effect.
    for (const auto &header : std::as_const(headers))
        request.setRawHeader(header.first, header.second);

    GuardedRequest::Limits limits;
    limits.connectTimeoutMs = m_connectTimeoutMs;
    // Zero or a negative value selects the client's setting; 120000 would allow this one request
    // two minutes of silence.
    limits.idleTimeoutMs = options.idleTimeoutMs > 0 ? options.idleTimeoutMs : m_idleTimeoutMs;
    limits.deadlineMs = m_deadlineMs;
    limits.maxResponseBytes = kMaxResponseBytes;
    // Copied out because the lambda below moves options within the same call, and the order in
    // which arguments are evaluated is not fixed; references into options could see emptied
    // values.
    const QByteArray method = options.method;
    const QByteArray body = options.body;
    // Passing this as the context keeps the callback, which captures a raw pointer to the client,
    // from running after the client is gone.
    GuardedRequest::send(
        m_network, request, method, body, limits, this,
        [this, limits, options = std::move(options), done = std::move(done)](const GuardedRequest::Outcome &outcome) {
            ApiError error;
            switch (outcome.failure) {
            case GuardedRequest::Failure::None:
                break;
            case GuardedRequest::Failure::ConnectTimeout:
                error.kind = ApiError::Kind::ConnectTimeout;
                error.message = QStringLiteral("no connection within %1 ms").arg(limits.connectTimeoutMs);
                break;
            case GuardedRequest::Failure::IdleTimeout:
                error.kind = ApiError::Kind::IdleTimeout;
                // Dividing as double keeps fractions: 75000 ms reads "75 s" and 1500 ms reads "1.5
                // s".
                error.message =
                    QStringLiteral("the server sent nothing for %1 s").arg(double(limits.idleTimeoutMs) / 1000.0);
                break;
            case GuardedRequest::Failure::Deadline:
                error.kind = ApiError::Kind::Deadline;
                error.message =
                    QStringLiteral("the answer took longer than %1 s").arg(double(limits.deadlineMs) / 1000.0);
                break;
            case GuardedRequest::Failure::TooLarge:
                error.kind = ApiError::Kind::BadResponse;
                error.message = QStringLiteral("response larger than %1 bytes").arg(limits.maxResponseBytes);
                break;
            case GuardedRequest::Failure::Aborted:
                error.kind = ApiError::Kind::Cancelled;
                // The text is empty when the guard itself was aborted; it is filled when the reply
                // ended as cancelled without the guard stopping it.
                error.message =
                    outcome.errorString.isEmpty() ? QStringLiteral("the request was cancelled") : outcome.errorString;
                break;
            case GuardedRequest::Failure::Network:
                error.kind = ApiError::Kind::Connection;
                error.message = outcome.errorString;
                break;
            }
            // No response is attached on this path, so statusCode() gives 0 and handleFailure()
            // cannot take it for a 401.
            if (!outcome.answered()) {
                handleFailure(options, error, done);
                return;
            }

            ApiResponse response;
            response.statusCode = outcome.status;
            response.headers = outcome.headers;
            const bool decoded = decodeBody(outcome.header("Content-Type"), outcome.body, &response.data);

            // The status is judged before the decoding result, so a 502 with malformed JSON is
            // reported as BadStatus, with the body's text still in the attached response. A 302
            // ends here too.
            if (response.statusCode < 200 || response.statusCode > 299) {
                error.kind = ApiError::Kind::BadStatus;
                error.message = QStringLiteral("the server answered %1").arg(response.statusCode);
                error.response = response;
                handleFailure(options, error, done);
                return;
            }
            if (!decoded) {
                error.kind = ApiError::Kind::BadResponse;
                error.message = QStringLiteral("the body is not valid JSON");
                error.response = response;
                handleFailure(options, error, done);
                return;
            }
            done(ApiResult{response, std::nullopt});
        });
}

void ApiClient::handleFailure(const RequestOptions &options, const ApiError &error, const Completion &done)
{
    // Whether the user is still signed in is read when the caller is told,
    // after any refresh: a refresh the service refused signs the user out.
    const auto fail = [this, error, done] {
        ApiError told = error;
        told.sessionHeld = m_sessionSource && m_sessionSource->currentAccessToken().has_value();
        done(ApiResult{std::nullopt, told});
    };
    // Only a 401 on a caller's own request earns a refresh; the repeat is
    // never refreshed again.
    if (!error.response || error.response->statusCode != 401 || options.isRepeat || !m_sessionSource) {
        fail();
        return;
    }
    // The continuation runs in the client's thread. It copies options, fail and done, since the
    // references passed in belong to the first request's callback, which does not outlive this
    // wait.
    m_sessionSource->refreshAccessToken().then(this, [this, options, fail, done](const std::optional<QString> &token) {
        if (!token) {
            fail();
            return;
        }
        RequestOptions repeat = options;
        // Ends the cycle: a 401 on the repeat reaches fail() in its own handleFailure() call. The
        // repeat gets fresh timers, so with a 180 s deadline both exchanges may take 360 s, plus
        // the refresh.
        repeat.isRepeat = true;
        // send() reads the session's token again and overwrites this one if a session is held;
        // this value counts only when the source reports none.
        setHeader(repeat.headers, kAuthorization, "Bearer " + token->toUtf8());
        send(std::move(repeat), [fail, done](const ApiResult &second) {
            // The caller sees the repeat's answer only when it succeeded;
            // otherwise the first 401 stands.
            if (second.ok())
                done(second);
            else
                fail();
        });
    });
}

} // namespace nuvrela
