/*
 * Answers chat requests from a loopback server and exposes its request record as properties. The
 * reply is either an echo of the message or generated text of a requested length. The notify
 * signal follows each request, and start() comes before apiBaseUrl(), which is built from the
 * server's address.
 */
#include "ChatBackend.h"

#include "ScriptedHttpServer.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace nuvrela::test {

ChatBackend::ChatBackend(QObject *parent)
    : QObject(parent)
    , m_server(new ScriptedHttpServer(this))
{
    m_server->setHandler([this](const ScriptedHttpServer::Request &request) {
        // Deferred to the event loop, so bindings read the properties again after the handler has
        // returned, not in the middle of it.
        QTimer::singleShot(0, this, &ChatBackend::requestsChanged);
        const QString message = request.json().value(QStringLiteral("message")).toString();
        // "long reply N": an answer of N characters of words.
        static const QString longReply = QStringLiteral("long reply ");
        QString reply = QStringLiteral("re: ") + message;
        if (message.startsWith(longReply)) {
            // Text that is not a number gives 0, and so an empty reply.
            const int size = message.mid(longReply.size()).toInt();
            reply.clear();
            reply.reserve(size + 16);
            // Whole words overshoot and are then cut: for "long reply 8" two words make 12
            // characters, truncated to "word0 wo".
            for (int i = 0; reply.size() < size; ++i)
                reply += QStringLiteral("word%1 ").arg(i % 10);
            reply.truncate(size);
        }
        return ScriptedHttpServer::json(
            200, QJsonDocument(QJsonObject{{QStringLiteral("response"), reply}}).toJson(QJsonDocument::Compact));
    });
}

bool ChatBackend::start()
{
    return m_server->start();
}

QString ChatBackend::apiBaseUrl() const
{
    return m_server->url().toString() + QStringLiteral("/api/v1");
}

QString ChatBackend::artifactPath(const QString &name) const
{
    const QString dir = qEnvironmentVariable("NUVRELA_TEST_ARTIFACTS", QDir::tempPath());
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}

int ChatBackend::requestCount() const
{
    return int(m_server->requests().size());
}

QString ChatBackend::lastMessage() const
{
    return m_server->requests().isEmpty()
               ? QString()
               : m_server->requests().constLast().json().value(QStringLiteral("message")).toString();
}

QString ChatBackend::lastBody() const
{
    return m_server->requests().isEmpty() ? QString() : QString::fromUtf8(m_server->requests().constLast().body);
}

} // namespace nuvrela::test
