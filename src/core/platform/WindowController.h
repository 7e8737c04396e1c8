#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class QJSEngine;
class QQmlEngine;
#include <QQuickWindow>

namespace nuvrela {

// Options applied once to the main window when it is ready to be shown.
struct WindowOptions
{
    QSize size{1366, 768};
    QSize minimumSize{800, 600};
    bool frameless = true;
    QColor background = Qt::transparent;
    bool showInTaskbar = true;
};

// Desktop window control: applies the start-up options, shows and focuses
// the window, and offers minimise, maximise, restore, close and dragging to
// the views. Everything platform-specific about the window stays in here.
class WindowController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool maximized READ isMaximized NOTIFY windowStateChanged)
    Q_PROPERTY(bool fullScreen READ isFullScreen NOTIFY windowStateChanged)

public:
    // No default argument: QML would otherwise build its own instance
    // instead of asking create() for the one AppServices owns.
    explicit WindowController(QObject *parent);

    // Checks that the platform gives us somewhere to put a window and makes
    // the (still hidden) main window, so it can appear before the rest of
    // start-up has finished.
    bool initialize(QString *error);

    // Applies the options as soon as the window is ready to be shown, then
    // runs the completion. Does not wait.
    void waitUntilReadyToShow(const WindowOptions &options, std::function<void()> completion);
    QQuickWindow *window() const { return m_window.get(); }

    // Shows the window (restoring it if minimised), makes it active and
    // gives it the keyboard focus.
    void showAndFocus();

    Q_INVOKABLE void minimize();
    Q_INVOKABLE void maximize();
    Q_INVOKABLE void restore();
    Q_INVOKABLE bool isMaximized() const;
    Q_INVOKABLE void toggleMaximize();
    Q_INVOKABLE void close();
    // Moves the window with the pointer from the current press until the
    // button is released. Under X11 the browser follows the pointer itself:
    // some window managers (openbox) miss the release after a system move
    // and keep moving the window with the button up. Elsewhere (Wayland
    // above all, where only the compositor may move windows) the system
    // moves it.
    Q_INVOKABLE void startDragging();
    bool isFollowingMove() const { return m_moving; }
    // Where the window is when neither maximised nor full screen; empty
    // before it was first shown.
    QRect normalGeometry() const { return m_normalGeometry; }
    // Puts the window back where an earlier run left it. A place that lies
    // off every screen (a monitor since unplugged) is not used.
    void restorePlace(const QRect &geometry, bool maximized);
    // A page's full screen: the window covers the screen, and goes back to
    // the state it had when it leaves.
    Q_INVOKABLE void setFullScreen(bool on);
    bool isFullScreen() const;

    // Resizing from the frame's handles. `edges` is a combination of
    // Qt::Edge values. The window manager does it when it can; without one
    // (or one that refuses), the handle's own drag is followed instead:
    // startResizing() returns false and the handle reports its drag through
    // followResize() in global coordinates.
    Q_INVOKABLE bool startResizing(int edges);
    Q_INVOKABLE void beginFollowedResize(int edges, QPointF globalPosition);
    Q_INVOKABLE void followResize(QPointF globalPosition);

    // The geometry after moving `edges` of `start` by `delta`, never smaller
    // than `minimum`; the edges not moved stay where they were.
    static QRect resizedGeometry(const QRect &start, Qt::Edges edges, const QPoint &delta, const QSize &minimum);

    // The object that AppServices handed to the QML engine.
    static WindowController *create(QQmlEngine *, QJSEngine *);

    // While `owner` lives, closing the window (its close button, the window
    // manager, the keyboard) first asks `mayClose`; when that says no the
    // window stays and closeHeld() tells the owner, which asks the user and
    // may closeAnyway(). A later guard replaces an earlier one.
    void setCloseGuard(QObject *owner, std::function<bool()> mayClose);
    void clearCloseGuard(QObject *owner);
    // Closes without asking the guard.
    Q_INVOKABLE void closeAnyway();

Q_SIGNALS:
    void windowStateChanged();
    void closeHeld();
    // The window moved, was resized, maximised or restored.
    void placeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyOptions();
    void notePlace();

    QPointer<QObject> m_guardOwner;
    std::function<bool()> m_mayClose;
    bool m_closingAnyway = false;

    std::unique_ptr<QQuickWindow> m_window;
    WindowOptions m_options;
    std::function<void()> m_completion;
    bool m_pending = false;
    Qt::WindowStates m_beforeFullScreen = Qt::WindowNoState;
    Qt::Edges m_resizeEdges;
    QPointF m_resizeOrigin;
    QRect m_resizeStart;
    QRect m_normalGeometry;
    // The followed move: the pointer's last position on the screen, and
    // where the pointer and the window were when the move began.
    QPointF m_pointer;
    QPointF m_moveOrigin;
    QPoint m_moveStart;
    bool m_moving = false;
};

} // namespace nuvrela
