/*
 * Keeps the rows of the downloads panel in step with the download manager. The stored list is read
 * once, asynchronously, while the manager's signals are already being followed; changes that come
 * in before the read are held back and replayed over it. After that apply() updates or inserts a
 * single row per change and drop() removes one. The row actions only pass requests on to the
 * manager, and their effect comes back through its signals. The static functions format the text
 * that data() hands to the view.
 */
#include "DownloadsPanelModel.h"

#include "DownloadManager.h"
#include "LocalDatabase.h"
#include "QmlSingletons.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace nuvrela {

namespace {

// Paused counts as active too, so such a row keeps its progress bar and progress line.
bool isActive(qint64 status)
{
    return status == DownloadItem::Downloading || status == DownloadItem::Paused;
}

} // namespace

// Leaves the manager unset, since an object made by QML cannot yet look up its engine while it is
// being constructed; classBegin() fills it in.
DownloadsPanelModel::DownloadsPanelModel(QObject *parent)
    : DownloadsPanelModel(nullptr, parent)
{}

void DownloadsPanelModel::classBegin()
{
    // Runs before QML evaluates the bindings, which matters because downloadDirectory is declared
    // constant and would not be read again. A manager passed in from C++ is kept, so its signals
    // are not connected twice.
    if (!m_manager)
        follow(QmlSingletons::of<DownloadManager>(this));
}

DownloadsPanelModel::DownloadsPanelModel(DownloadManager *manager, QObject *parent)
    : QAbstractListModel(parent)
{
    // Connected before the read starts, so no change can fall between the two.
    follow(manager);
    if (!LocalDatabase::isInitialized())
        return;
    LocalDatabase::db().allDownloads().then(this, [this](const QList<DownloadItem> &all) {
        beginResetModel();
        m_items = all;
        endResetModel();
        m_loaded = true;
        // Replayed in order of arrival: of several changes to one download the last one wins,
        // whether or not the stored list already had it.
        for (const DownloadItem &item : std::as_const(m_early))
            apply(item);
        m_early.clear();
        Q_EMIT countChanged();
        Q_EMIT loaded();
    });
}

// Does not disconnect an earlier manager, so it is to be called with a real one only once.
void DownloadsPanelModel::follow(DownloadManager *manager)
{
    m_manager = manager;
    if (!manager)
        return;
    connect(manager, &DownloadManager::downloadChanged, this, [this](const DownloadItem &item) {
        if (m_loaded)
            apply(item);
        else
            m_early.append(item);
    });
    connect(manager, &DownloadManager::downloadRemoved, this, [this](const QString &uuid) {
        // Otherwise the replay after the first read would bring the removed download back as a new
        // row.
        m_early.removeIf([&](const DownloadItem &item) { return item.uuid == uuid; });
        drop(uuid);
    });
}

QString DownloadsPanelModel::downloadDirectory() const
{
    return m_manager ? m_manager->downloadDirectory() : QString();
}

// Linear search by uuid, -1 when no row has it. Rows shift as downloads come and go, so a row
// number is not kept across changes.
qsizetype DownloadsPanelModel::rowOf(const QString &uuid) const
{
    for (qsizetype row = 0; row < m_items.size(); ++row) {
        if (m_items.at(row).uuid == uuid)
            return row;
    }
    return -1;
}

void DownloadsPanelModel::pause(const QString &uuid)
{
    if (m_manager)
        m_manager->pause(uuid);
}

void DownloadsPanelModel::resume(const QString &uuid)
{
    if (m_manager)
        m_manager->resume(uuid);
}

void DownloadsPanelModel::cancel(const QString &uuid)
{
    if (m_manager)
        m_manager->cancel(uuid);
}

void DownloadsPanelModel::retry(const QString &uuid)
{
    // The manager gets the row's whole item here and in the actions below, so the uuid has to be
    // in the list; an unknown one does nothing.
    const qsizetype row = rowOf(uuid);
    if (m_manager && row >= 0)
        m_manager->retry(m_items.at(row));
}

void DownloadsPanelModel::remove(const QString &uuid)
{
    const qsizetype row = rowOf(uuid);
    // The row stays until the manager reports the removal, which ends in drop().
    if (m_manager && row >= 0)
        m_manager->remove(m_items.at(row));
}

bool DownloadsPanelModel::open(const QString &uuid)
{
    const qsizetype row = rowOf(uuid);
    // False also when there is no manager or no such row.
    return m_manager && row >= 0 && m_manager->open(m_items.at(row));
}

bool DownloadsPanelModel::showInFolder(const QString &uuid)
{
    const qsizetype row = rowOf(uuid);
    return m_manager && row >= 0 && m_manager->showInFolder(m_items.at(row));
}

