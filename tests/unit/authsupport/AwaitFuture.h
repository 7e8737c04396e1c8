#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFuture>

namespace nuvrela::test {

// Waits for a future while the event loop keeps running, so the network and
// timers the code under test relies on go on working. Aborts the test binary
// rather than hang when the future never finishes.
template <typename T> T await(QFuture<T> future, int timeoutMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!future.isFinished() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!future.isFinished())
        qFatal("a future did not finish within %d ms", timeoutMs);
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

} // namespace nuvrela::test
