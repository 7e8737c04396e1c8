/*
 * Defines a copyable value type whose fields are readable by name through Qt's meta-object system,
 * without being a QObject.
 */
#pragma once

#include "AutoIncrement.h"

#include <QMetaType>
#include <QString>

namespace nuvrela {

// A tab as the tab collection would keep it between runs.
class BrowserTab
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString uuid MEMBER uuid)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString url MEMBER url)
    Q_PROPERTY(qint64 position MEMBER position)
    Q_PROPERTY(bool isPinned MEMBER isPinned)
    Q_PROPERTY(bool isMuted MEMBER isMuted)
    Q_PROPERTY(QString workspaceUuid MEMBER workspaceUuid)

public:
    BrowserTab();

    qint64 id = autoIncrementId;
    QString uuid;
    QString title;
    QString url;
    qint64 position = 0;
    bool isPinned = false;
    bool isMuted = false;
    QString workspaceUuid;

    // Compares every field, id included, so a tab still carrying autoIncrementId differs from an
    // otherwise equal one with an assigned id.
    friend bool operator==(const BrowserTab &, const BrowserTab &) = default;
};

} // namespace nuvrela

Q_DECLARE_METATYPE(nuvrela::BrowserTab)
