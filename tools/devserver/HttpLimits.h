#pragma once

#include <QString>
#include <QtGlobal>

namespace nuvrela::devserver {

// What one client may make the server hold: sizes, time-outs and the number of
// connections. The defaults are what nuvrela-devserver runs with; tests shrink them.
struct HttpLimits
{
    // Request body, declared or chunked; more is answered 413.
    qint64 maxBodyBytes = 1024 * 1024;
    // Request line and headers, and separately the trailers of a chunked body; more is 431.
    qsizetype maxHeadBytes = 64 * 1024;
    int maxHeaderLines = 100;
    // One chunk-size line including its extensions; longer is 400.
    qsizetype maxChunkLineBytes = 1024;
    // Open connections; the next one is answered 503 and closed.
    int maxConnections = 128;
    // No byte of a next request arrives on an open connection: closed without an answer.
    int keepAliveTimeoutMs = 30'000;
    // The head of a request must be complete this long after its first byte, else 408.
    int headerTimeoutMs = 10'000;
    // The body must be complete this long after the head, else 408.
    int bodyTimeoutMs = 30'000;
    // Answers the client does not take for this long end the connection.
    int writeTimeoutMs = 30'000;
    // While more answer bytes than this wait to be sent, further requests are not read.
    qint64 maxPendingWriteBytes = 1024 * 1024;
    // After an answer that ends the connection, input is still read and dropped this long,
    // so the answer is not lost to a reset while the client is still sending.
    int lingerMs = 2'000;
    // Bytes taken from the socket at a time. While a request is being answered nothing
    // more is read, so pipelined bytes wait in the kernel, not in our memory.
    qint64 readBufferBytes = 64 * 1024;

    // The limits in words, for --help.
    QString describe() const;
};

} // namespace nuvrela::devserver
