#pragma once

#include "ApiResult.h"

#include <QByteArray>
#include <QFuture>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;

namespace nuvrela {

class AuthSessionSource;

// The one gateway to the browser's own backend API. Sends JSON requests below
// the configured base URL, puts the current session's bearer token on every
// request, and on a 401 renews the session and repeats the request once.
//
// Runs on the thread that owns it (the UI thread); nothing blocks.
class ApiClient : public QObject
{
    Q_OBJECT

public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    static constexpr int kConnectTimeoutMs = 15000;
    // Once connected, the longest the server may stay silent. The chat endpoint may
    // wait a minute on its language model before it answers, so this is longer.
    static constexpr int kIdleTimeoutMs = 75000;
    static constexpr qint64 kMaxResponseBytes = 8 * 1024 * 1024;
    // However steadily an answer trickles in, a request ends after this long.
    static constexpr int kDeadlineMs = 180000;

    // `sessionSource` must outlive this client. A base URL that is neither
    // HTTPS nor plain HTTP to a loopback host is refused: every request then
    // fails at once with a configuration error.
    ApiClient(const QUrl &baseUrl, AuthSessionSource *sessionSource, QObject *parent = nullptr);
    ~ApiClient() override;

    QUrl baseUrl() const { return m_baseUrl; }
    bool isConfigured() const { return m_configurationError.isEmpty(); }
    QString configurationError() const { return m_configurationError; }

    // POSTs `body` as JSON to the base URL followed by `path` ("/ai/chat").
    // The future always finishes with a result; failures are values, not exceptions.
    // idleTimeoutMs, when above 0, replaces the client's idle time-out for this request.
    QFuture<ApiResult> post(const QString &path, const QJsonObject &body, const Headers &headers = {},
                            int idleTimeoutMs = 0);
    // The same with a body the caller serialised itself, for callers that need
    // a fixed key order.
    QFuture<ApiResult> postJson(const QString &path, const QByteArray &jsonBody, const Headers &headers = {},
                                int idleTimeoutMs = 0);

    // Only tests shorten these; the product keeps 15, 75 and 180 seconds.
    void setConnectTimeout(int milliseconds) { m_connectTimeoutMs = milliseconds; }
    void setIdleTimeout(int milliseconds) { m_idleTimeoutMs = milliseconds; }
    void setDeadline(int milliseconds) { m_deadlineMs = milliseconds; }

private:
    struct RequestOptions
    {
        QByteArray method;
        QString path;
        QByteArray body;
        Headers headers;
        bool isRepeat = false;
        int idleTimeoutMs = 0;
    };
    using Completion = std::function<void(const ApiResult &)>;

    void send(RequestOptions options, Completion done);
    void handleFailure(const RequestOptions &options, const ApiError &error, const Completion &done);
    QUrl urlFor(const QString &path) const;

    QUrl m_baseUrl;
    QString m_configurationError;
    AuthSessionSource *m_sessionSource;
    QNetworkAccessManager *m_network;
    int m_connectTimeoutMs = kConnectTimeoutMs;
    int m_idleTimeoutMs = kIdleTimeoutMs;
    int m_deadlineMs = kDeadlineMs;
};

} // namespace nuvrela
