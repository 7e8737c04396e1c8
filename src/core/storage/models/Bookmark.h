#pragma once

#include "AutoIncrement.h"

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

namespace nuvrela {

// A saved page (or a folder of them) in the bookmark collection.
class Bookmark
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString uuid MEMBER uuid)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString url MEMBER url)
    // Null when the bookmark sits at the top level.
    Q_PROPERTY(QVariant parentUuid READ parentUuidValue)
    Q_PROPERTY(bool isFolder MEMBER isFolder)
    Q_PROPERTY(qint64 position MEMBER position)
    Q_PROPERTY(QDateTime createdAt MEMBER createdAt)
    Q_PROPERTY(bool isSynced MEMBER isSynced)

public:
    Bookmark();

    qint64 id = autoIncrementId;
    QString uuid;
    QString title;
    QString url;
    std::optional<QString> parentUuid;
    bool isFolder = false;
    qint64 position = 0;
    // Local time of creation; must be valid when stored.
    QDateTime createdAt;
    bool isSynced = false;

    QVariant parentUuidValue() const;

    friend bool operator==(const Bookmark &, const Bookmark &) = default;
};

} // namespace nuvrela

Q_DECLARE_METATYPE(nuvrela::Bookmark)
