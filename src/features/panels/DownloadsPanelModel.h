#pragma once

#include "DownloadItem.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace nuvrela {

class DownloadManager;

// The downloads panel's list: every recorded download, latest start first,
// read once when the panel opens. Rows of downloads that run meanwhile
// follow their progress (and a download started meanwhile is added), so a
// running download is never shown stale.
class DownloadsPanelModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { FileNameRole = Qt::UserRole + 1, SubtitleRole, StatusRole, ReceivedBytesRole, SavePathRole };

    // Starts reading at once. Follows `manager` (the application's when
    // none is given).
    explicit DownloadsPanelModel(QObject *parent = nullptr);
    DownloadsPanelModel(DownloadManager *manager, QObject *parent);

    static QString statusLabel(qint64 status);
    // Received bytes in MB with one decimal, e.g. "5.5".
    static QString megabytes(qint64 bytes);
    static QString fileNameLine(const DownloadItem &item);
    // "<MB> MB • <status>".
    static QString subtitleLine(const DownloadItem &item);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_items.size()); }
    const QList<DownloadItem> &items() const { return m_items; }

Q_SIGNALS:
    void countChanged();
    // The first read has been applied.
    void loaded();

private:
    void apply(const DownloadItem &item);
    void follow(DownloadManager *manager);

    QList<DownloadItem> m_items;
    bool m_loaded = false;
    // Changes that arrived before the first read did; applied over it.
    QList<DownloadItem> m_early;
};

} // namespace nuvrela
