#pragma once

#include <QtGlobal>

#include <limits>

namespace nuvrela {

// The id a record carries until it is first stored; storing it assigns the
// collection's next free id instead.
inline constexpr qint64 autoIncrementId = std::numeric_limits<qint64>::min();

} // namespace nuvrela
