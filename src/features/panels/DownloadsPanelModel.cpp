#include "DownloadsPanelModel.h"

#include "DownloadManager.h"
#include "LocalDatabase.h"

using namespace Qt::StringLiterals;

namespace nuvrela {

DownloadsPanelModel::DownloadsPanelModel(QObject *parent)
    : DownloadsPanelModel(DownloadManager::instance(), parent)
{
}

DownloadsPanelModel::DownloadsPanelModel(DownloadManager *manager, QObject *parent)
    : QAbstractListModel(parent)
{
    follow(manager);
    if (!LocalDatabase::isInitialized())
        return;
    LocalDatabase::db().allDownloads().then(this, [this](const QList<DownloadItem> &all) {
        beginResetModel();
        m_items = all;
        endResetModel();
        m_loaded = true;
        for (const DownloadItem &item : std::as_const(m_early))
            apply(item);
        m_early.clear();
        Q_EMIT countChanged();
        Q_EMIT loaded();
    });
}

void DownloadsPanelModel::follow(DownloadManager *manager)
{
    if (!manager)
        return;
    connect(manager, &DownloadManager::downloadChanged, this, [this](const DownloadItem &item) {
        if (m_loaded)
            apply(item);
        else
            m_early.append(item);
    });
}

QString DownloadsPanelModel::statusLabel(qint64 status)
{
    switch (status) {
    case DownloadItem::Downloading:
        return u"Downloading..."_s;
    case DownloadItem::Paused:
        return u"Paused"_s;
    case DownloadItem::Completed:
        return u"Completed"_s;
    case DownloadItem::Failed:
        return u"Failed"_s;
    case DownloadItem::Cancelled:
        return u"Cancelled"_s;
    default:
        return u"Pending"_s;
    }
}

QString DownloadsPanelModel::megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 1);
}

QString DownloadsPanelModel::fileNameLine(const DownloadItem &item)
{
    return item.fileName.isEmpty() ? u"File Download"_s : item.fileName;
}

QString DownloadsPanelModel::subtitleLine(const DownloadItem &item)
{
    return megabytes(item.receivedBytes) + u" MB \u2022 "_s + statusLabel(item.status);
}

int DownloadsPanelModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant DownloadsPanelModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const DownloadItem &item = m_items.at(index.row());
    switch (role) {
    case FileNameRole:
    case Qt::DisplayRole:
        return fileNameLine(item);
    case SubtitleRole:
        return subtitleLine(item);
    case StatusRole:
        return item.status;
    case ReceivedBytesRole:
        return item.receivedBytes;
    case SavePathRole:
        return item.savePath;
    default:
        return {};
    }
}

QHash<int, QByteArray> DownloadsPanelModel::roleNames() const
{
    return {{FileNameRole, "fileName"},
            {SubtitleRole, "subtitle"},
            {StatusRole, "status"},
            {ReceivedBytesRole, "receivedBytes"},
            {SavePathRole, "savePath"}};
}

void DownloadsPanelModel::apply(const DownloadItem &item)
{
    for (qsizetype row = 0; row < m_items.size(); ++row) {
        if (m_items.at(row).uuid == item.uuid) {
            m_items[row] = item;
            const QModelIndex changed = index(int(row));
            Q_EMIT dataChanged(changed, changed);
            return;
        }
    }
    // A download that started while the panel is open: in its place by start.
    qsizetype row = 0;
    while (row < m_items.size() && m_items.at(row).startTime >= item.startTime)
        ++row;
    beginInsertRows({}, int(row), int(row));
    m_items.insert(row, item);
    endInsertRows();
    Q_EMIT countChanged();
}

} // namespace nuvrela
