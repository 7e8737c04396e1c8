#pragma once

#include <QFuture>
#include <QTest>

namespace nuvrela::test {

// Waits, with the event loop running, for a future to finish and returns its
// result; a future that does not finish in time ends the test run.
template <typename T> T await(QFuture<T> future, int timeoutMs = 10000)
{
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs))
        qFatal("a future did not finish within %d ms", timeoutMs);
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

} // namespace nuvrela::test
