#pragma once

#include "AutoIncrement.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

namespace nuvrela {

// One file download as listed in the downloads panel.
class DownloadItem
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString uuid MEMBER uuid)
    Q_PROPERTY(QString fileName MEMBER fileName)
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(QString savePath MEMBER savePath)
    Q_PROPERTY(qint64 totalBytes MEMBER totalBytes)
    Q_PROPERTY(qint64 receivedBytes MEMBER receivedBytes)
    Q_PROPERTY(qint64 status MEMBER status)
    Q_PROPERTY(QDateTime startTime MEMBER startTime)
    // Null while the download is still running.
    Q_PROPERTY(QVariant endTime READ endTimeValue)

public:
    // Values of `status`.
    enum Status { Pending = 0, Downloading = 1, Paused = 2, Completed = 3, Failed = 4, Cancelled = 5 };
    Q_ENUM(Status)

    DownloadItem();

    qint64 id = autoIncrementId;
    QString uuid;
    QString fileName;
    QString url;
    QString savePath;
    qint64 totalBytes = 0;
    qint64 receivedBytes = 0;
    qint64 status = Pending;
    // Local time the download started; must be valid when stored.
    QDateTime startTime;
    std::optional<QDateTime> endTime;

    QVariant endTimeValue() const;

    friend bool operator==(const DownloadItem &, const DownloadItem &) = default;
};

} // namespace nuvrela

Q_DECLARE_METATYPE(nuvrela::DownloadItem)
