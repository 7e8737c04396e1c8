#pragma once

#include "AutoIncrement.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>

namespace nuvrela {

// One finished page load as kept in the history collection.
class HistoryItem
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString uuid MEMBER uuid)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(QDateTime visitTime MEMBER visitTime)
    Q_PROPERTY(QString domain MEMBER domain)
    Q_PROPERTY(qint64 visitCount MEMBER visitCount)
    Q_PROPERTY(bool isSynced MEMBER isSynced)

public:
    HistoryItem();

    qint64 id = autoIncrementId;
    QString uuid;
    QString title;
    QString url;
    // Local time of the visit; must be valid when stored.
    QDateTime visitTime;
    QString domain;
    qint64 visitCount = 1;
    bool isSynced = false;

    friend bool operator==(const HistoryItem &, const HistoryItem &) = default;
};

} // namespace nuvrela

Q_DECLARE_METATYPE(nuvrela::HistoryItem)
