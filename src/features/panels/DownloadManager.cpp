/*
 * Steers web engine download requests through their properties by name and mirrors each running
 * one as a job keyed by a fresh uuid. A request enters through handle(), which picks a free file
 * name, hooks a watcher to the request's notifications, records the job and only then accepts.
 * Progress notifications just mark the job dirty, and a shared timer writes the dirty ones in one
 * batch. State changes either update the job or end it, and ending takes it out of the job table
 * before the final record is written, so no later batch can overwrite that record.
 */
#include "DownloadManager.h"

#include "AppConfig.h"
#include "LocalDatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QDir>
#include <QFileInfo>
#include <QQmlEngine>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace nuvrela {

namespace {

// Values of the web engine's DownloadState.
enum EngineState { Requested = 0, InProgress = 1, EngineCompleted = 2, EngineCancelled = 3, Interrupted = 4 };

// Reads a byte count by property name, with negative values raised to 0. A total of -1 thus
// becomes 0, as does a property the request lacks, so callers need to test only for a value above
// 0.
qint64 bytesOf(const QObject *request, const char *property)
{
    return std::max<qint64>(0, request->property(property).toLongLong());
}

// Turns the notifications of one engine request into plain signals. A child
// of the request, so it goes away with it.
class RequestWatcher : public QObject
{
    Q_OBJECT

public:
    explicit RequestWatcher(QObject *request)
        : QObject(request)
    {
    }

    // Connects the notify signal of a named property to one of the slots below. A signal found at
    // run time can only be connected to another meta method, not to a lambda, which is why these
    // slots exist and re-emit as typed signals. A property that is missing or has no notify signal
    // is skipped without an error. The slot is given by its signature, as in "progress()".
    void watch(const char *property, const char *slot)
    {
        const QMetaObject *meta = parent()->metaObject();
        const int index = meta->indexOfProperty(property);
        if (index < 0)
            return;
        const QMetaMethod signal = meta->property(index).notifySignal();
        const QMetaMethod target = metaObject()->method(metaObject()->indexOfSlot(slot));
        if (signal.isValid() && target.isValid())
            connect(parent(), signal, this, target);
    }

Q_SIGNALS:
    void progressed();
    void changedState();

private Q_SLOTS:
    void progress() { Q_EMIT progressed(); }
    void stateChanged() { Q_EMIT changedState(); }
};

} // namespace

DownloadManager::DownloadManager(const QString &directory, QObject *parent)
    : QObject(parent)
    , m_directory(directory)
{
    // The timer is not started here; the first job marked dirty starts it, and flushProgress()
    // stops it again.
    m_flush.setInterval(progressIntervalMs);
    connect(&m_flush, &QTimer::timeout, this, &DownloadManager::flushProgress);
}

DownloadManager::~DownloadManager() = default;

DownloadManager *DownloadManager::instance()
{
    // The manager belongs to the application object and is deleted with it, at which point the
    // QPointer turns null instead of dangling.
    static QPointer<DownloadManager> manager;
    if (!manager)
        manager = new DownloadManager(defaultDirectory(), qApp);
    return manager;
}

DownloadManager *DownloadManager::create(QQmlEngine *, QJSEngine *)
{
    DownloadManager *manager = instance();
    // Without this the QML engine would own the singleton it got from the factory and delete it on
    // shutdown, while C++ code still shares the same object.
    QQmlEngine::setObjectOwnership(manager, QQmlEngine::CppOwnership);
    return manager;
}

// A profile counts as given only when its cleaned path differs from the default one, so a trailing
// slash makes no difference. If the system names no downloads folder, the profile's own is used
// after all.
QString DownloadManager::defaultDirectory()
{
    const AppConfig *config = AppConfig::instance();
    const bool ownProfile = config && !config->profileDir().isEmpty()
                            && QDir::cleanPath(config->profileDir()) != QDir::cleanPath(AppConfig::defaultProfileDir());
    if (!ownProfile) {
        const QString user = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        if (!user.isEmpty())
            return user;
    }
    const QString profile = config ? config->profileDir() : AppConfig::defaultProfileDir();
    return QDir(profile).filePath(u"Downloads"_s);
}

