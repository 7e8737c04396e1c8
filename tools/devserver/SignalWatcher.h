#pragma once

#include <QObject>

class QSocketNotifier;

namespace nuvrela::devserver {

// Turns SIGINT and SIGTERM into a Qt signal so the server shuts down through the event loop.
class SignalWatcher : public QObject
{
    Q_OBJECT
public:
    explicit SignalWatcher(QObject *parent = nullptr);
    ~SignalWatcher() override;

    bool isValid() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace nuvrela::devserver
