#include "AmbientClock.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <algorithm>
#include <cmath>

namespace nuvrela {

AmbientClock::AmbientClock()
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(kIntervalMs);
    m_clock.start();
    connect(&m_timer, &QTimer::timeout, this, [this] { Q_EMIT ticked(now()); });
}

AmbientClock *AmbientClock::instance()
{
    // Lives on the GUI thread as long as the application object does.
    static AmbientClock *clock = [] {
        auto *c = new AmbientClock;
        if (QCoreApplication::instance())
            c->setParent(QCoreApplication::instance());
        return c;
    }();
    return clock;
}

void AmbientClock::subscribe(const QObject *listener)
{
    m_listeners.insert(listener);
    if (!m_timer.isActive())
        m_timer.start();
}

void AmbientClock::unsubscribe(const QObject *listener)
{
    m_listeners.remove(listener);
    if (m_listeners.isEmpty())
        m_timer.stop();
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
                    this, [this] { setInterval(kCpuRendererIntervalMs); }, Qt::QueuedConnection);
        },
        static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
}

int AmbientClock::stepsFor(double elapsedMs)
{
    if (!(elapsedMs > 0))
        return 1;
    return std::clamp(int(std::lround(elapsedMs / kStepMs)), 1, 6);
}

AmbientTicker::AmbientTicker(QObject *parent)
    : QObject(parent)
{}

AmbientTicker::~AmbientTicker()
{
    if (m_running)
        AmbientClock::instance()->unsubscribe(this);
}

void AmbientTicker::setRunning(bool running)
{
    if (running == m_running)
        return;
    m_running = running;
    AmbientClock *clock = AmbientClock::instance();
    if (running) {
        m_last = clock->now();
        m_connection = connect(clock, &AmbientClock::ticked, this, &AmbientTicker::onTicked);
        clock->subscribe(this);
    } else {
        disconnect(m_connection);
        clock->unsubscribe(this);
    }
    Q_EMIT runningChanged();
}

void AmbientTicker::onTicked(qint64 now)
{
    if (now <= m_last)
        return;
    m_elapsed += double(now - m_last);
    m_last = now;
    Q_EMIT elapsedChanged();
}

} // namespace nuvrela
