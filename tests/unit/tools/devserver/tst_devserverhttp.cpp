// The dev server's HTTP/1.1 layer and token signing, driven over real loopback sockets.
#include "HttpServer.h"
#include "JwtCodec.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using namespace nuvrela::devserver;

// Sends raw bytes to the server over loopback sockets and checks the raw answers, then checks
// token signing without a socket. One long-lived server is made before the first test; its handler
// logs requests and can keep an answer back, and that state is reset before each test. Most tests
// go through a shared helper that keeps the event loop turning, since client and server live on
// one thread. Tests that need other limits start a server of their own and delete it at the end.
// The answers echo what was parsed, so a client can judge the parser from outside.
class TestDevServerHttp : public QObject
{
    Q_OBJECT

private:
    HttpServer *m_server = nullptr;
    // Filled by the handler of m_server only. Servers made by startServer() leave it alone.
    QList<HttpRequest> m_seen;
    // The answer to a request for /hold, kept back until a test gives it.
    HttpConnection::Responder m_held;

    // Bytes one connection may hold for one request: a full body plus one read beyond it.
    static qint64 memoryBound(const HttpLimits &limits)
    {
        return limits.maxBodyBytes + limits.maxHeadBytes + limits.readBufferBytes;
    }

    // Puts the parsed parts into the body, so a test can read from the answer how the request was
    // understood. "GET /p?q=a+b" comes back as "GET /p q=a b body=" and a line end.
    static HttpResponse echo(const HttpRequest &request)
    {
        HttpResponse response;
        // An oversized body is the one problem the handler is asked to answer. The malformed
        // requests in these tests are answered before they reach it.
        response.status = request.problem == HttpRequest::Problem::BodyTooLarge ? 413 : 200;
        response.body = request.method + ' ' + request.path.toUtf8() +
                        " q=" + request.queryValue(QStringLiteral("q")).toUtf8() + " body=" + request.body + '\n';
        return response;
    }

    // Serves with the given limits and answers every request at once.
    HttpServer *startServer(const HttpLimits &limits)
    {
        // The test object is the parent, so a server is still deleted with it when a failed check
        // leaves a test before its own delete.
        auto *server = new HttpServer(
            [](const HttpRequest &request, HttpConnection::Responder respond) { respond(echo(request)); }, limits,
            this);
        if (!server->listen(QHostAddress::LocalHost, 0))
            return nullptr;
        return server;
    }

