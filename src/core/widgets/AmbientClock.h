#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QQuickWindow;

namespace nuvrela {

// The one pace of the decorative animation (the particle field, the logo's
// ring and halo): a single timer that ticks while anything listens, so every
// ornament changes in the same frames and a window that shows nothing else
// moving renders at this pace, not at the display's. It ticks 30 times a
// second, and 12 times when the window's renderer draws on the CPU (Mesa's
// llvmpipe, a virtual machine without a GPU): there every full-window frame
// costs 10 to 25 ms of CPU time, and the ornaments drift slowly enough that
// the slower pace only makes their steps a few pixels longer.
class AmbientClock : public QObject
{
    Q_OBJECT

public:
    static constexpr int kIntervalMs = 33;
    static constexpr int kCpuRendererIntervalMs = 83;
    // The pace the ornaments' speeds are given in (one step per frame of a
    // 60 Hz display).
    static constexpr double kStepMs = 1000.0 / 60.0;

    static AmbientClock *instance();

    // Ticks are sent while at least one listener is subscribed.
    void subscribe(const QObject *listener);
    void unsubscribe(const QObject *listener);
    bool isRunning() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }
    void setInterval(int ms);

    // Takes the slower pace once `window` is found to render on the CPU
    // (checked when it next renders a frame).
    void followRenderer(QQuickWindow *window);
    // Whether an OpenGL renderer string names a CPU rasteriser.
    static bool isCpuRenderer(const QByteArray &glRenderer);

    // Milliseconds on a monotonic clock, the time base of `ticked`.
    qint64 now() const { return m_clock.elapsed(); }

    // Display-rate steps that fit in `elapsedMs`: at least one, at most six
    // (a stalled window catches up a little, never jumps).
    static int stepsFor(double elapsedMs);

Q_SIGNALS:
    void ticked(qint64 now);

private:
    AmbientClock();

    QTimer m_timer;
    QElapsedTimer m_clock;
    QSet<const QObject *> m_listeners;
};

// A QML handle on the ambient clock: while `running`, `elapsed` grows by the
// wall time between ticks (it pauses, and does not jump, while stopped).
// Bind an ornament's rotation or scale to it instead of running an
// animation at the display's rate.
class AmbientTicker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(double elapsed READ elapsed NOTIFY elapsedChanged)

public:
    explicit AmbientTicker(QObject *parent = nullptr);
    ~AmbientTicker() override;

    bool isRunning() const { return m_running; }
    void setRunning(bool running);
    double elapsed() const { return m_elapsed; }

Q_SIGNALS:
    void runningChanged();
    void elapsedChanged();

private:
    void onTicked(qint64 now);

    bool m_running = false;
    double m_elapsed = 0;
    qint64 m_last = -1;
    QMetaObject::Connection m_connection;
};

} // namespace nuvrela