QString DownloadManager::uniqueFileName(const QString &directory, const QString &suggested, const QSet<QString> &taken)
{
    // Only the last path part, without characters that would leave the
    // folder or that no file system takes.
    QString name = suggested;
    // Backslashes become slashes first, so one split handles both kinds of path: "a\b/c?.txt" is
    // cut to "c?.txt" and ends as "c_.txt".
    name.replace(u'\\', u'/');
    name = name.section(u'/', -1);
    for (QChar &c : name) {
        if (c.unicode() < 0x20 || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>'
            || c == u'|')
            c = u'_';
    }
    name = name.trimmed();
    // Leading dots go, so the file is not hidden and ".." cannot survive as a name; it ends up
    // empty and becomes "download".
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    if (name.isEmpty())
        name = u"download"_s;

    // "archive.tar.gz" becomes "archive (1).tar.gz".
    const QFileInfo info(name);
    // The suffix starts at the first dot, so "report.v2.pdf" has base "report" and suffix
    // "v2.pdf", and its second copy is "report (1).v2.pdf".
    const QString suffix = info.completeSuffix();
    const QString base = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
    const QDir dir(directory);
    QString candidate = name;
    for (int n = 1; taken.contains(candidate) || QFileInfo::exists(dir.filePath(candidate)); ++n)
        candidate = base + u" ("_s + QString::number(n) + u')' + (suffix.isEmpty() ? QString() : u'.' + suffix);
    return candidate;
}

// Returns copies, in the hash's unspecified order.
QList<DownloadItem> DownloadManager::running() const
{
    QList<DownloadItem> items;
    for (const Job &job : m_jobs)
        items.append(job.item);
    return items;
}

void DownloadManager::handle(QObject *request)
{
    if (!request)
        return;
    // Only new requests; one that was accepted or refused already is not ours.
    if (request->property("state").toInt() != Requested)
        return;
    QDir().mkpath(m_directory);
    QString suggested = request->property("suggestedFileName").toString();
    if (suggested.isEmpty())
        suggested = request->property("downloadFileName").toString();
    const QString name = uniqueFileName(m_directory, suggested, m_reserved);
    // Reserved until finish(). Two requests for "a.pdf" that arrive before either file exists get
    // "a.pdf" and "a (1).pdf".
    m_reserved.insert(name);
    // Folder and name must be set before the request is accepted; the engine takes no new location
    // afterwards.
    request->setProperty("downloadDirectory", m_directory);
    request->setProperty("downloadFileName", name);

    Job job;
    job.request = request;
    job.item.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    job.item.fileName = name;
    job.item.url = request->property("url").toUrl().toString();
    job.item.savePath = QDir(m_directory).filePath(name);
    job.item.totalBytes = bytesOf(request, "totalBytes");
    job.item.receivedBytes = 0;
    job.item.status = DownloadItem::Downloading;
    job.item.startTime = QDateTime::currentDateTime();
    // The lambdas below hold the uuid and look the job up again each time, since a reference into
    // the hash would not survive insertions and removals.
    const QString uuid = job.item.uuid;
    m_jobs.insert(uuid, job);

    // Progress is gathered as it comes and written by the timer.
    auto *watcher = new RequestWatcher(request);
    watcher->watch("receivedBytes", "progress()");
    watcher->watch("totalBytes", "progress()");
    watcher->watch("state", "stateChanged()");
    watcher->watch("isPaused", "stateChanged()");
    connect(watcher, &RequestWatcher::progressed, this, [this, uuid] { onProgress(uuid); });
    connect(watcher, &RequestWatcher::changedState, this, [this, uuid] { onStateChanged(uuid); });
    // A request the engine drops without a last state change ends as failed.
    connect(watcher, &QObject::destroyed, this, [this, uuid] {
        // The watcher dies in the middle of the request's own destruction, so the check is queued
        // until that is over. By then the job's request pointer is null, which onStateChanged()
        // takes as a failure. A job that ended normally is no longer in the table and is left
        // alone.
        QMetaObject::invokeMethod(this, [this, uuid] { onStateChanged(uuid); }, Qt::QueuedConnection);
    });
    record(job.item);
    Q_EMIT downloadChanged(job.item);
    // Accepted last, so that notifications set off by accepting already find the job and its
    // watcher.
    QMetaObject::invokeMethod(request, "accept");
}

