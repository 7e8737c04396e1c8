/*
 * Narrows a tab list to the rows whose title or address contains the query, ignoring case.
 * setQuery() stores the text and has the rows filtered again through filterAcceptsRow() and
 * matches(); the count is announced from the proxy's own row, reset and layout signals.
 */
#include "TabFilterModel.h"

#include "QmlSingletons.h"
#include "TabListNotifier.h"

namespace nuvrela {

TabFilterModel::TabFilterModel(QObject *parent)
    : QSortFilterProxyModel(parent)
{
    // Row inserts and removals reach the view one by one, so cards of tabs
    // that stay are kept while others come and go.
    setDynamicSortFilter(true);
    connect(this, &QAbstractItemModel::rowsInserted, this, &TabFilterModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &TabFilterModel::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &TabFilterModel::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &TabFilterModel::countChanged);
}

void TabFilterModel::classBegin()
{
    // QML calls this before it assigns properties, so a source set there replaces this default.
    if (!sourceModel())
        setSourceModel(QmlSingletons::of<TabListNotifier>(this));
}

bool TabFilterModel::matches(const QString &query, const QString &title, const QString &url)
{
    if (query.isEmpty())
        return true;
    const QString lowered = query.toLower();
    return title.toLower().contains(lowered) || url.toLower().contains(lowered);
}

void TabFilterModel::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    // Stored before the refiltering, which reads it row by row.
    m_query = query;
    invalidateRowsFilter();
    Q_EMIT queryChanged();
}

bool TabFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_query.isEmpty())
        return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    return matches(m_query, index.data(TabListNotifier::TitleRole).toString(),
                   index.data(TabListNotifier::UrlRole).toString());
}

QString TabFilterModel::idAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    // The row counts shown tabs only: with source rows 1 and 4 accepted, row 1 gives the id of
    // source row 4.
    return index(row, 0).data(TabListNotifier::IdRole).toString();
}

} // namespace nuvrela
