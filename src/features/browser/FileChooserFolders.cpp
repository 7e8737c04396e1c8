#include "FileChooserFolders.h"
#include "QmlSingletons.h"

#include "DownloadManager.h"
#include "DownloadTarget.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QQmlEngine>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace nuvrela {

namespace {
// A page's title is outside input: only so much of it names a file.
constexpr int maxTitleLength = 80;
} // namespace

FileChooserFolders::FileChooserFolders(const QString &homeFolder, const QString &downloadsFolder, QObject *parent)
    : QObject(parent)
    , m_home(homeFolder)
    , m_downloads(downloadsFolder)
{}

QString FileChooserFolders::homeFolder()
{
    const QString home = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
    return home.isEmpty() ? QDir::homePath() : home;
}

FileChooserFolders *FileChooserFolders::create(QQmlEngine *engine, QJSEngine *)
{
    return QmlSingletons::take<FileChooserFolders>(engine);
}

QUrl FileChooserFolders::startFolder() const
{
    // A folder removed since it was used is no place to start.
    if (!m_last.isEmpty() && QFileInfo(m_last).isDir())
        return QUrl::fromLocalFile(m_last);
    return QUrl::fromLocalFile(m_home);
}

QUrl FileChooserFolders::downloadsFolder() const
{
    QDir().mkpath(m_downloads);
    return QUrl::fromLocalFile(m_downloads);
}

void FileChooserFolders::remember(const QList<QUrl> &chosen)
{
    for (const QUrl &url : chosen) {
        if (!url.isLocalFile())
            continue;
        // A folder given to a page is looked for next to it next time.
        const QString folder = QFileInfo(url.toLocalFile()).absolutePath();
        if (!folder.isEmpty() && folder != m_last) {
            m_last = folder;
            Q_EMIT startFolderChanged();
        }
        return;
    }
}

QStringList FileChooserFolders::localPaths(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            paths.append(QDir::toNativeSeparators(url.toLocalFile()));
    }
    return paths;
}

bool FileChooserFolders::exists(const QUrl &url)
{
    return url.isLocalFile() && QFileInfo::exists(url.toLocalFile());
}

QUrl FileChooserFolders::suggestedFile(const QString &title, const QString &suffix) const
{
    QString base = DownloadTarget::cleanName(title.simplified().left(maxTitleLength), maxTitleLength * 4);
    if (base.isEmpty() || base == u"download"_s)
        base = u"page"_s;
    QDir().mkpath(m_downloads);
    const QDir folder(m_downloads);
    // "Page.pdf", then "Page (1).pdf", ...: nothing there is replaced unasked.
    QString name = base + u'.' + suffix;
    for (int n = 1; QFileInfo::exists(folder.filePath(name)); ++n)
        name = base + u" ("_s + QString::number(n) + u")."_s + suffix;
    return QUrl::fromLocalFile(folder.filePath(name));
}

} // namespace nuvrela
