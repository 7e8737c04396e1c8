/*
 * Serves pages, downloads and password-protected pages over loopback HTTP from tables keyed by
 * path. Each socket's bytes are gathered until a request head is complete, then handle() counts
 * the request, emits requested() and looks the path up: downloads first, then the password check,
 * then pages, with a 404 for the rest. Connections stay open between requests, except after a
 * dropped download.
 */
#include "PageServer.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>

namespace nuvrela::test {

PageServer::PageServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is drained until it
        // returns null.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { handle(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

bool PageServer::listen()
{
    // Port 0 lets the system pick a free port, so url() is only useful after this call.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl PageServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void PageServer::setPage(const QString &path, const QByteArray &body, const QByteArray &contentType)
{
    m_pages.insert(path, body);
    m_types.insert(path, contentType);
}

void PageServer::setDownload(const QString &path, const QString &fileName, const QByteArray &body, int pieces,
                             int pauseMs)
{
    // At least one piece, because sendDownload() divides by this number.
    m_downloads.insert(path, {fileName, body, std::max(1, pieces), pauseMs});
}

void PageServer::setDroppedDownload(const QString &path, const QString &fileName, const QByteArray &body,
                                    qint64 announcedSize)
{
    m_downloads.insert(path, {fileName, body, 1, 0, announcedSize});
}

void PageServer::sendDownload(QTcpSocket *socket, const Download &download)
{
    QByteArray head = QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n");
    head += "Content-Disposition: attachment; filename=\"" + download.fileName.toUtf8() + "\"\r\n";
    head += "Cache-Control: no-store\r\n";
    head += "Content-Length: " +
            QByteArray::number(download.announcedSize > 0 ? download.announcedSize : download.body.size()) + "\r\n\r\n";
    socket->write(head);
    // A positive announced size marks a dropped download: the whole body is written, then the
    // connection is aborted. The 200 ms pause gives the body time to go out, since abort()
    // discards unsent data.
    if (download.announcedSize > 0) {
        socket->write(download.body);
        QPointer<QTcpSocket> guarded(socket);
        QTimer::singleShot(200, socket, [guarded] {
            if (guarded)
                guarded->abort();
        });
        return;
    }
    // Rounded up so that the pieces cover the whole body: 10 bytes in 3 pieces give (10 + 2) / 3 =
    // 4, sent as 4, 4 and 2.
    const qsizetype piece = (download.body.size() + download.pieces - 1) / download.pieces;
    QPointer<QTcpSocket> guarded(socket);
    for (int i = 0; i < download.pieces; ++i) {
        const QByteArray part = download.body.mid(i * piece, piece);
        // Timers all start now, so piece i is due at i times the pause: 0, 50 and 100 ms for a
        // pause of 50. With the socket as context, they are dropped when it is deleted.
        QTimer::singleShot(i * download.pauseMs, socket, [guarded, part] {
            if (guarded)
                guarded->write(part);
        });
    }
}

void PageServer::setProtectedPage(const QString &path, const QByteArray &body, const QString &realm,
                                  const QString &user, const QString &password)
{
    setPage(path, body);
    // Stores the complete header value expected from the client, so the check in handle() is a
    // plain comparison.
    m_protected.insert(path, {realm, "Basic " + (user + u':' + password).toUtf8().toBase64()});
}

int PageServer::totalRequests() const
{
    // Includes requests answered with 401 or 404, as handle() counts before it looks the path up.
    int total = 0;
    for (int count : m_counts)
        total += count;
    return total;
}

void PageServer::handle(QTcpSocket *socket)
{
    // A request may arrive split over several reads, so the unfinished rest is kept on the socket
    // as a property.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    // Requests carry no body here; one request ends at the blank line.
    while (true) {
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            break;
        const QByteArray head = buffer.left(end);
        // The 4 bytes are the blank line's "\r\n\r\n". What remains may already hold the next
        // request, hence the loop.
        buffer.remove(0, end + 4);
        const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
        // The query is left out: "GET /a?x=1 HTTP/1.1" is counted and looked up as "/a".
        const QString path = requestLine.size() >= 2 ? QUrl(QString::fromLatin1(requestLine.at(1))).path() : QString();
        m_counts[path] += 1;
        // Emitted before the lookup, so a directly connected slot can still change what this
        // request gets.
        Q_EMIT requested(path);
        if (m_downloads.contains(path)) {
            sendDownload(socket, m_downloads.value(path));
            continue;
        }
        if (const auto guard = m_protected.constFind(path); guard != m_protected.constEnd()) {
            QByteArray authorization;
            const QList<QByteArray> lines = head.split('\n');
            for (const QByteArray &line : lines) {
                // Header names are matched in any letter case. Trimming also removes the "\r" left
                // by splitting at "\n".
                if (line.toLower().startsWith("authorization:"))
                    authorization = line.mid(line.indexOf(':') + 1).trimmed();
            }
            // Without the header the value is empty and never matches, so the first request draws
            // the 401 challenge.
            if (authorization != guard->second) {
                const QByteArray body = QByteArrayLiteral("<!doctype html><title>Denied</title>denied");
                QByteArray response = QByteArrayLiteral("HTTP/1.1 401 Unauthorized\r\n");
                response += "WWW-Authenticate: Basic realm=\"" + guard->first.toUtf8() + "\"\r\n";
                response += "Content-Type: text/html\r\nCache-Control: no-store\r\n";
                response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
                socket->write(response);
                continue;
            }
        }
        const bool found = m_pages.contains(path);
        const QByteArray body = found ? m_pages.value(path) : QByteArrayLiteral("not found");
        QByteArray response =
            found ? QByteArrayLiteral("HTTP/1.1 200 OK\r\n") : QByteArrayLiteral("HTTP/1.1 404 Not Found\r\n");
        response += "Content-Type: " + (found ? m_types.value(path) : QByteArrayLiteral("text/plain")) + "\r\n";
        response += "Cache-Control: no-store\r\n";
        response += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
        response += body;
        socket->write(response);
    }
    // Keeps an incomplete request for the next readyRead, or clears the property when all was
    // consumed.
    socket->setProperty("buffer", buffer);
}

} // namespace nuvrela::test
