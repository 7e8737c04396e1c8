#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkRequest;
class QTimer;

namespace nuvrela {

// One HTTP request that cannot hang or flood its caller: it fails when no
// connection stands within the connect time-out, when the server stays silent
// longer than the idle time-out once connected, when the whole exchange passes
// its deadline, or when the reply grows beyond its size cap; the caller can
// abort it at any time. The caller is told exactly once, whatever happened.
//
// Both of the browser's network clients send through it, each with the
// limits that suit its service.
class GuardedRequest : public QObject
{
    Q_OBJECT

public:
    struct Limits
    {
        // Until the first sign that the connection stands (body sent, TLS up,
        // headers or bytes arriving). A request without a body shows no such
        // sign before its answer; it waits the longer of this and the idle time-out.
        int connectTimeoutMs = 15000;
        // Once connected, the longest silence; every sign of progress restarts it.
        int idleTimeoutMs = 30000;
        // However steadily the reply trickles in, it ends after this long; 0: no deadline.
        int deadlineMs = 0;
        // Announced or received body bytes beyond this end the request.
        qint64 maxResponseBytes = 1024 * 1024;
    };

    enum class Failure {
        None,
        ConnectTimeout,
        IdleTimeout,
        Deadline,
        TooLarge,
        Aborted,
        // No HTTP answer: refused, reset, name not found, TLS failure...
        Network,
    };

    struct Outcome
    {
        Failure failure = Failure::None;
        // The transport's own words for a Network failure.
        QString errorString;
        // The HTTP answer when there was one (failure None).
        int status = 0;
        QList<QNetworkReply::RawHeaderPair> headers;
        QByteArray body;

        bool answered() const { return failure == Failure::None; }
        QByteArray header(const QByteArray &name) const;
    };
    using Done = std::function<void(const Outcome &)>;

    // Sends `request` with `method` and `body` through `network`. `done` runs
    // once, on the network's thread, unless `context` is gone by then. The
    // returned request belongs to `network` and deletes itself after `done`;
    // keep it in a QPointer to abort it.
    static GuardedRequest *send(QNetworkAccessManager *network, const QNetworkRequest &request,
                                const QByteArray &method, const QByteArray &body, const Limits &limits,
                                QObject *context, Done done);

    // Ends the request now; the caller is told Failure::Aborted. Nothing
    // happens once the request has finished.
    void abort();

    const Limits &limits() const { return m_limits; }

private:
    GuardedRequest(QNetworkReply *reply, bool hasBody, const Limits &limits, QObject *context, Done done,
                   QObject *parent);

    void connectionStands();
    void stop(Failure reason);
    void checkSize();
    void finish();

    QNetworkReply *m_reply;
    Limits m_limits;
    QPointer<QObject> m_context;
    bool m_hasContext;
    Done m_done;
    QTimer *m_connectTimer;
    QTimer *m_idleTimer;
    QTimer *m_deadlineTimer;
    bool m_connected = false;
    bool m_finished = false;
    Failure m_stoppedFor = Failure::None;
};

} // namespace nuvrela
