#pragma once

#include "TabItem.h"

#include <QAbstractListModel>
#include <QHash>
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
    Q_PROPERTY(int closedTabCount READ closedTabCount NOTIFY published)

public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        TitleRole,
        UrlRole,
        IsLoadingRole,
        CanGoBackRole,
        CanGoForwardRole,
        IsActiveRole,
        IsDeferredRole,
    };
    Q_ENUM(Role)

    // Starts with one blank, active tab.
    // No default argument: QML would otherwise build its own instance
    // instead of asking create() for the one AppServices owns.
    explicit TabListNotifier(QObject *parent);

    Q_INVOKABLE void addTab();
    // A new blank tab right after `openerId` (at the end when there is no
    // such tab), made active.
    Q_INVOKABLE void addTabAfter(const QString &openerId);
    Q_INVOKABLE void selectTab(const QString &id);
    Q_INVOKABLE void closeTab(const QString &id);
    void updateTab(const QString &id, const std::function<TabItem(const TabItem &)> &change);
    void updateTab(const QString &id, const TabItem::Change &change);
    // Puts `tabs` in place of every open tab, `activeId` active (the first
    // when it is not among them); an empty list leaves one blank tab. Rows
    // are removed and inserted, never reset.
    void replaceTabs(const QList<TabItem> &tabs, const QString &activeId);

    // Opens `url` in a new tab for a link of the tab `openerId`: right after
    // the opener and the tabs it opened before (at the end when the opener
    // is gone). A background tab leaves the active tab as it is. Returns the
    // new tab's id.
    Q_INVOKABLE QString openTabFrom(const QString &openerId, const QString &url, const QString &title,
                                    bool inBackground);
    // Moves the tab at `from` to `to` (both clamped into the list).
    Q_INVOKABLE void moveTab(int from, int to);
    // Moves the active tab one place towards the end (`step` > 0) or the
    // start (< 0); it stops at the ends.
    Q_INVOKABLE void moveActiveTab(int step);

    // Closed tabs with a page, most recent last; at most closedTabLimit.
    static constexpr int closedTabLimit = 50;
    int closedTabCount() const { return int(m_closed.size()); }
    // Opens the most recently closed tab again at its old place, active.
    // False when no tab was closed.
    Q_INVOKABLE bool reopenClosedTab();

    enum class RestorePlace {
        BeforeOpenTabs, // tabs given at start-up stay active, after these
        AfterOpenTabs,  // appended; the restored active tab becomes active
    };
    // Brings tabs of an earlier run back, in their order. A window that
    // shows only its first blank tab is replaced by them. Ids already in
    // the list get fresh ones. `activeId` names the restored tab to select
    // when the restored tabs take the active place.
    void restoreTabs(const QList<TabItem> &restored, const QString &activeId, RestorePlace place);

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

    // The object that AppServices handed to the QML engine.
    static TabListNotifier *create(QQmlEngine *, QJSEngine *);

Q_SIGNALS:
    // Emitted after every operation, once the list and the active id are
    // both up to date.
    void published();

private:
    void publish(const QString &previousActiveId);
    void insertAt(int row, const TabItem &tab);
    // Keeps the tab at `row`, about to close, for reopenClosedTab().
    void remember(int row);
    // Only the window's first tab, never used: what a restore replaces.
    bool showsOnlyBlankTab() const;

    struct ClosedTab
    {
        TabItem tab;
        int row = 0;
    };

    QList<TabItem> m_tabs;
    QString m_activeTabId;
    QList<ClosedTab> m_closed;
    // Which tab a tab was opened from, for placing its later siblings.
    QHash<QString, QString> m_openers;
};

} // namespace nuvrela
