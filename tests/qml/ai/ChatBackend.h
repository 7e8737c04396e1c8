#pragma once

#include <QObject>
#include <QString>

namespace nuvrela::test {

class ScriptedHttpServer;

// A loopback stand-in for the backend's chat endpoint, for the view tests:
// answers {"response": "re: <message>"} and remembers what it was sent.
class ChatBackend : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int requestCount READ requestCount NOTIFY requestsChanged)
    Q_PROPERTY(QString lastMessage READ lastMessage NOTIFY requestsChanged)
    Q_PROPERTY(QString lastBody READ lastBody NOTIFY requestsChanged)

public:
    explicit ChatBackend(QObject *parent = nullptr);

    bool start();
    QString apiBaseUrl() const;

    // Where a screenshot named `name` is saved.
    Q_INVOKABLE QString artifactPath(const QString &name) const;

    int requestCount() const;
    QString lastMessage() const;
    QString lastBody() const;

Q_SIGNALS:
    void requestsChanged();

private:
    ScriptedHttpServer *m_server;
};

} // namespace nuvrela::test
