#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace nuvrela {

// One request to a keychain and its answer, as the session store needs them.
// The store talks to the operating system's keychain through QtKeychainBackend;
// tests give it a scripted one.
class KeychainBackend
{
public:
    enum class Action { Read, Write, Remove };
    enum class Status {
        Ok,
        NotFound,  // no entry under the key
        NoService, // there is no keychain to talk to at all
        Failed,    // the keychain is there but refused or failed this request
    };
    struct Answer
    {
        Status status = Status::Ok;
        QByteArray data; // what a read found
        QString errorText;
    };
    using Callback = std::function<void(const Answer &)>;

    virtual ~KeychainBackend() = default;

    // Starts one request. `done` is called exactly once, possibly much later (an
    // unlock prompt), on the calling thread, unless the backend is destroyed first.
    virtual void start(Action action, const QString &service, const QString &key, const QByteArray &data,
                       Callback done) = 0;
};

// The operating system's keychain through QtKeychain, never with its clear-text fallback.
//
// The requests run on a thread of their own, one for the whole process. The
// Secret Service answers a read in several D-Bus round trips, each handed on
// by the event loop of the thread that asked; on the GUI thread every step
// would wait for whatever that thread is doing (at start-up: compiling the
// interface), so the session would be known only after it.
class QtKeychainBackend : public QObject, public KeychainBackend
{
    Q_OBJECT
public:
    QtKeychainBackend();
    ~QtKeychainBackend() override;

    void start(Action action, const QString &service, const QString &key, const QByteArray &data,
               Callback done) override;

private:
    struct Shared;
    class Runner;

    std::shared_ptr<Shared> m_shared;
    Runner *m_runner = nullptr; // lives on the keychain thread
};

} // namespace nuvrela
