#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace nuvrela {

// Keeps one browser per profile. The first start on a profile holds a lock
// file in it and listens on a local socket; a later start on the same
// profile hands its addresses to that browser over the socket and ends. The
// lock decides who owns the profile: a socket file left behind by a killed
// browser means nothing once its lock is found stale.
class ProfileInstance : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Serving,     // this process owns the profile and listens for later starts
        HandedOff,   // a running browser took the addresses; this start is done
        Unreachable, // a live process holds the profile but did not answer
        NoLock,      // the lock file could not be made (the folder is unusable)
    };

    explicit ProfileInstance(const QString &profileDir, QObject *parent = nullptr);
    ~ProfileInstance() override;

    // Whether claim() starts listening for later starts when it takes the
    // profile, or leaves that to listen().
    enum class Listening { Now, Later };

    // Takes the profile, or hands `addresses` to the browser that has it.
    // Blocks for at most `patience` while an owner that is still starting
    // does not answer yet; meant to run before the event loop starts. It
    // needs an application object, not a GUI one: a start that only hands
    // its addresses over can end before the graphics stack is loaded. With
    // Listening::Later the owner calls listen() once its lasting
    // application object exists; a later start meanwhile waits as it waits
    // for any owner that is still starting.
    Outcome claim(const QStringList &addresses, std::chrono::milliseconds patience = std::chrono::seconds(10),
                  Listening listening = Listening::Now);

    // Takes the profile when no process holds it, asking nothing of a
    // holder, so it needs no application object (claim() does, for its
    // socket). False when the folders cannot be made or another process
    // holds the lock: claim() then hands over or waits. The owner listens
    // later, as with Listening::Later.
    bool claimIfFree();

    // Listens for later starts; for an owner that claimed with
    // Listening::Later.
    void listen();

    // Why the last claim() did not end in Serving or HandedOff.
    QString errorString() const { return m_error; }
    QString serverName() const { return m_serverName; }
    QString lockFilePath() const;

    // The local socket's name for a profile folder: derived from its
    // absolute path, in the user's runtime folder when there is one.
    static QString serverNameFor(const QString &profileDir);
    // The name of this user's socket folder in the shared temporary folder,
    // used when there is no runtime folder (empty where sockets are named pipes).
    static QString userSocketFolderName();

    // One request: the addresses of a later start, as one line of JSON.
    static QByteArray encodeRequest(const QStringList &addresses);
    // The addresses of a request line, or nothing when it is malformed.
    static std::optional<QStringList> decodeRequest(const QByteArray &line);

    // The largest request accepted; longer input is dropped unanswered.
    static constexpr qsizetype maxRequestBytes = 1 << 20;

Q_SIGNALS:
    // A later start asked for the window, with the addresses it was given
    // (possibly none). Emitted from the event loop, after that start was
    // told its request was taken.
    void activationRequested(const QStringList &addresses);

private:
    bool tryLock();
    void accept();
    void readRequest(QLocalSocket *socket);

    QString m_profileDir;
    QString m_serverName;
    QString m_error;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    QHash<QLocalSocket *, QByteArray> m_pending;
};

} // namespace nuvrela
