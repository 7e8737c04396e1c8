#pragma once

#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace nuvrela::test {

// A loopback server that accepts every connection, reads what arrives and never
// answers: a backend that hangs after the connection stands.
class MuteServer : public QObject
{
    Q_OBJECT
public:
    explicit MuteServer(QObject *parent = nullptr);

    bool start();
    quint16 port() const { return m_server.serverPort(); }
    // Bytes received over all connections, to tell that a request did arrive.
    qint64 bytesReceived() const { return m_received; }

private:
    QTcpServer m_server;
    qint64 m_received = 0;
};

} // namespace nuvrela::test
