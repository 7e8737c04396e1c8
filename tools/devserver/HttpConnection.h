#pragma once

#include "HttpRequest.h"
#include "HttpResponse.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QTcpSocket;

namespace nuvrela {

// One client connection: parses HTTP/1.1 requests off the socket (keep-alive,
// chunked bodies, a hard body limit) and writes the answers back in order.
class HttpConnection : public QObject
{
    Q_OBJECT
public:
    using Responder = std::function<void(HttpResponse)>;
    using Handler = std::function<void(const HttpRequest &, Responder)>;

    HttpConnection(QTcpSocket *socket, Handler handler, qint64 maxBodyBytes, QObject *parent = nullptr);

private:
    enum class State { Head, Body, ChunkSize, ChunkData, ChunkTrailer, Busy, Closing };

    void processBuffer();
    bool parseHead(const QByteArray &head);
    void dispatch();
    void respond(quint64 generation, HttpResponse response);
    void writeResponse(HttpResponse response, bool close);
    void failAndClose(int status);

    QPointer<QTcpSocket> m_socket;
    Handler m_handler;
    qint64 m_maxBodyBytes;
    QByteArray m_buffer;
    State m_state = State::Head;
    HttpRequest m_request;
    qint64 m_remaining = 0;
    bool m_keepAlive = true;
    bool m_processing = false;
    quint64 m_generation = 0;
};

} // namespace nuvrela
