#pragma once

#include "DownloadItem.h"
#include "DownloadManager.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace nuvrela {

// The downloads panel's list: every recorded download, latest start first,
// read once when the panel opens. Rows of downloads that run meanwhile
// follow their progress (and a download started meanwhile is added), so a
// running download is never shown stale.
class DownloadsPanelModel : public QAbstractListModel, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // Where files are saved.
    Q_PROPERTY(QString downloadDirectory READ downloadDirectory CONSTANT)

public:
    enum Role {
        FileNameRole = Qt::UserRole + 1,
        SubtitleRole,
        StatusRole,
        ReceivedBytesRole,
        SavePathRole,
        UuidRole,
        // 0 to 1 while running or paused with a known size, else -1.
        ProgressRole,
        // "<received> of <total> • <time> left" while running or paused.
        ProgressLineRole,
        ActiveRole,
    };

    // Starts reading at once. Follows `manager`; made by QML, the one
    // handed to its engine.
    explicit DownloadsPanelModel(QObject *parent = nullptr);
    DownloadsPanelModel(DownloadManager *manager, QObject *parent);

    void classBegin() override;
    void componentComplete() override {}

    static QString statusLabel(qint64 status);
    // Received bytes in MB with one decimal, e.g. "5.5".
    static QString megabytes(qint64 bytes);
    static QString fileNameLine(const DownloadItem &item);
    // "<MB> MB • <status>".
    static QString subtitleLine(const DownloadItem &item);
    // "1.5 MB of 4.0 MB • 3 s left" at `bytesPerSecond`; without the time
    // when it is not known or the download is paused, and without the total
    // when that is not known.
    static QString progressLine(const DownloadItem &item, double bytesPerSecond);
    // "12 s", "3 min", "2 h".
    static QString timeLeft(double seconds);
    static QString size(qint64 bytes);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return int(m_items.size()); }
    const QList<DownloadItem> &items() const { return m_items; }
    QString downloadDirectory() const;

    // The row actions, by the download's uuid.
    Q_INVOKABLE void pause(const QString &uuid);
    Q_INVOKABLE void resume(const QString &uuid);
    Q_INVOKABLE void cancel(const QString &uuid);
    Q_INVOKABLE void retry(const QString &uuid);
    Q_INVOKABLE void remove(const QString &uuid);
    Q_INVOKABLE bool open(const QString &uuid);
    Q_INVOKABLE bool showInFolder(const QString &uuid);

Q_SIGNALS:
    void countChanged();
    // The first read has been applied.
    void loaded();

private:
    void apply(const DownloadItem &item);
    void drop(const QString &uuid);
    void follow(DownloadManager *manager);
    qsizetype rowOf(const QString &uuid) const;

    QPointer<DownloadManager> m_manager;
    QList<DownloadItem> m_items;
    // Speeds of the rows that run, as of their last change.
    QHash<QString, double> m_rates;
    bool m_loaded = false;
    // Changes that arrived before the first read did; applied over it.
    QList<DownloadItem> m_early;
};

} // namespace nuvrela
