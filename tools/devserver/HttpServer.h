#pragma once

#include "HttpConnection.h"
#include "HttpLimits.h"

#include <QHostAddress>
#include <QObject>

class QTcpServer;
class QTcpSocket;

namespace nuvrela::devserver {

// Accepts TCP connections and gives each one an HttpConnection that feeds
// parsed requests to a single handler, up to a cap on open connections.
class HttpServer : public QObject
{
    Q_OBJECT
public:
    explicit HttpServer(HttpConnection::Handler handler, QObject *parent = nullptr);
    HttpServer(HttpConnection::Handler handler, const HttpLimits &limits, QObject *parent = nullptr);

    bool listen(const QHostAddress &address, quint16 port);
    quint16 serverPort() const;
    QString errorString() const;

    const HttpLimits &limits() const { return m_limits; }
    int connectionCount() const { return m_connections; }
    // The most bytes one connection has held for a request not yet answered, since the last reset.
    qint64 peakBufferedBytes() const { return m_peakBuffered; }
    void resetPeakBufferedBytes() { m_peakBuffered = 0; }

private:
    void refuse(QTcpSocket *socket);

    QTcpServer *m_server;
    HttpConnection::Handler m_handler;
    HttpLimits m_limits;
    int m_connections = 0;
    qint64 m_peakBuffered = 0;
};

} // namespace nuvrela::devserver
