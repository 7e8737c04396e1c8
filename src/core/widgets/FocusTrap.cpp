#include "FocusTrap.h"

#include <QKeyEvent>
#include <QQuickWindow>

namespace nuvrela {

namespace {

// Tab chains of a drop-down's open list or another popup are the popup's own.
bool inPopup(const QQuickItem *item)
{
    for (; item; item = item->parentItem()) {
        if (item->inherits("QQuickPopupItem"))
            return true;
    }
    return false;
}

// A web page steps through its own fields on Tab and, past the last one,
// moves the focus to the item after it itself, a moment later.
bool inWebPage(const QQuickItem *item)
{
    for (; item; item = item->parentItem()) {
        if (item->inherits("QQuickWebEngineView"))
            return true;
    }
    return false;
}

} // namespace

FocusTrap::FocusTrap(QQuickItem *parent)
    : QQuickItem(parent)
{}

FocusTrap::~FocusTrap()
{
    watch(nullptr);
}

bool FocusTrap::contains(const QQuickItem *item) const
{
    const QQuickItem *scope = parentItem();
    return item && scope && (item == scope || scope->isAncestorOf(item));
}

QQuickItem *FocusTrap::firstControl() const
{
    QQuickItem *scope = parentItem();
    if (!scope)
        return nullptr;
    QQuickItem *first = scope->nextItemInFocusChain(true);
    return contains(first) && first != scope ? first : nullptr;
}

QQuickItem *FocusTrap::lastControl() const
{
    QQuickItem *first = firstControl();
    QQuickItem *last = first;
    // Bounded: the chain comes round to the first one again or leaves the
    // parent.
    for (int i = 0; last && i < 1000; ++i) {
        QQuickItem *next = last->nextItemInFocusChain(true);
        if (!contains(next) || next == first || next == last)
            break;
        last = next;
    }
    return last;
}

void FocusTrap::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    if (active)
        enter();
    else
        leave();
    Q_EMIT activeChanged();
}

void FocusTrap::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange && m_active) {
        // Made active before it was in a window (a dialog created shown).
        const bool entering = !m_window && value.window;
        watch(value.window);
        if (entering)
            enter();
    }
}

void FocusTrap::watch(QQuickWindow *window)
{
    if (m_window == window)
        return;
    if (m_window) {
        m_window->removeEventFilter(this);
        disconnect(m_window, &QQuickWindow::activeFocusItemChanged, this, &FocusTrap::onFocusMoved);
    }
    m_window = window;
    m_carried = Carried::None;
    if (m_window) {
        m_window->installEventFilter(this);
        connect(m_window, &QQuickWindow::activeFocusItemChanged, this, &FocusTrap::onFocusMoved);
    }
}

void FocusTrap::onFocusMoved()
{
    const Carried carried = m_carried;
    if (carried == Carried::None || !m_active || !m_window)
        return;
    QQuickItem *focused = m_window->activeFocusItem();
    if (contains(focused)) {
        if (!inWebPage(focused))
            m_carried = Carried::None;
        return;
    }
    m_carried = Carried::None;
    // Once the focus change under way has ended: moving the focus again
    // from within it does not last.
    QMetaObject::invokeMethod(
        this, [this, carried] { bringBack(carried == Carried::Backward); }, Qt::QueuedConnection);
}

void FocusTrap::bringBack(bool backward)
{
    if (!m_active || !m_window || contains(m_window->activeFocusItem()))
        return;
    if (QQuickItem *target = backward ? lastControl() : firstControl())
        target->forceActiveFocus(backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
}

void FocusTrap::enter()
{
    watch(window());
    QQuickItem *focused = m_window ? m_window->activeFocusItem() : nullptr;
    if (!contains(focused))
        m_returnTo = focused;
    if (QQuickItem *first = firstControl())
        first->forceActiveFocus(Qt::TabFocusReason);
}

void FocusTrap::leave()
{
    QQuickWindow *window = m_window;
    watch(nullptr);
    QQuickItem *focused = window ? window->activeFocusItem() : nullptr;
    // Given back unless the user has already put the focus somewhere else.
    const bool adrift = !focused || focused == window->contentItem() || contains(focused);
    QQuickItem *returnTo = m_returnTo;
    m_returnTo = nullptr;
    if (adrift && returnTo && returnTo->isVisible() && returnTo->isEnabled())
        returnTo->forceActiveFocus(Qt::OtherFocusReason);
}

bool FocusTrap::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window || event->type() != QEvent::KeyPress || !m_active)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    const bool backward =
        key->key() == Qt::Key_Backtab || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier));
    m_carried = Carried::None;
    if (key->key() != Qt::Key_Tab && !backward)
        return false;
    QQuickItem *focused = m_window->activeFocusItem();
    if (inPopup(focused))
        return false;
    if (contains(focused) && inWebPage(focused)) {
        m_carried = backward ? Carried::Backward : Carried::Forward;
        return false;
    }
    if (contains(focused)) {
        QQuickItem *next = focused->nextItemInFocusChain(!backward);
        if (contains(next) && next != parentItem())
            return false; // the usual step, within the dialog
    }
    QQuickItem *target = backward ? lastControl() : firstControl();
    if (!target)
        return false;
    target->forceActiveFocus(backward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
    return true;
}

} // namespace nuvrela
