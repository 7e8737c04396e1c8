#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <vector>

class QQuickItem;
class QQuickWindow;

namespace nuvrela {

class OmniboxController;

// Types words into a real address bar, one key event at a time, and times
// each keystroke until a frame shows the suggestions of its text or of a
// later one. Also watches how long the UI thread is kept from its event loop.
class OmniboxBench : public QObject
{
    Q_OBJECT

public:
    struct Result
    {
        std::vector<double> keystrokeToShownMs;
        std::vector<double> keyDispatchMs; // time spent handling each key event
        double longestStallMs = 0;         // longest gap between 2 ms heartbeats
        int keystrokes = 0;
        int queriesSent = 0;
        int unresolved = 0;
    };

    OmniboxBench(QQuickWindow *window, QQuickItem *bar, OmniboxController *controller, QObject *parent = nullptr);

    // Types every word `rounds` times, `intervalMs` between keys; returns
    // once all is typed and answered.
    Result run(const QStringList &words, int rounds, int intervalMs);

private:
    struct Keystroke
    {
        QString text;
        qint64 sentNs = 0;
        qint64 shownNs = -1;
    };

    void typeKey(QChar c);
    void onApplied(const QString &text);
    void onFrameSwapped();
    void heartbeat();

    QQuickWindow *m_window;
    QQuickItem *m_field;
    OmniboxController *m_controller;
    QElapsedTimer m_clock;
    QList<Keystroke> m_keys;
    // Index of the newest keystroke whose answer is applied but not yet on
    // screen, or -1.
    qsizetype m_appliedUpTo = -1;
    qsizetype m_resolvedUpTo = -1;
    QTimer m_heartbeat;
    qint64 m_lastBeatNs = 0;
    double m_longestStallMs = 0;
    std::vector<double> m_dispatchMs;
};

} // namespace nuvrela
