/*
 * Writes the numbers of an HttpLimits out as readable text. The template in describe() fixes the
 * wording and numbers its slots, and the two helpers turn milliseconds and bytes into whole units
 * before they are filled in.
 */
#include "HttpLimits.h"

namespace nuvrela::devserver {

namespace {
// Integer division drops the rest: 30'000 gives "30 s", 1'500 gives "1 s" and 500 gives "0 s".
QString seconds(int ms)
{
    return QString::number(ms / 1000) + QStringLiteral(" s");
}
// Cut to whole units in the same way: 1024 * 1024 bytes gives "1024 KiB".
QString kib(qint64 bytes)
{
    return QString::number(bytes / 1024) + QStringLiteral(" KiB");
}
} // namespace

QString HttpLimits::describe() const
{
    // The arguments fill %1 to %10 by position, so a new row needs its value at the matching place
    // in arg(). The status codes are plain words in the text and do not follow from the limits.
    return QStringLiteral("Limits per client:\n"
                          "  request body            %1 (declared or chunked), else 413 and close\n"
                          "  request line + headers  %2 and %3 lines, else 431 and close; trailers: the same\n"
                          "  chunk-size line         %4 bytes, else 400 and close\n"
                          "  Transfer-Encoding       only \"chunked\", never with Content-Length, else 400 and close\n"
                          "  header time-out         %5 from the first byte of a request to the end of its head, "
                          "else 408 and close\n"
                          "  body time-out           %6 from the end of the head to the end of the body, "
                          "else 408 and close\n"
                          "  keep-alive time-out     %7 without a new request, then closed\n"
                          "  write time-out          %8 without the client taking the answer, then closed\n"
                          "  connections             %9 open at once; more are answered 503 and closed\n"
                          "  while a request is answered, further pipelined bytes are not read; after an answer "
                          "that closes the connection, input is dropped for up to %10 before the close")
        .arg(kib(maxBodyBytes), kib(maxHeadBytes), QString::number(maxHeaderLines), QString::number(maxChunkLineBytes),
             seconds(headerTimeoutMs), seconds(bodyTimeoutMs), seconds(keepAliveTimeoutMs), seconds(writeTimeoutMs),
             QString::number(maxConnections), seconds(lingerMs));
}

} // namespace nuvrela::devserver
