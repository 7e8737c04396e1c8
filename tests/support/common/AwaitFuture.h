#pragma once

#include <QFuture>
#include <QTest>

#include <type_traits>

namespace nuvrela::test {

// What await() gives a future by default: enough for a loopback sign-in or a
// database round trip on a loaded two-core machine.
inline constexpr int awaitTimeoutMs = 20000;

// Waits for a future while the event loop keeps running (in short turns, as
// QTRY_* do), so the network, timers and continuations the code under test
// relies on go on working, and returns its result; result() rethrows what
// the future failed with. A future that does not finish in time ends the
// test binary rather than letting it hang.
template <typename T> T await(QFuture<T> future, int timeoutMs = awaitTimeoutMs)
{
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs))
        qFatal("a future did not finish within %d ms", timeoutMs);
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

} // namespace nuvrela::test
