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

    // Serves `body` as text/html at `path` (which starts with '/').
    void setPage(const QString &path, const QByteArray &body);
    int requestCount(const QString &path) const { return m_counts.value(path); }
    int totalRequests() const;

Q_SIGNALS:
    void requested(const QString &path);

private:
    void handle(QTcpSocket *socket);

    QTcpServer m_server;
    QHash<QString, QByteArray> m_pages;
    QHash<QString, int> m_counts;
};

} // namespace nuvrela::test
