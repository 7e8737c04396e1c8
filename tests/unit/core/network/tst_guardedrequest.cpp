/*
 * Sends real requests through GuardedRequest::send() to loopback peers and checks the single
 * outcome each one reports. Most cases are rows of one table: the row names a peer, the test
 * builds it, sends with one fixed set of small limits, and the callback stores the outcome while
 * the QTRY macros run the event loop. Two further tests cover the ways a caller can leave early,
 * by aborting or by being destroyed. All of them hold the request through a QPointer and wait for
 * it to become null, since it is expected to delete itself when done.
 */
#include "GuardedRequest.h"
#include "MuteServer.h"
#include "SilentListener.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <optional>

using namespace nuvrela;
using namespace nuvrela::test;

namespace {

using Failure = GuardedRequest::Failure;

// A loopback server that answers every request with the same raw bytes, then
// optionally keeps the connection and drips one more byte every 50 ms.
class RawServer : public QObject
{
public:
    // Works without Q_OBJECT because it declares no signals or slots of its own and connects only
    // to lambdas.
    RawServer(QByteArray answer, bool drip)
        : m_answer(std::move(answer))
    {
        // Port 0 asks the system for a free port. Should listening fail, port() returns 0, which
        // the test checks before sending.
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Drains the queue, as several connections may be pending by the time the slot runs.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    // The first bytes of a request trigger the answer, without parsing; later
                    // pieces of the same request are read and ignored.
                    if (socket->property("answered").toBool())
                        return;
                    socket->setProperty("answered", true);
                    socket->write(m_answer);
                    // disconnectFromHost() closes only after the pending bytes are written, so the
                    // answer goes out whole. With the drip running, the connection is left open
                    // instead.
                    if (!m_drip.isActive())
                        socket->disconnectFromHost();
                });
                m_sockets.append(socket);
            }
        });
        connect(&m_drip, &QTimer::timeout, this, [this] {
            for (const QPointer<QTcpSocket> &socket : std::as_const(m_sockets)) {
                // The QPointer becomes null if a socket is deleted. Dripping waits for the
                // "answered" mark, or stray bytes would precede the status line.
                if (socket && socket->state() == QAbstractSocket::ConnectedState &&
                    socket->property("answered").toBool())
                    socket->write("x");
            }
        });
        if (drip)
            m_drip.start(50);
    }

    quint16 port() const { return m_server.serverPort(); }

private:
    QByteArray m_answer;
    QTcpServer m_server;
    // Also serves as the mode flag: while it is active, answered connections are kept open.
    QTimer m_drip;
    QList<QPointer<QTcpSocket>> m_sockets;
};

// Mute takes the connection but never replies, while NeverAccepts does not even complete the
// connection; the first must end in the idle limit, the second in the connect limit.
// AnswersUnannounced leaves out Content-Length.
enum class Peer { Answers, AnswersUnannounced, Drips, Mute, NeverAccepts, Refuses };

// Without a length the receiver learns the size only by counting what arrives, up to the close of
// the connection.
QByteArray httpAnswer(const QByteArray &body, bool announceLength)
{
    QByteArray answer = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nX-Probe: yes\r\nConnection: close\r\n";
    if (announceLength)
        answer += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return answer + "\r\n" + body;
}

} // namespace

// Lets both enums travel as data columns. The macro specialises a Qt template, so it has to stand
// outside the anonymous namespace.
Q_DECLARE_METATYPE(Peer)
Q_DECLARE_METATYPE(GuardedRequest::Failure)

// Drives the guarded request against real loopback peers that misbehave in
// each of the ways it guards against.
class GuardedRequestTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endsAsItsLimitsSay_data();
    void endsAsItsLimitsSay();
    void abortTellsTheCallerOnce();
    void goneContextIsNotCalled();
};

