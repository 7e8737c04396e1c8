/*
 * Collects a connection's bytes until a whole request is there, records it, passes it to the
 * handler and sends the answer at once, after a delay or on releaseHeld(). The parsing state sits
 * on the socket as the dynamic properties "buffer" and "handled", so connections do not mix. The
 * handler runs synchronously inside tryHandle(). Everything is driven by socket signals, so the
 * event loop must keep running while a test waits for an answer.
 */
#include "ScriptedHttpServer.h"

#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace nuvrela::test {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 422:
        return "Unprocessable Entity";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

// Names match without regard to case and the first of several equal ones wins; a missing header
// gives an empty value.
QByteArray ScriptedHttpServer::Request::header(const QByteArray &name) const
{
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return {};
}

// Tells a missing header from one sent with an empty value, which header() cannot.
bool ScriptedHttpServer::Request::hasHeader(const QByteArray &name) const
{
    for (const auto &entry : headers) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QByteArray ScriptedHttpServer::Request::query() const
{
    // "/a?b=1" gives "b=1"; a target without a question mark gives an empty result.
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? QByteArray() : target.mid(mark + 1);
}

QJsonObject ScriptedHttpServer::Request::json() const
{
    // A body that is not a JSON object yields an empty object.
    return QJsonDocument::fromJson(body).object();
}

ScriptedHttpServer::ScriptedHttpServer(QObject *parent)
    : QTcpServer(parent)
{
    connect(this, &QTcpServer::newConnection, this, &ScriptedHttpServer::onConnection);
    // Answers until setHandler() is called, so an unscripted request gets a 404 instead of
    // hanging.
    m_handler = [](const Request &) { return json(404, R"({"message":"no script"})"); };
}

bool ScriptedHttpServer::start()
{
    return listen(QHostAddress::LocalHost, 0);
}

QUrl ScriptedHttpServer::url() const
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(serverPort());
    return url;
}

QList<ScriptedHttpServer::Request> ScriptedHttpServer::requestsTo(const QByteArray &path) const
{
    QList<Request> matching;
    for (const Request &request : m_requests) {
        if (request.path() == path)
            matching.append(request);
    }
    return matching;
}

ScriptedHttpServer::Response ScriptedHttpServer::json(int status, const QByteArray &body, const Headers &headers)
{
    Response response;
    response.status = status;
    response.body = body;
    response.headers = headers;
    return response;
}

int ScriptedHttpServer::releaseHeld()
{
    // Emptying m_held first means heldCount() is already 0 while the answers go out.
    const QList<QPair<QPointer<QTcpSocket>, QByteArray>> held = std::exchange(m_held, {});
    int released = 0;
    for (const auto &[socket, raw] : held) {
        // The QPointer is null once the client has disconnected and its socket was deleted.
        if (!socket)
            continue;
        socket->write(raw);
        // Closes only after the written bytes have gone out.
        socket->disconnectFromHost();
        ++released;
    }
    return released;
}

void ScriptedHttpServer::onConnection()
{
    while (QTcpSocket *socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { tryHandle(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void ScriptedHttpServer::tryHandle(QTcpSocket *socket)
{
    // Bytes arriving after the one answered request are ignored.
    if (socket->property("handled").toBool())
        return;
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;

    Request request;
    // Splitting at the line feed leaves a carriage return on each line, which trimmed() removes.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.constFirst().trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    qsizetype contentLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            contentLength = value.toLongLong();
    }
    // The blank line takes 4 bytes: with headerEnd at 50 and a Content-Length of 10, the body
    // starts at 54 and parsing starts afresh on each readyRead until 64 bytes are there.
    if (buffer.size() - (headerEnd + 4) < contentLength)
        return;
    request.body = buffer.mid(headerEnd + 4, contentLength);
    // Set before the handler runs, so another readyRead during it cannot answer the request twice.
    socket->setProperty("handled", true);
    m_requests.append(request);

    const Response response = m_handler(request);
    QByteArray raw = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty())
        raw += "Content-Type: " + response.contentType + "\r\n";
    for (const auto &header : response.headers)
        raw += header.first + ": " + header.second + "\r\n";
    raw += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
    raw += response.body;

    // Captures the bytes by value because a delayed send runs after this function has returned.
    const auto send = [socket, raw] {
        socket->write(raw);
        socket->disconnectFromHost();
    };
    // A held answer waits for releaseHeld(); a delayed one has the socket as timer context, so it
    // is dropped if the socket goes first.
    if (response.delayMs == kHold)
        m_held.append({QPointer<QTcpSocket>(socket), raw});
    else if (response.delayMs > 0)
        QTimer::singleShot(response.delayMs, socket, send);
    else
        send();
}

} // namespace nuvrela::test
