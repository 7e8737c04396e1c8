#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace nuvrela {

// The start-up splash's fixed sequence: four messages 700 ms apart, then,
// one tick after the last message appeared, a 600 ms pause and `completed`
// (3.4 s after `start`). Stopped or destroyed, it never completes.
//
// Live timelines run on timers; a manual one moves only through `advance`,
// so the sequence can be checked without waiting for it.
class SplashTimeline : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int stageIndex READ stageIndex NOTIFY stageIndexChanged)
    Q_PROPERTY(QString message READ message NOTIFY stageIndexChanged)
    Q_PROPERTY(qreal progress READ progress NOTIFY stageIndexChanged)
    Q_PROPERTY(QStringList stages READ stages CONSTANT)
    Q_PROPERTY(bool finished READ isFinished NOTIFY finishedChanged)

public:
    enum class Clock { Live, Manual };
    static constexpr int kTickMs = 700;
    static constexpr int kCompletionDelayMs = 600;

    explicit SplashTimeline(QObject *parent = nullptr);
    explicit SplashTimeline(Clock clock, QObject *parent = nullptr);
    ~SplashTimeline() override;

    static QStringList stages();

    int stageIndex() const { return m_stageIndex; }
    QString message() const { return stages().at(m_stageIndex); }
    // The progress bar's share: (stage + 1) / 4.
    qreal progress() const { return qreal(m_stageIndex + 1) / stages().size(); }
    bool isFinished() const { return m_finished; }
    bool isTicking() const { return m_ticking; }
    bool isCompletionPending() const { return m_completionPending; }

    // Starts the sequence once; later calls do nothing.
    Q_INVOKABLE void start();
    // The splash is going away: nothing further happens, `completed` included.
    Q_INVOKABLE void stop();

    // Manual clock: lets `milliseconds` pass, handling every tick and the
    // completion that fall due, in order.
    void advance(int milliseconds);

Q_SIGNALS:
    void stageIndexChanged();
    void finishedChanged();
    // Once, when the sequence is over and the splash should be replaced.
    void completed();

private:
    void onTick();
    void onCompletionDue();

    Clock m_clock;
    QTimer m_ticker;
    QTimer m_completion;
    int m_stageIndex = 0;
    bool m_started = false;
    bool m_stopped = false;
    bool m_ticking = false;
    bool m_completionPending = false;
    bool m_finished = false;
    // Manual clock: time since start and when the next tick or completion is due.
    qint64 m_elapsedMs = 0;
    qint64 m_nextTickMs = 0;
    qint64 m_completionAtMs = 0;
};

} // namespace nuvrela
