#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <memory>

namespace nuvrela {
class SupabaseAuthClient;
}

namespace nuvrela::test {

class ScriptedHttpServer;

// For the account screens' view tests: the run's hosted client,
// pointed at a scripted loopback server whose answers to sign-in and sign-up
// a test chooses.
class AccountsHarness : public QObject
{
    Q_OBJECT

public:
    explicit AccountsHarness(SupabaseAuthClient *client, QObject *parent = nullptr);
    ~AccountsHarness() override;

    // Starts the server and initialises the client once; true when ready.
    Q_INVOKABLE bool start();
    // The next answers: a session for the given address, or the service's
    // error, each after `delayMs`.
    Q_INVOKABLE void answerWithSession(int delayMs = 0);
    Q_INVOKABLE void answerWithError(int status, const QString &code, const QString &message, int delayMs = 0);
    // A sign-up that waits for the address to be confirmed: a user, no session.
    Q_INVOKABLE void answerWithUserOnly();
    Q_INVOKABLE void clearRequests();
    // Requests to the password grant and the sign-up endpoint so far.
    Q_INVOKABLE int signInCount() const;
    Q_INVOKABLE int signUpCount() const;
    // The JSON body of the last such request.
    Q_INVOKABLE QVariantMap lastSignIn() const;
    Q_INVOKABLE QVariantMap lastSignUp() const;
    // Signs out locally, so the next test starts unauthenticated.
    Q_INVOKABLE void signOut();

private:
    enum class Mode { Session, Error, UserOnly };
    SupabaseAuthClient *m_client;
    std::unique_ptr<ScriptedHttpServer> m_server;
    bool m_started = false;
    Mode m_mode = Mode::Session;
    int m_status = 400;
    QString m_code;
    QString m_message;
    int m_delayMs = 0;
};

} // namespace nuvrela::test
