/*
 * Creates and owns the main window and carries out every change to its state and geometry.
 * initialize() has to succeed first, since the operations do nothing while there is no window. An
 * event filter on the window sees its events before the window does: it puts close requests to the
 * guard and keeps the pointer position that a followed move starts from. Changes of place and
 * state run through notePlace(), which remembers the last normal geometry for restoring and
 * dragging.
 */
#include "WindowController.h"
#include "QmlSingletons.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <algorithm>

namespace nuvrela {

WindowController::WindowController(QObject *parent)
    : QObject(parent)
{}

bool WindowController::initialize(QString *error)
{
    // A failure here leaves the window uncreated; `error` may be null.
    if (!QGuiApplication::primaryScreen()) {
        if (error)
            *error = QStringLiteral("no screen is available on platform \"%1\"").arg(QGuiApplication::platformName());
        return false;
    }
    // A repeated call keeps the existing window, so neither the signals nor the event filter are
    // connected twice.
    if (!m_window) {
        m_window = std::make_unique<QQuickWindow>();
        connect(m_window.get(), &QWindow::windowStateChanged, this, &WindowController::windowStateChanged);
        for (auto changed : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged, &QWindow::heightChanged})
            connect(m_window.get(), changed, this, &WindowController::notePlace);
        connect(m_window.get(), &QWindow::windowStateChanged, this, &WindowController::notePlace);
        connect(m_window.get(), &QWindow::visibleChanged, this, &WindowController::notePlace);
        m_window->installEventFilter(this);
    }
    return true;
}

void WindowController::waitUntilReadyToShow(const WindowOptions &options, std::function<void()> completion)
{
    m_options = options;
    m_completion = std::move(completion);
    m_pending = true;
    // The window exists from initialize() on, so it is ready at once; the
    // caller still does not wait on anything the platform does with it.
    if (m_window)
        applyOptions();
}

void WindowController::applyOptions()
{
    m_pending = false;
    QQuickWindow *w = m_window.get();
    Qt::WindowFlags flags = Qt::Window;
    if (m_options.frameless)
        flags |= Qt::FramelessWindowHint;
    if (!m_options.showInTaskbar)
        flags |= Qt::Tool;
    w->setFlags(flags);
    w->setColor(m_options.background);
    w->setMinimumSize(m_options.minimumSize);
    // Nothing about the window is remembered between runs: always restored,
    // at the initial size, centred on the screen under the pointer.
    w->setWindowStates(Qt::WindowNoState);
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    // screenAt() gives null when the pointer lies on no screen.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    w->setScreen(screen);
    const QRect available = screen->availableGeometry();
    QRect geometry(QPoint(0, 0), m_options.size);
    geometry.moveCenter(available.center());
    w->setGeometry(geometry);
    // The completion is taken out of the member before it runs, so it runs once and may itself
    // call waitUntilReadyToShow() without its new completion being lost.
    if (auto completion = std::exchange(m_completion, {}))
        completion();
}

