#pragma once

#include "HttpLimits.h"
#include "HttpRequest.h"
#include "HttpResponse.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QTcpSocket;

namespace nuvrela::devserver {

// One client connection: parses HTTP/1.1 requests off the socket (keep-alive,
// chunked bodies) within the given limits and writes the answers back in order.
// A request that breaks a limit or the framing rules is answered and the
// connection closed, since what follows it cannot be trusted to start a request.
class HttpConnection : public QObject
{
    Q_OBJECT
public:
    using Responder = std::function<void(HttpResponse)>;
    using Handler = std::function<void(const HttpRequest &, Responder)>;

    // peakBuffered, when given, is raised to the most bytes this connection holds for one request.
    HttpConnection(QTcpSocket *socket, Handler handler, const HttpLimits &limits, qint64 *peakBuffered = nullptr,
                   QObject *parent = nullptr);

private:
    enum class State { Head, Body, ChunkSize, ChunkData, ChunkTrailer, Busy, Closing };
    // What the read timer is waiting for.
    enum class Wait { Nothing, NextRequest, Head, Body, Linger };

    void pump();
    bool mayRead() const;
    void processBuffer();
    bool parseHead(const QByteArray &head);
    void dispatch();
    void respond(quint64 generation, HttpResponse response);
    void writeResponse(HttpResponse response, bool close);
    void failAndClose(int status);
    void closeNow();
    void finishClosing();
    void noteBuffered();
    void updateReadTimer();
    void readTimedOut();
    void watchWrites();

    QPointer<QTcpSocket> m_socket;
    Handler m_handler;
    HttpLimits m_limits;
    qint64 *m_peakBuffered;
    QByteArray m_buffer;
    State m_state = State::Head;
    Wait m_wait = Wait::Nothing;
    HttpRequest m_request;
    qint64 m_remaining = 0;
    qsizetype m_trailerBytes = 0;
    int m_trailerLines = 0;
    bool m_keepAlive = true;
    bool m_processing = false;
    quint64 m_generation = 0;
    QTimer m_readTimer;
    QTimer m_writeTimer;
};

} // namespace nuvrela::devserver
