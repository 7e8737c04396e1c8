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
    // With NUVRELA_STARTUP_TRACE set, prints "startup-trace <step> <ms>" to
    // standard error: where start-up spends its time.
    static void trace(const char *step);
};

} // namespace nuvrela
