#include "ProfileInstance.h"

#include "PrivateFiles.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace nuvrela {

namespace {
const QString addressesKey = QStringLiteral("open");
const QByteArray acknowledgement = QByteArrayLiteral("ok\n");

// How long a connected later start may take to send its request.
constexpr int requestTimeoutMs = 5000;

enum class Delivery {
    Delivered,
    NotConnected, // nobody listens (yet, or any more)
    Dropped,      // the connection closed unanswered: the owner is going away
    NoAnswer,     // connected, but no answer in time: the owner is stuck
};

// Sends a request to the browser at `serverName` and waits for its
// acknowledgement.
Delivery deliver(const QString &serverName, const QStringList &addresses, std::chrono::milliseconds timeout)
{
    QLocalSocket socket;
    socket.connectToServer(serverName);
    const QDeadlineTimer deadline(timeout);
    if (!socket.waitForConnected(int(std::min<qint64>(deadline.remainingTime(), 1000))))
        return Delivery::NotConnected;
    socket.write(ProfileInstance::encodeRequest(addresses));
    QByteArray reply;
    const auto unanswered = [&socket] {
        return socket.state() == QLocalSocket::ConnectedState ? Delivery::NoAnswer : Delivery::Dropped;
    };
    while (!reply.contains('\n')) {
        if (deadline.hasExpired())
            return unanswered();
        if (socket.bytesToWrite() > 0 && !socket.waitForBytesWritten(int(deadline.remainingTime())))
            return unanswered();
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(int(deadline.remainingTime())))
            return unanswered();
        reply.append(socket.readAll());
        if (reply.size() > 64)
            return Delivery::NoAnswer;
    }
    return reply.startsWith(acknowledgement) ? Delivery::Delivered : Delivery::NoAnswer;
}
} // namespace

ProfileInstance::ProfileInstance(const QString &profileDir, QObject *parent)
    : QObject(parent)
    , m_profileDir(QDir::cleanPath(QDir(profileDir).absolutePath()))
    , m_serverName(serverNameFor(profileDir))
{}

ProfileInstance::~ProfileInstance()
{
    // The server closes (and removes its socket file) before the lock goes,
    // so a start that finds the lock free never meets a live socket.
    if (m_server)
        m_server->close();
}

QString ProfileInstance::lockFilePath() const
{
    return QDir(m_profileDir).filePath(QStringLiteral("instance.lock"));
}

QString ProfileInstance::serverNameFor(const QString &profileDir)
{
    const QString path = QDir::cleanPath(QDir(profileDir).absolutePath());
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(24);
    QString name = QStringLiteral("nuvrela-") + QString::fromLatin1(digest);
#ifdef Q_OS_UNIX
    // The runtime folder is private to the user. Without one the socket goes
    // into a folder of this user's own in the shared temporary folder: a
    // socket there directly could be made first by another user, who would
    // then be handed the addresses (claim() checks the folder).
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isWritable())
        return QDir(runtime).filePath(name);
    return QDir(QDir::tempPath()).filePath(userSocketFolderName()) + QLatin1Char('/') + name;
#else
    return name;
#endif
}

QString ProfileInstance::userSocketFolderName()
{
#ifdef Q_OS_UNIX
    return QStringLiteral("nuvrela-%1").arg(::getuid());
#else
    return {};
#endif
}

QByteArray ProfileInstance::encodeRequest(const QStringList &addresses)
{
    QJsonObject request;
    request.insert(addressesKey, QJsonArray::fromStringList(addresses));
    return QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QStringList> ProfileInstance::decodeRequest(const QByteArray &line)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue value = document.object().value(addressesKey);
    if (!value.isArray())
        return std::nullopt;
    QStringList addresses;
    const QJsonArray array = value.toArray();
    for (const QJsonValue &entry : array) {
        if (!entry.isString())
            return std::nullopt;
        addresses.append(entry.toString());
    }
    return addresses;
}

