/*
 * Turns each database request into a task for one worker thread and hands the caller a future for
 * the outcome. Control passes through run(), which ties a lambda over SqliteConnection to a
 * promise, posts it and turns what it throws into a DatabaseError. The request methods choose the
 * result type and capture their arguments. Tasks run one at a time in posting order, so open() has
 * to be requested before the calls that rely on it, and a read sees the writes that earlier
 * requests committed. release() differs in that its task gives up ownership of the Database
 * itself.
 */
#include "Database.h"

#include "DatabaseError.h"
#include "DatabaseWorker.h"
#include "SqliteConnection.h"

#include <QPromise>

#include <exception>
#include <type_traits>

using namespace Qt::StringLiterals;

namespace nuvrela {

Database::Database()
    : m_worker(std::make_unique<DatabaseWorker>())
{}

// Defaulted here because DatabaseWorker is incomplete in the header and unique_ptr needs the full
// type to delete it. Destroying m_worker lets the queued tasks run before the thread ends.
Database::~Database() = default;

template <typename T, typename Work> QFuture<T> Database::run(Work work)
{
    // The task is stored in a std::function, which must be copyable, while QPromise can only be
    // moved; hence the shared pointer.
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    // Started before posting, so the future already counts as running while its task waits in the
    // queue.
    promise->start();
    m_worker->post([promise, work = std::move(work)](SqliteConnection &connection) mutable {
        try {
            // addResult() needs a value, so a void request has only its finish to report.
            if constexpr (std::is_void_v<T>) {
                work(connection);
            } else {
                promise->addResult(work(connection));
            }
        } catch (const DatabaseError &error) {
            // Must come before the std::exception handler, which would match too and lose the kind
            // and the SQLite code.
            promise->setException(error);
        } catch (const std::exception &error) {
            // No SQLite code is passed, so it stays 0 and isCorruption() is false for these
            // errors.
            promise->setException(DatabaseError(DatabaseError::Kind::Sqlite, u"Database operation failed: "_s %
                                                                                 QString::fromLocal8Bit(error.what())));
        } catch (...) {
            promise->setException(DatabaseError(DatabaseError::Kind::Sqlite, u"Database operation failed"_s));
        }
        // Reached after success and failure alike, and only once the work has returned; release()
        // relies on this to finish after its reference is dropped.
        promise->finish();
    });
    return future;
}

QFuture<OpenReport> Database::open(const QString &directory)
{
    // The task can run after this call has returned, so the string is captured by value; a
    // captured reference could dangle.
    return run<OpenReport>([directory](SqliteConnection &c) { return c.open(directory); });
}

QFuture<void> Database::release(std::shared_ptr<Database> database)
{
    // Taken before the move below empties `database`; the pointer must not be null, as run() is
    // called through it.
    Database *raw = database.get();
    // The extra level lets copies of the task share one owner, so a single reset() drops it for
    // them all. If another owner exists elsewhere, the Database lives on.
    auto last = std::make_shared<std::shared_ptr<Database>>(std::move(database));
    // The worker sees the last owner go inside this task and lets its thread
    // finish by itself instead of joining it.
    return raw->run<void>([last](SqliteConnection &) { last->reset(); });
}

QFuture<HistoryItem> Database::putHistoryItem(HistoryItem item)
{
    // Here and in the four put methods below, the record's type selects the store() overload, and
    // the future yields what that returns.
    return run<HistoryItem>([item = std::move(item)](SqliteConnection &c) { return c.store(item); });
}

QFuture<Bookmark> Database::putBookmark(Bookmark bookmark)
{
    return run<Bookmark>([bookmark = std::move(bookmark)](SqliteConnection &c) { return c.store(bookmark); });
}

QFuture<DownloadItem> Database::putDownloadItem(DownloadItem download)
{
    return run<DownloadItem>([download = std::move(download)](SqliteConnection &c) { return c.store(download); });
}

QFuture<BrowserTab> Database::putBrowserTab(BrowserTab tab)
{
    return run<BrowserTab>([tab = std::move(tab)](SqliteConnection &c) { return c.store(tab); });
}

QFuture<BrowserSetting> Database::putBrowserSetting(BrowserSetting setting)
{
    return run<BrowserSetting>([setting = std::move(setting)](SqliteConnection &c) { return c.store(setting); });
}

QFuture<QList<HistoryItem>> Database::latestHistory(int limit)
{
    return run<QList<HistoryItem>>([limit](SqliteConnection &c) { return c.latestHistory(limit); });
}

QFuture<QList<HistoryItem>> Database::searchHistory(const QString &input, int limit)
{
    return run<QList<HistoryItem>>([input, limit](SqliteConnection &c) { return c.searchHistory(input, limit); });
}

QFuture<QList<HistoryItem>> Database::allHistory()
{
    // Starts at offset 0 with a limit of -1, which stands for no limit, as a negative LIMIT does
    // in SQLite.
    return run<QList<HistoryItem>>([](SqliteConnection &c) { return c.historyPage(0, -1); });
}

QFuture<QList<HistoryItem>> Database::historyPage(int offset, int limit)
{
    return run<QList<HistoryItem>>([offset, limit](SqliteConnection &c) { return c.historyPage(offset, limit); });
}

QFuture<QList<HistoryItem>> Database::filteredHistoryPage(const QString &filter, std::optional<HistoryItem> after,
                                                          int limit)
{
    // Continuing after a row instead of at an offset keeps the next page from shifting when a
    // newer visit is stored between two requests.
    return run<QList<HistoryItem>>([filter, after = std::move(after), limit](SqliteConnection &c) {
        return c.filteredHistoryPage(filter, after, limit);
    });
}

QFuture<void> Database::clearHistory()
{
    return run<void>([](SqliteConnection &c) { c.clearHistory(); });
}

QFuture<std::optional<Bookmark>> Database::findBookmarkByUrl(const QString &url)
{
    return run<std::optional<Bookmark>>([url](SqliteConnection &c) { return c.findBookmarkByUrl(url); });
}

QFuture<bool> Database::deleteBookmark(qint64 id)
{
    return run<bool>([id](SqliteConnection &c) { return c.deleteBookmark(id); });
}

QFuture<QList<Bookmark>> Database::allBookmarks()
{
    return run<QList<Bookmark>>([](SqliteConnection &c) { return c.allBookmarks(); });
}

QFuture<void> Database::putDownloadProgress(QList<DownloadItem> downloads)
{
    return run<void>([downloads = std::move(downloads)](SqliteConnection &c) { c.storeDownloadProgress(downloads); });
}

QFuture<QList<DownloadItem>> Database::allDownloads()
{
    return run<QList<DownloadItem>>([](SqliteConnection &c) { return c.allDownloads(); });
}

QFuture<void> Database::clearDownloads()
{
    return run<void>([](SqliteConnection &c) { c.clearDownloads(); });
}
QFuture<bool> Database::deleteDownload(const QString &uuid)
{
    return run<bool>([uuid](SqliteConnection &c) { return c.deleteDownload(uuid); });
}

QFuture<QList<BrowserTab>> Database::allBrowserTabs()
{
    return run<QList<BrowserTab>>([](SqliteConnection &c) { return c.allBrowserTabs(); });
}

QFuture<std::pair<QList<BrowserTab>, std::optional<BrowserSetting>>>
Database::browserTabsWithSetting(const QString &key)
{
    using Result = std::pair<QList<BrowserTab>, std::optional<BrowserSetting>>;
    // Both reads share one task, so no other request, such as replaceBrowserTabs(), can run
    // between them and pair old tabs with a new setting.
    return run<Result>([key](SqliteConnection &c) { return Result(c.allBrowserTabs(), c.findBrowserSetting(key)); });
}

QFuture<void> Database::replaceBrowserTabs(QList<BrowserTab> tabs, BrowserSetting window)
{
    return run<void>([tabs = std::move(tabs), window = std::move(window)](SqliteConnection &c) {
        c.replaceBrowserTabs(tabs, window);
    });
}

QFuture<QList<BrowserSetting>> Database::allBrowserSettings()
{
    return run<QList<BrowserSetting>>([](SqliteConnection &c) { return c.allBrowserSettings(); });
}

QFuture<std::optional<BrowserSetting>> Database::findBrowserSetting(const QString &key)
{
    return run<std::optional<BrowserSetting>>([key](SqliteConnection &c) { return c.findBrowserSetting(key); });
}

} // namespace nuvrela
