#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

class QQmlEngine;
class QQuickWindow;

namespace nuvrela {

class AmbientActivity;

// The one pace of the decorative animation (the particle field, the logo's
// ring and halo): a single timer that ticks while anything listens, so every
// ornament changes in the same frames and a window that shows nothing else
// moving renders at this pace, not at the display's. It ticks 30 times a
// second, and 10 times when the window's renderer draws on the CPU (Mesa's
// llvmpipe, a virtual machine without a GPU): there every full-window frame
// costs 10 to 25 ms of CPU time, and the ornaments drift slowly enough that
// the slower pace only makes their steps a few pixels longer.
//
// Ornaments follow the user's activity (AmbientActivity): once the user has
// gone, they slow down over `kEaseMs` to a stop, and the clock stops ticking
// unless some real work (a loading spinner) still listens; the first input
// sets them moving again at once, one step further in the next frame.
class AmbientClock : public QObject
{
    Q_OBJECT

public:
    enum class Kind {
        // Decoration: comes to rest with the user.
        Ornament,
        // Shows work the user waits for: moves whatever the user does.
        Work,
    };

    static constexpr int kIntervalMs = 33;
    static constexpr int kCpuRendererIntervalMs = 100;
    // The closest two frames of a window come on a CPU renderer (see
    // followRenderer).
    static constexpr int kCpuRendererFrameMs = 33;
    // The pace the ornaments' speeds are given in (one step per frame of a
    // 60 Hz display).
    static constexpr double kStepMs = 1000.0 / 60.0;
    static constexpr int kEaseMs = 1200;

    // A clock following `activity`.
    explicit AmbientClock(AmbientActivity *activity, QObject *parent = nullptr);
    // The clock AppServices handed to `engine` (an engine without one gets
    // its own, following that engine's activity).
    static AmbientClock *of(QQmlEngine *engine);

    // Ticks are sent while work listens, or ornaments listen and are not
    // yet at rest.
    void subscribe(const QObject *listener, Kind kind = Kind::Ornament);
    void unsubscribe(const QObject *listener);
    bool isRunning() const { return m_timer.isActive(); }
    int interval() const { return m_timer.interval(); }
    void setInterval(int ms);

    // Takes the slower pace once `window` is found to render on the CPU
    // (checked when it next renders a frame), and from then on keeps the
    // window's frames at least kCpuRendererFrameMs apart (FramePacer): a
    // hover's fade or a panel's slide then takes half the frames.
    void followRenderer(QQuickWindow *window);
    // Whether an OpenGL renderer string names a CPU rasteriser.
    static bool isCpuRenderer(const QByteArray &glRenderer);

    // Milliseconds on a monotonic clock, the time base of `ticked`.
    qint64 now() const { return m_clock.elapsed(); }
    // How fast the ornaments move: 1 while the user is active, falling to
    // 0 as they come to rest.
    double pace() const { return m_pace; }
    // Milliseconds of ornament motion as of the last tick: grows with the
    // clock while the user is active, ever more slowly as the ornaments
    // ease to rest, not at all at rest. Ornaments measure their movement in
    // it instead of in `now`.
    double ornamentTime() const { return m_ornamentTime; }

    // Display-rate steps that fit in `elapsedMs` and the part of a step
    // left over from before (`carry`, updated): at most eight (a tick of the
    // slow pace takes six, and a late one a little more), so a stalled
    // window catches up a little but never jumps.
    static int takeSteps(double elapsedMs, double *carry);

    // For a visible change that may come a moment late (a caret's blink, the
    // clock's next second): while the clock ticks, `change` runs at its next
    // tick, just before the ornaments move, so it is drawn in their frame
    // instead of costing a frame of its own; otherwise it runs at once.
    // Dropped if `context` is gone by then.
    void alignWithFrames(QObject *context, std::function<void()> change);

Q_SIGNALS:
    void ticked(qint64 now);

private:
    void onTimeout();
    void runAligned();
    void advanceTo(qint64 now);
    void onRestingChanged();
    void updateTimer();