void GuardedRequestTest::endsAsItsLimitsSay_data()
{
    QTest::addColumn<Peer>("peer");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<int>("bodyBytes");
    QTest::addColumn<Failure>("expected");

    // The cap is 1000 bytes, the connect and idle time-outs 400 ms, the deadline 1.5 s.
    QTest::newRow("answer within the cap") << Peer::Answers << QByteArray("GET") << 1000 << Failure::None;
    QTest::newRow("announced body beyond the cap") << Peer::Answers << QByteArray("GET") << 5000 << Failure::TooLarge;
    // With no length in the headers, only the count of bytes received can reveal that 200'000
    // exceeds the cap.
    QTest::newRow("unannounced body beyond the cap")
        << Peer::AnswersUnannounced << QByteArray("POST") << 200'000 << Failure::TooLarge;
    QTest::newRow("silent once connected: idle time-out")
        << Peer::Mute << QByteArray("POST") << 0 << Failure::IdleTimeout;
    // A GET uploads nothing, yet once connected it must still end in the idle limit and not in the
    // connect limit.
    QTest::newRow("silent to a body-less request: idle time-out")
        << Peer::Mute << QByteArray("GET") << 0 << Failure::IdleTimeout;
    QTest::newRow("never accepts: connect time-out")
        << Peer::NeverAccepts << QByteArray("POST") << 0 << Failure::ConnectTimeout;
    // No other limit can come first: a byte each 50 ms stays below the 400 ms idle limit, and 10
    // bytes plus about 30 drips in 1.5 s stay far below 1000.
    QTest::newRow("drips forever: deadline") << Peer::Drips << QByteArray("POST") << 10 << Failure::Deadline;
    QTest::newRow("refused: network failure") << Peer::Refuses << QByteArray("POST") << 0 << Failure::Network;
}

void GuardedRequestTest::endsAsItsLimitsSay()
{
    QFETCH(Peer, peer);
    QFETCH(QByteArray, method);
    QFETCH(int, bodyBytes);
    QFETCH(Failure, expected);

    const QByteArray body(bodyBytes, 'b');
    // Declared outside the switch so that the chosen peer lives until the test ends; the other two
    // pointers stay null.
    std::unique_ptr<RawServer> raw;
    std::unique_ptr<MuteServer> mute;
    std::unique_ptr<SilentListener> silent;
    quint16 port = 0;
    switch (peer) {
    case Peer::Answers:
    case Peer::AnswersUnannounced:
        raw = std::make_unique<RawServer>(httpAnswer(body, peer == Peer::Answers), false);
        port = raw->port();
        break;
    case Peer::Drips:
        raw = std::make_unique<RawServer>(httpAnswer(body, false), true);
        port = raw->port();
        break;
    case Peer::Mute:
        mute = std::make_unique<MuteServer>();
        QVERIFY(mute->start());
        port = mute->port();
        break;
    case Peer::NeverAccepts:
        silent = std::make_unique<SilentListener>();
        QVERIFY(silent->isValid());
        port = silent->port();
        break;
    case Peer::Refuses: {
        // Listening briefly finds a free port. The server is destroyed at the end of this block,
        // so nobody listens there when the request connects.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        port = closed.serverPort();
        break;
    }
    }
    QVERIFY(port != 0);

    QNetworkAccessManager network;
    QUrl url(QStringLiteral("http://127.0.0.1/probe"));
    url.setPort(port);
    GuardedRequest::Limits limits;
    limits.connectTimeoutMs = 400;
    limits.idleTimeoutMs = 400;
    limits.deadlineMs = 1500;
    limits.maxResponseBytes = 1000;

    int calls = 0;
    std::optional<GuardedRequest::Outcome> outcome;
    QElapsedTimer timer;
    timer.start();
    // Only the non-GET rows carry a body. The lambda captures locals by reference, which is why
    // the test waits for the request to be gone before returning.
    QPointer<GuardedRequest> request = GuardedRequest::send(&network, QNetworkRequest(url), method,
                                                            method == "GET" ? QByteArray() : QByteArrayLiteral("{}"),
                                                            limits, this, [&](const GuardedRequest::Outcome &result) {
                                                                ++calls;
                                                                outcome = result;
                                                            });
    QTRY_VERIFY_WITH_TIMEOUT(outcome.has_value(), 20000);
    QCOMPARE(outcome->failure, expected);
    QVERIFY2(timer.elapsed() < 15000, "a limit did not end the request");
    if (expected == Failure::None) {
        QCOMPARE(outcome->status, 200);
        QCOMPARE(outcome->body, body);
        QCOMPARE(outcome->header("x-probe"), QByteArray("yes"));
    } else {
        // A failure reports nothing of a partial answer: in the TooLarge and Deadline rows a 200
        // and some body had already been sent, yet status and body must be empty.
        QCOMPARE(outcome->status, 0);
        QVERIFY(outcome->body.isEmpty());
    }
    if (expected == Failure::Network)
        QVERIFY(!outcome->errorString.isEmpty());
    // mute is set only for Peer::Mute; a new row expecting IdleTimeout from another peer would
    // dereference null here.
    if (expected == Failure::IdleTimeout)
        QVERIFY2(mute->bytesReceived() > 0, "the request reached the server");
    // Counting after the request has been destroyed catches a second callback made on its way out.
    QTRY_VERIFY(request.isNull());
    QCOMPARE(calls, 1);
}

