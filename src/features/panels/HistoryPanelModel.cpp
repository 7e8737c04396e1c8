/*
 * Feeds the history panel from the database in pages. reload() begins a new query by raising the
 * generation and the loading flag, and requestPage() then fetches either the first page, which
 * replaces the rows, or a further one, which is appended. Old rows stay visible until the first
 * page arrives. Answers carry the generation they were asked under, so those of a superseded query
 * are recognised and dropped.
 */
#include "HistoryPanelModel.h"

#include "LocalDatabase.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace nuvrela {

HistoryPanelModel::HistoryPanelModel(QObject *parent)
    : QAbstractListModel(parent)
{
    reload();
}

QString HistoryPanelModel::titleLine(const HistoryItem &item)
{
    return item.title.isEmpty() ? item.url : item.title;
}

QString HistoryPanelModel::subtitleLine(const HistoryItem &item)
{
    // A fixed locale keeps month names English whatever the system language, as in "Mar 5, 14:07"
    // before the address.
    static const QLocale english(QLocale::English, QLocale::UnitedStates);
    return english.toString(item.visitTime.toLocalTime(), u"MMM d, HH:mm"_s) + u" \u2022 "_s + item.url;
}

int HistoryPanelModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant HistoryPanelModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const HistoryItem &item = m_items.at(index.row());
    switch (role) {
    case TitleRole:
    case Qt::DisplayRole:
        return titleLine(item);
    case SubtitleRole:
        return subtitleLine(item);
    case UrlRole:
        return item.url;
    case RecordIdRole:
        return item.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> HistoryPanelModel::roleNames() const
{
    return {{TitleRole, "title"}, {SubtitleRole, "subtitle"}, {UrlRole, "url"}, {RecordIdRole, "recordId"}};
}

bool HistoryPanelModel::canFetchMore(const QModelIndex &parent) const
{
    // Leaves out the page in flight; loadMore() checks for that, so a view that asks too early
    // does no harm.
    return !parent.isValid() && !m_atEnd && !m_loading;
}

void HistoryPanelModel::fetchMore(const QModelIndex &parent)
{
    if (!parent.isValid())
        loadMore();
}

void HistoryPanelModel::setSearchQuery(const QString &query)
{
    // Setting the same text again must not throw away the pages already loaded.
    if (query == m_searchQuery)
        return;
    m_searchQuery = query;
    Q_EMIT searchQueryChanged();
    reload();
}

void HistoryPanelModel::loadMore()
{
    // While a new query is on its way the rows shown belong to the old one.
    if (m_atEnd || m_loading || m_pageInFlight)
        return;
    requestPage();
}

void HistoryPanelModel::clearAll()
{
    if (!LocalDatabase::isInitialized())
        return;
    // Reads again only after the deletion is done, so the new first page cannot still contain old
    // visits.
    LocalDatabase::db().clearHistory().then(this, [this] { reload(); });
}

QString HistoryPanelModel::urlAt(int row) const
{
    // Any row outside the list gives an empty string.
    return row >= 0 && row < m_items.size() ? m_items.at(row).url : QString();
}

void HistoryPanelModel::reload()
{
    ++m_generation;
    // The answer to an outstanding page will be dropped as outdated and would never clear this
    // flag itself.
    m_pageInFlight = false;
    // Must come before requestPage(), which takes the loading flag as the sign that a first page
    // is wanted.
    setLoading(true);
    requestPage();
}

void HistoryPanelModel::requestPage()
{
    if (!LocalDatabase::isInitialized())
        return;
    const bool first = m_loading;
    std::optional<HistoryItem> after;
    // The next page continues from the last row held; a first page has no such starting point.
    if (!first && !m_items.isEmpty())
        after = m_items.last();
    // A page shorter than its limit marks the end. With exactly 60 visits the first page is full,
    // so one more request is made, and its empty answer settles it.
    const int limit = first ? firstPageSize : pageSize;
    const quint64 generation = m_generation;
    m_pageInFlight = true;
    // The context object drops the answer once the panel is gone.
    LocalDatabase::db()
        .filteredHistoryPage(m_searchQuery, after, limit)
        .then(this, [this, generation, first, limit](const QList<HistoryItem> &page) {
            // The search text changed or a reload began since this was asked; the flags now belong
            // to the newer request and must stay untouched.
            if (generation != m_generation)
                return;
            // Still in flight while the rows go in: views that ask for more
            // from inside the insertion must not ask for this page again.
            m_atEnd = page.size() < limit;
            if (first) {
                beginResetModel();
                m_items = page;
                endResetModel();
                // The page still counts as in flight here, so a listener that reacts by asking for
                // more is turned away.
                setLoading(false);
            } else if (!page.isEmpty()) {
                beginInsertRows({}, int(m_items.size()), int(m_items.size() + page.size() - 1));
                m_items.append(page);
                endInsertRows();
            }
            m_pageInFlight = false;
            Q_EMIT countChanged();
            Q_EMIT pageLoaded();
        })
        .onFailed(this, [this, generation] {
            // The list stays as it was; a later keystroke or scroll asks again.
            if (generation == m_generation) {
                // Cleared only for the current query, since an old failure must not end the wait
                // for a newer answer.
                m_pageInFlight = false;
                setLoading(false);
            }
        });
}

void HistoryPanelModel::setLoading(bool value)
{
    if (m_loading == value)
        return;
    m_loading = value;
    Q_EMIT loadingChanged();
}

} // namespace nuvrela
