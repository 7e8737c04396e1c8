#pragma once

#include "DownloadItem.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace nuvrela {

// Saves what web pages hand over as downloads and records each one as a
// DownloadItem. A download goes into the downloads folder under a name no
// existing file has, is recorded when it starts, has its progress written a
// few times a second at most, and is recorded again when it ends. The web
// engine's download requests are driven through their properties and slots,
// so nothing here links the engine.
class DownloadManager : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString downloadDirectory READ downloadDirectory CONSTANT)

public:
    // How often the progress of running downloads is written.
    static constexpr int progressIntervalMs = 300;

    DownloadManager(const QString &directory, QObject *parent = nullptr);
    ~DownloadManager() override;

    // The application's manager, made on first use: it saves into
    // <profile>/Downloads when a profile folder was given, otherwise into
    // the user's Downloads folder.
    static DownloadManager *instance();
    static DownloadManager *create(QQmlEngine *, QJSEngine *);
    static QString defaultDirectory();

    // A name for `suggested` in `directory` that no file there has and that
    // is not in `taken`: "name.ext", then "name (1).ext", "name (2).ext", ...
    // Path parts and characters a file name cannot hold are dropped.
    static QString uniqueFileName(const QString &directory, const QString &suggested, const QSet<QString> &taken);

    QString downloadDirectory() const { return m_directory; }
    // Downloads that are running now, as last recorded.
    QList<DownloadItem> running() const;
    // Database writes made so far (start, progress and end records).
    int databaseWrites() const { return m_writes; }

    // Takes over one download request of the web engine: picks the file,
    // accepts the request and records the download.
    Q_INVOKABLE void handle(QObject *request);

Q_SIGNALS:
    // A download started, made progress (at most every progressIntervalMs)
    // or ended.
    void downloadChanged(const nuvrela::DownloadItem &item);

private:
    struct Job
    {
        QPointer<QObject> request;
        DownloadItem item;
        bool dirty = false;
    };

    void onProgress(const QString &uuid);
    void onStateChanged(const QString &uuid);
    void flushProgress();
    void finish(Job &job, qint64 status);
    void record(const DownloadItem &item);

    QString m_directory;
    QHash<QString, Job> m_jobs;
    // Names handed out to running downloads, whose files may not exist yet.
    QSet<QString> m_reserved;
    QTimer m_flush;
    int m_writes = 0;
};

} // namespace nuvrela
