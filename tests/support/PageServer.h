#pragma once

#include <QHash>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

namespace nuvrela::test {

// A small HTTP/1.1 server on 127.0.0.1 serving fixed pages, counting the
// requests each path receives so tests can tell a reload from a kept page.
class PageServer : public QObject
{
    Q_OBJECT

public:
    explicit PageServer(QObject *parent = nullptr);

    bool listen();
    QUrl url(const QString &path) const;

    // Serves `body` as text/html (or `contentType`) at `path` (which starts
    // with '/').
    void setPage(const QString &path, const QByteArray &body,
                 const QByteArray &contentType = QByteArrayLiteral("text/html; charset=utf-8"));
    // Serves `body` at `path` as a file to save ("Content-Disposition:
    // attachment" with `fileName`). With `pieces` above 1 the body goes out
    // in that many parts, `pauseMs` apart, so the download is seen running.
    void setDownload(const QString &path, const QString &fileName, const QByteArray &body, int pieces = 1,
                     int pauseMs = 0);
    // Like setDownload(), but announces `announcedSize` bytes and drops the
    // connection after sending `body`, every time it is asked.
    void setDroppedDownload(const QString &path, const QString &fileName, const QByteArray &body, qint64 announcedSize);
    // Serves `path` only to requests that carry HTTP basic credentials
    // `user`:`password`; others get 401 with a challenge naming `realm`.
    void setProtectedPage(const QString &path, const QByteArray &body, const QString &realm, const QString &user,
                          const QString &password);
    int requestCount(const QString &path) const { return m_counts.value(path); }
    int totalRequests() const;

Q_SIGNALS:
    void requested(const QString &path);

private:
    struct Download
    {
        QString fileName;
        QByteArray body;
        int pieces = 1;
        int pauseMs = 0;
        // Above 0: the size announced, and the connection drops after body.
        qint64 announcedSize = 0;
    };

    void handle(QTcpSocket *socket);
    void sendDownload(QTcpSocket *socket, const Download &download);

    QTcpServer m_server;
    QHash<QString, QByteArray> m_pages;
    QHash<QString, QByteArray> m_types;
    QHash<QString, Download> m_downloads;
    QHash<QString, int> m_counts;
    // Path to its realm and expected "Basic ..." header value.
    QHash<QString, QPair<QString, QByteArray>> m_protected;
};

} // namespace nuvrela::test
