#include "HttpConnection.h"

#include <QTcpSocket>
#include <QUrl>

namespace nuvrela {

namespace {
// Headers beyond this are refused outright; nothing we serve needs more.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
} // namespace

HttpConnection::HttpConnection(QTcpSocket *socket, Handler handler, qint64 maxBodyBytes, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_handler(std::move(handler))
    , m_maxBodyBytes(maxBodyBytes)
{
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, [this] {
        if (!m_socket)
            return;
        if (m_state == State::Closing) {
            m_socket->readAll();
            return;
        }
        m_buffer.append(m_socket->readAll());
        processBuffer();
    });
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::RemoteHostClosedError && m_socket)
            m_socket->abort();
    });
}

void HttpConnection::processBuffer()
{
    if (m_processing)
        return;
    m_processing = true;
    bool progress = true;
    while (progress && m_socket) {
        progress = false;
        switch (m_state) {
        case State::Head: {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                if (m_buffer.size() > kMaxHeadBytes)
                    failAndClose(431);
                break;
            }
            if (end > kMaxHeadBytes) {
                failAndClose(431);
                break;
            }
            const QByteArray head = m_buffer.left(end);
            m_buffer.remove(0, end + 4);
            if (!parseHead(head))
                break;
            progress = true;
            break;
        }
        case State::Body:
            if (m_buffer.size() >= m_remaining) {
                m_request.body = m_buffer.left(m_remaining);
                m_buffer.remove(0, m_remaining);
                dispatch();
                progress = true;
            }
            break;
        case State::ChunkSize: {
            const qsizetype lineEnd = m_buffer.indexOf("\r\n");
            if (lineEnd < 0) {
                if (m_buffer.size() > 1024)
                    failAndClose(400);
                break;
            }
            QByteArray sizeText = m_buffer.left(lineEnd);
            m_buffer.remove(0, lineEnd + 2);
            const qsizetype extension = sizeText.indexOf(';');
            if (extension >= 0)
                sizeText.truncate(extension);
            bool ok = false;
            const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0) {
                failAndClose(400);
                break;
            }
            if (size == 0) {
                m_state = State::ChunkTrailer;
            } else if (m_request.body.size() + size > m_maxBodyBytes) {
                m_request.problem = HttpRequest::Problem::BodyTooLarge;
                m_request.body.clear();
                m_keepAlive = false;
                dispatch();
            } else {
                m_remaining = size;
                m_state = State::ChunkData;
            }
            progress = true;
            break;
        }
        case State::ChunkData:
            if (m_buffer.size() >= m_remaining + 2) {
                m_request.body.append(m_buffer.left(m_remaining));
                m_buffer.remove(0, m_remaining + 2);
                m_state = State::ChunkSize;
                progress = true;
            }
            break;
        case State::ChunkTrailer: {
            const qsizetype lineEnd = m_buffer.indexOf("\r\n");
            if (lineEnd < 0)
                break;
            const bool last = lineEnd == 0;
            m_buffer.remove(0, lineEnd + 2);
            if (last)
                dispatch();
            progress = true;
            break;
        }
        case State::Busy:
        case State::Closing:
            break;
        }
    }
    m_processing = false;
}

bool HttpConnection::parseHead(const QByteArray &head)
{
    m_request = HttpRequest();
    m_request.peer = m_socket->peerAddress();
    const QList<QByteArray> lines = head.split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine.at(1).startsWith('/') ||
        (requestLine.at(2) != "HTTP/1.1" && requestLine.at(2) != "HTTP/1.0")) {
        failAndClose(400);
        return false;
    }
    m_request.method = requestLine.at(0);
    m_request.target = requestLine.at(1);
    const bool http10 = requestLine.at(2) == "HTTP/1.0";

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.isEmpty())
            continue;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0) {
            failAndClose(400);
            return false;
        }
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (m_request.headers.contains(name))
            m_request.headers[name] += ", " + value;
        else
            m_request.headers.insert(name, value);
    }

    const QUrl url = QUrl::fromEncoded(m_request.target, QUrl::TolerantMode);
    m_request.path = url.path(QUrl::FullyDecoded);
    // Form-style encoders write spaces as '+'; a literal plus always arrives as %2B.
    QByteArray query = url.query(QUrl::FullyEncoded).toUtf8();
    query.replace('+', "%20");
    m_request.query = QUrlQuery(QString::fromUtf8(query));

    const QByteArray connection = m_request.header("connection").toLower();
    m_keepAlive = http10 ? connection.contains("keep-alive") : !connection.contains("close");

    const QByteArray transferEncoding = m_request.header("transfer-encoding").toLower();
    if (!transferEncoding.isEmpty()) {
        if (!transferEncoding.endsWith("chunked")) {
            failAndClose(400);
            return false;
        }
        if (m_request.header("expect").toLower() == "100-continue")
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        m_state = State::ChunkSize;
        return true;
    }

    const QByteArray lengthText = m_request.header("content-length");
    qint64 length = 0;
    if (!lengthText.isEmpty()) {
        bool ok = false;
        length = lengthText.toLongLong(&ok);
        if (!ok || length < 0) {
            failAndClose(400);
            return false;
        }
    }
    if (length > m_maxBodyBytes) {
        // Answer without reading the body, then drop the connection: whatever the
        // client still sends cannot be told apart from a next request.
        m_request.problem = HttpRequest::Problem::BodyTooLarge;
        m_keepAlive = false;
        dispatch();
        return true;
    }
    if (length == 0) {
        dispatch();
        return true;
    }
    if (m_request.header("expect").toLower() == "100-continue")
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    m_remaining = length;
    m_state = State::Body;
    return true;
}

void HttpConnection::dispatch()
{
    m_state = State::Busy;
    const quint64 generation = ++m_generation;
    QPointer<HttpConnection> self(this);
    m_handler(m_request, [self, generation](HttpResponse response) {
        if (self)
            self->respond(generation, std::move(response));
    });
}

void HttpConnection::respond(quint64 generation, HttpResponse response)
{
    if (generation != m_generation || m_state != State::Busy || !m_socket)
        return;
    const bool close = !m_keepAlive || m_request.problem != HttpRequest::Problem::None;
    writeResponse(std::move(response), close);
    if (close)
        return;
    m_state = State::Head;
    processBuffer();
}

void HttpConnection::writeResponse(HttpResponse response, bool close)
{
    QByteArray out =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + HttpResponse::reasonPhrase(response.status) + "\r\n";
    for (const auto &header : std::as_const(response.headers))
        out += header.first + ": " + header.second + "\r\n";
    // 204 and 304 must not carry a length or a body.
    if (response.status != 204 && response.status != 304)
        out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += close ? QByteArray("Connection: close\r\n") : QByteArray("Connection: keep-alive\r\n");
    out += "\r\n";
    if (response.status != 204 && response.status != 304 && m_request.method != "HEAD")
        out += response.body;
    m_socket->write(out);
    if (close) {
        m_state = State::Closing;
        m_socket->disconnectFromHost();
    }
}

void HttpConnection::failAndClose(int status)
{
    ++m_generation;
    HttpResponse response;
    response.status = status;
    response.setHeader("Content-Type", "text/plain; charset=utf-8");
    response.body = HttpResponse::reasonPhrase(status) + '\n';
    writeResponse(response, true);
}

} // namespace nuvrela