    AmbientActivity *m_activity = nullptr;
    QTimer m_timer;
    QElapsedTimer m_clock;
    QSet<const QObject *> m_ornaments;
    QSet<const QObject *> m_work;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_aligned;
    bool m_resting = false;
    double m_pace = 1;
    double m_ornamentTime = 0;
    qint64 m_lastTick = 0;
};

// A QML handle on the ambient clock: while `running`, `elapsed` grows by the
// wall time between ticks (it pauses, and does not jump, while stopped).
// Bind an ornament's rotation or scale to it instead of running an
// animation at the display's rate. An `ornament` ticker's time follows the
// ornaments' pace and stands still while they rest; set it false for motion
// that shows work (a spinner), which goes on at the clock's time.
class AmbientTicker : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(bool ornament READ isOrnament WRITE setOrnament NOTIFY ornamentChanged)
    Q_PROPERTY(double elapsed READ elapsed NOTIFY elapsedChanged)

public:
    // Made by QML, it follows the clock handed to its engine.
    explicit AmbientTicker(QObject *parent = nullptr);
    explicit AmbientTicker(AmbientClock *clock, QObject *parent = nullptr);
    ~AmbientTicker() override;

    void classBegin() override;
    void componentComplete() override {}

    bool isRunning() const { return m_running; }
    void setRunning(bool running);
    bool isOrnament() const { return m_ornament; }
    void setOrnament(bool ornament);
    double elapsed() const { return m_elapsed; }

Q_SIGNALS:
    void runningChanged();
    void ornamentChanged();
    void elapsedChanged();

private:
    void start();
    void stop();
    double timeBase() const;
    void onTicked();

    QPointer<AmbientClock> m_clock;
    bool m_running = false;
    bool m_ornament = true;
    double m_elapsed = 0;
    double m_last = 0;
    QMetaObject::Connection m_connection;
};

// Keeps a window's frames at least `interval` apart: a request for a frame
// that comes sooner is held back until then and served as one. Qt Quick's
// basic render loop runs its animations on the wall clock, so they keep
// their durations and only take fewer frames.
class FramePacer : public QObject
{
    Q_OBJECT

public:
    FramePacer(QQuickWindow *window, int intervalMs);
    ~FramePacer() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QQuickWindow> m_window;
    QElapsedTimer m_clock;
    QTimer m_held;
    qint64 m_lastFrame = -1;
    int m_interval;
};

// A repeating or one-shot timer for small visible changes (a caret's
// blink): like QML's Timer, except that while the ornaments move each
// `triggered` is held back to the ambient clock's next tick
// (AmbientClock::alignWithFrames), so the change is drawn in a frame that is
// drawn anyway. Held back at most one tick of the clock.
class AmbientTimer : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY intervalChanged)
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(bool repeat READ repeats WRITE setRepeat NOTIFY repeatChanged)

public:
    // Made by QML, it follows the clock handed to its engine; without a
    // clock each trigger comes at once.
    explicit AmbientTimer(QObject *parent = nullptr);
    explicit AmbientTimer(AmbientClock *clock, QObject *parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

    int interval() const { return m_timer.interval(); }
    void setInterval(int ms);
    bool isRunning() const { return m_running; }
    void setRunning(bool running);
    bool repeats() const { return !m_timer.isSingleShot(); }
    void setRepeat(bool repeat);

    Q_INVOKABLE void start() { setRunning(true); }
    Q_INVOKABLE void stop() { setRunning(false); }
    // Starts the interval anew (and the timer, if stopped).
    Q_INVOKABLE void restart();

Q_SIGNALS:
    void triggered();
    void intervalChanged();
    void runningChanged();
    void repeatChanged();

private:
    void onTimeout();

    QPointer<AmbientClock> m_clock;
    QTimer m_timer;
    bool m_running = false;
    // Counts starts, so a trigger held back from an earlier run is dropped.
    quint64 m_run = 0;
};

} // namespace nuvrela
