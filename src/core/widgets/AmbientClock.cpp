/*
 * Drives ornaments and work indicators from one shared timer and keeps a separate ornament time
 * that slows to a stop when the user rests. On a timeout the clock advances that time, runs the
 * held-back changes, then emits ticked, from which running tickers add to their own elapsed time.
 * Changes to the listeners or the resting state go through updateTimer, which decides whether the
 * timer is still needed. On a CPU renderer the clock ticks more slowly and a pacer delays the
 * window's update requests.
 */
#include "AmbientClock.h"
#include "QmlSingletons.h"

#include "AmbientActivity.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <algorithm>
#include <cmath>

namespace nuvrela {

AmbientClock::AmbientClock(AmbientActivity *activity, QObject *parent)
    : QObject(parent)
    , m_activity(activity)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kIntervalMs);
    m_clock.start();
    connect(&m_timer, &QTimer::timeout, this, &AmbientClock::onTimeout);
    if (m_activity) {
        m_resting = m_activity->isResting();
        m_pace = m_resting ? 0 : 1;
        connect(m_activity, &AmbientActivity::restingChanged, this, &AmbientClock::onRestingChanged);
    }
}

AmbientClock *AmbientClock::of(QQmlEngine *engine)
{
    return QmlSingletons::takeOrMake<AmbientClock>(engine,
                                                   [engine] { return new AmbientClock(AmbientActivity::of(engine)); });
}

// A listener is in one set at a time; subscribing again with another kind moves it. The sets hold
// bare pointers, so a listener must unsubscribe before it is destroyed.
void AmbientClock::subscribe(const QObject *listener, Kind kind)
{
    (kind == Kind::Work ? m_work : m_ornaments).insert(listener);
    (kind == Kind::Work ? m_ornaments : m_work).remove(listener);
    updateTimer();
}

void AmbientClock::unsubscribe(const QObject *listener)
{
    m_ornaments.remove(listener);
    m_work.remove(listener);
    updateTimer();
}

void AmbientClock::advanceTo(qint64 now)
{
    const double dt = double(std::max<qint64>(0, now - m_lastTick));
    m_lastTick = now;
    if (m_resting) {
        // Slowing evenly to a stop: the ornaments glide over half the
        // distance they would have covered at full pace.
        const double pace = std::max(0.0, m_pace - dt / kEaseMs);
        // m_pace * kEaseMs is the time left until the stop, and motion is time multiplied by the
        // mean pace. From full pace a dt of 33 lowers the pace to 0.9725 and adds about 32.5 ms;
        // at pace 0.02 only 24 of the 33 ms still count.
        const double moving = m_pace > 0 ? std::min(dt, m_pace * kEaseMs) : 0.0;
        m_ornamentTime += moving * (m_pace + pace) / 2;
        m_pace = pace;
    } else {
        m_pace = 1;
        m_ornamentTime += dt;
    }
}

void AmbientClock::onTimeout()
{
    advanceTo(now());
    runAligned();
    Q_EMIT ticked(now());
    // Comes last, so that the tick on which the pace reaches 0 is still sent before the timer
    // stops.
    updateTimer();
}

void AmbientClock::alignWithFrames(QObject *context, std::function<void()> change)
{
    if (!change)
        return;
    if (!m_timer.isActive()) {
        change();
        return;
    }
    m_aligned.emplace_back(context, std::move(change));
}

void AmbientClock::runAligned()
{
    // A change may ask for another one; that waits for the next tick.
    auto due = std::exchange(m_aligned, {});
    for (auto &[context, change] : due) {
        if (context)
            change();
    }
}

void AmbientClock::onRestingChanged()
{
    const qint64 t = now();
    // A running clock books the time up to now under the old state before it flips; a stopped one
    // skips the gap, so rest adds no motion.
    if (m_timer.isActive())
        advanceTo(t);
    else
        m_lastTick = t;
    m_resting = m_activity->isResting();
    if (!m_resting) {
        // Awake: one step further at once, so the frame that answers the
        // input already moves.
        m_pace = 1;
        m_ornamentTime += kStepMs;
        updateTimer();
        if (!m_ornaments.isEmpty())
            Q_EMIT ticked(t);
        return;
    }
    updateTimer();
}

