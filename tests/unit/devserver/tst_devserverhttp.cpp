// The dev server's HTTP/1.1 layer and token signing, driven over real loopback sockets.
#include "HttpServer.h"
#include "JwtCodec.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>

using namespace nuvrela;

// One server, started in initTestCase(), serves the HTTP tests. Its handler echoes the method,
// path, query value and body, so a test sends raw bytes through exchange() and reads from the
// answer how they were parsed. The token test calls JwtCodec directly and uses no socket.
class TestDevServerHttp : public QObject
{
    Q_OBJECT

private:
    HttpServer *m_server = nullptr;
    // Requests that reached the handler since init(), which runs before each data row, so the
    // count belongs to one row.
    QList<HttpRequest> m_seen;

    // Sends raw bytes and collects the answer until the peer closes or `responses` are complete.
    // The server lives on this thread, so waiting must keep the event loop turning.
    QByteArray exchange(const QByteArray &raw, int responses, bool *closed = nullptr)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_server->serverPort());
        QByteArray answer;
        bool disconnected = false;
        connect(&socket, &QTcpSocket::connected, &socket, [&] { socket.write(raw); });
        connect(&socket, &QTcpSocket::readyRead, &socket, [&] { answer += socket.readAll(); });
        connect(&socket, &QTcpSocket::disconnected, &socket, [&] { disconnected = true; });
        QElapsedTimer timer;
        timer.start();
        // Ends when the answer is complete, the peer closes or 5 s pass. After a timeout the
        // caller gets whatever has arrived and has to check it.
        while (timer.elapsed() < 5000 && !disconnected && !complete(answer, responses))
            QTest::qWait(5);
        if (closed) {
            // Shares the timer with the loop above, so both waits together take about 5 s at most.
            while (timer.elapsed() < 5000 && !disconnected)
                QTest::qWait(5);
            *closed = disconnected;
        }
        return answer;
    }

    // Walks the answer one response at a time: finds the blank line, adds the declared length and
    // starts the next search right after that body. With the blank line at 80 and a length of 19,
    // the next response starts at 80 + 4 + 19 = 103.
    static bool complete(const QByteArray &answer, int responses)
    {
        // Every response of the test handler has a body ending in '\n' and a Content-Length.
        int found = 0;
        qsizetype at = 0;
        while (found < responses) {
            const qsizetype head = answer.indexOf("\r\n\r\n", at);
            if (head < 0)
                return false;
            const qsizetype lengthAt = answer.indexOf("Content-Length: ", at);
            // A length found after the blank line belongs to a later response, not to this one.
            if (lengthAt < 0 || lengthAt > head)
                return false;
            const qsizetype lengthEnd = answer.indexOf("\r\n", lengthAt);
            const int length = answer.mid(lengthAt + 16, lengthEnd - lengthAt - 16).toInt();
            if (answer.size() < head + 4 + length)
                return false;
            at = head + 4 + length;
            ++found;
        }
        return true;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = new HttpServer(
            [this](const HttpRequest &request, HttpConnection::Responder respond) {
                m_seen.append(request);
                HttpResponse response;
                // A body that is too large still reaches the handler, which picks the status
                // itself; the other refusals tested here are answered without it.
                response.status = request.problem == HttpRequest::Problem::BodyTooLarge ? 413 : 200;
                response.body = request.method + ' ' + request.path.toUtf8() +
                                " q=" + request.queryValue(QStringLiteral("q")).toUtf8() + " body=" + request.body +
                                '\n';
                respond(response);
            },
            this);
        // Port 0 lets the system choose a free port, which exchange() reads back with
        // serverPort().
        QVERIFY(m_server->listen(QHostAddress::LocalHost, 0));
    }

    void init() { m_seen.clear(); }

    void parsesRequests_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QByteArray>("expectedBody");
        // The plus has to become a space before percent-decoding: x%2By+z gives x+y z. The other
        // way round, the decoded %2B would turn into a space too.
        QTest::newRow("plain GET") << QByteArray("GET /a/b?q=x%2By+z HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n")
                                   << QByteArray("GET /a/b q=x+y z body=\n");
        QTest::newRow("form-style plus means space")
            << QByteArray("GET /p?q=a+b HTTP/1.1\r\nConnection: close\r\n\r\n") << QByteArray("GET /p q=a b body=\n");
        QTest::newRow("sized body") << QByteArray(
                                           "POST /p HTTP/1.1\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello")
                                    << QByteArray("POST /p q= body=hello\n");
        // Sizes are hexadecimal and the ;x=y extension is ignored: 3 bytes, then 4, then a chunk
        // of size 0 that ends the body.
        QTest::newRow("chunked body") << QByteArray("POST /c HTTP/1.1\r\nTransfer-Encoding: chunked\r\nConnection: "
                                                    "close\r\n\r\n3\r\nabc\r\n4;x=y\r\ndefg\r\n0\r\n\r\n")
                                      << QByteArray("POST /c q= body=abcdefg\n");
        QTest::newRow("percent-encoded path") << QByteArray("GET /auth%2Fv1 HTTP/1.1\r\nConnection: close\r\n\r\n")
                                              << QByteArray("GET /auth/v1 q= body=\n");
    }

    void parsesRequests()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QByteArray, expectedBody);
        const QByteArray answer = exchange(raw, 1);
        QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\n"), answer.constData());
        // Matching from the blank line on pins the whole body, with nothing before or after it.
        QVERIFY2(answer.endsWith(QByteArray("\r\n\r\n" + expectedBody)), answer.constData());
    }

    void keepsConnectionsAliveAndAnswersPipelinedRequestsInOrder()
    {
        // All three are written at once, so Content-Length: 1 is what separates the body "1" from
        // the GET directly behind it.
        const QByteArray raw = "POST /one HTTP/1.1\r\nContent-Length: 1\r\n\r\n1"
                               "GET /two HTTP/1.1\r\n\r\n"
                               "GET /three HTTP/1.1\r\nConnection: close\r\n\r\n";
        bool closed = false;
        const QByteArray answer = exchange(raw, 3, &closed);
        const qsizetype one = answer.indexOf("POST /one"), two = answer.indexOf("GET /two"),
                        three = answer.indexOf("GET /three");
        QVERIFY2(one > 0 && two > one && three > two, answer.constData());
        // Without a Connection header HTTP/1.1 keeps the connection open, so only the third
        // request ends it.
        QCOMPARE(answer.count("Connection: keep-alive"), 2);
        QCOMPARE(answer.count("Connection: close"), 1);
        QVERIFY(closed);
    }

    void refusesOversizedAndBrokenRequests_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("reachesHandler");
        // 1 MiB is 1048576 bytes, so this is one byte over. Only two bytes are sent: the declared
        // length alone must bring the refusal.
        QTest::newRow("declared body over 1 MiB")
            << QByteArray("POST /big HTTP/1.1\r\nContent-Length: 1048577\r\n\r\nxx") << 413 << true;
        // 100001 is hexadecimal for 1048577, refused on the size line before any chunk data.
        QTest::newRow("chunked body over 1 MiB")
            << QByteArray("POST /big HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n100001\r\n") << 413 << true;
        QTest::newRow("garbage request line") << QByteArray("HELLO\r\n\r\n") << 400 << false;
        QTest::newRow("absolute-form target") << QByteArray("GET http://x/ HTTP/1.1\r\n\r\n") << 400 << false;
        QTest::newRow("negative length") << QByteArray("POST / HTTP/1.1\r\nContent-Length: -4\r\n\r\n") << 400 << false;
        QTest::newRow("header without colon") << QByteArray("GET / HTTP/1.1\r\nnonsense\r\n\r\n") << 400 << false;
        QTest::newRow("unknown transfer coding")
            << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n") << 400 << false;
        // The header never ends, so the limit must act on the bytes received instead of waiting
        // for the blank line.
        QTest::newRow("endless headers") << QByteArray("GET / HTTP/1.1\r\nX: " + QByteArray(70 * 1024, 'a')) << 431
                                         << false;
    }

    void refusesOversizedAndBrokenRequests()
    {
        QFETCH(QByteArray, raw);
        QFETCH(int, status);
        QFETCH(bool, reachesHandler);
        bool closed = false;
        const QByteArray answer = exchange(raw, 1, &closed);
        QVERIFY2(answer.startsWith(QByteArray("HTTP/1.1 " + QByteArray::number(status) + ' ')),
                 answer.left(200).constData());
        // None of these requests asks for a close, so the server itself must end the connection.
        QVERIFY2(closed, "the connection is dropped after a refused request");
        QCOMPARE(m_seen.size(), reachesHandler ? 1 : 0);
        if (reachesHandler)
            QCOMPARE(m_seen.constFirst().problem, HttpRequest::Problem::BodyTooLarge);
    }

    void jwtRoundTripAndRejections_data()
    {
        QTest::addColumn<QByteArray>("mutation");
        QTest::addColumn<int>("failure");
        QTest::newRow("untouched") << QByteArray() << int(JwtCodec::Failure::None);
        QTest::newRow("other secret") << QByteArray("secret") << int(JwtCodec::Failure::BadSignature);
        QTest::newRow("payload swapped") << QByteArray("payload") << int(JwtCodec::Failure::BadSignature);
        QTest::newRow("alg none") << QByteArray("none") << int(JwtCodec::Failure::BadSignature);
        QTest::newRow("two parts") << QByteArray("truncate") << int(JwtCodec::Failure::Malformed);
        QTest::newRow("expired") << QByteArray("expired") << int(JwtCodec::Failure::Expired);
    }

    void jwtRoundTripAndRejections()
    {
        QFETCH(QByteArray, mutation);
        QFETCH(int, failure);
        const JwtCodec codec("0123456789abcdef0123456789abcdef");
        // A fixed time, passed to verify(), keeps the result independent of the real clock.
        const qint64 now = 1'700'000'000;
        QJsonObject claims{{QStringLiteral("sub"), QStringLiteral("u1")}, {QStringLiteral("exp"), now + 60}};
        QByteArray token = codec.sign(claims);
        const QList<QByteArray> parts = token.split('.');
        if (mutation == "secret")
            token = JwtCodec("another-secret-another-secret-xx").sign(claims);
        else if (mutation == "payload")
            token = parts[0] + '.' + JwtCodec::base64Url(R"({"sub":"admin","exp":1800000000})") + '.' + parts[2];
        else if (mutation == "none")
            token = JwtCodec::base64Url(R"({"alg":"none","typ":"JWT"})") + '.' + parts[1] + '.';
        else if (mutation == "truncate")
            token = parts[0] + '.' + parts[1];
        else if (mutation == "expired")
            claims.insert(QStringLiteral("exp"), now - 1);
        // Signed again with the right secret, so only the expiry, one second before now, can fail.
        if (mutation == "expired")
            token = codec.sign(claims);

        const JwtCodec::Decoded decoded = codec.verify(token, now);
        QCOMPARE(int(decoded.failure), failure);
        if (failure == int(JwtCodec::Failure::None))
            QCOMPARE(decoded.claims.value(QStringLiteral("sub")).toString(), QStringLiteral("u1"));
    }
};

QTEST_GUILESS_MAIN(TestDevServerHttp)
#include "tst_devserverhttp.moc"
