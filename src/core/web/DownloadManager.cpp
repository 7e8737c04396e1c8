/*
 * Takes download requests from the web engine and turns each into a job that is recorded, watched
 * and ended, reaching the engine through property names and invoked slots. handle() sorts a
 * request: a resumed job, a saved page, the answer to a fetch, or something the gate must judge.
 * begin() files the job in m_jobs and accepts the request; from then on a RequestWatcher feeds
 * onProgress() and onStateChanged(), the flush timer batches progress, and finish() removes the
 * job, moves the file and writes the last record. Retries and allowed downloads wait in m_fetches,
 * keyed by address, until handle() meets that address or fetchFailed() ends the wait.
 */
#include "DownloadManager.h"
#include "QmlSingletons.h"

#include "AppConfig.h"
#include "BrowserLoadMark.h"
#include "DownloadTarget.h"
#include "LocalDatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QUuid>
#include <QtGui/qevent.h>

#include <filesystem>

using namespace Qt::StringLiterals;

namespace nuvrela {

namespace {

// Values of the web engine's DownloadState.
enum EngineState { Requested = 0, InProgress = 1, EngineCompleted = 2, EngineCancelled = 3, Interrupted = 4 };

// removePartFolder() deletes only folders whose name starts with this, so after a change of prefix
// the folders left by earlier runs are no longer cleared.
const QString partFolderPrefix = u".nuvrela-partial-"_s;

// A negative size becomes 0, and so does a property the request lacks. For a total, progress()
// reads 0 as "size not known".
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
    {}

    // Connects by name through the meta-object. `slot` must be a full signature such as
    // "progress()"; a property, notify signal or slot that cannot be found leaves nothing
    // connected and reports nothing.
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
    // These slots take no arguments, so they can be connected to a notify signal whatever
    // arguments it carries.
    void progress() { Q_EMIT progressed(); }
    void stateChanged() { Q_EMIT changedState(); }
};

// The origin of the page a view shows: what "this site" means to the user.
QString siteOf(QObject *view)
{
    const QUrl page = view ? view->property("url").toUrl() : QUrl();
    // An address without a host is reduced to its scheme, so all such pages of one scheme count as
    // one site. A null view gives an empty string.
    if (page.host().isEmpty())
        return page.scheme();
    // The port stays, so two ports of one host are two sites.
    return page.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

// The same reduction as siteOf(), for a download whose view is not known and which has only its
// own address.
QString originOf(const QUrl &url)
{
    if (url.host().isEmpty())
        return url.scheme();
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

// One number per view for as long as it lives, so a new view never inherits
// what an old one at the same address did.
QString pageOf(QObject *view, const QString &site)
{
    // Counts up before use, so the first view gets 1 and no view gets 0.
    static quint64 next = 0;
    QVariant serial = view->property("nuvrelaDownloadPage");
    if (!serial.isValid()) {
        serial = ++next;
        view->setProperty("nuvrelaDownloadPage", serial);
    }
    return serial.toString() + u' ' + site;
}

} // namespace

// Remembers the user's last press and key in each window, so a download a
// page starts right after the user acted in it is known as the user's.
class UserInputWatch : public QObject
{
public:
    explicit UserInputWatch(QObject *parent)
        : QObject(parent)
    {
        m_clock.start();
    }

    // Installed on the application, so it sees the events of every object and reacts only to those
    // a window receives. It returns false so that each event goes on to its receiver.
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            if (auto *window = qobject_cast<QQuickWindow *>(receiver)) {
                // Mouse, touch and tablet events all derive from QPointerEvent in Qt 6, which
                // makes the static cast valid for these three cases.
                const auto *pointer = static_cast<QPointerEvent *>(event);
                if (!pointer->points().isEmpty()) {
                    m_pressWindow = window;
                    m_pressPosition = pointer->points().constFirst().scenePosition();
                    m_pressAtMs = m_clock.elapsed();
                }
            }
            break;
        case QEvent::KeyPress:
            if (auto *window = qobject_cast<QQuickWindow *>(receiver)) {
                // The filter runs before the window handles the key, so this is the item that had
                // the focus when the key was pressed, even if the key then moves the focus.
                m_keyItem = window->activeFocusItem();
                m_keyAtMs = m_clock.elapsed();
            }
            break;
        default:
            break;
        }
        return false;
    }

