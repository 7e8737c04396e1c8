#include "GuardedRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTimer>

namespace nuvrela {

QByteArray GuardedRequest::Outcome::header(const QByteArray &name) const
{
    for (const auto &pair : headers) {
        if (pair.first.compare(name, Qt::CaseInsensitive) == 0)
            return pair.second;
    }
    return {};
}

GuardedRequest *GuardedRequest::send(QNetworkAccessManager *network, const QNetworkRequest &request,
                                     const QByteArray &method, const QByteArray &body, const Limits &limits,
                                     QObject *context, Done done)
{
    QNetworkReply *reply = network->sendCustomRequest(request, method, body);
    return new GuardedRequest(reply, !body.isEmpty(), limits, context, std::move(done), network);
}

GuardedRequest::GuardedRequest(QNetworkReply *reply, bool hasBody, const Limits &limits, QObject *context, Done done,
                               QObject *parent)
    : QObject(parent)
    , m_reply(reply)
    , m_limits(limits)
    , m_context(context)
    , m_hasContext(context != nullptr)
    , m_done(std::move(done))
    , m_connectTimer(new QTimer(this))
    , m_idleTimer(new QTimer(this))
    , m_deadlineTimer(new QTimer(this))
{
    // The reply lives exactly as long as this guard, so an abandoned guard
    // cannot leave a connection running.
    m_reply->setParent(this);

    // Qt has no connect-only time-out: the connect timer stops at the first
    // sign that the connection stands. From then on the idle timer runs
    // instead, restarted by every sign of progress, so a slow but living
    // answer is never cut off while a server that accepted and went silent
    // cannot hang the call.
    m_connectTimer->setSingleShot(true);
    m_idleTimer->setSingleShot(true);
    m_deadlineTimer->setSingleShot(true);
    connect(m_connectTimer, &QTimer::timeout, this, [this] {
        if (!m_connected)
            stop(Failure::ConnectTimeout);
    });
    connect(m_idleTimer, &QTimer::timeout, this, [this] { stop(Failure::IdleTimeout); });
    connect(m_deadlineTimer, &QTimer::timeout, this, [this] { stop(Failure::Deadline); });

    connect(m_reply, &QNetworkReply::requestSent, this, &GuardedRequest::connectionStands);
    connect(m_reply, &QNetworkReply::encrypted, this, &GuardedRequest::connectionStands);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        connectionStands();
        checkSize();
    });
    connect(m_reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
        if (sent > 0)
            connectionStands();
    });
    connect(m_reply, &QNetworkReply::downloadProgress, this, &GuardedRequest::connectionStands);
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        connectionStands();
        checkSize();
    });
    connect(m_reply, &QNetworkReply::finished, this, &GuardedRequest::finish);

    if (!hasBody) {
        // Without a body Qt gives no sign of the connection before the answer
        // itself, so connecting and waiting cannot be told apart: the request
        // waits for its answer as long as the longer of both limits.
        m_connected = true;
        m_idleTimer->start(qMax(m_limits.connectTimeoutMs, m_limits.idleTimeoutMs));
    } else {
        m_connectTimer->start(m_limits.connectTimeoutMs);
    }
    if (m_limits.deadlineMs > 0)
        m_deadlineTimer->start(m_limits.deadlineMs);
}

void GuardedRequest::abort()
{
    stop(Failure::Aborted);
}

void GuardedRequest::connectionStands()
{
    if (m_finished || m_stoppedFor != Failure::None)
        return;
    m_connected = true;
    m_connectTimer->stop();
    m_idleTimer->start(m_limits.idleTimeoutMs);
}

void GuardedRequest::checkSize()
{
    const QVariant announced = m_reply->header(QNetworkRequest::ContentLengthHeader);
    if (m_reply->bytesAvailable() > m_limits.maxResponseBytes ||
        (announced.isValid() && announced.toLongLong() > m_limits.maxResponseBytes))
        stop(Failure::TooLarge);
}

void GuardedRequest::stop(Failure reason)
{
    if (m_finished || m_stoppedFor != Failure::None)
        return;
    m_stoppedFor = reason;
    m_connectTimer->stop();
    m_idleTimer->stop();
    m_deadlineTimer->stop();
    // Emits finished at once, which tells the caller.
    m_reply->abort();
}

void GuardedRequest::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    m_connectTimer->stop();
    m_idleTimer->stop();
    m_deadlineTimer->stop();

    Outcome outcome;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (m_stoppedFor != Failure::None) {
        outcome.failure = m_stoppedFor;
    } else if (!status.isValid()) {
        outcome.failure =
            m_reply->error() == QNetworkReply::OperationCanceledError ? Failure::Aborted : Failure::Network;
        outcome.errorString = m_reply->errorString();
    } else {
        outcome.status = status.toInt();
        outcome.headers = m_reply->rawHeaderPairs();
        outcome.body = m_reply->readAll();
    }

    Done done = std::move(m_done);
    m_done = nullptr;
    deleteLater();
    if (done && (!m_hasContext || m_context))
        done(outcome);
}

} // namespace nuvrela
