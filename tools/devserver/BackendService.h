#pragma once

#include "HttpConnection.h"

#include <QObject>
#include <QUrl>

class QNetworkAccessManager;

namespace nuvrela::devserver {

class AuthService;
class AuthStore;

// The product backend under /api/v1: sign-up bookkeeping and the assistant's chat
// endpoint, answered locally or forwarded to an OpenAI-compatible server.
class BackendService : public QObject
{
    Q_OBJECT
public:
    // llmUrl empty: chat answers with a fixed local reply.
    BackendService(AuthStore &store, const AuthService &auth, QUrl llmUrl, QObject *parent = nullptr);

    void handle(const HttpRequest &request, const QString &subPath, const HttpConnection::Responder &respond);

    static QString localReply(const QString &message);

private:
    HttpResponse signupRecord(const HttpRequest &request);
    void chat(const HttpRequest &request, const HttpConnection::Responder &respond);
    void forwardChat(const QString &message, const QString &model, double temperature,
                     const HttpConnection::Responder &respond);

    AuthStore &m_store;
    const AuthService &m_auth;
    QUrl m_llmUrl;
    QNetworkAccessManager *m_network = nullptr;
};

} // namespace nuvrela::devserver
