#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QFuture>
#include <QFutureWatcher>
#include <QTimer>

#include <type_traits>

namespace nuvrela::test {

// What await() gives a future by default: enough for a loopback sign-in or a
// database round trip on a loaded two-core machine.
inline constexpr int awaitTimeoutMs = 20000;

// Waits for a future while the event loop keeps running, so the network,
// timers and continuations the code under test relies on go on working, and
// returns its result (result() rethrows what the future failed with). Wakes as soon
// as the future finishes, without polling. A future that does not finish in
// time ends the test binary rather than letting it hang.
template <typename T> T await(QFuture<T> future, int timeoutMs = awaitTimeoutMs)
{
    if (!future.isFinished()) {
        QEventLoop loop;
        QFutureWatcher<T> watcher;
        QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        watcher.setFuture(future);
        if (!future.isFinished())
            loop.exec();
        // As QTest::qWaitFor does: objects the code dropped meanwhile go now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (!future.isFinished())
        qFatal("a future did not finish within %d ms", timeoutMs);
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

} // namespace nuvrela::test
