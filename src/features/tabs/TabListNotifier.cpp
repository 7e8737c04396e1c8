/*
 * Holds the ordered tabs, the active id and the stack of closed tabs, and announces changes to
 * views. A typical operation notes the effective active id, changes the list between the model's
 * matching begin and end calls, sets the new active id and ends in publish(), which refreshes the
 * affected rows and emits published(). Closing passes through remember(), which feeds
 * reopenClosedTab(); openTabFrom() records openers so that sibling tabs are placed together.
 */
#include "TabListNotifier.h"
#include "QmlSingletons.h"

#include <QQmlEngine>

#include <algorithm>

namespace nuvrela {

TabListNotifier::TabListNotifier(QObject *parent)
    : QAbstractListModel(parent)
{
    addTab();
}

void TabListNotifier::addTab()
{
    // Read through activeTab() rather than m_activeTabId, so the fallback to the first tab is
    // taken into account, and before the change, so publish() can tell whether another tab became
    // active.
    const QString previousActive = activeTab().id();
    const TabItem tab = TabItem::create();
    beginInsertRows({}, count(), count());
    m_tabs.append(tab);
    endInsertRows();
    m_activeTabId = tab.id();
    publish(previousActive);
}

void TabListNotifier::addTabAfter(const QString &openerId)
{
    const int opener = indexOf(openerId);
    const int row = opener < 0 ? count() : opener + 1;
    const QString previousActive = activeTab().id();
    const TabItem tab = TabItem::create();
    beginInsertRows({}, row, row);
    m_tabs.insert(row, tab);
    endInsertRows();
    m_activeTabId = tab.id();
    publish(previousActive);
}

void TabListNotifier::selectTab(const QString &id)
{
    const QString previousActive = activeTab().id();
    // Stored unchecked: with an id that is not in the list, activeIndex() falls back to row 0.
    m_activeTabId = id;
    publish(previousActive);
}

void TabListNotifier::closeTab(const QString &id)
{
    const int row = indexOf(id);
    if (m_tabs.size() > 1) {
        const QString previousActive = activeTab().id();
        if (row < 0) {
            // Nothing to remove; the list is republished unchanged.
            publish(previousActive);
            return;
        }
        remember(row);
        beginRemoveRows({}, row, row);
        m_tabs.removeAt(row);
        endRemoveRows();
        // The left neighbour takes over: closing active row 2 selects row 1, closing active row 0
        // selects the new row 0.
        if (m_activeTabId == id)
            m_activeTabId = m_tabs.at(row > 0 ? row - 1 : 0).id();
        publish(previousActive);
        return;
    }
    // Closing the last tab: the window never stays without a tab.
    if (row >= 0) {
        remember(row);
        beginRemoveRows({}, row, row);
        m_tabs.removeAt(row);
        endRemoveRows();
    }
    addTab();
}

void TabListNotifier::replaceTabs(const QList<TabItem> &tabs, const QString &activeId)
{
    const QString previousActive = activeTab().id();
    // The model's row calls need a non-empty range, so an empty list skips the removal.
    if (!m_tabs.isEmpty()) {
        beginRemoveRows({}, 0, count() - 1);
        m_tabs.clear();
        endRemoveRows();
    }
    const QList<TabItem> next = tabs.isEmpty() ? QList<TabItem>{TabItem::create()} : tabs;
    beginInsertRows({}, 0, int(next.size()) - 1);
    m_tabs = next;
    endInsertRows();
    m_activeTabId = indexOf(activeId) >= 0 ? activeId : m_tabs.first().id();
    publish(previousActive);
}

void TabListNotifier::remember(int row)
{
    const TabItem &tab = m_tabs.at(row);
    // Only its own entry goes. Tabs it opened still name it, so they count as its group again if
    // it is reopened under the same id.
    m_openers.remove(tab.id());
    // A blank tab has nothing to bring back.
    if (tab.isBlank())
        return;
    m_closed.append({TabItem::restored(tab.id(), tab.url(), tab.title()), row});
    if (m_closed.size() > closedTabLimit)
        m_closed.removeFirst();
}

bool TabListNotifier::reopenClosedTab()
{
    if (m_closed.isEmpty())
        return false;
    const ClosedTab closed = m_closed.takeLast();
    const QString previousActive = activeTab().id();
    TabItem tab = closed.tab;
    if (indexOf(tab.id()) >= 0)
        tab = TabItem::restored({}, tab.url(), tab.title());
    // The old row may lie past the end of a list that has shrunk: row 5 with 3 tabs left becomes
    // 3, the end.
    insertAt(std::min(closed.row, count()), tab);
    m_activeTabId = tab.id();
    publish(previousActive);
    return true;
}

QString TabListNotifier::openTabFrom(const QString &openerId, const QString &url, const QString &title,
                                     bool inBackground)
{
    const QString previousActive = activeTab().id();
    TabItem tab = TabItem::create();
    if (url != TabItem::blankUrl)
        tab = tab.copyWith({.url = url, .title = title.isEmpty() ? url : title});
    int row = count();
    if (const int opener = indexOf(openerId); opener >= 0) {
        row = opener + 1;
        // With the opener at row 1 and its tabs at rows 2 and 3, the new tab goes to row 4. The
        // first tab of another origin ends the run, so a sibling moved beyond it is not counted.
        while (row < count() && m_openers.value(m_tabs.at(row).id()) == openerId)
            ++row;
        m_openers.insert(tab.id(), openerId);
    }
    insertAt(row, tab);
    if (!inBackground || previousActive.isEmpty())
        m_activeTabId = tab.id();
    publish(previousActive);
    return tab.id();
}

void TabListNotifier::moveTab(int from, int to)
{
    if (m_tabs.isEmpty())
        return;
    from = std::clamp(from, 0, count() - 1);
    to = std::clamp(to, 0, count() - 1);
    if (from == to)
        return;
    const QString previousActive = activeTab().id();
    // The model wants the row before which the tab lands, counted before the move: 1 to 3 is
    // announced as 4, 3 to 1 as 1. QList::move() takes the final index instead.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_tabs.move(from, to);
    endMoveRows();
    publish(previousActive);
}

void TabListNotifier::moveActiveTab(int step)
{
    const int row = activeIndex();
    // Only the sign of the step counts. At either end moveTab() clamps the target back to the same
    // row and does nothing.
    if (row >= 0 && step != 0)
        moveTab(row, row + (step > 0 ? 1 : -1));
}

void TabListNotifier::restoreTabs(const QList<TabItem> &restored, const QString &activeId, RestorePlace place)
{
    if (restored.isEmpty())
        return;
    const QString previousActive = activeTab().id();
    const bool replace = showsOnlyBlankTab();
    const QString replacedId = replace ? m_tabs.first().id() : QString();
    // When replacing, the restored tabs go in behind the blank one, which is removed last, so the
    // list is never empty in between.
    int row = place == RestorePlace::BeforeOpenTabs && !replace ? 0 : count();
    QString selected;
    for (const TabItem &original : restored) {
        TabItem tab = original;
        // Also catches ids repeated within the restored list, since earlier ones are already
        // inserted. restored() sets the deferred flag from the address, so the original's value is
        // put back.
        if (indexOf(tab.id()) >= 0 || tab.id() == replacedId)
            tab = TabItem::restored({}, tab.url(), tab.title()).copyWith({.isDeferred = original.isDeferred()});
        // The first tab is the default; a later match with activeId overrides it. The original id
        // is compared, as the tab may just have got a new one.
        if (selected.isEmpty() || original.id() == activeId)
            selected = tab.id();
        insertAt(row++, tab);
    }
    if (replace) {
        const int old = indexOf(replacedId);
        beginRemoveRows({}, old, old);
        m_tabs.removeAt(old);
        endRemoveRows();
    }
    if (replace || place == RestorePlace::AfterOpenTabs)
        m_activeTabId = selected;
    publish(previousActive);
}

void TabListNotifier::insertAt(int row, const TabItem &tab)
{
    beginInsertRows({}, row, row);
    m_tabs.insert(row, tab);
    endInsertRows();
}

bool TabListNotifier::showsOnlyBlankTab() const
{
    return m_tabs.size() == 1 && m_tabs.first().isBlank() && !m_tabs.first().controller();
}

void TabListNotifier::updateTab(const QString &id, const std::function<TabItem(const TabItem &)> &change)
{
    const int row = indexOf(id);
    if (row >= 0) {
        m_tabs[row] = change(m_tabs.at(row));
        const QModelIndex idx = index(row);
        // Without a role list this marks every role as changed.
        Q_EMIT dataChanged(idx, idx);
    }
    // Passing the current id means no active-row refresh, only published(), which is emitted for
    // an unknown id too.
    publish(activeTab().id());
}

void TabListNotifier::updateTab(const QString &id, const TabItem::Change &change)
{
    updateTab(id, [&change](const TabItem &tab) { return tab.copyWith(change); });
}

TabItem TabListNotifier::activeTab() const
{
    const int row = activeIndex();
    return row >= 0 ? m_tabs.at(row) : TabItem();
}

int TabListNotifier::activeIndex() const
{
    if (m_tabs.isEmpty() || m_activeTabId.isEmpty())
        return -1;
    const int row = indexOf(m_activeTabId);
    return row >= 0 ? row : 0;
}

int TabListNotifier::indexOf(const QString &id) const
{
    for (qsizetype i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs.at(i).id() == id)
            return int(i);
    }
    return -1;
}

