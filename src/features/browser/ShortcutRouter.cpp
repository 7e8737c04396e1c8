#include "ShortcutRouter.h"

#include "BrowserShellController.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace nuvrela {

ShortcutRouter::ShortcutRouter(QObject *parent)
    : QObject(parent)
{
    // On the application, not the window: an item's own filters and the
    // window's delivery to the focused item both come after this.
    QCoreApplication::instance()->installEventFilter(this);
}

ShortcutRouter::~ShortcutRouter()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

QQuickItem *ShortcutRouter::scope() const
{
    return m_scope;
}

void ShortcutRouter::setScope(QQuickItem *scope)
{
    if (m_scope == scope)
        return;
    m_scope = scope;
    Q_EMIT scopeChanged();
}

BrowserShellController *ShortcutRouter::shell() const
{
    return m_shell;
}

void ShortcutRouter::setShell(BrowserShellController *shell)
{
    if (m_shell == shell)
        return;
    m_shell = shell;
    Q_EMIT shellChanged();
}

ShortcutTable::FocusPlace ShortcutRouter::placeOf(const QQuickItem *focused)
{
    for (const QQuickItem *item = focused; item; item = item->parentItem()) {
        // A hidden dialog keeps the focus it was given when nothing else
        // took it (its page was made anew): it is no place for the keys.
        if (!item->isVisible())
            continue;
        const QString name = item->property("shortcutPlace").toString();
        if (!name.isEmpty())
            return ShortcutTable::placeFromName(name);
    }
    return ShortcutTable::FocusPlace::Page;
}

bool ShortcutRouter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    // The window gets each key first and then hands it to its focused item,
    // which passes through here again: act on the window's copy only.
    QQuickWindow *window = m_scope ? m_scope->window() : nullptr;
    if (!window || watched != window)
        return false;
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (type == QEvent::KeyRelease)
        return key->isAutoRepeat() ? m_taken.contains(key->key()) : m_taken.remove(key->key());
    if (!m_shell || !m_scope->isVisible())
        return false;
    const ShortcutTable::FocusPlace place = placeOf(window->activeFocusItem());
    const QList<ShortcutTable::Action> actions = ShortcutTable::actionsFor(key->keyCombination(), place);
    for (ShortcutTable::Action action : actions) {
        if (m_shell->runShortcut(action)) {
            m_taken.insert(key->key());
            return true;
        }
    }
    return false;
}

} // namespace nuvrela
