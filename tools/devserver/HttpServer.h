#pragma once

#include "HttpConnection.h"

#include <QHostAddress>
#include <QObject>

class QTcpServer;

namespace nuvrela {

// Accepts TCP connections and gives each one an HttpConnection that feeds
// parsed requests to a single handler.
class HttpServer : public QObject
{
    Q_OBJECT
public:
    explicit HttpServer(HttpConnection::Handler handler, QObject *parent = nullptr);

    bool listen(const QHostAddress &address, quint16 port);
    quint16 serverPort() const;
    QString errorString() const;

    static constexpr qint64 kMaxBodyBytes = 1024 * 1024;

private:
    QTcpServer *m_server;
    HttpConnection::Handler m_handler;
};

} // namespace nuvrela