void AmbientClock::updateTimer()
{
    const bool run = !m_work.isEmpty() || (!m_ornaments.isEmpty() && m_pace > 0);
    if (run && !m_timer.isActive()) {
        // Time spent stopped must not count as one huge first step.
        m_lastTick = now();
        m_timer.start();
    } else if (!run && m_timer.isActive()) {
        // Stopped first, so that a change which asks for another one in runAligned gets it run at
        // once instead of queued for a tick that may not come.
        m_timer.stop();
        // No tick is coming to carry them.
        runAligned();
    }
}

void AmbientClock::setInterval(int ms)
{
    m_timer.setInterval(std::max(1, ms));
}

bool AmbientClock::isCpuRenderer(const QByteArray &glRenderer)
{
    static const char *const names[] = {
        "llvmpipe", "softpipe", "swiftshader", "software rasterizer", "gdi generic", "microsoft basic render"};
    const QByteArray lower = glRenderer.toLower();
    return std::any_of(std::begin(names), std::end(names), [&](const char *n) { return lower.contains(n); });
}

void AmbientClock::followRenderer(QQuickWindow *window)
{
    if (!window)
        return;
    // The renderer is known once the window renders; its context is current
    // while it does. With a threaded render loop this runs on the render
    // thread, so the answer is handed back to the clock's thread.
    connect(
        window, &QQuickWindow::beforeRendering, this,
        [this, window] {
            bool cpu = false;
            QSGRendererInterface *ri = window->rendererInterface();
            if (ri && ri->graphicsApi() == QSGRendererInterface::Software) {
                cpu = true;
            } else if (QOpenGLContext *context = QOpenGLContext::currentContext()) {
                const auto *name = reinterpret_cast<const char *>(context->functions()->glGetString(GL_RENDERER));
                cpu = name && isCpuRenderer(QByteArray(name));
            }
            if (cpu)
                QMetaObject::invokeMethod(
                    this,
                    [this, window = QPointer<QQuickWindow>(window)] {
                        setInterval(kCpuRendererIntervalMs);
                        // The window may be gone before this queued call runs. The pacer becomes
                        // its child and is deleted with it.
                        if (window)
                            new FramePacer(window, kCpuRendererFrameMs);
                    },
                    Qt::QueuedConnection);
        },
        static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
}

int AmbientClock::takeSteps(double elapsedMs, double *carry)
{
    // A 33 ms tick is 1.98 steps: one is taken and 0.98 carried, and the next tick's total of 2.96
    // gives two. Beyond eight steps the surplus is dropped, except for at most one step of carry.
    double total = *carry + (elapsedMs > 0 ? elapsedMs / kStepMs : 0.0);
    // A hair's breadth below a whole step still counts as the step.
    const int steps = std::clamp(int(std::floor(total + 1e-6)), 0, 8);
    *carry = std::clamp(total - steps, 0.0, 1.0);
    return steps;
}

AmbientTicker::AmbientTicker(QObject *parent)
    : QObject(parent)
{}

AmbientTicker::AmbientTicker(AmbientClock *clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{}

AmbientTicker::~AmbientTicker()
{
    if (m_running && m_clock)
        m_clock->unsubscribe(this);
}

void AmbientTicker::classBegin()
{
    // QML calls this before it sets properties, so the clock is in place when running is assigned.
    // A clock passed to the constructor is kept.
    if (!m_clock)
        m_clock = AmbientClock::of(qmlEngine(this));
}

double AmbientTicker::timeBase() const
{
    AmbientClock *clock = m_clock;
    if (!clock)
        return 0;
    return m_ornament ? clock->ornamentTime() : double(clock->now());
}

void AmbientTicker::start()
{
    AmbientClock *clock = m_clock;
    if (!clock)
        return;
    m_connection = connect(clock, &AmbientClock::ticked, this, &AmbientTicker::onTicked);
    clock->subscribe(this, m_ornament ? AmbientClock::Kind::Ornament : AmbientClock::Kind::Work);
    m_last = timeBase();
}

void AmbientTicker::stop()
{
    disconnect(m_connection);
    if (m_clock)
        m_clock->unsubscribe(this);
}

void AmbientTicker::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    if (running)
        start();
    else
        stop();
    Q_EMIT runningChanged();
}

void AmbientTicker::setOrnament(bool ornament)
{
    if (ornament == m_ornament)
        return;
    // The two time bases differ, so a running ticker is restarted to take a new m_last. With 5000
    // ms of ornament time against 60000 ms on the clock, elapsed would otherwise jump by 55000.
    if (m_running)
        stop();
    m_ornament = ornament;
    if (m_running)
        start();
    Q_EMIT ornamentChanged();
}

void AmbientTicker::onTicked()
{
    const double base = timeBase();
    // Ornament time stands still at rest while work may keep the clock ticking; without this check
    // each tick would announce an unchanged elapsed.
    if (base <= m_last)
        return;
    m_elapsed += base - m_last;
    m_last = base;
    Q_EMIT elapsedChanged();
}

FramePacer::FramePacer(QQuickWindow *window, int intervalMs)
    : QObject(window)
    , m_window(window)
    , m_interval(intervalMs)
{
    m_clock.start();
    m_held.setSingleShot(true);
    m_held.setTimerType(Qt::PreciseTimer);
    connect(&m_held, &QTimer::timeout, this, [this] {
        if (m_window)
            m_window->requestUpdate();
    });
    connect(window, &QQuickWindow::frameSwapped, this, [this] { m_lastFrame = m_clock.elapsed(); });
    window->installEventFilter(this);
}

FramePacer::~FramePacer()
{
    // When the window deletes the pacer as its child, the QPointer has already been cleared, so
    // nothing is called on a window half destroyed.
    if (m_window)
        m_window->removeEventFilter(this);
}

bool FramePacer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::UpdateRequest && m_lastFrame >= 0) {
        // With the last frame at 100, an interval of 33 and the time now 110, the request is
        // swallowed and m_held asks again after 23 ms. Further requests until then are swallowed
        // too and do not extend the wait. Before the first frame m_lastFrame is -1 and nothing is
        // held.
        const qint64 wait = m_lastFrame + m_interval - m_clock.elapsed();
        if (wait > 0) {
            if (!m_held.isActive())
                m_held.start(int(wait));
            return true;
        }
    }
    return false;
}