    // Sends raw bytes and collects the answer until the peer closes or `responses` are complete.
    // The server lives on this thread, so waiting must keep the event loop turning.
    QByteArray exchange(const QByteArray &raw, int responses, bool *closed = nullptr, HttpServer *server = nullptr)
    {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, (server ? server : m_server)->serverPort());
        QByteArray answer;
        bool disconnected = false;
        connect(&socket, &QTcpSocket::connected, &socket, [&] { socket.write(raw); });
        connect(&socket, &QTcpSocket::readyRead, &socket, [&] { answer += socket.readAll(); });
        connect(&socket, &QTcpSocket::disconnected, &socket, [&] { disconnected = true; });
        QElapsedTimer timer;
        timer.start();
        // Waiting ends on the full number of answers, on a close by the peer or after 20 seconds.
        // After a time-out the caller gets whatever has arrived, and its own checks then fail.
        while (timer.elapsed() < 20000 && !disconnected && !complete(answer, responses))
            QTest::qWait(5);
        // The last answer can be complete before the close is seen, so a caller that asks about
        // the close waits on. Both loops share one timer, so the total stays near 20 seconds.
        if (closed) {
            while (timer.elapsed() < 20000 && !disconnected)
                QTest::qWait(5);
            *closed = disconnected;
        }
        return answer;
    }

    // Walks from one response to the next by their lengths and returns false as soon as a part is
    // still to come, so it can be called again after more bytes arrive.
    static bool complete(const QByteArray &answer, int responses)
    {
        // Every response of the test handler has a body ending in '\n' and a Content-Length.
        int found = 0;
        qsizetype at = 0;
        while (found < responses) {
            const qsizetype head = answer.indexOf("\r\n\r\n", at);
            if (head < 0)
                return false;
            // The length must stand before the end of this head. A match further on would belong
            // to a body or to the next response.
            const qsizetype lengthAt = answer.indexOf("Content-Length: ", at);
            if (lengthAt < 0 || lengthAt > head)
                return false;
            const qsizetype lengthEnd = answer.indexOf("\r\n", lengthAt);
            // 16 is the length of "Content-Length: " with its space, so the digits run from there
            // to the end of the line.
            const int length = answer.mid(lengthAt + 16, lengthEnd - lengthAt - 16).toInt();
            // The 4 bytes are the blank line that ends the head. With the head ending at 60 and a
            // length of 5, the answer is complete at 69 bytes, and the next response starts there.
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
        // No limits are passed, so this server runs with its defaults. The rows about 1 MiB and
        // the endless heads depend on them.
        m_server = new HttpServer(
            [this](const HttpRequest &request, HttpConnection::Responder respond) {
                // The request is logged before it is answered, so a client that has its answer can
                // rely on the log.
                m_seen.append(request);
                if (request.path == QStringLiteral("/hold"))
                    m_held = respond;
                else
                    respond(echo(request));
            },
            this);
        QVERIFY(m_server->listen(QHostAddress::LocalHost, 0));
    }

    // Runs before each test function and each data row. Without it the request counts and the peak
    // of buffered bytes would include earlier rows.
    void init()
    {
        m_seen.clear();
        m_held = nullptr;
        m_server->resetPeakBufferedBytes();
    }

    void parsesRequests_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QByteArray>("expectedBody");
        // The two kinds of plus are told apart: %2B decodes to a plus sign and a bare plus to a
        // space, so x%2By+z becomes "x+y z".
        QTest::newRow("plain GET") << QByteArray("GET /a/b?q=x%2By+z HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n")
                                   << QByteArray("GET /a/b q=x+y z body=\n");
        QTest::newRow("form-style plus means space")
            << QByteArray("GET /p?q=a+b HTTP/1.1\r\nConnection: close\r\n\r\n") << QByteArray("GET /p q=a b body=\n");
        QTest::newRow("sized body") << QByteArray(
                                           "POST /p HTTP/1.1\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello")
                                    << QByteArray("POST /p q= body=hello\n");
        // Chunk sizes are hexadecimal and the text after the semicolon is an extension that is
        // ignored. The chunks of 3 and 4 bytes are joined to "abcdefg".
        QTest::newRow("chunked body") << QByteArray("POST /c HTTP/1.1\r\nTransfer-Encoding: chunked\r\nConnection: "
                                                    "close\r\n\r\n3\r\nabc\r\n4;x=y\r\ndefg\r\n0\r\n\r\n")
                                      << QByteArray("POST /c q= body=abcdefg\n");
        // The handler sees the decoded path, so %2F arrives as a slash.
        QTest::newRow("percent-encoded path") << QByteArray("GET /auth%2Fv1 HTTP/1.1\r\nConnection: close\r\n\r\n")
                                              << QByteArray("GET /auth/v1 q= body=\n");
    }

    void parsesRequests()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QByteArray, expectedBody);
        const QByteArray answer = exchange(raw, 1);
        QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\n"), answer.constData());
        // The blank line is matched together with the body, so extra bytes in front of the
        // expected text would fail too.
        QVERIFY2(answer.endsWith(QByteArray("\r\n\r\n" + expectedBody)), answer.constData());
    }

    void keepsConnectionsAliveAndAnswersPipelinedRequestsInOrder()
    {
        // The three requests go out in one write, so the server has to find where each one ends.
        // The first has a body, which must not be taken for the start of the second.
        const QByteArray raw = "POST /one HTTP/1.1\r\nContent-Length: 1\r\n\r\n1"
                               "GET /two HTTP/1.1\r\n\r\n"
                               "GET /three HTTP/1.1\r\nConnection: close\r\n\r\n";
        bool closed = false;
        const QByteArray answer = exchange(raw, 3, &closed);
        // The echoed method and path mark each answer. Their positions must rise, since a client
        // can match pipelined answers to requests only by their order.
        const qsizetype one = answer.indexOf("POST /one"), two = answer.indexOf("GET /two"),
                        three = answer.indexOf("GET /three");
        QVERIFY2(one > 0 && two > one && three > two, answer.constData());
        QCOMPARE(answer.count("Connection: keep-alive"), 2);
        QCOMPARE(answer.count("Connection: close"), 1);
        QVERIFY(closed);
    }

    // Rows with status 413 reach the handler, which is told about the problem and answers. Rows
    // with 400 or 431 must be answered without it.
    void refusesOversizedAndBrokenRequests_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("reachesHandler");
        // The declared size is 1 MiB plus one byte, and just two bytes follow, so the refusal has
        // to come from the header and not from counting the body.
        QTest::newRow("declared body over 1 MiB")
            << QByteArray("POST /big HTTP/1.1\r\nContent-Length: 1048577\r\n\r\nxx") << 413 << true;
        // Hexadecimal 100001 is 1048577, again one byte over. No chunk data is sent, so the size
        // line alone must be enough.
        QTest::newRow("chunked body over 1 MiB")
            << QByteArray("POST /big HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n100001\r\n") << 413 << true;
        QTest::newRow("garbage request line") << QByteArray("HELLO\r\n\r\n") << 400 << false;
        QTest::newRow("absolute-form target") << QByteArray("GET http://x/ HTTP/1.1\r\n\r\n") << 400 << false;
        QTest::newRow("negative length") << QByteArray("POST / HTTP/1.1\r\nContent-Length: -4\r\n\r\n") << 400 << false;
        QTest::newRow("header without colon") << QByteArray("GET / HTTP/1.1\r\nnonsense\r\n\r\n") << 400 << false;
        QTest::newRow("unknown transfer coding")
            << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\n") << 400 << false;
        // The 70 KiB contain no line end, so the limit has to act while the head is still
        // incomplete.
        QTest::newRow("endless headers") << QByteArray("GET / HTTP/1.1\r\nX: " + QByteArray(70 * 1024, 'a')) << 431
                                         << false;

        // Hostile framing. Each one is answered and the connection closed, since
        // nothing after it can be trusted to start a request.
        const QByteArray chunked = "POST /c HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n";
        // One byte has been taken when a size of 2^63 - 2 arrives. Their sum, 2^63 - 1, is the
        // largest signed 64-bit number, so adding anything more would wrap to a negative total and
        // slip under a limit.
        QByteArray nearOverflow = chunked + "1\r\na\r\n7ffffffffffffffe\r\n";
        while (nearOverflow.size() < 45 * 1024)
            nearOverflow += QByteArray(1000, 'b') + "\r\n7ffffffffffffffe\r\n";
        QTest::newRow("chunk sizes near 2^63") << nearOverflow << 413 << true;
        // 40 hex digits need 160 bits, more than a 64-bit integer holds. They are still a valid
        // size that is too large, hence 413 and not 400.
        QTest::newRow("chunk size of 40 hex digits") << chunked + QByteArray(40, 'f') + "\r\n" << 413 << true;
        // Each chunk fits by itself: 524288 and 524289 bytes add up to 1048577, one byte over 1
        // MiB. The limit must be held against the running total.
        QTest::newRow("chunks adding up past 1 MiB")
            << chunked + "80000\r\n" + QByteArray(0x80000, 'c') + "\r\n80001\r\n"
            << 413 << true;
        // Number parsers often accept a sign or a 0x prefix, but a chunk size may hold hex digits
        // only. This row and the next guard that difference.
        QTest::newRow("chunk size with a sign") << chunked + "+5\r\nhello\r\n0\r\n\r\n" << 400 << false;
        QTest::newRow("chunk size in 0x form") << chunked + "0x5\r\nhello\r\n0\r\n\r\n" << 400 << false;
        QTest::newRow("chunk size missing") << chunked + ";ext\r\nhello\r\n0\r\n\r\n" << 400 << false;
        // After the 3 bytes "abc" a CRLF must follow, but "de" stands there.
        QTest::newRow("chunk without its CRLF") << chunked + "3\r\nabcdef\r\n0\r\n\r\n" << 400 << false;
        // The size itself is a harmless 1. It is the extension without an end that must not be
        // buffered for ever.
        QTest::newRow("endless chunk-size line") << chunked + "1;" + QByteArray(4096, 'e') << 400 << false;
        QTest::newRow("endless trailer") << chunked + "0\r\nX: " + QByteArray(70 * 1024, 't') << 431 << false;
        // The 200 short lines come to less than 2 KiB, far below the 70 KiB of the row above, so
        // this needs a limit on the number of lines and not just on their size.
        QByteArray manyTrailers = chunked + "1\r\nz\r\n0\r\n";
        for (int i = 0; i < 200; ++i)
            manyTrailers += "T" + QByteArray::number(i) + ": v\r\n";
        QTest::newRow("200 trailer lines") << manyTrailers + "\r\n" << 431 << false;
        QByteArray manyHeaders = "GET / HTTP/1.1\r\n";
        for (int i = 0; i < 200; ++i)
            manyHeaders += "H" + QByteArray::number(i) + ": v\r\n";
        QTest::newRow("200 header lines") << manyHeaders + "\r\n" << 431 << false;
        // The two headers give two ways to find the end of the body, so the request is refused
        // instead of choosing one. The second request in the same bytes must not be handled
        // either.
        QTest::newRow("Transfer-Encoding and Content-Length")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n"
                          "0\r\n\r\nGET /smuggled HTTP/1.1\r\n\r\n")
            << 400 << false;
        // Here and in the rows that follow, a Transfer-Encoding is accepted only as the single
        // word "chunked", given once and on HTTP/1.1.
        QTest::newRow("coding list ending in chunked")
            << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n") << 400 << false;
        QTest::newRow("chunked twice")
            << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n\r\n"
                          "0\r\n\r\n")
            << 400 << false;
        // A check that looked only at the end of the value would let this word through.
        QTest::newRow("a word ending in chunked")
            << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: xchunked\r\n\r\n0\r\n\r\n") << 400 << false;
        QTest::newRow("empty Transfer-Encoding")
            << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding:\r\nContent-Length: 0\r\n\r\n") << 400 << false;
        QTest::newRow("chunked on HTTP/1.0")
            << QByteArray("POST / HTTP/1.0\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n") << 400 << false;
        // If the odd name were skipped as an unknown header, the request would seem to have no
        // body and its chunk data would be read as the next request.
        QTest::newRow("space before the colon")
            << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding : chunked\r\n\r\n0\r\n\r\n") << 400 << false;
        QTest::newRow("folded header line")
            << QByteArray("GET / HTTP/1.1\r\nX-A: 1\r\n  continued\r\n\r\n") << 400 << false;
        // Only CRLF ends a line. If a bare LF did too, the Content-Length after it would count as
        // a header.
        QTest::newRow("bare LF inside the head")
            << QByteArray("GET / HTTP/1.1\nContent-Length: 5\r\n\r\nhello") << 400 << false;
        QTest::newRow("two Content-Lengths")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab") << 400 << false;
        QTest::newRow("signed Content-Length")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: +2\r\n\r\nab") << 400 << false;
        // The number does not fit into 64 bits. For a Content-Length that counts as malformed and
        // gives 400, unlike an overlong chunk size, which gives 413.
        QTest::newRow("huge Content-Length")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: 99999999999999999999999\r\n\r\nab") << 400 << false;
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
        QVERIFY2(closed, "the connection is dropped after a refused request");
        // A second entry here would mean that bytes after the refused request were handled as a
        // new one.
        QCOMPARE(m_seen.size(), reachesHandler ? 1 : 0);
        if (reachesHandler)
            QCOMPARE(m_seen.constFirst().problem, HttpRequest::Problem::BodyTooLarge);
        // The peak was reset before this row, so it shows how much this request alone made the
        // server hold.
        QVERIFY2(m_server->peakBufferedBytes() <= memoryBound(m_server->limits()),
                 qPrintable(QString::number(m_server->peakBufferedBytes())));
    }

    // Bytes that arrive while a request is being answered stay in the kernel, not in
    // the server; once the answer is out they are parsed like any next request.
    void pipelinedBytesWaitWhileARequestIsAnswered()
    {
        // This test uses its own socket because it has to act between the request and its answer,
        // which exchange() leaves no room for.
        QTcpSocket socket;
        QByteArray answer;
        bool disconnected = false;
        connect(&socket, &QTcpSocket::readyRead, &socket, [&] { answer += socket.readAll(); });
        connect(&socket, &QTcpSocket::disconnected, &socket, [&] { disconnected = true; });
        socket.connectToHost(QHostAddress::LocalHost, m_server->serverPort());
        // This blocks without turning the event loop. It still succeeds because the kernel
        // completes the handshake for a listening socket before the server accepts it.
        QVERIFY(socket.waitForConnected(10000));
        // 16 MiB is meant to be more than the socket buffers on both sides take. The check on
        // pending below fails the test if it is not.
        const qint64 flood = 16 * 1024 * 1024;
        socket.write("GET /hold HTTP/1.1\r\n\r\n" + QByteArray(flood, 'x'));
        QTRY_VERIFY_WITH_TIMEOUT(m_held != nullptr, 20000);

        // Give the server every chance to take the flood: wait until the client cannot
        // hand any more to the kernel. However long that takes, the bound must hold.
        qint64 pending = -1;
        // The unsent byte count must stay the same for 40 looks in a row, about 10 ms apart, and
        // any change starts the count again. Starting pending at -1 keeps the first look from
        // matching.
        int unchanged = 0;
        while (unchanged < 40) {
            QTest::qWait(10);
            unchanged = socket.bytesToWrite() == pending ? unchanged + 1 : 0;
            pending = socket.bytesToWrite();
        }
        QVERIFY2(pending > 0, "the flood was taken in full, so nothing held it back");
        // The bound is tighter than memoryBound(), because the held request has a short head and
        // no body. What remains is the read buffer, with room for one more of the same size.
        QVERIFY2(m_server->peakBufferedBytes() <= m_server->limits().readBufferBytes * 2,
                 qPrintable(QString::number(m_server->peakBufferedBytes())));

        // The answer goes out; the flood then reads as a head without an end.
        m_held(echo(m_seen.constFirst()));
        // The close comes after the flood has been refused, so both answers can be checked once it
        // is seen.
        QTRY_VERIFY_WITH_TIMEOUT(disconnected, 20000);
        QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\n"), answer.left(200).constData());
        QVERIFY2(answer.contains("HTTP/1.1 431 "), answer.left(400).constData());
        // With the answer out the server reads on, so the wider bound for a whole request applies
        // from here.
        QVERIFY(m_server->peakBufferedBytes() <= memoryBound(m_server->limits()));
    }

    void slowClientsAreTimedOut_data()
    {
        QTest::addColumn<QByteArray>("raw");
        // True shortens the time-out between requests, false those for the head and the body.
        QTest::addColumn<bool>("idleLimit");
        QTest::addColumn<QByteArray>("expected");
        // Only the time-out a row is about is short; the others stay long so that a slow
        // machine cannot end the connection for another reason first.
        QTest::newRow("connects and says nothing") << QByteArray() << true << QByteArray();
        QTest::newRow("half a head") << QByteArray("GET / HTTP/1.1\r\nHost: x") << false << QByteArray("HTTP/1.1 408 ");
        // The head promises 10 bytes and 3 arrive, so the server waits for the rest until the body
        // time-out.
        QTest::newRow("half a body") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 10\r\n\r\nabc") << false
                                     << QByteArray("HTTP/1.1 408 ");
        QTest::newRow("no last chunk") << QByteArray(
                                              "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n")
                                       << false << QByteArray("HTTP/1.1 408 ");
        // A finished exchange is followed by a plain close. The single answer is the 200, with no
        // 408 after it.
        QTest::newRow("idle after an answer")
            << QByteArray("GET /one HTTP/1.1\r\n\r\n") << true << QByteArray("HTTP/1.1 200 OK\r\n");
    }

    void slowClientsAreTimedOut()
    {
        QFETCH(QByteArray, raw);
        QFETCH(bool, idleLimit);
        QFETCH(QByteArray, expected);
        HttpLimits limits;
        // 60 seconds is far beyond the 20 that exchange() waits. If the wrong time-out were used,
        // the connection would still be open and the check on the close would fail.
        limits.keepAliveTimeoutMs = limits.headerTimeoutMs = limits.bodyTimeoutMs = 60'000;
        if (idleLimit)
            limits.keepAliveTimeoutMs = 1000;
        else
            limits.headerTimeoutMs = limits.bodyTimeoutMs = 300;
        HttpServer *server = startServer(limits);
        QVERIFY(server);
        bool closed = false;
        // Two responses are asked for although one at most is expected, so the wait cannot end
        // early and lasts until the server closes.
        const QByteArray answer = exchange(raw, 2, &closed, server);
        QVERIFY2(closed, "the server ends a connection that stalls");
        QVERIFY2(answer.startsWith(expected), answer.constData());
        // The text occurs once in each status line and not in the echoed bodies, so this counts
        // the answers. A client that said nothing gets none.
        QCOMPARE(answer.count("HTTP/1.1 "), expected.isEmpty() ? 0 : 1);
        delete server;
    }

    // The deadline runs from the first byte of the head, so a client that sends one
    // byte at a time cannot keep its connection open.
    void trickledHeadStillTimesOut()
    {
        HttpLimits limits;
        limits.headerTimeoutMs = 500;
        HttpServer *server = startServer(limits);
        QVERIFY(server);
        QTcpSocket socket;
        QByteArray answer;
        bool disconnected = false;
        connect(&socket, &QTcpSocket::readyRead, &socket, [&] { answer += socket.readAll(); });
        connect(&socket, &QTcpSocket::disconnected, &socket, [&] { disconnected = true; });
        socket.connectToHost(QHostAddress::LocalHost, server->serverPort());
        QVERIFY(socket.waitForConnected(10000));
        QTimer trickle;
        // A byte every 100 ms is well inside the 500 ms limit. A timer that began again with each
        // byte would therefore not run out, and the test would end in its own time-out.
        connect(&trickle, &QTimer::timeout, &socket, [&] { socket.write("a"); });
        socket.write("GET / HTTP/1.1\r\nX-Slow: ");
        trickle.start(100);
        QTRY_VERIFY_WITH_TIMEOUT(disconnected, 30000);
        QVERIFY2(answer.startsWith("HTTP/1.1 408 "), answer.constData());
        delete server;
    }

    void connectionsBeyondTheCapAreRefused()
    {
        HttpLimits limits;
        limits.maxConnections = 3;
        HttpServer *server = startServer(limits);
        QVERIFY(server);
        QList<QTcpSocket *> open;
        // These clients connect and send nothing. An open connection takes a place even without a
        // request.
        for (int i = 0; i < limits.maxConnections; ++i) {
            open.append(new QTcpSocket(this));
            open.last()->connectToHost(QHostAddress::LocalHost, server->serverPort());
        }
        // The server accepts connections only as the event loop turns, so the next client must
        // wait until the three are counted.
        QTRY_COMPARE_WITH_TIMEOUT(server->connectionCount(), limits.maxConnections, 20000);

        bool closed = false;
        QByteArray answer = exchange("GET /over HTTP/1.1\r\n\r\n", 1, &closed, server);
        QVERIFY2(answer.startsWith("HTTP/1.1 503 "), answer.constData());
        QVERIFY(closed);
        // The refused client must not take up a place, not even after its answer.
        QCOMPARE(server->connectionCount(), limits.maxConnections);

        // A place that frees up is given to the next client.
        delete open.takeFirst();
        // The server learns of the closed socket through the event loop. Without this wait the
        // next client could still meet a full server.
        QTRY_COMPARE_WITH_TIMEOUT(server->connectionCount(), limits.maxConnections - 1, 20000);
        answer = exchange("GET /again HTTP/1.1\r\nConnection: close\r\n\r\n", 1, &closed, server);
        QVERIFY2(answer.startsWith("HTTP/1.1 200 OK\r\n"), answer.constData());
        qDeleteAll(open);
        delete server;
    }

    void jwtRoundTripAndRejections_data()
    {
        // The mutation is a keyword that the test turns into a changed token, with an empty one
        // leaving it as signed. The failure is stored as an int, so the enum need not be known to
        // Qt's meta-type system.
        QTest::addColumn<QByteArray>("mutation");
        QTest::addColumn<int>("failure");
        QTest::newRow("untouched") << QByteArray() << int(JwtCodec::Failure::None);
        QTest::newRow("other secret") << QByteArray("secret") << int(JwtCodec::Failure::BadSignature);
        QTest::newRow("payload swapped") << QByteArray("payload") << int(JwtCodec::Failure::BadSignature);
        // The token has three parts, the last one empty, so it is well formed. It must fail on its
        // signature, whatever algorithm its header names.
        QTest::newRow("alg none") << QByteArray("none") << int(JwtCodec::Failure::BadSignature);
        QTest::newRow("two parts") << QByteArray("truncate") << int(JwtCodec::Failure::Malformed);
        QTest::newRow("expired") << QByteArray("expired") << int(JwtCodec::Failure::Expired);
    }

    void jwtRoundTripAndRejections()
    {
        QFETCH(QByteArray, mutation);
        QFETCH(int, failure);
        const JwtCodec codec("0123456789abcdef0123456789abcdef");
        // The time is fixed and handed to verify(), so the result does not depend on the clock.
        // The untouched token has 60 seconds left.
        const qint64 now = 1'700'000'000;
        QJsonObject claims{{QStringLiteral("sub"), QStringLiteral("u1")}, {QStringLiteral("exp"), now + 60}};
        QByteArray token = codec.sign(claims);
        const QList<QByteArray> parts = token.split('.');
        // Each change leaves one reason to fail. The other secret signs the same claims, and the
        // swapped payload expires at 1800000000, well after now, so expiry cannot hide the wrong
        // signature.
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
        // The changed claims are signed again, so the signature is right and the expiry one second
        // before now is what gets the token refused.
        if (mutation == "expired")
            token = codec.sign(claims);

        const JwtCodec::Decoded decoded = codec.verify(token, now);
        QCOMPARE(int(decoded.failure), failure);
        // The claims are read only after a success; for a refused token the failure code is all
        // that is compared.
        if (failure == int(JwtCodec::Failure::None))
            QCOMPARE(decoded.claims.value(QStringLiteral("sub")).toString(), QStringLiteral("u1"));
    }
};

QTEST_GUILESS_MAIN(TestDevServerHttp)
#include "tst_devserverhttp.moc"