void WindowController::showAndFocus()
{
    if (!m_window)
        return;
    if (m_window->windowStates() & Qt::WindowMinimized)
        m_window->setWindowStates(m_window->windowStates() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
    if (QQuickItem *content = m_window->contentItem())
        content->forceActiveFocus();
}

void WindowController::minimize()
{
    if (m_window)
        m_window->showMinimized();
}

void WindowController::maximize()
{
    if (m_window)
        m_window->showMaximized();
}

void WindowController::restore()
{
    if (m_window)
        m_window->showNormal();
}

bool WindowController::isMaximized() const
{
    return m_window && (m_window->windowStates() & Qt::WindowMaximized);
}

void WindowController::toggleMaximize()
{
    if (isMaximized())
        restore();
    else
        maximize();
}

void WindowController::close()
{
    if (m_window)
        m_window->close();
}

void WindowController::setCloseGuard(QObject *owner, std::function<bool()> mayClose)
{
    // The owner is held by a QPointer that turns null when it is destroyed. The guard then lapses,
    // and a callback that may have captured the owner is not called.
    m_guardOwner = owner;
    m_mayClose = std::move(mayClose);
}

void WindowController::clearCloseGuard(QObject *owner)
{
    // Only the current owner can clear the guard, so a late call from a replaced owner leaves the
    // newer guard in place.
    if (m_guardOwner == owner) {
        m_guardOwner = nullptr;
        m_mayClose = {};
    }
}

void WindowController::closeAnyway()
{
    if (!m_window)
        return;
    // The close event is delivered inside close(), so the flag needs to hold only for this call;
    // later close requests ask the guard again.
    m_closingAnyway = true;
    m_window->close();
    m_closingAnyway = false;
}

void WindowController::startDragging()
{
    if (!m_window)
        return;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        m_window->startSystemMove();
        return;
    }
    // The event filter recorded this position at the press or the latest move, which is why the
    // call belongs inside a press on the window.
    m_moveOrigin = m_pointer;
    if (isMaximized() || isFullScreen()) {
        // The restored window comes under the pointer at the same share of
        // its width, as window managers place it.
        const QRect maximized = m_window->geometry();
        // Pressed at x = 1440 on a maximised window 1920 wide at x = 0, the share is 0.75. A
        // normal width of 1000 then puts the left edge at 1440 - 750 = 690, so the pointer stays
        // three quarters along.
        const qreal share = maximized.width() > 0 ? (m_pointer.x() - maximized.x()) / maximized.width() : 0.5;
        m_window->showNormal();
        // The window manager may carry out showNormal() later, so the window's own size can still
        // be the maximised one here; the remembered size is preferred.
        const QSize size = m_normalGeometry.isValid() ? m_normalGeometry.size() : m_window->size();
        m_moveStart = QPoint(int(m_pointer.x() - share * size.width()), maximized.y());
        m_window->setPosition(m_moveStart);
    } else {
        m_moveStart = m_window->position();
    }
    m_moving = true;
}

// Returns true only for a close that is held back. Other events are just observed and go on to the
// window, so its items still get their presses and moves.
bool WindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window.get())
        return false;
    switch (event->type()) {
    case QEvent::Close:
        // The guard is asked last, after checking that this is not closeAnyway(), that the owner
        // still lives and that a callback is set. Without a guard the close goes through.
        if (!m_closingAnyway && m_guardOwner && m_mayClose && !m_mayClose()) {
            event->ignore();
            Q_EMIT closeHeld();
            return true;
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
        // Recorded even when no move is running, because startDragging() takes its origin from
        // here.
        m_pointer = static_cast<QMouseEvent *>(event)->globalPosition();
        // The new position is worked out from where the move began, not from the previous event,
        // so rounding does not add up. A move without the left button means the release was
        // missed, and it ends the drag.
        if (m_moving && event->type() == QEvent::MouseMove) {
            if (!(static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton))
                m_moving = false;
            else
                m_window->setPosition(m_moveStart + (m_pointer - m_moveOrigin).toPoint());
        }
        break;
    case QEvent::MouseButtonRelease:
        m_pointer = static_cast<QMouseEvent *>(event)->globalPosition();
        m_moving = false;
        break;
    // The release may never arrive once the window has lost the focus or been hidden, so the move
    // ends here.
    case QEvent::FocusOut:
    case QEvent::Hide:
        m_moving = false;
        break;
    default:
        break;
    }
    return false;
}

void WindowController::notePlace()
{
    // Geometry set before the window is shown, such as the start-up placement, is not noted as its
    // place.
    if (!m_window || !m_window->isVisible())
        return;
    // Maximised, minimised and full-screen geometry is left out, so the value stays the one to go
    // back to.
    if (m_window->windowStates() == Qt::WindowNoState)
        m_normalGeometry = m_window->geometry();
    Q_EMIT placeChanged();
}

