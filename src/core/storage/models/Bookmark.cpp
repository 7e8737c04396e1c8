/*
 * Exposes the optional parent as a QVariant, invalid when there is none.
 */
#include "Bookmark.h"

namespace nuvrela {

Bookmark::Bookmark() = default;

QVariant Bookmark::parentUuidValue() const
{
    return parentUuid ? QVariant(*parentUuid) : QVariant();
}

} // namespace nuvrela
