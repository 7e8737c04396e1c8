#include "FirstPaint.h"
#include "QmlSingletons.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickWindow>

namespace nuvrela {

FirstPaint::FirstPaint(QObject *parent)
    : QObject(parent)
{}

FirstPaint *FirstPaint::create(QQmlEngine *engine, QJSEngine *)
{
    return QmlSingletons::takeOrMake<FirstPaint>(engine, [] { return new FirstPaint(nullptr); });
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
