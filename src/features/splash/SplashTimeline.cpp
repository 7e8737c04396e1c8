/*
 * Steps through the start-up messages one tick at a time, then waits a short delay and announces
 * completion. On the live clock two timers drive onTick() and onCompletionDue(); on the manual
 * clock advance() calls the same handlers in simulated time.
 */
#include "SplashTimeline.h"

#include "ProcessClock.h"

namespace nuvrela {

SplashTimeline::SplashTimeline(QObject *parent)
    : SplashTimeline(Clock::Live, parent)
{}

SplashTimeline::SplashTimeline(Clock clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
    m_ticker.setInterval(kTickMs);
    m_ticker.setTimerType(Qt::PreciseTimer);
    m_completion.setSingleShot(true);
    m_completion.setInterval(kCompletionDelayMs);
    m_completion.setTimerType(Qt::PreciseTimer);
    connect(&m_ticker, &QTimer::timeout, this, &SplashTimeline::onTick);
    connect(&m_completion, &QTimer::timeout, this, &SplashTimeline::onCompletionDue);
}

SplashTimeline::~SplashTimeline()
{
    stop();
}

QStringList SplashTimeline::stages()
{
    return {QStringLiteral("Initializing Nuvrela Engine..."), QStringLiteral("Loading Privacy & Security Shield..."),
            QStringLiteral("Starting Neural AI Assistant..."), QStringLiteral("Ready to Browse!")};
}

void SplashTimeline::start()
{
    // Runs once: a second start, or a start after stop(), does nothing.
    if (m_started || m_stopped)
        return;
    m_started = true;
    m_ticking = true;
    m_nextTickMs = kTickMs;
    if (m_clock == Clock::Live)
        m_ticker.start();
}

void SplashTimeline::stop()
{
    m_stopped = true;
    m_ticking = false;
    m_completionPending = false;
    m_ticker.stop();
    m_completion.stop();
}

void SplashTimeline::advance(int milliseconds)
{
    Q_ASSERT(m_clock == Clock::Manual);
    const qint64 until = m_elapsedMs + milliseconds;
    for (;;) {
        // Due events run one by one, each with the elapsed time set to its own moment, so a long
        // advance gives the same sequence as many short ones. A handler that calls stop() clears
        // both flags and ends the loop.
        if (m_ticking && m_nextTickMs <= until) {
            m_elapsedMs = m_nextTickMs;
            m_nextTickMs += kTickMs;
            onTick();
        } else if (m_completionPending && m_completionAtMs <= until) {
            m_elapsedMs = m_completionAtMs;
            onCompletionDue();
        } else {
            break;
        }
    }
    m_elapsedMs = until;
}

void SplashTimeline::onTick()
{
    if (m_stopped)
        return;
    // With four messages this is index 3, so the last one stays up for a full tick before this
    // branch runs.
    if (m_stageIndex == stages().size() - 1) {
        // The tick after the last message: stop ticking, finish shortly.
        m_ticking = false;
        m_ticker.stop();
        m_completionPending = true;
        if (m_clock == Clock::Live)
            m_completion.start();
        else
            m_completionAtMs = m_elapsedMs + kCompletionDelayMs;
        // On the manual clock the deadline counts from this tick, not from the end of the advance.
        return;
    }
    ++m_stageIndex;
    Q_EMIT stageIndexChanged();
}

void SplashTimeline::onCompletionDue()
{
    if (m_stopped || !m_completionPending)
        return;
    // Cleared first, so completion is announced only once.
    m_completionPending = false;
    // The next frame is the shell's: start-up benchmarks time the restored
    // page from here.
    ProcessClock::trace("splash-complete");
    // Set before the signals, so their listeners already read the finished state.
    m_finished = true;
    Q_EMIT finishedChanged();
    Q_EMIT completed();
}

} // namespace nuvrela
