#include "FirstPaint.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickWindow>

namespace nuvrela {

FirstPaint *FirstPaint::instance()
{
    // Lives on the GUI thread as long as the application object does.
    static FirstPaint *paint = [] {
        auto *p = new FirstPaint;
        if (QCoreApplication::instance())
            p->setParent(QCoreApplication::instance());
        return p;
    }();
    return paint;
}

FirstPaint *FirstPaint::create(QQmlEngine *, QJSEngine *)
{
    FirstPaint *paint = instance();
    QQmlEngine::setObjectOwnership(paint, QQmlEngine::CppOwnership);
    return paint;
}

void FirstPaint::waitForFrame(QQuickWindow *window)
{
    disconnect(m_connection);
    if (!window) {
        setDone(true);
        return;
    }
    setDone(false);
    // Queued: the decorations are switched on between frames, on the GUI
    // thread, whichever thread presented the frame.
    m_connection = connect(
        window, &QQuickWindow::frameSwapped, this,
        [this] {
            disconnect(m_connection);
            setDone(true);
        },
        Qt::QueuedConnection);
}

void FirstPaint::setDone(bool done)
{
    if (m_done == done)
        return;
    m_done = done;
    Q_EMIT doneChanged();
}

} // namespace nuvrela
