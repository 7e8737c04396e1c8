#pragma once

#include "HistoryItem.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace nuvrela {

// The history panel's list: every visit, newest first, narrowed by the
// search text (title or address contains it, ignoring case, spaces
// included). Rows come from the database a page at a time, so a history of
// any size shows its first screenful at once; each change of the search
// text is a new query. Answers that arrive after a newer query started, or
// after the model is gone, are dropped.
class HistoryPanelModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // True until the answer to the current search text has arrived.
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    enum Role { TitleRole = Qt::UserRole + 1, SubtitleRole, UrlRole, RecordIdRole };

    static constexpr int firstPageSize = 60;
    static constexpr int pageSize = 200;

    // Starts reading the first page at once.
    explicit HistoryPanelModel(QObject *parent = nullptr);

    // The row's two lines: the title (the address when there is none), and
    // "MMM d, HH:mm • address" in local time.
    static QString titleLine(const HistoryItem &item);
    static QString subtitleLine(const HistoryItem &item);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    QString searchQuery() const { return m_searchQuery; }
    void setSearchQuery(const QString &query);
    int count() const { return int(m_items.size()); }
    bool loading() const { return m_loading; }
    const QList<HistoryItem> &items() const { return m_items; }
    // Whether every matching visit has been read.
    bool atEnd() const { return m_atEnd; }

    // Reads the next page when there is one and none is on its way.
    Q_INVOKABLE void loadMore();
    // Deletes every visit (also those the search hides), then reads again.
    Q_INVOKABLE void clearAll();
    Q_INVOKABLE QString urlAt(int row) const;

Q_SIGNALS:
    void searchQueryChanged();
    void countChanged();
    void loadingChanged();
    // A page (the first one of a new query too) has been applied.
    void pageLoaded();

private:
    void reload();
    void requestPage();
    void setLoading(bool value);

    QList<HistoryItem> m_items;
    QString m_searchQuery;
    // Identifies the current query; answers to older ones are dropped.
    quint64 m_generation = 0;
    bool m_loading = false;
    bool m_pageInFlight = false;
    bool m_atEnd = false;
};

} // namespace nuvrela
