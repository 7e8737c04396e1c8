#pragma once

#include "DownloadGate.h"
#include "DownloadItem.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QJSEngine;
class QQmlEngine;

namespace nuvrela {

class AppConfig;

class UserInputWatch;

// Saves what web pages hand over as downloads and records each one as a
// DownloadItem. A download is written into a private folder of its own
// inside the downloads folder and moved to its name there (a name made
// first, exclusively) once complete, so the engine never writes through a
// link and a partial file never passes for a whole one. It is recorded when
// it starts, its progress is written a few times a second at most, and it
// is recorded again when it ends. The engine's repeated requests for one
// download (it asks again after a dropped connection) stay one download.
// The web engine's download requests are driven through their properties
// and slots, so nothing here links the engine.
class DownloadManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString downloadDirectory READ downloadDirectory CONSTANT)
    // Downloads waiting, running or paused.
    Q_PROPERTY(int activeCount READ activeCount NOTIFY activityChanged)
    // Share of the bytes of the active downloads received so far, 0 to 1;
    // -1 when a size is not known.
    Q_PROPERTY(double progress READ progress NOTIFY activityChanged)
    // The site whose downloads wait for the user's leave, "" when none.
    Q_PROPERTY(QString blockedSite READ blockedSite NOTIFY blockedChanged)

public:
    // How often the progress of running downloads is written and shown.
    static constexpr int progressIntervalMs = 300;
    // How long after a click or key in a page a download counts as the user's.
    static constexpr int gestureWindowMs = 5000;
    // How long after the browser loaded an address in a view a download
    // from that load counts as the user's.
    static constexpr int browserLoadWindowMs = 120000;
    // How long a page's navigation is remembered to find where a download
    // came from.
    static constexpr int navigationMemoryMs = 30000;
    // How long a fetch asked of the web layer may take to become a download.
    static constexpr int fetchTimeoutMs = 60000;

    using Opener = std::function<bool(const QUrl &)>;

    // `opener` opens files and folders (the desktop's, when none is given).
    explicit DownloadManager(const QString &directory, QObject *parent = nullptr, Opener opener = {});
    ~DownloadManager() override;

    // The manager AppServices handed to the QML engine.
    static DownloadManager *create(QQmlEngine *, QJSEngine *);
    // Where the browser saves: <profile>/Downloads when a profile folder
    // was given, otherwise the user's Downloads folder.
    static QString defaultDirectory(const AppConfig *config);

    QString downloadDirectory() const { return m_directory; }
    // Removes the empty files that a run ended mid-download left in the
    // folder, as the open database records them; done once it opens.
    void removeLeftPlaceholders();
    // Downloads that are active now, as last recorded.
    QList<DownloadItem> running() const;
    int activeCount() const { return int(m_jobs.size() + m_fetches.size()); }
    double progress() const;
    QString blockedSite() const;
    // Estimated speed of an active download, bytes a second; 0 when unknown.
    double bytesPerSecond(const QString &uuid) const;
    // Database writes made so far (start, progress and end records).
    int databaseWrites() const { return m_writes; }

    // A page's view is navigating (any frame) to `url`: a download of that
    // address in the next moments comes from that page. (The engine's
    // request cannot be asked safely which view it came from.)
    Q_INVOKABLE void noteNavigation(QObject *view, const QUrl &url);

    // Takes over one download request of the web engine: picks the file,
    // accepts the request and records the download, or refuses a page's
    // unasked-for download and asks the user about its site.
    Q_INVOKABLE void handle(QObject *request);
    // The user chose where and how the next saved page goes (`format`: the
    // engine's SavePageFormat); that download is written there.
    Q_INVOKABLE void expectSavedPage(const QString &path, int format);

    Q_INVOKABLE void pause(const QString &uuid);
    Q_INVOKABLE void resume(const QString &uuid);
    Q_INVOKABLE void cancel(const QString &uuid);
    // Fetches the address of an ended download again, in the same row.
    void retry(const DownloadItem &item);
    // Forgets a download that is not active; its file stays.
    void remove(const DownloadItem &item);
    // Opens a completed file with the desktop's program for it; a program
    // or script is not run, its folder is shown instead.
    bool open(const DownloadItem &item);
    bool showInFolder(const DownloadItem &item);

    // The user's answer about the site in blockedSite: its waiting downloads
    // are fetched again and it may download until the browser quits; or
    // they are dropped.
    Q_INVOKABLE void allowBlockedSite();
    Q_INVOKABLE void dismissBlockedSite();

    // The question put before quitting while downloads are active.
    Q_INVOKABLE QString quitQuestion() const;
    // Quitting anyway: every active download is cancelled, its partial file
    // removed and its record written.
    Q_INVOKABLE void cancelAll();

    // The web layer could not turn an address it was asked to fetch into a
    // download (it failed to load, or it was a page).
    Q_INVOKABLE void fetchFailed(const QUrl &url);

    static bool isProgram(const QString &fileName);

Q_SIGNALS:
    // A download started, made progress (at most every progressIntervalMs)
    // or ended.
    void downloadChanged(const nuvrela::DownloadItem &item);
    void downloadRemoved(const QString &uuid);
    // A download completed.
    void downloadCompleted(const nuvrela::DownloadItem &item);
    // The first download of this run has started: time to show the list.
    void panelWanted();
    void activityChanged();
    void blockedChanged();
    // The web layer is to fetch `url` as a download.
    void fetchRequested(const QUrl &url);

private:
    struct Job
    {
        QPointer<QObject> request;
        DownloadItem item;
        // The engine's number of the download, the same in its repeated requests.
        quint32 engineId = 0;
        // The private folder the engine writes into; none for a saved page,
        // which the engine writes where the user chose.
        QString partFolder;
        bool dirty = false;
        // For the speed: bytes and time at the last sample.
        qint64 sampledBytes = 0;
        qint64 sampledAtMs = 0;
        double rate = 0;
    };
    struct Blocked
    {
        QString site;
        QUrl url;
    };
    struct Navigation
    {
        QPointer<QObject> view;
        QUrl url;
        qint64 atMs = 0;
    };
    struct Fetch
    {
        // The row a retry goes into; empty for a download let through.
        DownloadItem item;
        qint64 askedAtMs = 0;
    };

    bool userStarted(QObject *view) const;
    QObject *viewFor(const QUrl &url) const;
    void watch(const QString &uuid, QObject *request);
    void adopt(Job &job, QObject *request);
    void takeSavedPage(QObject *request);
    // Records the row and lets the engine go on with the request.
    void begin(QObject *request, const DownloadItem &item, quint32 engineId, const QString &partFolder);
    void onProgress(const QString &uuid);
    void onStateChanged(const QString &uuid);
    void flushProgress();
    void finish(const QString &uuid, qint64 status);
    void record(const DownloadItem &item);
    void announce(const DownloadItem &item);
    void expireFetches();
    void removePartFolder(const QString &folder);
    void removePartFolderWhenReleased(QObject *request, const QString &folder);

    QString m_directory;
    Opener m_opener;
    QHash<QString, Job> m_jobs;
    // Names handed out to active downloads.
    QSet<QString> m_reserved;
    QHash<QUrl, Fetch> m_fetches;
    QList<Blocked> m_blocked;
    QList<Navigation> m_navigations;
    DownloadGate m_gate;
    UserInputWatch *m_input = nullptr;
    QTimer m_flush;
    QTimer m_fetchExpiry;
    QElapsedTimer m_clock;
    int m_writes = 0;
    QString m_savedPagePath;
    int m_savedPageFormat = 0;
    bool m_announced = false;
};

} // namespace nuvrela