ProfileInstance::Outcome ProfileInstance::claim(const QStringList &addresses, std::chrono::milliseconds patience,
                                                Listening listening)
{
    m_error.clear();
    QString folderError;
    if (!PrivateFiles::makeFolder(m_profileDir, &folderError)) {
        m_error = QStringLiteral("cannot create the profile folder %1: %2").arg(m_profileDir, folderError);
        return Outcome::NoLock;
    }
    const QString socketFolder = QFileInfo(m_serverName).path();
    if (QFileInfo(socketFolder).fileName() == userSocketFolderName() &&
        PrivateFiles::userTempFolder(userSocketFolderName(), &folderError).isEmpty()) {
        m_error = QStringLiteral("cannot use a private folder for the instance socket: %1").arg(folderError);
        return Outcome::NoLock;
    }
    const QDeadlineTimer deadline(patience);
    for (;;) {
        if (tryLock()) {
            if (listening == Listening::Now)
                listen();
            return Outcome::Serving;
        }
        if (m_lock->error() != QLockFile::LockFailedError) {
            m_error = QStringLiteral("cannot create the lock file %1").arg(lockFilePath());
            return Outcome::NoLock;
        }
        // A live process holds the profile. Until it listens (it may be
        // starting right now) the connection fails and is tried again, and
        // so it is when the owner closes the connection unanswered (it is
        // going away; its lock turns stale). An owner that keeps the
        // connection open without answering is not asked twice.
        const Delivery delivery =
            deliver(m_serverName, addresses, std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 1)));
        if (delivery == Delivery::Delivered)
            return Outcome::HandedOff;
        if (delivery == Delivery::NoAnswer || deadline.hasExpired())
            break;
        QThread::msleep(50);
    }
    qint64 pid = 0;
    m_lock->getLockInfo(&pid, nullptr, nullptr);
    m_error = QStringLiteral("the profile %1 is in use by another browser process (%2) that does not answer")
                  .arg(m_profileDir)
                  .arg(pid);
    return Outcome::Unreachable;
}

bool ProfileInstance::claimIfFree()
{
    m_error.clear();
    QString folderError;
    if (!PrivateFiles::makeFolder(m_profileDir, &folderError))
        return false;
    const QString socketFolder = QFileInfo(m_serverName).path();
    if (QFileInfo(socketFolder).fileName() == userSocketFolderName() &&
        PrivateFiles::userTempFolder(userSocketFolderName(), &folderError).isEmpty())
        return false;
    return tryLock();
}

bool ProfileInstance::tryLock()
{
    m_lock = std::make_unique<QLockFile>(lockFilePath());
    // Never stale by age: a browser may run for weeks. A holder that is gone
    // (killed, crashed) is recognised by its process id and name.
    m_lock->setStaleLockTime(0);
    return m_lock->tryLock(0);
}

void ProfileInstance::listen()
{
    if (m_server)
        return;
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // We hold the lock, so a socket file by this name is a leftover of a
    // browser that was killed.
    QLocalServer::removeServer(m_serverName);
    connect(m_server, &QLocalServer::newConnection, this, &ProfileInstance::accept);
    if (!m_server->listen(m_serverName))
        qWarning("nuvrela: later starts cannot reach this browser: %s", qPrintable(m_server->errorString()));
}

void ProfileInstance::accept()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        m_pending.insert(socket, {});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            m_pending.remove(socket);
            socket->deleteLater();
        });
        // A client that connects and never finishes its request is dropped.
        QTimer::singleShot(requestTimeoutMs, socket, [socket] { socket->abort(); });
        readRequest(socket);
    }
}

void ProfileInstance::readRequest(QLocalSocket *socket)
{
    auto buffer = m_pending.find(socket);
    if (buffer == m_pending.end())
        return;
    buffer->append(socket->readAll());
    const qsizetype end = buffer->indexOf('\n');
    if (end < 0) {
        if (buffer->size() > maxRequestBytes)
            socket->abort();
        return;
    }
    const std::optional<QStringList> addresses = decodeRequest(buffer->left(end));
    m_pending.remove(socket);
    if (!addresses) {
        socket->abort();
        return;
    }
    // Answered first: the later start ends at once, whatever opening the
    // addresses costs here (the first page loads the web engine).
    socket->write(acknowledgement);
    socket->disconnectFromServer();
    QMetaObject::invokeMethod(
        this, [this, addresses = *addresses] { Q_EMIT activationRequested(addresses); }, Qt::QueuedConnection);
}

} // namespace nuvrela
