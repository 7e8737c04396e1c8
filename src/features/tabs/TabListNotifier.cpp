#include "TabListNotifier.h"

#include <QQmlEngine>

namespace nuvrela {

namespace {
TabListNotifier *s_instance = nullptr;
}

TabListNotifier::TabListNotifier(QObject *parent)
    : QAbstractListModel(parent)
{
    addTab();
}

void TabListNotifier::addTab()
{
    const QString previousActive = activeTab().id();
    const TabItem tab = TabItem::create();
    beginInsertRows({}, count(), count());
    m_tabs.append(tab);
    endInsertRows();
    m_activeTabId = tab.id();
    publish(previousActive);
}

void TabListNotifier::selectTab(const QString &id)
{
    const QString previousActive = activeTab().id();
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
        beginRemoveRows({}, row, row);
        m_tabs.removeAt(row);
        endRemoveRows();
        if (m_activeTabId == id)
            m_activeTabId = m_tabs.at(row > 0 ? row - 1 : 0).id();
        publish(previousActive);
        return;
    }
    // Closing the last tab: the window never stays without a tab.
    if (row >= 0) {
        beginRemoveRows({}, row, row);
        m_tabs.removeAt(row);
        endRemoveRows();
    }
    addTab();
}

void TabListNotifier::replaceTabs(const QList<TabItem> &tabs, const QString &activeId)
{
    const QString previousActive = activeTab().id();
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

void TabListNotifier::updateTab(const QString &id, const std::function<TabItem(const TabItem &)> &change)
{
    const int row = indexOf(id);
    if (row >= 0) {
        m_tabs[row] = change(m_tabs.at(row));
        const QModelIndex idx = index(row);
        Q_EMIT dataChanged(idx, idx);
    }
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
        return index.row() == activeIndex();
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
    };
}

TabListNotifier *TabListNotifier::instance()
{
    return s_instance;
}

void TabListNotifier::setInstance(TabListNotifier *notifier)
{
    s_instance = notifier;
}

TabListNotifier *TabListNotifier::create(QQmlEngine *, QJSEngine *)
{
    Q_ASSERT(s_instance);
    QQmlEngine::setObjectOwnership(s_instance, QQmlEngine::CppOwnership);
    return s_instance;
}

} // namespace nuvrela
