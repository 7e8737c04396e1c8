#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;
class QQuickWindow;

namespace nuvrela {

// Whether the first screen of the window has been presented. Decorations
// whose first drawing is costly (the glows' blurs, the glass's blurred
// backdrop and shadow, the logo's halo) wait for it, so the first frame a
// user sees at start-up is drawn without their extra passes and shaders and
// they join in the next frame. Nothing waits unless start-up asks for it:
// views made outside the browser's start-up (tests, tools) are decorated at
// once.
class FirstPaint : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool done READ isDone NOTIFY doneChanged)

public:
    // No default argument: QML would otherwise build its own instead of
    // asking create() for the one AppServices owns.
    explicit FirstPaint(QObject *parent);

    // The one handed to the QML engine; an engine without one gets its own,
    // which waits for nothing.
    static FirstPaint *create(QQmlEngine *engine, QJSEngine *);

    bool isDone() const { return m_done; }

    // Holds the decorations back until `window` has presented its next
    // frame.
    void waitForFrame(QQuickWindow *window);

Q_SIGNALS:
    void doneChanged();

private:
    void setDone(bool done);

    bool m_done = true;
    QMetaObject::Connection m_connection;
};

} // namespace nuvrela
