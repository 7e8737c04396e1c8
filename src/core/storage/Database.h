#pragma once

#include "Bookmark.h"
#include "BrowserSetting.h"
#include "BrowserTab.h"
#include "DownloadItem.h"
#include "HistoryItem.h"
#include "OpenReport.h"

#include <QFuture>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace nuvrela {

class DatabaseWorker;

// Handle to one open local database. Every call returns at once; the work
// runs on the database's own worker thread, in call order. A failure is a
// failed future carrying DatabaseError. Continue on the UI thread with
// `future.then(receiver, ...)` so a result for a receiver that is gone is
// dropped. Each write is one transaction; reads see only committed writes.
// A write whose future has finished survives the program being killed;
// bookmark, download, tab and setting writes, clearHistory() and
// clearDownloads() are also synced to disk, so they survive a power cut as
// well.
class Database
{
public:
    // Starts the worker thread; nothing is opened until open().
    Database();
    // Waits for requests already made, then closes the file.
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (creating if needed) <directory>/default.sqlite with the five
    // collections. A file that is damaged is moved aside and kept, a fresh
    // one is started, and the report names the kept file. Downloads still
    // marked running or paused were cut off by the program ending and are
    // marked failed.
    QFuture<OpenReport> open(const QString &directory);

    // Drops `database` (the last reference) on its own worker thread once
    // the requests made before have run; the file is closed after them.
    // The future finishes when that last reference is gone.
    static QFuture<void> release(std::shared_ptr<Database> database);

    // Stores a record. A record carrying autoIncrementId gets the next free
    // id; one whose uuid (key for settings) belongs to another record
    // replaces it. The future yields the stored record with its id.
    QFuture<HistoryItem> putHistoryItem(HistoryItem item);
    QFuture<Bookmark> putBookmark(Bookmark bookmark);
    QFuture<DownloadItem> putDownloadItem(DownloadItem download);
    QFuture<BrowserTab> putBrowserTab(BrowserTab tab);
    QFuture<BrowserSetting> putBrowserSetting(BrowserSetting setting);

    // Newest visits first (by visitTime), at most `limit`.
    QFuture<QList<HistoryItem>> latestHistory(int limit = 5);
    // Visits whose title or url contains `input` as typed (spaces included,
    // no wildcards), ignoring letter case; oldest first (ascending id).
    QFuture<QList<HistoryItem>> searchHistory(const QString &input, int limit = 6);
    // Every visit, newest first.
    QFuture<QList<HistoryItem>> allHistory();
    // A slice of allHistory(), for lists that load as they scroll; the first
    // screenful stays well under a millisecond at a million visits, while
    // allHistory() then takes seconds.
    QFuture<QList<HistoryItem>> historyPage(int offset, int limit);
    // One page of the history list as the history panel shows it: visits
    // newest first whose title or url contains `filter` as typed, ignoring
    // case (every visit when it is empty), continuing after `after` (the
    // last row of the previous page; nothing for the first page). Each page
    // is one short query, whatever the size of the history.
    QFuture<QList<HistoryItem>> filteredHistoryPage(const QString &filter, std::optional<HistoryItem> after, int limit);
    QFuture<void> clearHistory();

    // The bookmark with exactly this url (case-sensitive) and the lowest id.
    QFuture<std::optional<Bookmark>> findBookmarkByUrl(const QString &url);
    // True when a bookmark with this id existed and was removed.
    QFuture<bool> deleteBookmark(qint64 id);
    // Every bookmark in creation order (ascending id).
    QFuture<QList<Bookmark>> allBookmarks();

    // Progress of running downloads, all in one transaction.
    QFuture<void> putDownloadProgress(QList<DownloadItem> downloads);
    // Every download, latest start first.
    QFuture<QList<DownloadItem>> allDownloads();
    // Forgets every download record; the downloaded files stay.
    // Forgets one download; its file stays. True when it was listed.
    QFuture<bool> deleteDownload(const QString &uuid);
    QFuture<void> clearDownloads();
    QFuture<QList<BrowserTab>> allBrowserTabs();
    // Every tab record and the setting `key` beside them, read together.
    QFuture<std::pair<QList<BrowserTab>, std::optional<BrowserSetting>>> browserTabsWithSetting(const QString &key);
    // Replaces every tab record by `tabs` and stores `window` beside them,
    // in one transaction that survives the program being killed (a power
    // cut may lose the latest one).
    QFuture<void> replaceBrowserTabs(QList<BrowserTab> tabs, BrowserSetting window);
    QFuture<QList<BrowserSetting>> allBrowserSettings();
    QFuture<std::optional<BrowserSetting>> findBrowserSetting(const QString &key);

private:
    template <typename T, typename Work> QFuture<T> run(Work work);

    std::unique_ptr<DatabaseWorker> m_worker;
};

} // namespace nuvrela