void DownloadsPanelModel::drop(const QString &uuid)
{
    const qsizetype row = rowOf(uuid);
    // Removals may concern a download that is not listed, for instance before the first read.
    if (row < 0)
        return;
    beginRemoveRows({}, int(row), int(row));
    m_items.removeAt(row);
    endRemoveRows();
    m_rates.remove(uuid);
    Q_EMIT countChanged();
}

QString DownloadsPanelModel::size(qint64 bytes)
{
    return megabytes(bytes) + u" MB"_s;
}

// Rounds up at each step, so the time is never understated: 59.2 s becomes 60 and shows as "1
// min", 61 s as "2 min" and 3601 s as "2 h".
QString DownloadsPanelModel::timeLeft(double seconds)
{
    const qint64 whole = qint64(std::ceil(std::max(0.0, seconds)));
    if (whole < 60)
        return QString::number(whole) + u" s"_s;
    if (whole < 3600)
        return QString::number((whole + 59) / 60) + u" min"_s;
    return QString::number((whole + 3599) / 3600) + u" h"_s;
}

QString DownloadsPanelModel::progressLine(const DownloadItem &item, double bytesPerSecond)
{
    QString line = size(item.receivedBytes);
    if (item.totalBytes > 0) {
        line += u" of "_s + size(item.totalBytes);
        if (item.status == DownloadItem::Downloading && bytesPerSecond > 0) {
            // Held at 0 in case more arrived than was announced. With 1.5 of 4.0 MB received at 1
            // MB per second, 2.5 s remain and "3 s left" is shown.
            const double remaining = double(std::max<qint64>(0, item.totalBytes - item.receivedBytes));
            line += u" \u2022 "_s + timeLeft(remaining / bytesPerSecond) + u" left"_s;
        }
    }
    return line;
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
    // Any value outside the known states reads as pending.
    default:
        return u"Pending"_s;
    }
}

QString DownloadsPanelModel::megabytes(qint64 bytes)
{
    // A megabyte is 1024 * 1024 bytes here, so 5767168 bytes give "5.5"; anything below about 50
    // KB shows as "0.0".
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
    // A flat list: rows have no children, so a valid parent yields 0.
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
    case UuidRole:
        return item.uuid;
    case ProgressRole:
        // A total of 0 means the size is unknown and must not be divided by. 3 of 4 MB gives 0.75,
        // and receiving more than announced stays at 1.
        return item.totalBytes > 0 && isActive(item.status)
                   ? std::clamp(double(item.receivedBytes) / double(item.totalBytes), 0.0, 1.0)
                   : -1.0;
    case ProgressLineRole:
        // A row without a stored speed gets 0, for which progressLine() leaves out the time.
        return isActive(item.status) ? progressLine(item, m_rates.value(item.uuid)) : QString();
    case ActiveRole:
        return isActive(item.status);
    default:
        return {};
    }
}

QHash<int, QByteArray> DownloadsPanelModel::roleNames() const
{
    // Delegates bind to these names, so renaming one breaks the QML that uses it.
    return {{FileNameRole, "fileName"},           {SubtitleRole, "subtitle"},         {StatusRole, "status"},
            {ReceivedBytesRole, "receivedBytes"}, {SavePathRole, "savePath"},         {UuidRole, "uuid"},
            {ProgressRole, "progress"},           {ProgressLineRole, "progressLine"}, {ActiveRole, "active"}};
}

void DownloadsPanelModel::apply(const DownloadItem &item)
{
    // The speed is stored before the row is announced as changed, because the view then reads the
    // progress line, which depends on it.
    if (isActive(item.status) && m_manager)
        m_rates.insert(item.uuid, m_manager->bytesPerSecond(item.uuid));
    else
        m_rates.remove(item.uuid);
    if (const qsizetype row = rowOf(item.uuid); row >= 0) {
        // Copied before the overwrite, to tell below which of the rarer roles changed.
        const DownloadItem before = m_items.at(row);
        m_items[row] = item;
        // Only what a progress step changes, so the row redraws just those
        // parts and no other row is touched.
        QList<int> roles = {SubtitleRole, ReceivedBytesRole, ProgressRole, ProgressLineRole};
        if (before.status != item.status)
            roles << StatusRole << ActiveRole;
        if (before.fileName != item.fileName)
            roles << FileNameRole << Qt::DisplayRole;
        if (before.savePath != item.savePath)
            roles << SavePathRole;
        const QModelIndex changed = index(int(row));
        Q_EMIT dataChanged(changed, changed, roles);
        return;
    }
    // A download that started while the panel is open: in its place by start.
    qsizetype row = 0;
    // Keeps the latest start on top. With rows from 12:05 and 12:00, one started at 12:03 goes to
    // row 1; an equal start time goes below the row already there.
    while (row < m_items.size() && m_items.at(row).startTime >= item.startTime)
        ++row;
    beginInsertRows({}, int(row), int(row));
    m_items.insert(row, item);
    endInsertRows();
    Q_EMIT countChanged();
}

} // namespace nuvrela
