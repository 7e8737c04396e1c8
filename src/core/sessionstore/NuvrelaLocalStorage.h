#pragma once

#include <QFuture>
#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <optional>

namespace nuvrela {

// Keeps the signed-in session text between runs in the operating system's
// keychain (Secret Service, KWallet, Keychain, Credential Manager).
//
// The session holds a refresh token, so it is never written to a file in the
// clear. When no keychain answers, the text is kept in memory for this process
// only and `persistenceUnavailable` is emitted once so the user can be told
// that the next start will ask for a sign-in again.
//
// All operations are asynchronous and run one after another in call order, so
// a sign-out that follows a sign-in can never be overtaken by the earlier
// write. None of the futures fails.
class NuvrelaLocalStorage : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultJobTimeoutMs = 5000;

    explicit NuvrelaLocalStorage(QObject *parent = nullptr);
    // `service` and `key` name the keychain entry; tests use their own so they
    // never touch a real user's session.
    NuvrelaLocalStorage(const QString &service, const QString &key, QObject *parent = nullptr);
    ~NuvrelaLocalStorage() override;

    static QString defaultService();
    static QString defaultKey();

    QFuture<void> initialize();
    QFuture<bool> hasAccessToken();
    QFuture<std::optional<QString>> accessToken();
    QFuture<void> persistSession(const QString &persistSessionString);
    QFuture<void> removePersistedSession();

    // A keychain job that has not answered within this time counts as "no
    // keychain": a locked wallet waiting on a dialog must not hold up start-up.
    void setJobTimeout(int milliseconds) { m_jobTimeoutMs = milliseconds; }

    // True once the store has fallen back to keeping the session in memory.
    bool isMemoryOnly() const { return m_memoryOnly; }

Q_SIGNALS:
    void persistenceUnavailable(const QString &message);

private:
    enum class Kind { Read, Write, Remove };
    struct Operation
    {
        Kind kind;
        QString text;
        std::function<void(const std::optional<QString> &)> done;
    };

    void enqueue(Operation op);
    void runNext();
    void runInMemory(const Operation &op);
    void startKeychainJob(const Operation &op);
    void finishCurrent(const std::optional<QString> &readResult);
    void fallBackToMemory(const QString &reason);

    QString m_service;
    QString m_key;
    int m_jobTimeoutMs = kDefaultJobTimeoutMs;
    bool m_memoryOnly = false;
    bool m_warned = false;
    bool m_busy = false;
    quint64 m_generation = 0;
    std::optional<QString> m_memory;
    std::deque<Operation> m_queue;
};

} // namespace nuvrela