AmbientTimer::AmbientTimer(QObject *parent)
    : QObject(parent)
{
    m_timer.setInterval(1000);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &AmbientTimer::onTimeout);
}

AmbientTimer::AmbientTimer(AmbientClock *clock, QObject *parent)
    : AmbientTimer(parent)
{
    m_clock = clock;
}

void AmbientTimer::classBegin()
{
    if (!m_clock)
        m_clock = AmbientClock::of(qmlEngine(this));
}

void AmbientTimer::setInterval(int ms)
{
    if (ms == m_timer.interval())
        return;
    m_timer.setInterval(ms);
    if (m_running)
        m_timer.start();
    Q_EMIT intervalChanged();
}

void AmbientTimer::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    // Stops count as well as starts, so a trigger still waiting for a tick is stale after either.
    ++m_run;
    if (running)
        m_timer.start();
    else
        m_timer.stop();
    Q_EMIT runningChanged();
}

void AmbientTimer::setRepeat(bool repeat)
{
    if (repeat == repeats())
        return;
    m_timer.setSingleShot(!repeat);
    Q_EMIT repeatChanged();
}

void AmbientTimer::restart()
{
    if (!m_running) {
        setRunning(true);
        return;
    }
    ++m_run;
    m_timer.start();
}

void AmbientTimer::onTimeout()
{
    // The end of a one-shot leaves m_run alone, or its own held-back trigger would be dropped
    // below. Listeners see running turn false before triggered comes.
    if (m_timer.isSingleShot()) {
        m_running = false;
        Q_EMIT runningChanged();
    }
    const quint64 run = m_run;
    auto trigger = [this, run] {
        // Stopped or restarted meanwhile: this trigger belongs to a run
        // that is over.
        if (run == m_run)
            Q_EMIT triggered();
    };
    if (m_clock)
        m_clock->alignWithFrames(this, trigger);
    else
        trigger();
}

} // namespace nuvrela
