/*
 * Combines two facts, how long ago the last input came and whether the application has the focus,
 * into one resting flag. Input seen by the application-wide filter only restarts an elapsed timer;
 * a single-shot timer later has checkIdle compare that time with the delay. Both paths, and focus
 * changes, end in update, which signals only a real change of the flag.
 */
#include "AmbientActivity.h"
#include "QmlSingletons.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlEngine>

#include <algorithm>

namespace nuvrela {

AmbientActivity::AmbientActivity(QObject *parent)
    : QObject(parent)
{
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setTimerType(Qt::CoarseTimer);
    connect(&m_idleTimer, &QTimer::timeout, this, &AmbientActivity::checkIdle);
    m_sinceInput.start();
    m_idleTimer.start(m_restDelay);
}

void AmbientActivity::followApplication()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { setFocused(state == Qt::ApplicationActive); });
    }
}

AmbientActivity *AmbientActivity::of(QQmlEngine *engine)
{
    return QmlSingletons::takeOrMake<AmbientActivity>(engine, [] {
        auto *activity = new AmbientActivity(nullptr);
        activity->followApplication();
        return activity;
    });
}

AmbientActivity *AmbientActivity::create(QQmlEngine *engine, QJSEngine *)
{
    return of(engine);
}

void AmbientActivity::setRestDelay(int ms)
{
    ms = std::max(1, ms);
    if (ms == m_restDelay)
        return;
    m_restDelay = ms;
    Q_EMIT restDelayChanged();
    // A longer delay can end a rest and a shorter one can begin it, so the state is judged anew at
    // once.
    checkIdle();
}

bool AmbientActivity::isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::NativeGesture:
        return true;
    default:
        return false;
    }
}

bool AmbientActivity::eventFilter(QObject *, QEvent *event)
{
    if (isUserInput(event->type()))
        noteInput();
    // False lets the event go on to its receiver; the filter only watches.
    return false;
}

void AmbientActivity::noteInput()
{
    // Called for every pointer move: only the time is kept here; the idle
    // timer finds out later whether it was long enough ago.
    m_sinceInput.restart();
    if (m_idle) {
        m_idle = false;
        m_idleTimer.start(m_restDelay);
        update();
    } else if (!m_idleTimer.isActive()) {
        m_idleTimer.start(m_restDelay);
    }
}

void AmbientActivity::checkIdle()
{
    const qint64 since = m_sinceInput.elapsed();
    if (since >= m_restDelay) {
        m_idleTimer.stop();
        if (!m_idle) {
            m_idle = true;
            update();
        }
    } else {
        // Input does not restart a running timer, so it can fire early and is then armed for the
        // remainder. With a delay of 20000 ms and input 15000 ms after the start, it fires with
        // 5000 ms elapsed and waits 15000 more.
        m_idleTimer.start(int(m_restDelay - since));
        if (m_idle) {
            m_idle = false;
            update();
        }
    }
}

void AmbientActivity::setFocused(bool focused)
{
    if (focused == m_focused)
        return;
    m_focused = focused;
    Q_EMIT focusedChanged();
    // m_focused is already set, so if noteInput ends idleness its own update sees both facts and
    // the one below changes nothing.
    if (focused)
        noteInput();
    update();
}

void AmbientActivity::update()
{
    const bool resting = m_idle || !m_focused;
    if (resting == m_resting)
        return;
    m_resting = resting;
    Q_EMIT restingChanged();
}

} // namespace nuvrela
