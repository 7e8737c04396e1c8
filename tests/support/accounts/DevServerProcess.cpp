/*
 * Launches the server binary with a temporary data folder, reads its standard output until three
 * announcement lines have arrived, and ends it again. start() blocks on QProcess's own wait
 * functions, so it needs no running event loop. The URLs and key are empty until start() has
 * parsed them, while m_output gathers the text read on the way and stop() adds the rest. A start()
 * that fails leaves its reason in m_error and may leave the child running until stop() or the
 * destructor ends it.
 */
#include "DevServerProcess.h"

#include "ChildProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace nuvrela::test {

DevServerProcess::DevServerProcess() = default;

DevServerProcess::~DevServerProcess()
{
    // Members are destroyed after this body, so the child is stopped before its data folder is
    // removed.
    stop();
}

bool DevServerProcess::start(const QStringList &extraArguments)
{
    const QString binary = qEnvironmentVariable("NUVRELA_DEVSERVER");
    if (binary.isEmpty()) {
        m_error = QStringLiteral("NUVRELA_DEVSERVER is not set");
        return false;
    }
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.setProgram(binary);
    // Port 0 lets the system choose, which is why the addresses must be read from the output.
    m_process.setArguments(QStringList{QStringLiteral("--data"), m_data.path(), QStringLiteral("--host"),
                                       QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QStringLiteral("0")} +
                           extraArguments);
    // A test that crashes or is killed takes its server with it.
    endWithTestProcess(m_process);
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.errorString();
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    // Holds an unfinished last line until the next chunk completes it.
    QByteArray pending;
    while (timer.elapsed() < 20000 && (m_authUrl.isEmpty() || m_apiUrl.isEmpty() || m_anonKey.isEmpty())) {
        if (m_process.state() != QProcess::Running) {
            m_error = QStringLiteral("the dev server exited: ") + QString::fromUtf8(m_process.readAllStandardError());
            return false;
        }
        // The short wait lets the loop recheck the exit state and the 20-second limit.
        m_process.waitForReadyRead(100);
        const QByteArray chunk = m_process.readAllStandardOutput();
        m_output += chunk;
        pending += chunk;
        qsizetype newline;
        while ((newline = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(newline)).trimmed();
            pending.remove(0, newline + 1);
            const QString value = line.section(QLatin1Char(' '), 1);
            if (line.startsWith(QLatin1String("auth-url ")))
                m_authUrl = QUrl(value);
            else if (line.startsWith(QLatin1String("api-url ")))
                m_apiUrl = QUrl(value);
            else if (line.startsWith(QLatin1String("anon-key ")))
                m_anonKey = value;
        }
    }
    if (m_authUrl.isEmpty() || m_apiUrl.isEmpty() || m_anonKey.isEmpty()) {
        m_error = QStringLiteral("the dev server did not announce its addresses");
        return false;
    }
    return true;
}

void DevServerProcess::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    m_output += m_process.readAllStandardOutput();
    m_output += m_process.readAllStandardError();
}

QUrl DevServerProcess::projectUrl() const
{
    QUrl url = m_authUrl;
    QString path = url.path();
    // The suffix has 8 characters: "/base/auth/v1" becomes "/base".
    if (path.endsWith(QLatin1String("/auth/v1")))
        path.chop(8);
    url.setPath(path);
    return url;
}

} // namespace nuvrela::test
