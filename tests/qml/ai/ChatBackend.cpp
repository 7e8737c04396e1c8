#include "ChatBackend.h"

#include "ScriptedHttpServer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace nuvrela::test {

ChatBackend::ChatBackend(QObject *parent)
    : QObject(parent)
    , m_server(new ScriptedHttpServer(this))
{
    m_server->setHandler([this](const ScriptedHttpServer::Request &request) {
        QTimer::singleShot(0, this, &ChatBackend::requestsChanged);
        const QString message = request.json().value(QStringLiteral("message")).toString();
        return ScriptedHttpServer::json(
            200, QJsonDocument(QJsonObject{{QStringLiteral("response"), QString(QStringLiteral("re: ") + message)}})
                     .toJson(QJsonDocument::Compact));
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
