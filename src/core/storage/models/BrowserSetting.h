#pragma once

#include "AutoIncrement.h"

#include <QMetaType>
#include <QString>

namespace nuvrela {

// One named setting stored as text; each key has at most one record.
class BrowserSetting
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString value MEMBER value)

public:
    BrowserSetting();

    qint64 id = autoIncrementId;
    QString key;
    QString value;

    friend bool operator==(const BrowserSetting &, const BrowserSetting &) = default;
};

} // namespace nuvrela

Q_DECLARE_METATYPE(nuvrela::BrowserSetting)
