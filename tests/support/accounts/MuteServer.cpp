/*
 * Takes over each pending connection and drains its bytes into one running total, writing nothing
 * back.
 */
#include "MuteServer.h"

namespace nuvrela::test {

MuteServer::MuteServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { m_received += socket->readAll().size(); });
        }
    });
}

bool MuteServer::start()
{
    // Port 0 picks a free port, which port() reports.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

} // namespace nuvrela::test