void WindowController::restorePlace(const QRect &geometry, bool maximized)
{
    if (!m_window)
        return;
    if (geometry.isValid()) {
        const QList<QScreen *> screens = QGuiApplication::screens();
        // At least 64 by 64 pixels must lie on a single screen. With an available area ending at x
        // = 1920, a window starting at x = 1880 shares only 40 pixels of width there and is not
        // put back.
        const bool onScreen = std::any_of(screens.cbegin(), screens.cend(), [&](const QScreen *screen) {
            const QRect shared = screen->availableGeometry().intersected(geometry);
            return shared.width() >= 64 && shared.height() >= 64;
        });
        if (onScreen) {
            // A stored size below the minimum grows from the same top-left corner: 600x700 with a
            // minimum of 800x600 becomes 800x700.
            m_window->setGeometry(QRect(geometry.topLeft(), geometry.size().expandedTo(m_window->minimumSize())));
            // Set directly because notePlace() ignores a window that is still hidden.
            m_normalGeometry = m_window->geometry();
        }
    }
    if (maximized) {
        // showMaximized() would also make the window visible, so a hidden one gets only the state.
        if (m_window->isVisible())
            m_window->showMaximized();
        else
            m_window->setWindowStates(Qt::WindowMaximized);
    }
}

void WindowController::setFullScreen(bool on)
{
    // Ignoring a repeated request also keeps m_beforeFullScreen from being overwritten with the
    // full-screen state itself.
    if (!m_window || on == isFullScreen())
        return;
    if (on) {
        m_beforeFullScreen = m_window->windowStates() & ~Qt::WindowMinimized;
        m_window->showFullScreen();
    } else if (m_beforeFullScreen & Qt::WindowMaximized) {
        m_window->showMaximized();
    } else {
        m_window->showNormal();
    }
}

bool WindowController::isFullScreen() const
{
    return m_window && (m_window->windowStates() & Qt::WindowFullScreen);
}

bool WindowController::startResizing(int edges)
{
    if (!m_window || edges == 0)
        return false;
    return m_window->startSystemResize(Qt::Edges(edges));
}

void WindowController::beginFollowedResize(int edges, QPointF globalPosition)
{
    if (!m_window)
        return;
    m_resizeEdges = Qt::Edges(edges);
    m_resizeOrigin = globalPosition;
    m_resizeStart = m_window->geometry();
}

void WindowController::followResize(QPointF globalPosition)
{
    if (!m_window || !m_resizeEdges)
        return;
    // Measured from the start of the drag and applied to the starting geometry, so a pointer that
    // goes past the minimum size and comes back meets the edge where it left it.
    const QPoint delta = (globalPosition - m_resizeOrigin).toPoint();
    // With no minimum set, 1x1 still keeps the geometry from becoming empty or inverted.
    const QSize minimum = m_window->minimumSize().expandedTo(QSize(1, 1));
    m_window->setGeometry(resizedGeometry(m_resizeStart, m_resizeEdges, delta, minimum));
}

QRect WindowController::resizedGeometry(const QRect &start, Qt::Edges edges, const QPoint &delta, const QSize &minimum)
{
    int left = start.left();
    int top = start.top();
    // One past the edge, so widths are plain differences.
    int right = start.left() + start.width();
    int bottom = start.top() + start.height();
    // The moved edge stops where the minimum is reached, and the opposite one stays. With left
    // 100, right 1000 and a minimum width of 800, a drag of +300 gives min(400, 200) = 200, so the
    // width is 800 and the right edge is still 1000.
    if (edges & Qt::LeftEdge)
        left = std::min(left + delta.x(), right - minimum.width());
    if (edges & Qt::RightEdge)
        right = std::max(right + delta.x(), left + minimum.width());
    if (edges & Qt::TopEdge)
        top = std::min(top + delta.y(), bottom - minimum.height());
    if (edges & Qt::BottomEdge)
        bottom = std::max(bottom + delta.y(), top + minimum.height());
    return QRect(left, top, right - left, bottom - top);
}

WindowController *WindowController::create(QQmlEngine *engine, QJSEngine *)
{
    return QmlSingletons::take<WindowController>(engine);
}

} // namespace nuvrela