    // Whether the user pressed in `view` or typed into it moments ago; the
    // act counts once.
    bool take(QObject *viewObject)
    {
        auto *view = qobject_cast<QQuickItem *>(viewObject);
        if (!view)
            return false;
        const qint64 now = m_clock.elapsed();
        // The press must lie inside the view as it is placed now. With a window of 5000 ms, a
        // press at 1000 counts at 5999 and no longer at 6000.
        if (m_pressAtMs >= 0 && now - m_pressAtMs < DownloadManager::gestureWindowMs && m_pressWindow &&
            m_pressWindow == view->window() && view->isVisible() &&
            view->contains(view->mapFromScene(m_pressPosition))) {
            // Only the press is used up; a recent key can still vouch for one more download.
            m_pressAtMs = -1;
            return true;
        }
        // The focus is often on an item inside the view. isAncestorOf() does not count the view
        // itself, hence the separate comparison.
        if (m_keyAtMs >= 0 && now - m_keyAtMs < DownloadManager::gestureWindowMs && m_keyItem &&
            (m_keyItem == view || view->isAncestorOf(m_keyItem))) {
            m_keyAtMs = -1;
            return true;
        }
        return false;
    }

    // Whether the user pressed or typed anywhere moments ago; the act
    // counts once.
    bool takeAny()
    {
        const qint64 now = m_clock.elapsed();
        const bool recent = (m_pressAtMs >= 0 && now - m_pressAtMs < DownloadManager::gestureWindowMs) ||
                            (m_keyAtMs >= 0 && now - m_keyAtMs < DownloadManager::gestureWindowMs);
        // Both are cleared even if only one was recent, so a click and a key close together vouch
        // for one download here, not two.
        if (recent)
            m_pressAtMs = m_keyAtMs = -1;
        return recent;
    }

private:
    QElapsedTimer m_clock;
    QPointer<QQuickWindow> m_pressWindow;
    QPointF m_pressPosition;
    // -1 means that there was no press or that it has been used; the same holds for m_keyAtMs.
    qint64 m_pressAtMs = -1;
    QPointer<QQuickItem> m_keyItem;
    qint64 m_keyAtMs = -1;
};

DownloadManager::DownloadManager(const QString &directory, QObject *parent, Opener opener)
    : QObject(parent)
    , m_directory(directory)
    , m_opener(std::move(opener))
{
    if (!m_opener)
        m_opener = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    m_clock.start();
    m_flush.setInterval(progressIntervalMs);
    connect(&m_flush, &QTimer::timeout, this, &DownloadManager::flushProgress);
    m_fetchExpiry.setInterval(5000);
    connect(&m_fetchExpiry, &QTimer::timeout, this, &DownloadManager::expireFetches);
    // Without a GUI application there is no input to watch; m_input stays null and its users check
    // for that.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_input = new UserInputWatch(this);
        QCoreApplication::instance()->installEventFilter(m_input);
    }
    removeLeftPlaceholders();
}

void DownloadManager::removeLeftPlaceholders()
{
    if (!LocalDatabase::isInitialized())
        return;
    // A run that ended mid-download left the empty file made for it; its
    // record says failed now. A completed download of the same name (an
    // empty file, by chance) keeps its file.
    LocalDatabase::db().allDownloads().then(this, [this](const QList<DownloadItem> &all) {
        // Paths of completed downloads are gathered first, because one path can have both a failed
        // row and a completed one, in either order.
        QSet<QString> kept;
        for (const DownloadItem &item : all) {
            if (item.status == DownloadItem::Completed)
                kept.insert(item.savePath);
        }
        const QString folder = QDir::cleanPath(QFileInfo(m_directory).absoluteFilePath());
        for (const DownloadItem &item : all) {
            // The rows arrive after the call, when new downloads may have begun. A reserved name
            // belongs to one of them, and its empty file must stay.
            if (item.status != DownloadItem::Failed || kept.contains(item.savePath) ||
                m_reserved.contains(item.fileName))
                continue;
            // Deletes only an empty regular file that lies directly in the downloads folder; links
            // and files recorded elsewhere are left alone.
            const QFileInfo file(item.savePath);
            if (QDir::cleanPath(file.absolutePath()) == folder && file.isFile() && !file.isSymLink() &&
                file.size() == 0)
                QFile::remove(item.savePath);
        }
    });
}

