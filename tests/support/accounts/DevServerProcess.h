#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

namespace nuvrela::test {

// Runs nuvrela-devserver as a child process on a free loopback port with a
// throw-away data folder, and reads the addresses and key it announces.
class DevServerProcess
{
public:
    // The binary comes from the NUVRELA_DEVSERVER environment variable.
    DevServerProcess();
    ~DevServerProcess();

    bool start(const QStringList &extraArguments = {});
    void stop();

    QString errorString() const { return m_error; }
    QUrl projectUrl() const; // the auth URL without /auth/v1, as the client wants it
    QUrl authUrl() const { return m_authUrl; }
    QUrl apiUrl() const { return m_apiUrl; }
    QString anonKey() const { return m_anonKey; }
    // Everything the server printed so far; complete after stop().
    QByteArray output() const { return m_output; }

private:
    QTemporaryDir m_data;
    QProcess m_process;
    QUrl m_authUrl;
    QUrl m_apiUrl;
    QString m_anonKey;
    QString m_error;
    QByteArray m_output;
};

} // namespace nuvrela::test
