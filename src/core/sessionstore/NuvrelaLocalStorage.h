#pragma once

#include "KeychainBackend.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace nuvrela {

// Keeps the signed-in session text between runs in the operating system's
// keychain (Secret Service, KWallet, Keychain, Credential Manager).
//
// The session holds a refresh token, so it is never written to a file in the
// clear. Only when there is no keychain at all is the text kept in memory for
// this process, and `persistenceUnavailable` says so once, so the user can be
// told that the next start will ask for a sign-in again.
//
// All operations are asynchronous and run one after another in call order. A
// slow keychain (one waiting on an unlock prompt) is waited for, however long,
// without blocking the caller's thread; `keychainWaiting` tells the user after a
// few seconds. So a sign-out that follows a sign-in can never be overtaken by the
// earlier write, and a late answer is applied in its place in the order. None of
// the futures fails.
class NuvrelaLocalStorage : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultSlowNoticeMs = 5000;

    explicit NuvrelaLocalStorage(QObject *parent = nullptr);
    // `service` and `key` name the keychain entry; tests use their own so they
    // never touch a real user's session.
    NuvrelaLocalStorage(const QString &service, const QString &key, QObject *parent = nullptr);
    // With another keychain than the operating system's; for tests.
    NuvrelaLocalStorage(std::unique_ptr<KeychainBackend> backend, const QString &service, const QString &key,
                        QObject *parent = nullptr);
    ~NuvrelaLocalStorage() override;

    static QString defaultService();
    static QString defaultKey();

    QFuture<void> initialize();
    QFuture<bool> hasAccessToken();
    QFuture<std::optional<QString>> accessToken();
    QFuture<void> persistSession(const QString &persistSessionString);
    QFuture<void> removePersistedSession();

    // How long one keychain request may take before `keychainWaiting` is emitted.
    void setSlowNoticeDelay(int milliseconds) { m_slowNoticeMs = milliseconds; }

    // True once the store keeps the session in memory because there is no keychain.
    bool isMemoryOnly() const { return m_memoryOnly; }

Q_SIGNALS:
    void persistenceUnavailable(const QString &message);
    // A keychain request is taking long, most likely waiting for the user to unlock it.
    void keychainWaiting(const QString &message);

private:
    enum class Kind { Read, Write, Remove };
    struct Operation
    {
        Kind kind;
        QString text;
        std::function<void(const std::optional<QString> &)> done;
    };

    static KeychainBackend::Action actionFor(Kind kind);
    void enqueue(Operation op);
    void runNext();
    void runInMemory(const Operation &op);
    void answered(const KeychainBackend::Answer &answer);
    void fallBackToMemory(const Operation &op);

    std::unique_ptr<KeychainBackend> m_backend;
    QString m_service;
    QString m_key;
    int m_slowNoticeMs = kDefaultSlowNoticeMs;
    QTimer m_slowNotice;
    bool m_memoryOnly = false;
    bool m_warned = false;
    bool m_busy = false;
    std::optional<QString> m_memory;
    std::deque<Operation> m_queue;
};

} // namespace nuvrela
