#pragma once

#include "Bookmark.h"
#include "BrowserSetting.h"
#include "BrowserTab.h"
#include "DownloadItem.h"
#include "HistoryItem.h"
#include "HistorySearchIndex.h"
#include "OpenReport.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

struct sqlite3;

namespace nuvrela {

class SqliteStatement;

// The synchronous SQLite connection behind Database. Not thread-safe: it
// lives on the database worker thread (benchmarks and the seeders use it
// directly). Every method throws DatabaseError on failure.
//
// Its pieces: RecordMapping.h (records to tables), DamagedFileRecovery
// (what opening does with a damaged file), SqliteDurability.cpp (journal and
// sync settings, write transactions) and HistorySearchIndex (the history's
// substring search).
class SqliteConnection
{
public:
    SqliteConnection();
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    static QString fileNameIn(const QString &directory);

    // Opens (creating if needed) <directory>/default.sqlite. Damage found only
    // in the history search tables is repaired by building them again; a file
    // whose records are damaged is moved aside and replaced by a fresh one.
    OpenReport open(const QString &directory);
    void close();
    bool isOpen() const { return m_db != nullptr; }

    enum class Durability {
        // Synced to disk at commit: survives a power cut. For what the user
        // did on purpose (bookmarks, clearing history, settings).
        PowerSafe,
        // Survives the process being killed; after a power cut the file is
        // sound but the latest such commits may be gone. For page visits,
        // which are many and must not hold up typing in the address bar.
        CrashSafe,
    };

    // Runs body in one write transaction; nested calls join the outer one.
    void write(const std::function<void()> &body, Durability durability = Durability::PowerSafe);

    HistoryItem store(HistoryItem item);
    Bookmark store(Bookmark bookmark);
    DownloadItem store(DownloadItem download);
    BrowserTab store(BrowserTab tab);
    BrowserSetting store(BrowserSetting setting);

    QList<HistoryItem> latestHistory(int limit);
    QList<HistoryItem> historyPage(int offset, int limit);
    QList<HistoryItem> searchHistory(const QString &input, int limit);
    // Visits newest first (visitTime, then id) whose title or url contains
    // `filter` as typed, ignoring case (all visits when it is empty), that
    // come after `after` in that order; at most `limit`.
    QList<HistoryItem> filteredHistoryPage(const QString &filter, const std::optional<HistoryItem> &after, int limit);
    void clearHistory();
    qint64 historyCount();

    std::optional<Bookmark> findBookmarkByUrl(const QString &url);
    bool deleteBookmark(qint64 id);
    QList<Bookmark> allBookmarks();

    QList<DownloadItem> allDownloads();
    void clearDownloads();
    // True when a download with this uuid was listed and is no more.
    bool deleteDownload(const QString &uuid);
    // Stores the progress of running downloads in one transaction that
    // survives a crash (a power cut may lose the latest progress).
    void storeDownloadProgress(const QList<DownloadItem> &downloads);
    QList<BrowserTab> allBrowserTabs();
    // Every tab record replaced by `tabs`, `window` stored beside them, in
    // one transaction that survives a crash.
    void replaceBrowserTabs(const QList<BrowserTab> &tabs, const BrowserSetting &window);
    QList<BrowserSetting> allBrowserSettings();
    std::optional<BrowserSetting> findBrowserSetting(const QString &key);

    // Folds text the way the history search compares it.
    static QString fold(const QString &text);

    sqlite3 *handle() const { return m_db; }
    HistorySearchIndex &searchIndex() { return m_search; }

    // For the pieces of the connection: runs SQL without results, and a
    // prepared statement cached by its text (reset it after use).
    void execute(const QByteArray &sql);
    SqliteStatement &statement(const QByteArray &sql);

private:
    void openFile(const QString &filePath, const QString &directory);
    // After damage was found at open: true when every record table (with its
    // indexes) still checks out whole, so the damage lies in the search tables.
    bool recordsIntact();
    // Forgets the damaged search tables, opens the file again (which builds
    // them anew from the records) and compacts it.
    void rebuildDamagedSearchIndex(const QString &filePath, const QString &directory);
    void prepareSchema();
    void applyDurabilitySettings();
    void failInterruptedDownloads();
    QList<HistoryItem> historyByIds(const QList<qint64> &ids);

    template <typename Record> Record storeRecord(Record record);
    template <typename Record> void removeRecord(qint64 id);
    template <typename Record>
    QList<Record> readRecords(const QByteArray &sqlTail, const std::function<void(SqliteStatement &)> &bind);
    template <typename Record> void prepareTable();

    void setDurability(Durability durability);

    sqlite3 *m_db = nullptr;
    std::optional<Durability> m_durability;
    HistorySearchIndex m_search{*this};
    std::unordered_map<std::string, std::unique_ptr<SqliteStatement>> m_statements;
};

} // namespace nuvrela
