#include "DigitalClock.h"

#include "AmbientClock.h"
#include "ClockGreeting.h"

#include <QQmlEngine>

namespace nuvrela {

DigitalClock::DigitalClock(QObject *parent)
    : QObject(parent)
    , m_source([] { return QDateTime::currentDateTime(); })
    , m_now(m_source())
{
    // Not aligned to the start of a second: a tick shows the moment it reads.
    // While the ornaments move, it reads in their next frame, a few
    // milliseconds later, rather than drawing a frame of its own.
    m_timer.setInterval(tickIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        auto tick = [this] {
            if (m_active)
                read();
        };
        if (m_clock)
            m_clock->alignWithFrames(this, tick);
        else
            tick();
    });
}

void DigitalClock::classBegin()
{
    m_clock = AmbientClock::of(qmlEngine(this));
}

void DigitalClock::setSource(Source source)
{
    m_source = std::move(source);
    read();
}

void DigitalClock::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    if (active) {
        read();
        m_timer.start();
    } else {
        m_timer.stop();
    }
    Q_EMIT activeChanged();
}

QString DigitalClock::greetingLine() const
{
    return ClockGreeting::greetingLine(m_now.time());
}

QString DigitalClock::timeText() const
{
    return ClockGreeting::timeText(m_now);
}

QString DigitalClock::secondsText() const
{
    return ClockGreeting::secondsText(m_now);
}

QString DigitalClock::dateText() const
{
    return ClockGreeting::dateText(m_now);
}

void DigitalClock::read()
{
    m_now = m_source();
    Q_EMIT nowChanged();
}

} // namespace nuvrela
