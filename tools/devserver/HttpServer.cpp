/*
 * Listens for TCP clients and either wraps each accepted socket in an HttpConnection or turns it
 * away with a fixed 503. The connection count decides which: it rises when a connection object is
 * made and falls when that object is destroyed. All connections share one handler and one peak
 * counter.
 */
#include "HttpServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace nuvrela::devserver {

HttpServer::HttpServer(HttpConnection::Handler handler, QObject *parent)
    : HttpServer(std::move(handler), HttpLimits(), parent)
{}

HttpServer::HttpServer(HttpConnection::Handler handler, const HttpLimits &limits, QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_handler(std::move(handler))
    , m_limits(limits)
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // One newConnection signal can stand for several waiting sockets, so the queue is drained
        // until it returns null.
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            // With a cap of 128, the socket that arrives while 128 are open is refused. Refused
            // sockets are not counted.
            if (m_connections >= m_limits.maxConnections) {
                refuse(socket);
                continue;
            }
            ++m_connections;
            auto *connection = new HttpConnection(socket, m_handler, m_limits, &m_peakBuffered, this);
            connect(connection, &QObject::destroyed, this, [this] { --m_connections; });
        }
    });
}

void HttpServer::refuse(QTcpSocket *socket)
{
    // Taken and closed at once rather than left in the backlog, so the client learns why.
    socket->setParent(this);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Ends a client that does not take the answer in time. The socket is the timer's context
    // object, so the callback is dropped if the socket has been deleted before.
    QTimer::singleShot(m_limits.writeTimeoutMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    const QByteArray body = "Service Unavailable: too many connections\n";
    socket->write("HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\nRetry-After: 1\r\n"
                  "Content-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    // Closes only after the bytes written above have been sent; abort() here would discard them.
    socket->disconnectFromHost();
}

bool HttpServer::listen(const QHostAddress &address, quint16 port)
{
    return m_server->listen(address, port);
}

quint16 HttpServer::serverPort() const
{
    return m_server->serverPort();
}

QString HttpServer::errorString() const
{
    return m_server->errorString();
}

} // namespace nuvrela::devserver