DownloadManager::~DownloadManager()
{
    // The application object may already be gone when the manager is destroyed.
    if (m_input && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(m_input);
}

DownloadManager *DownloadManager::create(QQmlEngine *engine, QJSEngine *)
{
    return QmlSingletons::take<DownloadManager>(engine);
}

QString DownloadManager::defaultDirectory(const AppConfig *config)
{
    // A profile folder counts as given only if its cleaned path differs from the default one, so
    // naming the default folder explicitly still saves to the user's Downloads.
    const bool ownProfile = config && !config->profileDir().isEmpty() &&
                            QDir::cleanPath(config->profileDir()) != QDir::cleanPath(AppConfig::defaultProfileDir());
    if (!ownProfile) {
        const QString user = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        if (!user.isEmpty())
            return user;
    }
    // Also reached without a profile of its own, when the platform names no download folder.
    const QString profile = config ? config->profileDir() : AppConfig::defaultProfileDir();
    return QDir(profile).filePath(u"Downloads"_s);
}

QList<DownloadItem> DownloadManager::running() const
{
    // Fetches still waiting are not in this list, though activeCount() counts them. The order is
    // that of the hash and means nothing.
    QList<DownloadItem> items;
    for (const Job &job : m_jobs)
        items.append(job.item);
    return items;
}

double DownloadManager::progress() const
{
    qint64 received = 0;
    qint64 total = 0;
    for (const Job &job : m_jobs) {
        // One unknown size makes the whole share unknown. Otherwise bytes are summed before
        // dividing: 30 of 100 and 50 of 300 give 80 / 400 = 0.2. With no jobs the result is 0.
        if (job.item.totalBytes <= 0)
            return -1;
        received += job.item.receivedBytes;
        total += job.item.totalBytes;
    }
    return total > 0 ? std::clamp(double(received) / double(total), 0.0, 1.0) : 0.0;
}

QString DownloadManager::blockedSite() const
{
    // Sites are answered one at a time, the longest waiting first; the next shows once this one's
    // entries are gone.
    return m_blocked.isEmpty() ? QString() : m_blocked.constFirst().site;
}

double DownloadManager::bytesPerSecond(const QString &uuid) const
{
    const auto found = m_jobs.constFind(uuid);
    return found == m_jobs.constEnd() ? 0.0 : found->rate;
}

bool DownloadManager::isProgram(const QString &fileName)
{
    static const QStringList programs = {
        u"exe"_s, u"msi"_s, u"msix"_s,    u"appx"_s,     u"bat"_s,     u"cmd"_s, u"com"_s, u"scr"_s,
        u"pif"_s, u"cpl"_s, u"ps1"_s,     u"vbs"_s,      u"vbe"_s,     u"js"_s,  u"jse"_s, u"wsf"_s,
        u"wsh"_s, u"hta"_s, u"lnk"_s,     u"url"_s,      u"reg"_s,     u"jar"_s, u"sh"_s,  u"bash"_s,
        u"run"_s, u"bin"_s, u"elf"_s,     u"appimage"_s, u"desktop"_s, u"deb"_s, u"rpm"_s, u"py"_s,
        u"pl"_s,  u"rb"_s,  u"command"_s, u"app"_s,      u"pkg"_s,     u"dmg"_s};
    // Only the last suffix counts, in any case: "report.pdf.EXE" is a program. open() relies on
    // this to choose between the file and its folder.
    return programs.contains(QFileInfo(fileName).suffix().toLower());
}

void DownloadManager::noteNavigation(QObject *view, const QUrl &url)
{
    const qint64 now = m_clock.elapsed();
    m_navigations.removeIf(
        [&](const Navigation &navigation) { return !navigation.view || now - navigation.atMs > navigationMemoryMs; });
    // Entries are appended in time order, so the first is the oldest. The cap bounds the list when
    // a page navigates very often within the memory time.
    if (m_navigations.size() >= 256)
        m_navigations.removeFirst();
    m_navigations.append({view, url, now});
}

QObject *DownloadManager::viewFor(const QUrl &url) const
{
    const qint64 now = m_clock.elapsed();
    // Searched from the newest, so of two views that went to one address the later gets the
    // download. Age is checked again because old entries are dropped only when another navigation
    // is noted.
    for (auto it = m_navigations.crbegin(); it != m_navigations.crend(); ++it) {
        if (it->view && it->url == url && now - it->atMs <= navigationMemoryMs)
            return it->view;
    }
    return nullptr;
}

bool DownloadManager::userStarted(QObject *view) const
{
    // The mark holds time since the epoch, so it is compared with the wall clock and not with
    // m_clock; 0 means no mark. It is tried before the input, so a download from a browser load
    // leaves the user's last press unspent.
    const qint64 loadedAt = view->property(BrowserLoadMark::property).toLongLong();
    if (loadedAt && QDateTime::currentMSecsSinceEpoch() - loadedAt < browserLoadWindowMs) {
        BrowserLoadMark::take(view);
        return true;
    }
    return m_input && m_input->take(view);
}

void DownloadManager::handle(QObject *request)
{
    if (!request)
        return;
    // Only new requests; one that was accepted or refused already is not ours.
    if (request->property("state").toInt() != Requested)
        return;
    const QUrl url = request->property("url").toUrl();
    const quint32 engineId = request->property("id").toUInt();

    // The engine asks again for a download it is resuming (after a dropped
    // connection above all): the same download, the same row and file.
    for (Job &job : m_jobs) {
        // Both number and address must match before a request is taken as the continuation of a
        // job.
        if (job.engineId == engineId && job.item.url == url.toString()) {
            adopt(job, request);
            return;
        }
    }

    if (request->property("isSavePageDownload").toBool()) {
        takeSavedPage(request);
        return;
    }

    const auto fetch = m_fetches.constFind(url);
    // An address in m_fetches was asked for by retry() or allowBlockedSite(), so it skips the
    // gate.
    const bool asked = fetch != m_fetches.constEnd();
    if (!asked) {
        // A download no page's navigation led to (a script's download link,
        // a saved image) is held to the rule by the site it comes from.
        QObject *view = viewFor(url);
        const QString site = view ? siteOf(view) : originOf(url);
        // "?" stands where a view's number would be, so downloads without a known view share one
        // key per site and never mix with those of a real view.
        const QString page = view ? pageOf(view, site) : u"? "_s + site;
        // With a known view the act must have been in that view; without one, recent input in any
        // window will do. This runs before the gate decides, so the act is spent whatever the
        // verdict.
        const bool byUser = view ? userStarted(view) : m_input && m_input->takeAny();
        if (m_gate.decide(page, site, byUser) == DownloadGate::Verdict::Ask) {
            // blockedSite() shows the first entry only, so appending to a list that already has
            // one changes nothing the user sees and needs no signal.
            const bool first = m_blocked.isEmpty();
            bool known = false;
            for (const Blocked &blocked : std::as_const(m_blocked))
                known = known || (blocked.site == site && blocked.url == url);
            // A page asking without end is held to a bounded list.
            if (!known && m_blocked.size() < 100)
                m_blocked.append({site, url});
            QMetaObject::invokeMethod(request, "cancel");
            if (first)
                Q_EMIT blockedChanged();
            return;
        }
    }

    DownloadItem item;
    // A retry brings its old row, whose uuid keeps the download in the same record. A download let
    // through brings an empty item and gets a new uuid.
    if (asked && !fetch->item.uuid.isEmpty()) {
        item = fetch->item;
    } else {
        item.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    // Must come after the row is copied, since `fetch` points into the hash.
    if (asked)
        m_fetches.remove(url);
    item.url = url.toString();
    item.totalBytes = bytesOf(request, "totalBytes");
    item.receivedBytes = 0;
    item.startTime = QDateTime::currentDateTime();
    item.endTime.reset();

    QString suggested = request->property("suggestedFileName").toString();
    if (suggested.isEmpty())
        suggested = request->property("downloadFileName").toString();
    QString name;
    QString partFolder;
    if (QDir().mkpath(m_directory)) {
        // Before the first announced download no job of this manager owns such a folder, so all
        // that are found can go. Later the same sweep would delete the folders of running
        // downloads.
        if (!m_announced) {
            // Folders left by a run that ended mid-download.
            QDirIterator leftovers(m_directory, {partFolderPrefix + u'*'},
                                   QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
            while (leftovers.hasNext())
                removePartFolder(leftovers.next());
        }
        // An empty name means no file could be made; it leads to the failed branch below.
        name = DownloadTarget::create(m_directory, suggested, m_reserved);
        const QString folder = partFolderPrefix + QUuid::createUuid().toString(QUuid::Id128).left(12);
        // mkdir refuses a name that is taken, a link included.
        if (!name.isEmpty() && QDir(m_directory).mkdir(folder)) {
            partFolder = QDir(m_directory).filePath(folder);
            QFile::setPermissions(partFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        } else if (!name.isEmpty()) {
            // Without a private folder the download cannot run, so the empty file just made is
            // taken away and the cleared name sends it to the failed branch.
            DownloadTarget::remove(m_directory, name);
            name.clear();
        }
    }
    // A failed row still needs a name to show, though no file bears it.
    item.fileName = name.isEmpty() ? DownloadTarget::cleanName(suggested) : name;
    item.savePath = QDir(m_directory).filePath(item.fileName);
    if (name.isEmpty()) {
        // Nowhere to write: the download ends at once, as failed.
        QMetaObject::invokeMethod(request, "cancel");
        // This download never enters m_jobs, so finish() will not see it; its end is recorded and
        // signalled here.
        item.status = DownloadItem::Failed;
        item.endTime = QDateTime::currentDateTime();
        record(item);
        announce(item);
        Q_EMIT downloadChanged(item);
        Q_EMIT activityChanged();
        return;
    }
    // The engine writes into "<name>.download" there, then renames it.
    DownloadTarget::removePart(m_directory, name);
    // Held until finish(), so that no other download is given the name and
    // removeLeftPlaceholders() spares the file.
    m_reserved.insert(name);
    // Folder and name have to be set before the request is accepted, which begin() does as its
    // last step.
    request->setProperty("downloadDirectory", partFolder);
    request->setProperty("downloadFileName", name);
    item.status = DownloadItem::Downloading;
    begin(request, item, engineId, partFolder);
}

void DownloadManager::expectSavedPage(const QString &path, int format)
{
    m_savedPagePath = path;
    m_savedPageFormat = format;
}

void DownloadManager::takeSavedPage(QObject *request)
{
    // Only the page the user just chose a file for in the save dialog,
    // which asked before replacing one.
    if (m_savedPagePath.isEmpty()) {
        QMetaObject::invokeMethod(request, "cancel");
        return;
    }
    const QFileInfo target(m_savedPagePath);
    // One choice serves one request: a second saved page without a new choice is cancelled above.
    m_savedPagePath.clear();
    // The engine writes the file there itself, and a complete page's folder
    // of files beside it.
    request->setProperty("downloadDirectory", target.absolutePath());
    request->setProperty("downloadFileName", target.fileName());
    request->setProperty("savePageFormat", m_savedPageFormat);

    DownloadItem item;
    item.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
    item.url = request->property("url").toUrl().toString();
    item.fileName = target.fileName();
    item.savePath = target.absoluteFilePath();
    item.totalBytes = bytesOf(request, "totalBytes");
    item.receivedBytes = 0;
    item.startTime = QDateTime::currentDateTime();
    item.status = DownloadItem::Downloading;
    // The empty folder tells finish() that there is nothing to move or delete, so the file the
    // user chose is left as the engine wrote it.
    begin(request, item, request->property("id").toUInt(), QString());
}

void DownloadManager::begin(QObject *request, const DownloadItem &item, quint32 engineId, const QString &partFolder)
{
    Job job;
    job.request = request;
    job.item = item;
    job.engineId = engineId;
    job.partFolder = partFolder;
    job.sampledAtMs = m_clock.elapsed();
    // The job must be in the hash before the request is accepted, because the watcher's handlers
    // look it up by uuid and ignore one they do not find.
    m_jobs.insert(item.uuid, job);
    watch(item.uuid, request);
    record(item);
    announce(item);
    Q_EMIT downloadChanged(item);
    Q_EMIT activityChanged();
    // Last, so that the row exists and the watcher listens before the engine can report anything.
    QMetaObject::invokeMethod(request, "accept");
}

void DownloadManager::watch(const QString &uuid, QObject *request)
{
    // Progress is gathered as it comes and written by the timer.
    auto *watcher = new RequestWatcher(request);
    watcher->watch("receivedBytes", "progress()");
    watcher->watch("totalBytes", "progress()");
    watcher->watch("state", "stateChanged()");
    watcher->watch("isPaused", "stateChanged()");
    // The handlers keep the uuid and not a pointer to the job, since jobs move within the hash as
    // others come and go.
    connect(watcher, &RequestWatcher::progressed, this, [this, uuid] { onProgress(uuid); });
    connect(watcher, &RequestWatcher::changedState, this, [this, uuid] { onStateChanged(uuid); });
    // A request the engine drops without a last state change ends as failed.
    connect(watcher, &QObject::destroyed, this, [this, uuid] {
        QMetaObject::invokeMethod(
            this, [this, uuid] { onStateChanged(uuid); }, Qt::QueuedConnection);
    });
}

void DownloadManager::adopt(Job &job, QObject *request)
{
    if (job.request) {
        // The old request may still report its interruption, which would end the job the new
        // request carries on. Disconnecting comes before deleting because the deletion itself
        // emits destroyed().
        for (RequestWatcher *old : job.request->findChildren<RequestWatcher *>(Qt::FindDirectChildrenOnly)) {
            old->disconnect(this);
            delete old;
        }
    }
    request->setProperty("downloadDirectory", job.partFolder);
    request->setProperty("downloadFileName", job.item.fileName);
    job.request = request;
    watch(job.item.uuid, request);
    QMetaObject::invokeMethod(request, "accept");
}

void DownloadManager::onProgress(const QString &uuid)
{
    auto found = m_jobs.find(uuid);
    if (found == m_jobs.end() || !found->request)
        return;
    // Only stores the figures; flushProgress() writes and signals them, so many notifications
    // within one interval cost one write.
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
    // The request is gone and left no final state, so nothing more can arrive.
    if (!found->request) {
        finish(uuid, DownloadItem::Failed);
        return;
    }
    const QObject *request = found->request;
    switch (request->property("state").toInt()) {
    case EngineCompleted:
        finish(uuid, DownloadItem::Completed);
        return;
    case EngineCancelled:
        finish(uuid, DownloadItem::Cancelled);
        return;
    case Interrupted:
        finish(uuid, DownloadItem::Failed);
        return;
    default:
        break;
    }
    const qint64 status = request->property("isPaused").toBool() ? DownloadItem::Paused : DownloadItem::Downloading;
    // Several notifications can lead here with the same status; only a real change is signalled.
    if (status != found->item.status) {
        found->item.status = status;
        found->dirty = true;
        // A state change is shown at once; the record follows with the
        // next progress write.
        Q_EMIT downloadChanged(found->item);
        if (!m_flush.isActive())
            m_flush.start();
    }
}

void DownloadManager::flushProgress()
{
    QList<DownloadItem> changed;
    const qint64 now = m_clock.elapsed();
    for (Job &job : m_jobs) {
        const qint64 elapsed = now - job.sampledAtMs;
        if (elapsed > 0 && job.item.status == DownloadItem::Downloading) {
            const double rate = double(job.item.receivedBytes - job.sampledBytes) * 1000.0 / double(elapsed);
            // Smooths the speed so that it does not jump with each sample: at 1000 bytes/s, a
            // sample of 600 bytes in 300 ms is 2000 bytes/s and gives 0.7 * 1000 + 0.3 * 2000 =
            // 1300. With no earlier rate the sample is taken as it is.
            job.rate = job.rate > 0 ? 0.7 * job.rate + 0.3 * rate : rate;
        } else if (job.item.status != DownloadItem::Downloading) {
            // After a pause the speed starts afresh from its next sample.
            job.rate = 0;
        }
        // Moved on for paused jobs too, so that the time spent paused does not count in the next
        // sample.
        job.sampledBytes = job.item.receivedBytes;
        job.sampledAtMs = now;
        if (job.dirty) {
            job.dirty = false;
            changed.append(job.item);
        }
    }
    if (changed.isEmpty()) {
        // The timer stops at the first tick without news; onProgress() or a change of pause starts
        // it again.
        m_flush.stop();
        return;
    }
    if (LocalDatabase::isInitialized()) {
        ++m_writes;
        LocalDatabase::db().putDownloadProgress(changed);
    }
    for (const DownloadItem &item : std::as_const(changed))
        Q_EMIT downloadChanged(item);
    Q_EMIT activityChanged();
}

void DownloadManager::removePartFolder(const QString &folder)
{
    // Guards the recursive delete: the path must be a real folder, not a link, with the prefix,
    // directly inside the downloads folder. A second call for a folder already gone does nothing.
    const QFileInfo info(folder);
    if (info.isDir() && !info.isSymLink() && info.fileName().startsWith(partFolderPrefix) &&
        QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(QFileInfo(m_directory).absoluteFilePath()))
        QDir(folder).removeRecursively();
}

void DownloadManager::removePartFolderWhenReleased(QObject *request, const QString &folder)
{
    // A download ended here (cancelled at quit, say) may still be starting
    // in the engine, which then makes its folder again and writes into it;
    // the folder goes once more when the engine has let the request go.
    auto *watcher = new RequestWatcher(request);
    watcher->watch("state", "stateChanged()");
    watcher->watch("isFinished", "stateChanged()");
    // The raw pointer is valid here because the watcher is a child of the request and cannot
    // signal after it is gone.
    connect(watcher, &RequestWatcher::changedState, this, [this, request, folder] {
        if (request->property("isFinished").toBool())
            removePartFolder(folder);
    });
    connect(watcher, &QObject::destroyed, this, [this, folder] { removePartFolder(folder); });
}

void DownloadManager::finish(const QString &uuid, qint64 status)
{
    auto found = m_jobs.find(uuid);
    if (found == m_jobs.end())
        return;
    Job job = *found;
    // The job leaves the hash before anything else happens, so a state change or a slot that comes
    // back here finds none, and a download ends once.
    m_jobs.erase(found);
    DownloadItem item = job.item;
    // The engine may have written under another name than the one it was given. That name finds
    // the file in the private folder, while the row keeps the reserved one.
    QString written = item.fileName;
    if (const QObject *request = job.request) {
        item.receivedBytes = bytesOf(request, "receivedBytes");
        item.totalBytes = bytesOf(request, "totalBytes");
        const QString engineName = request->property("downloadFileName").toString();
        if (!engineName.isEmpty())
            written = engineName;
    }
    if (status == DownloadItem::Completed && !job.partFolder.isEmpty()) {
        // The whole file takes the place of the empty one made for it;
        // renaming replaces a name, it never follows a link.
        std::error_code error;
        std::filesystem::rename(QDir(job.partFolder).filePath(written).toStdU16String(), item.savePath.toStdU16String(),
                                error);
        // A finished transfer that cannot be moved counts as failed, and the block below then
        // removes the empty file and the folder.
        if (error)
            status = DownloadItem::Failed;
    }
    // Removes the empty file made for the name. A saved page has no private folder, so its file is
    // not touched.
    if (status != DownloadItem::Completed && !job.partFolder.isEmpty())
        DownloadTarget::remove(m_directory, item.fileName);
    if (!job.partFolder.isEmpty()) {
        removePartFolder(job.partFolder);
        if (status != DownloadItem::Completed && job.request)
            removePartFolderWhenReleased(job.request, job.partFolder);
    }
    item.status = status;
    item.endTime = QDateTime::currentDateTime();
    // Freed only now, when the file under that name is either the finished one or removed.
    m_reserved.remove(item.fileName);
    record(item);
    Q_EMIT downloadChanged(item);
    if (status == DownloadItem::Completed)
        Q_EMIT downloadCompleted(item);
    Q_EMIT activityChanged();
}

void DownloadManager::record(const DownloadItem &item)
{
    if (!LocalDatabase::isInitialized())
        return;
    ++m_writes;
    LocalDatabase::db().putDownloadItem(item);
}

void DownloadManager::announce(const DownloadItem &)
{
    if (m_announced)
        return;
    m_announced = true;
    Q_EMIT panelWanted();
}

void DownloadManager::pause(const QString &uuid)
{
    // pause() and resume() only ask the engine. The status changes when the request reports it,
    // through onStateChanged(); a fetch that is still waiting has no job and is not affected.
    const auto found = m_jobs.constFind(uuid);
    if (found != m_jobs.constEnd() && found->request)
        QMetaObject::invokeMethod(found->request, "pause");
}

void DownloadManager::resume(const QString &uuid)
{
    const auto found = m_jobs.constFind(uuid);
    if (found != m_jobs.constEnd() && found->request)
        QMetaObject::invokeMethod(found->request, "resume");
}

void DownloadManager::cancel(const QString &uuid)
{
    const auto found = m_jobs.constFind(uuid);
    if (found == m_jobs.constEnd())
        return;
    // With a live request the job ends when the engine reports the cancel; without one no report
    // can come, so it ends here.
    if (found->request)
        QMetaObject::invokeMethod(found->request, "cancel");
    else
        finish(uuid, DownloadItem::Cancelled);
}

void DownloadManager::retry(const DownloadItem &item)
{
    if (item.status != DownloadItem::Failed && item.status != DownloadItem::Cancelled)
        return;
    const QUrl url(item.url);
    // Fetches are keyed by address, so two rows with the same address cannot be retried at once.
    if (!url.isValid() || url.isEmpty() || m_fetches.contains(url) || m_jobs.contains(item.uuid))
        return;
    DownloadItem row = item;
    row.status = DownloadItem::Pending;
    row.receivedBytes = 0;
    row.endTime.reset();
    // Entered before the signals, because a receiver may answer fetchRequested() at once and
    // handle() or fetchFailed() must find it. The pending state is not written to the database;
    // the next record comes when the download starts or fails.
    m_fetches.insert(url, {row, m_clock.elapsed()});
    if (!m_fetchExpiry.isActive())
        m_fetchExpiry.start();
    Q_EMIT downloadChanged(row);
    Q_EMIT activityChanged();
    Q_EMIT fetchRequested(url);
}

void DownloadManager::fetchFailed(const QUrl &url)
{
    const auto found = m_fetches.constFind(url);
    if (found == m_fetches.constEnd())
        return;
    DownloadItem row = found->item;
    m_fetches.erase(found);
    // Only a retry has a row to mark as failed; a download let through after blocking has none and
    // simply stops waiting.
    if (!row.uuid.isEmpty()) {
        row.status = DownloadItem::Failed;
        row.endTime = QDateTime::currentDateTime();
        record(row);
        Q_EMIT downloadChanged(row);
    }
    Q_EMIT activityChanged();
}

void DownloadManager::expireFetches()
{
    const qint64 now = m_clock.elapsed();
    // Gathered first because fetchFailed() erases from the hash being walked. The check runs every
    // 5 s, so a 60 s wait may end some seconds late.
    QList<QUrl> expired;
    for (auto it = m_fetches.cbegin(); it != m_fetches.cend(); ++it) {
        if (now - it->askedAtMs >= fetchTimeoutMs)
            expired.append(it.key());
    }
    for (const QUrl &url : std::as_const(expired))
        fetchFailed(url);
    if (m_fetches.isEmpty())
        m_fetchExpiry.stop();
}

void DownloadManager::remove(const DownloadItem &item)
{
    if (m_jobs.contains(item.uuid))
        return;
    // The row of a waiting retry must stay, since it is written again when the fetch starts or
    // fails.
    for (const Fetch &fetch : std::as_const(m_fetches)) {
        if (fetch.item.uuid == item.uuid)
            return;
    }
    if (LocalDatabase::isInitialized()) {
        ++m_writes;
        LocalDatabase::db().deleteDownload(item.uuid);
    }
    Q_EMIT downloadRemoved(item.uuid);
}

bool DownloadManager::open(const DownloadItem &item)
{
    const QFileInfo file(item.savePath);
    if (item.status != DownloadItem::Completed || !file.isFile())
        return false;
    if (isProgram(file.fileName()))
        return showInFolder(item);
    return m_opener(QUrl::fromLocalFile(file.absoluteFilePath()));
}

bool DownloadManager::showInFolder(const DownloadItem &item)
{
    // Only the folder has to exist, so this works for a download whose file is missing.
    const QFileInfo folder(QFileInfo(item.savePath).absolutePath());
    if (item.savePath.isEmpty() || !folder.isDir())
        return false;
    return m_opener(QUrl::fromLocalFile(folder.absoluteFilePath()));
}

void DownloadManager::allowBlockedSite()
{
    const QString site = blockedSite();
    if (site.isEmpty())
        return;
    m_gate.allowSite(site);
    QList<QUrl> again;
    // The index stays put after a removal, because the next entry has moved into its place.
    for (qsizetype i = 0; i < m_blocked.size();) {
        if (m_blocked.at(i).site == site) {
            again.append(m_blocked.at(i).url);
            m_blocked.removeAt(i);
        } else {
            ++i;
        }
    }
    for (const QUrl &url : std::as_const(again)) {
        // An address already awaited, by a retry perhaps, is not asked for twice, and its entry
        // keeps its row.
        if (m_fetches.contains(url))
            continue;
        m_fetches.insert(url, {DownloadItem(), m_clock.elapsed()});
        Q_EMIT fetchRequested(url);
    }
    if (!m_fetches.isEmpty() && !m_fetchExpiry.isActive())
        m_fetchExpiry.start();
    // blockedSite() now gives the next waiting site, or an empty string.
    Q_EMIT blockedChanged();
    Q_EMIT activityChanged();
}

void DownloadManager::dismissBlockedSite()
{
    const QString site = blockedSite();
    if (site.isEmpty())
        return;
    // Drops the waiting entries only. The gate is not told, so it judges the site's later
    // downloads by what it already knows.
    m_blocked.removeIf([&](const Blocked &blocked) { return blocked.site == site; });
    Q_EMIT blockedChanged();
}

QString DownloadManager::quitQuestion() const
{
    // Paused downloads and waiting fetches are counted too.
    const int count = activeCount();
    if (count == 1)
        return u"1 download is in progress. Quit anyway?"_s;
    return u"%1 downloads are in progress. Quit anyway?"_s.arg(count);
}

void DownloadManager::cancelAll()
{
    // A copy of the keys, because finish() erases from m_jobs during the loop.
    const QStringList uuids = m_jobs.keys();
    for (const QString &uuid : uuids) {
        auto found = m_jobs.find(uuid);
        if (found == m_jobs.end())
            continue;
        if (QObject *request = found->request) {
            // Ended here and now: the program is about to quit and will not
            // hear the engine's answer.
            for (RequestWatcher *watcher : request->findChildren<RequestWatcher *>(Qt::FindDirectChildrenOnly)) {
                // Detached before the cancel, so that the engine's reply does not end the job a
                // second way. finish() may then add a new watcher that clears the private folder,
                // which is why the old ones go first.
                watcher->disconnect(this);
                delete watcher;
            }
            QMetaObject::invokeMethod(request, "cancel");
        }
        finish(uuid, DownloadItem::Cancelled);
    }
    const QList<Fetch> fetches = m_fetches.values();
    // Emptied before the signals, so a receiver that asks for activeCount() no longer counts these
    // fetches.
    m_fetches.clear();
    for (Fetch fetch : fetches) {
        // No row was ever written for a download let through, so there is nothing to mark as
        // cancelled.
        if (fetch.item.uuid.isEmpty())
            continue;
        fetch.item.status = DownloadItem::Cancelled;
        fetch.item.endTime = QDateTime::currentDateTime();
        record(fetch.item);
        Q_EMIT downloadChanged(fetch.item);
    }
    Q_EMIT activityChanged();
}

} // namespace nuvrela

#include "DownloadManager.moc"
