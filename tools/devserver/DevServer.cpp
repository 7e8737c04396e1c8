/*
 * Starts a local HTTP server and sends each request to the auth service or the product backend by
 * path prefix. start() builds the pieces in dependency order: crypto library, data folder, signing
 * secret, database, listening socket, base URL, then the two services, which need the store and
 * the final URL. route() is the handler given to the HTTP server; it picks the service and decides
 * which answers carry CORS headers. A failing step returns false and leaves its text in *error.
 */
#include "DevServer.h"

#include "AuthService.h"
#include "AuthStore.h"
#include "BackendService.h"
#include "HttpServer.h"
#include "SecretTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace nuvrela::devserver {

namespace {

// Counted in bytes after trimming. A secret generated below has 64 characters, so it passes this
// check on the next start.
constexpr qsizetype kMinSecretLength = 32;

// Routes below /auth/v1 that a browser window opens itself: HTML pages and redirects.
bool isBrowserRoute(QString subPath)
{
    // "/callback/" counts as "/callback"; the size test keeps a lone "/" from becoming empty.
    if (subPath.size() > 1 && subPath.endsWith(QLatin1Char('/')))
        subPath.chop(1);
    return subPath == QStringLiteral("/authorize") || subPath == QStringLiteral("/callback") ||
           subPath == QStringLiteral("/verify");
}

void addCorsHeaders(HttpResponse &response)
{
    response.setHeader("Access-Control-Allow-Origin", "*");
    // Browsers hide these two response headers from cross-origin scripts unless they are named
    // here.
    response.setHeader("Access-Control-Expose-Headers", "x-sb-error-code, x-supabase-api-version");
}

} // namespace

DevServer::DevServer(DevServerOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{}

// Defined here because the header only forward-declares the classes held by unique_ptr, and
// deleting them needs their full definitions.
DevServer::~DevServer() = default;

// Empty until start() has created the auth service.
QString DevServer::anonKey() const
{
    return m_auth ? m_auth->anonKey() : QString();
}

// On false, *error holds the reason and *secret must not be used. error must not be null; warning
// may be.
bool DevServer::loadOrCreateSecret(const QString &path, QByteArray *secret, QString *error, QString *warning)
{
    QFile file(path);
    if (file.exists()) {
        // Mode 0644 sets two of these bits and warns; 0600 sets none.
        const QFileDevice::Permissions others =
            QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
        // Its mode is the owner's choice and is left alone, but anyone who can read it can mint tokens.
        if (warning && (file.permissions() & others))
            *warning = QStringLiteral("the signing secret file ") + path +
                       QStringLiteral(" can be read or written by other users; restrict it with chmod 600");
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read the signing secret file ") + path + QStringLiteral(": ") +
                     file.errorString();
            return false;
        }
        *secret = file.readAll().trimmed();
        // Trimming has already removed the final newline, so an editor's line ending neither
        // counts towards the length nor enters the key.
        if (secret->size() < kMinSecretLength) {
            *error = QStringLiteral("the signing secret in ") + path + QStringLiteral(" is shorter than 32 characters");
            return false;
        }
        return true;
    }
    // The secret may live outside the data folder, so its own parent folder may still have to be
    // made.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("cannot create the folder of ") + path;
        return false;
    }
    // NewOnly: never overwrite a secret another process has just written.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *error =
            QStringLiteral("cannot create the signing secret file ") + path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    // The mode is narrowed while the file is still empty, before the secret goes in.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    *secret = SecretTools::randomBytes(48).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // 48 random bytes give 64 Base64 characters, 65 with the newline. flush() brings out errors
    // that buffering would hide, such as a full disk.
    if (file.write(*secret + '\n') != secret->size() + 1 || !file.flush()) {
        *error = QStringLiteral("cannot write the signing secret file ") + path;
        // A partial file left behind would be taken for the secret at the next start, or refused
        // as too short.
        file.remove();
        return false;
    }
    return true;
}

