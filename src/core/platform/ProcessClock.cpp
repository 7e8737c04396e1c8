/*
 * Reports the age of the running process in milliseconds. On Linux it subtracts the kernel's start
 * time from the boot clock; elsewhere, or when either reading fails, it counts from a shared timer
 * started once. The trace prints that figure to standard error.
 */
#include "ProcessClock.h"

#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

#ifdef Q_OS_LINUX
#include <time.h>
#include <unistd.h>
#endif

namespace nuvrela {

namespace {
QElapsedTimer &entryTimer()
{
    static QElapsedTimer timer;
    return timer;
}

#ifdef Q_OS_LINUX
// The process start in milliseconds since boot, from /proc/self/stat.
qint64 processStartSinceBootMs()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The command name may contain spaces; fields are counted after ')'.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return -1;
    // Skipping the parenthesis and the space puts the state (field 3) at index 0, so index 19 is
    // field 22.
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // Field 22 overall is the 20th after the name and state.
    if (fields.size() < 20)
        return -1;
    bool ok = false;
    const qint64 ticks = fields.at(19).toLongLong(&ok);
    const long hz = sysconf(_SC_CLK_TCK);
    if (!ok || hz <= 0)
        return -1;
    // Multiplying first keeps the fraction of a second: at 100 ticks a second, 12345 ticks give
    // 123450 ms, not 123000.
    return ticks * 1000 / hz;
}
#endif
} // namespace

void ProcessClock::markEntry()
{
    if (!entryTimer().isValid())
        entryTimer().start();
}

qint64 ProcessClock::elapsedSinceProcessStartMs()
{
#ifdef Q_OS_LINUX
    const qint64 start = processStartSinceBootMs();
    timespec now{};
    if (start >= 0 && clock_gettime(CLOCK_BOOTTIME, &now) == 0)
        return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000 - start;
#endif
    // Without an earlier markEntry() the timer starts here, so this first reading is about 0.
    markEntry();
    return entryTimer().elapsed();
}

void ProcessClock::trace(const char *step)
{
    static const bool enabled = qEnvironmentVariableIsSet("NUVRELA_STARTUP_TRACE");
    if (!enabled)
        return;
    std::fprintf(stderr, "startup-trace %s %lld\n", step, elapsedSinceProcessStartMs());
    std::fflush(stderr);
}

} // namespace nuvrela