// The caller may give up on a request whose server keeps it waiting; it is
// told once, and the connection ends with the request.
void GuardedRequestTest::abortTellsTheCallerOnce()
{
    MuteServer mute;
    QVERIFY(mute.start());
    QNetworkAccessManager network;
    QUrl url(QStringLiteral("http://127.0.0.1/probe"));
    url.setPort(mute.port());
    GuardedRequest::Limits limits;
    // One minute is far longer than the test takes, so neither limit can get in before abort().
    limits.connectTimeoutMs = limits.idleTimeoutMs = 60'000;

    QList<Failure> told;
    QPointer<GuardedRequest> request =
        GuardedRequest::send(&network, QNetworkRequest(url), "POST", QByteArrayLiteral("{}"), limits, this,
                             [&](const GuardedRequest::Outcome &result) { told.append(result.failure); });
    // Waits until the server holds the request, so that the abort hits it in flight and not before
    // it connects.
    QTRY_VERIFY(mute.bytesReceived() > 0);
    QVERIFY(request);
    request->abort();
    QTRY_COMPARE(told, QList<Failure>{Failure::Aborted});
    QTRY_VERIFY(request.isNull());
    // Checked again once the object is gone, as a late idle or network failure would add a second
    // entry.
    QCOMPARE(told.size(), 1);
}

// A caller that is gone by the time the answer comes is not called back.
void GuardedRequestTest::goneContextIsNotCalled()
{
    MuteServer mute;
    QVERIFY(mute.start());
    QNetworkAccessManager network;
    QUrl url(QStringLiteral("http://127.0.0.1/probe"));
    url.setPort(mute.port());
    GuardedRequest::Limits limits;
    // Short, so that the request would come to its own end soon after the caller has disappeared.
    limits.connectTimeoutMs = limits.idleTimeoutMs = 300;

    auto *caller = new QObject;
    bool called = false;
    QPointer<GuardedRequest> request = GuardedRequest::send(&network, QNetworkRequest(url), "GET", {}, limits, caller,
                                                            [&](const GuardedRequest::Outcome &) { called = true; });
    // Destroyed before the event loop has run, so no outcome can have been delivered yet.
    delete caller;
    // The request must still clean itself up with nobody left to tell.
    QTRY_VERIFY_WITH_TIMEOUT(request.isNull(), 10000);
    QVERIFY(!called);
}

QTEST_GUILESS_MAIN(GuardedRequestTest)
#include "tst_guardedrequest.moc"
