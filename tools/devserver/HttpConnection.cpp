#include "HttpConnection.h"

#include <QTcpSocket>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

namespace nuvrela::devserver {

namespace {

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

constexpr qint64 kMalformed = -1;
constexpr qint64 kTooLarge = -2;

// The size of a chunk-size line (extensions already cut off). Stops counting once
// the size passes the budget, so no number of digits can overflow.
qint64 parseChunkSize(QByteArrayView text, qint64 budget)
{
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t'))
        text.chop(1);
    if (text.isEmpty())
        return kMalformed;
    qint64 value = 0;
    bool tooLarge = false;
    for (const char c : text) {
        const int digit = hexValue(c);
        if (digit < 0)
            return kMalformed;
        if (!tooLarge) {
            value = value * 16 + digit;
            tooLarge = value > budget;
        }
    }
    return tooLarge ? kTooLarge : value;
}

// Content-Length as the grammar has it: digits only, no sign, no list.
bool parseContentLength(const QByteArray &text, qint64 *out)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    *out = value;
    return true;
}

} // namespace

HttpConnection::HttpConnection(QTcpSocket *socket, Handler handler, const HttpLimits &limits, qint64 *peakBuffered,
                               QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_handler(std::move(handler))
    , m_limits(limits)
    , m_peakBuffered(peakBuffered)
{
    socket->setParent(this);
    // Bounds what Qt itself takes from the kernel while we do not read.
    socket->setReadBufferSize(m_limits.readBufferBytes);
    m_readTimer.setSingleShot(true);
    m_writeTimer.setSingleShot(true);
    connect(&m_readTimer, &QTimer::timeout, this, &HttpConnection::readTimedOut);
    connect(&m_writeTimer, &QTimer::timeout, this, &HttpConnection::closeNow);
    connect(socket, &QTcpSocket::readyRead, this, &HttpConnection::pump);
    connect(socket, &QTcpSocket::bytesWritten, this, [this] {
        watchWrites();
        if (m_state == State::Closing && m_socket && m_socket->bytesToWrite() == 0)
            finishClosing();
        // Reading may have waited for the client to take its answers.
        if (m_state == State::Head)
            pump();
    });
    connect(socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        if (error != QAbstractSocket::RemoteHostClosedError && m_socket)
            m_socket->abort();
    });
    updateReadTimer();
}

bool HttpConnection::mayRead() const
{
    switch (m_state) {
    case State::Busy:
    case State::Closing:
        return false;
    case State::Head:
        return m_socket->bytesToWrite() <= m_limits.maxPendingWriteBytes;
    default:
        return true;
    }
}

void HttpConnection::pump()
{
    // A nested call (an answer given from inside the handler) leaves the work to the outer loop.
    if (!m_socket || m_processing)
        return;
    if (m_state == State::Closing) {
        m_socket->readAll();
        return;
    }
    processBuffer();
    while (m_socket && mayRead() && m_socket->bytesAvailable() > 0) {
        m_buffer.append(m_socket->read(m_limits.readBufferBytes));
        noteBuffered();
        processBuffer();
    }
    if (m_socket)
        updateReadTimer();
}

