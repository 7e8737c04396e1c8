#include "ShortcutRouter.h"

#include "BrowserShellController.h"
#include "TabListNotifier.h"
#include "WebViewController.h"
#include "WindowController.h"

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

bool ShortcutRouter::run(ShortcutTable::Action action)
{
    using Action = ShortcutTable::Action;
    BrowserShellController *shell = m_shell;
    TabListNotifier *list = shell ? shell->tabs() : nullptr;
    if (!list)
        return false;
    WebViewController *view = shell->liveController();
    switch (action) {
    case Action::None:
    case Action::ExitFullScreen: // pages are never shown full screen
        return false;
    case Action::NewTab:
        list->addTab();
        return true;
    case Action::CloseTab:
        shell->requestCloseTab(list->activeTabId());
        return true;
    case Action::ReopenClosedTab:
        shell->reopenClosedTab();
        return true;
    case Action::MoveTabLeft:
    case Action::MoveTabRight:
        list->moveActiveTab(action == Action::MoveTabRight ? 1 : -1);
        return true;
    case Action::ToggleFullScreen:
        if (WindowController *window = shell->window())
            window->setFullScreen(!window->isFullScreen());
        return true;
    case Action::ToggleBookmark:
        shell->toggleBookmark();
        return true;
    case Action::CloseTopLayer:
        return shell->closeTopLayer();
    case Action::NextTab:
    case Action::PreviousTab: {
        const int count = list->count();
        const int step = action == Action::NextTab ? 1 : count - 1;
        if (count > 1)
            list->selectTab(list->tabAt((list->activeIndex() + step) % count).id());
        return true;
    }
    case Action::SelectTab1:
    case Action::SelectTab2:
    case Action::SelectTab3:
    case Action::SelectTab4:
    case Action::SelectTab5:
    case Action::SelectTab6:
    case Action::SelectTab7:
    case Action::SelectTab8: {
        // A number past the last tab does nothing, as in other browsers.
        const int index = int(action) - int(Action::SelectTab1);
        if (index < list->count())
            list->selectTab(list->tabAt(index).id());
        return true;
    }
    case Action::SelectLastTab:
        if (list->count() > 0)
            list->selectTab(list->tabs().last().id());
        return true;
    case Action::FocusAddressBar:
        Q_EMIT focusAddressBarRequested();
        return true;
    case Action::Reload:
        if (view)
            view->reload();
        return true;
    case Action::StopLoading:
        if (!view || !list->activeTab().isLoading())
            return false;
        view->stop();
        return true;
    case Action::Back:
        shell->goBack();
        return true;
    case Action::Forward:
        shell->goForward();
        return true;
    case Action::Find:
        // There is nothing to search on the dashboard.
        if (view) {
            shell->setShowFindBar(true);
            Q_EMIT findRequested();
        }
        return true;
    case Action::FindNext:
    case Action::FindPrevious:
        if (view) {
            shell->setShowFindBar(true);
            Q_EMIT findAgainRequested(action == Action::FindPrevious);
        }
        return true;
    case Action::CloseFindBar:
        if (!shell->showFindBar())
            return false;
        shell->setShowFindBar(false);
        return true;
    case Action::CloseTabOverview:
        if (!shell->showTabSwitcher())
            return false;
        shell->setShowTabSwitcher(false);
        return true;
    case Action::ZoomIn:
    case Action::ZoomOut:
    case Action::ZoomReset:
        if (view)
            view->zoom(action == Action::ZoomIn ? 1 : action == Action::ZoomOut ? -1 : 0);
        return true;
    case Action::ToggleHistory:
        shell->setShowHistoryPanel(!shell->showHistoryPanel());
        return true;
    case Action::ToggleBookmarks:
        shell->setShowBookmarksPanel(!shell->showBookmarksPanel());
        return true;
    case Action::ToggleDownloads:
        shell->setShowDownloadsPanel(!shell->showDownloadsPanel());
        return true;
    case Action::ClearBrowsingData:
        // The settings dialog holds the clearing; it opens on that section.
        shell->openSettingsAt(BrowserShellController::clearDataSection);
        return true;
    // Taken on the dashboard too, where there is nothing to print or save:
    // the keys never reach anything else.
    case Action::Print:
        shell->printPage();
        return true;
    case Action::SavePage:
        shell->savePage();
        return true;
    case Action::ViewSource:
        shell->viewSource();
        return true;
    case Action::DevTools:
        shell->openDevTools();
        return true;
    }
    return false;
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
        if (run(action)) {
            m_taken.insert(key->key());
            return true;
        }
    }
    return false;
}

} // namespace nuvrela
