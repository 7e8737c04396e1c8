#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QThread>

#include <type_traits>
#include <utility>

namespace nuvrela {

// Hands the outcome of a database future to `receiver`, on the receiver's
// own thread, once the worker has finished it: `onResult` gets the value
// (nothing for QFuture<void>), `onFailed` is called for a failure. Nothing
// is called once the receiver is gone.
//
// Qt 6.4's then(context, ...) looks at its context from the thread that
// finishes the future, which for database futures is the worker: a receiver
// being destroyed on the UI thread at that moment can get a call queued to
// freed memory. Here the future reports to a watcher owned by the receiver;
// the watcher detaches from the future under the future's own lock when it
// is destroyed, so the worker never reaches a receiver that is going away.
template <typename T, typename OnResult, typename OnFailed>
void whenFinished(const QFuture<T> &future, QObject *receiver, OnResult onResult, OnFailed onFailed)
{
    Q_ASSERT(receiver && receiver->thread() == QThread::currentThread());
    auto *watcher = new QFutureWatcher<T>(receiver);
    QObject::connect(watcher, &QFutureWatcherBase::finished, watcher,
                     [watcher, onResult = std::move(onResult), onFailed = std::move(onFailed)]() mutable {
                         QFuture<T> done = watcher->future();
                         watcher->deleteLater();
                         try {
                             // Finished already: this only rethrows a failure.
                             done.waitForFinished();
                         } catch (...) {
                             onFailed();
                             return;
                         }
                         if constexpr (std::is_void_v<T>) {
                             if (!done.isCanceled())
                                 onResult();
                         } else {
                             if (done.resultCount() > 0)
                                 onResult(done.result());
                         }
                     });
    watcher->setFuture(future);
}

// As above, for a caller that has nothing to do on a failure.
template <typename T, typename OnResult>
void whenFinished(const QFuture<T> &future, QObject *receiver, OnResult onResult)
{
    whenFinished(future, receiver, std::move(onResult), [] {});
}

} // namespace nuvrela
