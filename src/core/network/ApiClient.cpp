#include "ApiClient.h"

#include "AuthSessionSource.h"
#include "ServiceUrlPolicy.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QTimer>

#include <memory>

namespace nuvrela {

namespace {

const QByteArray kAuthorization = QByteArrayLiteral("Authorization");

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
    if (body.trimmed().isEmpty()) {
        *out = QVariant();
        return true;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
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

QFuture<ApiResult> ApiClient::post(const QString &path, const QJsonObject &body, const Headers &headers,
                                   int idleTimeoutMs)
{
    return postJson(path, QJsonDocument(body).toJson(QJsonDocument::Compact), headers, idleTimeoutMs);
}

QFuture<ApiResult> ApiClient::postJson(const QString &path, const QByteArray &jsonBody, const Headers &headers,
                                       int idleTimeoutMs)
{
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
    for (const auto &header : std::as_const(headers))
        request.setRawHeader(header.first, header.second);

    QNetworkReply *reply = m_network->sendCustomRequest(request, options.method, options.body);

    struct Watch
    {
        bool connected = false;
        bool timedOut = false;
        bool idleTimedOut = false;
        bool pastDeadline = false;
        bool tooLarge = false;
    };
    auto watch = std::make_shared<Watch>();
    const int idleTimeoutMs = options.idleTimeoutMs > 0 ? options.idleTimeoutMs : m_idleTimeoutMs;

    // Qt has no connect-only time-out: the timer stops at the first sign that
    // the connection stands. From then on the idle timer runs instead, restarted
    // by every sign of progress, so a slow but living answer is never cut off
    // while a server that accepted and went silent cannot hang the call.
    auto *connectTimer = new QTimer(reply);
    connectTimer->setSingleShot(true);
    auto *idleTimer = new QTimer(reply);
    idleTimer->setSingleShot(true);
    idleTimer->setInterval(idleTimeoutMs);
    const auto connectedNow = [watch, connectTimer, idleTimer] {
        watch->connected = true;
        connectTimer->stop();
        idleTimer->start();
    };
    connect(reply, &QNetworkReply::requestSent, connectTimer, connectedNow);
    connect(reply, &QNetworkReply::encrypted, connectTimer, connectedNow);
    connect(reply, &QNetworkReply::metaDataChanged, connectTimer, connectedNow);
    connect(reply, &QNetworkReply::uploadProgress, connectTimer, [connectedNow](qint64 sent, qint64) {
        if (sent > 0)
            connectedNow();
    });
    connect(connectTimer, &QTimer::timeout, reply, [watch, reply] {
        if (!watch->connected) {
            watch->timedOut = true;
            reply->abort();
        }
    });
    connectTimer->start(m_connectTimeoutMs);
    connect(reply, &QNetworkReply::downloadProgress, idleTimer, [connectedNow] { connectedNow(); });
    connect(idleTimer, &QTimer::timeout, reply, [watch, reply] {
        watch->idleTimedOut = true;
        reply->abort();
    });

    // The idle timer is restarted by every byte, so a reply that drips
    // forever would never end without a limit on the whole.
    auto *deadlineTimer = new QTimer(reply);
    deadlineTimer->setSingleShot(true);
    connect(deadlineTimer, &QTimer::timeout, reply, [watch, reply] {
        watch->pastDeadline = true;
        reply->abort();
    });
    deadlineTimer->start(m_deadlineMs);

    const auto checkSize = [watch, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (reply->bytesAvailable() > kMaxResponseBytes ||
            (length.isValid() && length.toLongLong() > kMaxResponseBytes)) {
            watch->tooLarge = true;
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::readyRead, reply, [connectedNow, checkSize] {
        connectedNow();
        checkSize();
    });

    connect(reply, &QNetworkReply::finished, this,
            [this, reply, watch, idleTimeoutMs, options = std::move(options), done = std::move(done)]() {
                reply->deleteLater();
                const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);

                ApiError error;
                if (watch->timedOut) {
                    error.kind = ApiError::Kind::ConnectTimeout;
                    error.message = QStringLiteral("no connection within %1 ms").arg(m_connectTimeoutMs);
                    handleFailure(options, error, done);
                    return;
                }
                if (watch->idleTimedOut) {
                    error.kind = ApiError::Kind::IdleTimeout;
                    error.message =
                        QStringLiteral("the server sent nothing for %1 s").arg(double(idleTimeoutMs) / 1000.0);
                    handleFailure(options, error, done);
                    return;
                }
                if (watch->pastDeadline) {
                    error.kind = ApiError::Kind::Deadline;
                    error.message =
                        QStringLiteral("the answer took longer than %1 s").arg(double(m_deadlineMs) / 1000.0);
                    handleFailure(options, error, done);
                    return;
                }
                if (watch->tooLarge) {
                    error.kind = ApiError::Kind::BadResponse;
                    error.message = QStringLiteral("response larger than %1 bytes").arg(kMaxResponseBytes);
                    handleFailure(options, error, done);
                    return;
                }
                if (!statusAttribute.isValid()) {
                    error.kind = reply->error() == QNetworkReply::OperationCanceledError ? ApiError::Kind::Cancelled
                                                                                         : ApiError::Kind::Connection;
                    error.message = reply->errorString();
                    handleFailure(options, error, done);
                    return;
                }

                ApiResponse response;
                response.statusCode = statusAttribute.toInt();
                response.headers = reply->rawHeaderPairs();
                const QByteArray body = reply->readAll();
                const bool decoded = decodeBody(reply->rawHeader("Content-Type"), body, &response.data);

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
    m_sessionSource->refreshAccessToken().then(this, [this, options, fail, done](const std::optional<QString> &token) {
        if (!token) {
            fail();
            return;
        }
        RequestOptions repeat = options;
        repeat.isRepeat = true;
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