bool DevServer::start(QString *error)
{
    // Comes first because loadOrCreateSecret() may need random bytes from SecretTools.
    if (!SecretTools::initialise()) {
        *error = QStringLiteral("libsodium failed to initialise");
        return false;
    }
    QDir dataDir(m_options.dataDir);
    // An existing folder may be shared on purpose; only one made here is closed to others.
    const bool created = !dataDir.exists();
    if (!dataDir.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("cannot create the data folder ") + m_options.dataDir;
        return false;
    }
    // The execute bit is what lets the owner enter the folder.
    if (created)
        QFile::setPermissions(m_options.dataDir,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QByteArray secret;
    QString warning;
    if (!loadOrCreateSecret(m_options.jwtSecretFile, &secret, error, &warning))
        return false;
    if (!warning.isEmpty())
        m_warnings.append(warning);

    m_store = std::make_unique<AuthStore>();
    QString storeError;
    if (!m_store->open(dataDir.filePath(QStringLiteral("devserver.sqlite3")), &storeError)) {
        *error = QStringLiteral("cannot open the database in ") + m_options.dataDir + QStringLiteral(": ") + storeError;
        return false;
    }

    // route() uses m_auth and m_backend, which are set further down, so nothing between listen()
    // and the end of start() may run the event loop.
    m_http = new HttpServer(
        [this](const HttpRequest &request, HttpConnection::Responder respond) { route(request, respond); }, this);
    if (!m_http->listen(m_options.address, m_options.port)) {
        *error = QStringLiteral("cannot listen on ") + m_options.host + QLatin1Char(':') +
                 QString::number(m_options.port) + QStringLiteral(": ") + m_http->errorString();
        return false;
    }

    QString host = m_options.address.toString();
    if (m_options.address == QHostAddress(QHostAddress::AnyIPv4) ||
        m_options.address == QHostAddress(QHostAddress::Any))
        host = QStringLiteral("127.0.0.1");
    else if (m_options.address == QHostAddress(QHostAddress::AnyIPv6))
        host = QStringLiteral("[::1]");
    else if (m_options.address.protocol() == QAbstractSocket::IPv6Protocol)
        host = QLatin1Char('[') + host + QLatin1Char(']');
    // The port is read back from the socket because the option may be 0, which lets the system
    // choose one. Listening therefore has to come before this.
    m_baseUrl = QStringLiteral("http://") + host + QLatin1Char(':') + QString::number(m_http->serverPort());

    // authUrl() is built from m_baseUrl, which must be set by now.
    m_auth = std::make_unique<AuthService>(*m_store, secret, m_options, authUrl());
    m_backend = new BackendService(*m_store, *m_auth, QUrl(qEnvironmentVariable("NUVRELA_DEV_LLM_URL")), this);
    return true;
}

void DevServer::route(const HttpRequest &request, const HttpConnection::Responder &respond)
{
    const QString authPrefix = QStringLiteral("/auth/v1");
    const QString apiPrefix = QStringLiteral("/api/v1");
    // The prefix must end at a slash or at the end of the path, so "/auth/v10" does not match.
    const bool auth = request.path == authPrefix || request.path.startsWith(authPrefix + QLatin1Char('/'));
    const bool api = request.path == apiPrefix || request.path.startsWith(apiPrefix + QLatin1Char('/'));
    // Sign-up bookkeeping is for the browser alone: no CORS for it either.
    const bool bookkeeping = request.path == apiPrefix + QStringLiteral("/auth/signup");
    // Pages may call the JSON API from any origin, as they may the hosted one. The consent
    // page and the redirects are for the browser's own window only and get no CORS headers,
    // so no page can read or drive them.
    const bool jsonApi = (api && !bookkeeping) || (auth && !isBrowserRoute(request.path.mid(authPrefix.size())));
    // Holds its own copy of respond, so the backend can still answer after route() has returned.
    const auto withCors = [respond](HttpResponse response) {
        addCorsHeaders(response);
        respond(std::move(response));
    };
    // Preflights for the JSON API end here and reach neither service. OPTIONS on other paths takes
    // the normal route, without CORS headers.
    if (request.method == "OPTIONS" && jsonApi) {
        HttpResponse response = HttpResponse::empty(204);
        response.setHeader("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE, OPTIONS");
        response.setHeader("Access-Control-Allow-Headers",
                           "authorization, x-client-info, apikey, content-type, x-supabase-api-version");
        response.setHeader("Access-Control-Max-Age", "600");
        withCors(response);
        return;
    }
    if (auth) {
        // The auth service returns its answer directly, while the backend is handed a responder.
        // Both get the path without the prefix: "/auth/v1/token" arrives as "/token".
        HttpResponse response = m_auth->handle(request, request.path.mid(authPrefix.size()));
        if (jsonApi)
            addCorsHeaders(response);
        respond(std::move(response));
        return;
    }
    if (api) {
        if (bookkeeping)
            m_backend->handle(request, request.path.mid(apiPrefix.size()), respond);
        else
            m_backend->handle(request, request.path.mid(apiPrefix.size()), withCors);
        return;
    }
    respond(HttpResponse::json(
        404, QJsonObject{{QStringLiteral("message"), QStringLiteral("no Route matched with those values")}}));
}

} // namespace nuvrela::devserver
