/*
 * Exposes the optional end time as a QVariant, invalid while unset.
 */
#include "DownloadItem.h"

namespace nuvrela {

DownloadItem::DownloadItem() = default;

QVariant DownloadItem::endTimeValue() const
{
    return endTime ? QVariant(*endTime) : QVariant();
}

} // namespace nuvrela
