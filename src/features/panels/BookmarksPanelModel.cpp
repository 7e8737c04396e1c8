/*
 * Lists the stored bookmarks that match a search text. reload() fetches them all asynchronously
 * into m_all, and refilter() copies the matches into m_shown, the only list the view sees. A new
 * search text therefore filters in memory without asking the database.
 */
#include "BookmarksPanelModel.h"

#include "LocalDatabase.h"

namespace nuvrela {

BookmarksPanelModel::BookmarksPanelModel(QObject *parent)
    : QAbstractListModel(parent)
{
    reload();
}

QString BookmarksPanelModel::titleLine(const Bookmark &bookmark)
{
    return bookmark.title.isEmpty() ? bookmark.url : bookmark.title;
}

// Case-insensitive substring search in title or address: "git" finds "GitHub".
bool BookmarksPanelModel::matches(const Bookmark &bookmark, const QString &query)
{
    if (query.isEmpty())
        return true;
    const QString needle = query.toLower();
    return bookmark.title.toLower().contains(needle) || bookmark.url.toLower().contains(needle);
}

int BookmarksPanelModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant BookmarksPanelModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Bookmark &bookmark = m_shown.at(index.row());
    switch (role) {
    case TitleRole:
    case Qt::DisplayRole:
        return titleLine(bookmark);
    case UrlRole:
        return bookmark.url;
    case RecordIdRole:
        return bookmark.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> BookmarksPanelModel::roleNames() const
{
    return {{TitleRole, "title"}, {UrlRole, "url"}, {RecordIdRole, "recordId"}};
}

void BookmarksPanelModel::setSearchQuery(const QString &query)
{
    if (query == m_searchQuery)
        return;
    m_searchQuery = query;
    Q_EMIT searchQueryChanged();
    refilter();
}

void BookmarksPanelModel::deleteBookmark(qint64 id)
{
    if (!LocalDatabase::isInitialized())
        return;
    // Reloads whatever the outcome, so the list shows what the database holds rather than assuming
    // the row is gone.
    LocalDatabase::db().deleteBookmark(id).then(this, [this](bool) { reload(); });
}

void BookmarksPanelModel::reload()
{
    if (!LocalDatabase::isInitialized())
        return;
    // Numbers each request so that only the newest answer counts: if request 1 finishes after
    // request 2 was started, 1 no longer equals m_generation and its list is dropped.
    const quint64 generation = ++m_generation;
    LocalDatabase::db().allBookmarks().then(this, [this, generation](const QList<Bookmark> &all) {
        if (generation != m_generation)
            return;
        m_all = all;
        refilter();
        Q_EMIT loaded();
    });
}

void BookmarksPanelModel::refilter()
{
    // A full reset, so views drop their old rows and indexes; the count is announced once the new
    // rows are in place.
    beginResetModel();
    m_shown.clear();
    for (const Bookmark &bookmark : std::as_const(m_all)) {
        if (matches(bookmark, m_searchQuery))
            m_shown.append(bookmark);
    }
    endResetModel();
    Q_EMIT countChanged();
}

} // namespace nuvrela