void HttpConnection::processBuffer()
{
    if (m_processing || !m_socket)
        return;
    m_processing = true;
    bool progress = true;
    while (progress && m_socket) {
        progress = false;
        switch (m_state) {
        case State::Head: {
            if (m_socket->bytesToWrite() > m_limits.maxPendingWriteBytes)
                break;
            // Empty lines before a request line are allowed and skipped.
            while (m_buffer.startsWith("\r\n"))
                m_buffer.remove(0, 2);
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0) {
                if (m_buffer.size() > m_limits.maxHeadBytes)
                    failAndClose(431);
                break;
            }
            if (end > m_limits.maxHeadBytes) {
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
            if (lineEnd < 0 ? m_buffer.size() > m_limits.maxChunkLineBytes : lineEnd > m_limits.maxChunkLineBytes) {
                failAndClose(400);
                break;
            }
            if (lineEnd < 0)
                break;
            QByteArrayView sizeText(m_buffer.constData(), lineEnd);
            const qsizetype extension = sizeText.indexOf(';');
            if (extension >= 0)
                sizeText = sizeText.first(extension);
            const qint64 size = parseChunkSize(sizeText, m_limits.maxBodyBytes - m_request.body.size());
            m_buffer.remove(0, lineEnd + 2);
            if (size == kMalformed) {
                failAndClose(400);
                break;
            }
            if (size == kTooLarge) {
                m_request.problem = HttpRequest::Problem::BodyTooLarge;
                m_request.body.clear();
                m_keepAlive = false;
                dispatch();
            } else if (size == 0) {
                m_trailerBytes = 0;
                m_trailerLines = 0;
                m_state = State::ChunkTrailer;
            } else {
                m_remaining = size;
                m_state = State::ChunkData;
            }
            progress = true;
            break;
        }
        case State::ChunkData:
            if (m_buffer.size() >= m_remaining + 2) {
                if (m_buffer.at(m_remaining) != '\r' || m_buffer.at(m_remaining + 1) != '\n') {
                    failAndClose(400);
                    break;
                }
                m_request.body.append(m_buffer.constData(), m_remaining);
                m_buffer.remove(0, m_remaining + 2);
                m_state = State::ChunkSize;
                progress = true;
            }
            break;
        case State::ChunkTrailer: {
            // Trailer fields are read and dropped; they get the same budget as the head.
            const qsizetype lineEnd = m_buffer.indexOf("\r\n");
            if (lineEnd < 0) {
                if (m_trailerBytes + m_buffer.size() > m_limits.maxHeadBytes)
                    failAndClose(431);
                break;
            }
            m_trailerBytes += lineEnd + 2;
            if (lineEnd > 0 && (m_trailerBytes > m_limits.maxHeadBytes || ++m_trailerLines > m_limits.maxHeaderLines)) {
                failAndClose(431);
                break;
            }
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
    if (m_socket)
        noteBuffered();
}

bool HttpConnection::parseHead(const QByteArray &head)
{
    m_request = HttpRequest();
    m_request.peer = m_socket->peerAddress();

    // Lines end in CRLF only; a bare CR or LF inside a line is refused, not guessed at.
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    while (true) {
        const qsizetype end = head.indexOf("\r\n", start);
        lines.append(QByteArrayView(head).sliced(start, (end < 0 ? head.size() : end) - start));
        if (end < 0)
            break;
        start = end + 2;
    }
    for (const QByteArrayView line : std::as_const(lines)) {
        if (line.contains('\r') || line.contains('\n')) {
            failAndClose(400);
            return false;
        }
    }
    if (lines.size() - 1 > m_limits.maxHeaderLines) {
        failAndClose(431);
        return false;
    }

    const QList<QByteArray> requestLine = lines.constFirst().toByteArray().split(' ');
    if (requestLine.size() != 3 || !isToken(requestLine.at(0)) || !requestLine.at(1).startsWith('/') ||
        (requestLine.at(2) != "HTTP/1.1" && requestLine.at(2) != "HTTP/1.0")) {
        failAndClose(400);
        return false;
    }
    m_request.method = requestLine.at(0);
    m_request.target = requestLine.at(1);
    const bool http10 = requestLine.at(2) == "HTTP/1.0";

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArrayView line = lines.at(i);
        const qsizetype colon = line.indexOf(':');
        // A folded line (leading white space) or white space before the colon can make two
        // parsers read different headers, so both are refused as the grammar demands.
        if (colon <= 0 || !isToken(line.first(colon))) {
            failAndClose(400);
            return false;
        }
        const QByteArray name = line.first(colon).toByteArray().toLower();
        const QByteArray value = line.sliced(colon + 1).toByteArray().trimmed();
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

    const bool expectsContinue = m_request.header("expect").toLower() == "100-continue";
    if (m_request.headers.contains("transfer-encoding")) {
        // Only a lone "chunked" is understood. With Content-Length beside it, or on HTTP/1.0,
        // the body's end is ambiguous between us and anything in front of us.
        if (m_request.header("transfer-encoding").toLower() != "chunked" ||
            m_request.headers.contains("content-length") || http10) {
            failAndClose(400);
            return false;
        }
        if (expectsContinue)
            m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        m_state = State::ChunkSize;
        return true;
    }

    qint64 length = 0;
    if (m_request.headers.contains("content-length") &&
        !parseContentLength(m_request.header("content-length"), &length)) {
        failAndClose(400);
        return false;
    }
    if (length > m_limits.maxBodyBytes) {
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
    if (expectsContinue)
        m_socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    m_remaining = length;
    m_state = State::Body;
    return true;
}

void HttpConnection::dispatch()
{
    m_state = State::Busy;
    updateReadTimer();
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
    m_request = HttpRequest();
    pump();
    if (m_socket)
        updateReadTimer();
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
    watchWrites();
    if (close) {
        m_state = State::Closing;
        m_buffer.clear();
        m_request = HttpRequest();
        m_wait = Wait::Nothing;
        m_readTimer.stop();
        if (m_socket->bytesToWrite() == 0)
            finishClosing();
    }
}

void HttpConnection::finishClosing()
{
    if (m_wait == Wait::Linger || !m_socket)
        return;
#ifdef Q_OS_UNIX
    // Closing a socket that still has unread input sends a reset, which can destroy the
    // answer before the client reads it. So only our side is shut, and what the client
    // still sends is dropped until it closes or the lingering time is over.
    if (m_socket->socketDescriptor() != -1 && ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR) == 0) {
        m_wait = Wait::Linger;
        m_readTimer.start(m_limits.lingerMs);
        return;
    }
#endif
    m_socket->disconnectFromHost();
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

void HttpConnection::closeNow()
{
    m_state = State::Closing;
    m_readTimer.stop();
    m_writeTimer.stop();
    if (m_socket)
        m_socket->abort();
    deleteLater();
}

void HttpConnection::noteBuffered()
{
    if (m_peakBuffered)
        *m_peakBuffered = qMax(*m_peakBuffered, qint64(m_buffer.size() + m_request.body.size()));
}

void HttpConnection::updateReadTimer()
{
    if (m_state == State::Closing)
        return;
    Wait wanted = Wait::Nothing;
    switch (m_state) {
    case State::Head:
        // While answers pile up unread, the write time-out decides.
        if (m_socket->bytesToWrite() <= m_limits.maxPendingWriteBytes)
            wanted = m_buffer.isEmpty() ? Wait::NextRequest : Wait::Head;
        break;
    case State::Body:
    case State::ChunkSize:
    case State::ChunkData:
    case State::ChunkTrailer:
        wanted = Wait::Body;
        break;
    case State::Busy:
    case State::Closing:
        break;
    }
    // Deadlines run from the start of each wait, not from the latest byte, so a
    // client that trickles bytes cannot hold the connection.
    if (wanted == m_wait)
        return;
    m_wait = wanted;
    switch (wanted) {
    case Wait::Nothing:
        m_readTimer.stop();
        break;
    case Wait::NextRequest:
        m_readTimer.start(m_limits.keepAliveTimeoutMs);
        break;
    case Wait::Head:
        m_readTimer.start(m_limits.headerTimeoutMs);
        break;
    case Wait::Body:
        m_readTimer.start(m_limits.bodyTimeoutMs);
        break;
    }
}

void HttpConnection::readTimedOut()
{
    const Wait wait = m_wait;
    m_wait = Wait::Nothing;
    if (!m_socket)
        return;
    if (wait == Wait::NextRequest || wait == Wait::Linger)
        closeNow();
    else if (wait == Wait::Head || wait == Wait::Body)
        failAndClose(408);
}

void HttpConnection::watchWrites()
{
    if (!m_socket)
        return;
    // Restarted on every progress: a client that reads slowly but steadily is served.
    if (m_socket->bytesToWrite() > 0)
        m_writeTimer.start(m_limits.writeTimeoutMs);
    else
        m_writeTimer.stop();
}

} // namespace nuvrela::devserver