TabItem TabListNotifier::tabAt(int row) const
{
    return row >= 0 && row < count() ? m_tabs.at(row) : TabItem();
}

void TabListNotifier::publish(const QString &previousActiveId)
{
    const QString currentId = activeTab().id();
    if (previousActiveId != currentId) {
        // The old and the new active row both change their isActive value; a tab that was just
        // closed has no row and is skipped.
        for (const QString &id : {previousActiveId, currentId}) {
            const int row = indexOf(id);
            if (row >= 0)
                Q_EMIT dataChanged(index(row), index(row), {IsActiveRole});
        }
    }
    Q_EMIT published();
}

int TabListNotifier::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant TabListNotifier::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const TabItem &tab = m_tabs.at(index.row());
    switch (role) {
    case IdRole:
        return tab.id();
    case Qt::DisplayRole:
    case TitleRole:
        return tab.title();
    case UrlRole:
        return tab.url();
    case IsLoadingRole:
        return tab.isLoading();
    case CanGoBackRole:
        return tab.canGoBack();
    case CanGoForwardRole:
        return tab.canGoForward();
    case IsActiveRole:
        // Compared by row, so the first tab reports itself active when the stored id matches none.
        return index.row() == activeIndex();
    case IsDeferredRole:
        return tab.isDeferred();
    default:
        return {};
    }
}

QHash<int, QByteArray> TabListNotifier::roleNames() const
{
    return {
        {IdRole, "tabId"},
        {TitleRole, "title"},
        {UrlRole, "url"},
        {IsLoadingRole, "isLoading"},
        {CanGoBackRole, "canGoBack"},
        {CanGoForwardRole, "canGoForward"},
        {IsActiveRole, "isActive"},
        {IsDeferredRole, "isDeferred"},
    };
}

TabListNotifier *TabListNotifier::create(QQmlEngine *engine, QJSEngine *)
{
    return QmlSingletons::take<TabListNotifier>(engine);
}

} // namespace nuvrela
