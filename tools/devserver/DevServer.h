#pragma once

#include "DevServerOptions.h"
#include "HttpConnection.h"

#include <QObject>
#include <QStringList>
#include <memory>

namespace nuvrela::devserver {

class AuthService;
class AuthStore;
class BackendService;
class HttpServer;

// Composition root of nuvrela-devserver: data folder, signing secret, database,
// the listening socket and the routing between the auth service and the backend.
class DevServer : public QObject
{
    Q_OBJECT
public:
    explicit DevServer(DevServerOptions options, QObject *parent = nullptr);
    ~DevServer() override;

    bool start(QString *error);

    QString authUrl() const { return m_baseUrl + QStringLiteral("/auth/v1"); }
    QString apiUrl() const { return m_baseUrl + QStringLiteral("/api/v1"); }
    QString anonKey() const;

    // Things worth telling the operator that do not stop the start, e.g. a secret others can read.
    QStringList warnings() const { return m_warnings; }

    // Reads the signing secret, creating it (owner-only) when the file does not exist.
    // An existing file that group or others may read is used, with a warning.
    static bool loadOrCreateSecret(const QString &path, QByteArray *secret, QString *error, QString *warning = nullptr);

private:
    void route(const HttpRequest &request, const HttpConnection::Responder &respond);

    DevServerOptions m_options;
    std::unique_ptr<AuthStore> m_store;
    std::unique_ptr<AuthService> m_auth;
    BackendService *m_backend = nullptr;
    HttpServer *m_http = nullptr;
    QString m_baseUrl;
    QStringList m_warnings;
};

} // namespace nuvrela::devserver
