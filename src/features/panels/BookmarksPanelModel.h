#pragma once

#include "Bookmark.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace nuvrela {

// The bookmarks panel's list: every bookmark in creation order, narrowed by
// the search text (title or address contains it, ignoring case, spaces
// included). Bookmarks are few, so they are read whole and filtered here.
// A bookmark deleted from the panel is gone once the list is read again.
class BookmarksPanelModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { TitleRole = Qt::UserRole + 1, UrlRole, RecordIdRole };

    // Starts reading at once.
    explicit BookmarksPanelModel(QObject *parent = nullptr);

    static QString titleLine(const Bookmark &bookmark);
    static bool matches(const Bookmark &bookmark, const QString &query);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString &query);
    int count() const { return int(m_shown.size()); }
    const QList<Bookmark> &shown() const { return m_shown; }

    // Deletes the bookmark with this id, then reads the list again.
    Q_INVOKABLE void deleteBookmark(qint64 id);
    Q_INVOKABLE void reload();

Q_SIGNALS:
    void searchQueryChanged();
    void countChanged();
    // A read has been applied.
    void loaded();

private:
    void refilter();

    QList<Bookmark> m_all;
    QList<Bookmark> m_shown;
    QString m_searchQuery;
    quint64 m_generation = 0;
};

} // namespace nuvrela
