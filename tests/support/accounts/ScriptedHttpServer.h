#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>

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
        QByteArray path() const { return target.split('?').constFirst(); }
        QByteArray query() const;
        QJsonObject json() const;
    };

    struct Response
    {
        int status = 200;
        QByteArray body;
        QByteArray contentType = QByteArrayLiteral("application/json");
        Headers headers;
        int delayMs = 0; // kHold: kept back until releaseHeld()
    };

    static constexpr int kHold = -1;

    using Handler = std::function<Response(const Request &)>;

    explicit ScriptedHttpServer(QObject *parent = nullptr);

    bool start();
    QUrl url() const; // http://127.0.0.1:<port>

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    const QList<Request> &requests() const { return m_requests; }
    QList<Request> requestsTo(const QByteArray &path) const;
    int countTo(const QByteArray &path) const { return int(requestsTo(path).size()); }
    void clearRequests() { m_requests.clear(); }
    int heldCount() const { return int(m_held.size()); }
    // Sends every answer scripted with kHold, in the order they were held;
    // returns how many still had a connection to go to.
    int releaseHeld();

    static Response json(int status, const QByteArray &body, const Headers &headers = {});

private:
    void onConnection();
    void tryHandle(QTcpSocket *socket);

    Handler m_handler;
    QList<Request> m_requests;
    QList<QPair<QPointer<QTcpSocket>, QByteArray>> m_held;
};

} // namespace nuvrela::test