void DownloadManager::onProgress(const QString &uuid)
{
    auto found = m_jobs.find(uuid);
    // A vanished request is ignored here; the queued check from the watcher ends its job.
    if (found == m_jobs.end() || !found->request)
        return;
    found->item.receivedBytes = bytesOf(found->request, "receivedBytes");
    found->item.totalBytes = bytesOf(found->request, "totalBytes");
    found->dirty = true;
    if (!m_flush.isActive())
        m_flush.start();
}

void DownloadManager::onStateChanged(const QString &uuid)
{
    auto found = m_jobs.find(uuid);
    if (found == m_jobs.end())
        return;
    // With the request gone there is nothing left to read, so the job ends with the byte counts
    // gathered last.
    if (!found->request) {
        // finish() erases the entry, so neither the iterator nor the job may be used after it;
        // hence the immediate return here and in the cases below.
        finish(*found, DownloadItem::Failed);
        return;
    }
    const QObject *request = found->request;
    switch (request->property("state").toInt()) {
    case EngineCompleted:
        finish(*found, DownloadItem::Completed);
        return;
    case EngineCancelled:
        finish(*found, DownloadItem::Cancelled);
        return;
    case Interrupted:
        finish(*found, DownloadItem::Failed);
        return;
    default:
        break;
    }
    // Pausing is a property of its own and not an engine state, so it is checked only once the
    // final states are ruled out.
    const qint64 status = request->property("isPaused").toBool() ? DownloadItem::Paused : DownloadItem::Downloading;
    if (status != found->item.status) {
        found->item.status = status;
        found->dirty = true;
        if (!m_flush.isActive())
            m_flush.start();
    }
}

void DownloadManager::flushProgress()
{
    // Changed items are copied out before any signal is sent, because a listener may start or end
    // a download and so alter the table being walked.
    QList<DownloadItem> changed;
    for (Job &job : m_jobs) {
        if (job.dirty) {
            job.dirty = false;
            changed.append(job.item);
        }
    }
    // The first tick that finds nothing dirty stops the timer, so idle or stalled downloads cost
    // no wakeups.
    if (changed.isEmpty()) {
        m_flush.stop();
        return;
    }
    if (LocalDatabase::isInitialized()) {
        // The whole batch counts as one write: three dirty downloads make one database call and
        // three signals.
        ++m_writes;
        LocalDatabase::db().putDownloadProgress(changed);
    }
    for (const DownloadItem &item : std::as_const(changed))
        Q_EMIT downloadChanged(item);
}

void DownloadManager::finish(Job &job, qint64 status)
{
    // A copy, because removing the job below destroys what the reference points to.
    DownloadItem item = job.item;
    if (const QObject *request = job.request) {
        item.receivedBytes = bytesOf(request, "receivedBytes");
        item.totalBytes = bytesOf(request, "totalBytes");
        // The engine may have settled on another name than the one asked for.
        const QString directory = request->property("downloadDirectory").toString();
        const QString fileName = request->property("downloadFileName").toString();
        if (!directory.isEmpty() && !fileName.isEmpty()) {
            item.fileName = fileName;
            item.savePath = QDir(directory).filePath(fileName);
        }
    }
    item.status = status;
    item.endTime = QDateTime::currentDateTime();
    // Releases the name handle() reserved, which is the one in the job and not the one the engine
    // may have settled on.
    m_reserved.remove(job.item.fileName);
    // Has to precede the signal, so that listeners calling running() no longer see this download.
    m_jobs.remove(item.uuid);
    record(item);
    Q_EMIT downloadChanged(item);
}

void DownloadManager::record(const DownloadItem &item)
{
    // Without a database nothing is stored, but the callers still send their signals.
    if (!LocalDatabase::isInitialized())
        return;
    ++m_writes;
    LocalDatabase::db().putDownloadItem(item);
}

} // namespace nuvrela

#include "DownloadManager.moc"
