/*
 * Stands in for a remote HTTP service in tests. A test supplies a handler that turns a Request
 * into a Response, starts the server, points the client at url(), and afterwards inspects the
 * recorded requests to see what was sent.
 */
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QTcpServer>
#include <QUrl>

#include <functional>

class QTcpSocket;

namespace nuvrela::test {

// An HTTP/1.1 server on 127.0.0.1 whose answers a test scripts. Records every
// request it receives; answers one request per connection and closes it.
class ScriptedHttpServer : public QTcpServer
{
    Q_OBJECT

public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query as sent
        Headers headers;
        QByteArray body;

        QByteArray header(const QByteArray &name) const;
        bool hasHeader(const QByteArray &name) const;
        // The part before the first '?': "/a?b=c" gives "/a". split() returns at least one
        // element, so an empty target gives an empty path.
        QByteArray path() const { return target.split('?').constFirst(); }
        QByteArray query() const;
        QJsonObject json() const;
    };

    // The defaults describe a 200 with an empty JSON body and no delay, so a handler sets only
    // what differs.
    struct Response
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = QByteArrayLiteral("application/json");
        Headers headers;
        int delayMs = 0;
    };

    using Handler = std::function<Response(const Request &)>;

    explicit ScriptedHttpServer(QObject *parent = nullptr);

    bool start();
    QUrl url() const; // http://127.0.0.1:<port>

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // Refers to the live list, which clearRequests() empties; copy it to keep the entries.
    const QList<Request> &requests() const { return m_requests; }
    QList<Request> requestsTo(const QByteArray &path) const;
    int countTo(const QByteArray &path) const { return int(requestsTo(path).size()); }
    void clearRequests() { m_requests.clear(); }

    static Response json(int status, const QByteArray &body, const Headers &headers = {});

private:
    void onConnection();
    void tryHandle(QTcpSocket *socket);

    Handler m_handler;
    QList<Request> m_requests;
};

} // namespace nuvrela::test
