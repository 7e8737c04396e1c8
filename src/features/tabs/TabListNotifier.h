#pragma once

#include "TabItem.h"

#include <QAbstractListModel>
#include <QList>
#include <functional>

class QJSEngine;
class QQmlEngine;

namespace nuvrela {

// Owns the open tabs and the active one; the only way to change them.
// Published to QML as a list model (row inserts, removals and dataChanged,
// never a reset, so each tab's page survives other tabs coming and going)
// plus the derived active tab.
class TabListNotifier : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int count READ count NOTIFY published)
    Q_PROPERTY(nuvrela::TabItem activeTab READ activeTab NOTIFY published)
    Q_PROPERTY(int activeIndex READ activeIndex NOTIFY published)
    Q_PROPERTY(QString activeTabId READ activeTabId NOTIFY published)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        UrlRole,
        IsLoadingRole,
        CanGoBackRole,
        CanGoForwardRole,
        IsActiveRole,
    };
    Q_ENUM(Role)

    // Starts with one blank, active tab.
    // No default argument: QML would otherwise build its own instance
    // instead of asking create() for the one AppServices owns.
    explicit TabListNotifier(QObject *parent);

    Q_INVOKABLE void addTab();
    Q_INVOKABLE void selectTab(const QString &id);
    Q_INVOKABLE void closeTab(const QString &id);
    void updateTab(const QString &id, const std::function<TabItem(const TabItem &)> &change);
    void updateTab(const QString &id, const TabItem::Change &change);
    // Puts `tabs` in place of every open tab, `activeId` active (the first
    // when it is not among them); an empty list leaves one blank tab. Rows
    // are removed and inserted, never reset.
    void replaceTabs(const QList<TabItem> &tabs, const QString &activeId);

    const QList<TabItem> &tabs() const { return m_tabs; }
    int count() const { return int(m_tabs.size()); }
    QString activeTabId() const { return m_activeTabId; }
    // The tab whose id is activeTabId, else the first tab; absent only for an
    // empty list.
    TabItem activeTab() const;
    int activeIndex() const;
    int indexOf(const QString &id) const;
    Q_INVOKABLE nuvrela::TabItem tabAt(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    static TabListNotifier *instance();
    static void setInstance(TabListNotifier *notifier);
    static TabListNotifier *create(QQmlEngine *, QJSEngine *);

Q_SIGNALS:
    // Emitted after every operation, once the list and the active id are
    // both up to date.
    void published();

private:
    void publish(const QString &previousActiveId);

    QList<TabItem> m_tabs;
    QString m_activeTabId;
};

} // namespace nuvrela
