#pragma once

#include <QtGlobal>

namespace nuvrela {

// Milliseconds since this process was started by the operating system, for
// start-up measurements. Falls back to the time since the first call where
// the platform does not tell the process start.
class ProcessClock
{
public:
    static void markEntry();
    static qint64 elapsedSinceProcessStartMs();
};

} // namespace nuvrela
