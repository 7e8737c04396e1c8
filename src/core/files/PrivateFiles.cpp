/*
 * Creates folders and files for one user and, except in restrictFile(), reports failure through
 * the return value and an optional error text. On Unix the system calls set the modes as part of
 * creation; elsewhere Qt creates the item first. makeFolder() leaves existing folders as they are,
 * whereas userTempFolder() on Unix examines an existing one before accepting it.
 */
#include "PrivateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace nuvrela {

namespace {
constexpr QFileDevice::Permissions ownerFolder =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
constexpr QFileDevice::Permissions ownerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}
} // namespace

bool PrivateFiles::makeFolder(const QString &path, QString *error)
{
    if (path.isEmpty()) {
        setError(error, QStringLiteral("no folder was given"));
        return false;
    }
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    // The folders to create, innermost last.
    QStringList missing;
    // Walks up to the nearest existing ancestor. For /a/b/c with only /a present, the list becomes
    // /a/b, /a/b/c, the order in which they must be made.
    for (QString at = absolute; !QFileInfo::exists(at);) {
        missing.prepend(at);
        const QString parent = QFileInfo(at).path();
        // The root is its own parent, so the walk has to end there.
        if (parent == at)
            break;
        at = parent;
    }
    for (const QString &folder : std::as_const(missing)) {
#ifdef Q_OS_UNIX
        // Made closed from the start, not opened and closed afterwards.
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
            setError(error, QStringLiteral("cannot create the folder %1: %2")
                                .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(errno))));
            return false;
        }
#else
        if (!QDir().mkdir(folder) && !QFileInfo(folder).isDir()) {
            setError(error, QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
            return false;
        }
        QFile::setPermissions(folder, ownerFolder);
#endif
    }
    // Catches a plain file at this path, which the walk counts as existing and mkdir() reports as
    // EEXIST.
    if (!QFileInfo(absolute).isDir()) {
        setError(error, QStringLiteral("%1 is not a folder").arg(QDir::toNativeSeparators(absolute)));
        return false;
    }
    return true;
}

bool PrivateFiles::makeFile(const QString &path, QString *error)
{
#ifdef Q_OS_UNIX
    // Without O_TRUNC an existing file keeps its contents. The mode given here applies only to a
    // newly created file, hence the fchmod() below.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        setError(error, QStringLiteral("cannot create %1: %2")
                            .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    const bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    if (!ok)
        setError(error, QStringLiteral("cannot make %1 private").arg(QDir::toNativeSeparators(path)));
    return ok;
#else
    QFile file(path);
    // Append keeps existing contents; WriteOnly alone would truncate the file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        setError(error, QStringLiteral("cannot create %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    file.setPermissions(ownerFile);
    return true;
#endif
}

void PrivateFiles::restrictFile(const QString &path)
{
    if (QFileInfo::exists(path))
        QFile::setPermissions(path, ownerFile);
}

QString PrivateFiles::userTempFolder(const QString &name, QString *error)
{
    const QString folder = QDir(QDir::tempPath()).filePath(name);
#ifdef Q_OS_UNIX
    const QByteArray native = QFile::encodeName(folder);
    // An existing entry of any kind passes this step; the checks below decide whether it can be
    // used.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        setError(error, QStringLiteral("cannot create the folder %1: %2")
                            .arg(folder, QString::fromLocal8Bit(std::strerror(errno))));
        return {};
    }
    struct stat info
    {
    };
    // lstat() looks at the entry itself, so a link to a folder fails the S_ISDIR test.
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        setError(error, QStringLiteral("%1 is not a folder").arg(folder));
        return {};
    }
    // Checked before the modes, because a different owner could open the folder again after a
    // chmod().
    if (info.st_uid != ::getuid()) {
        setError(error, QStringLiteral("the folder %1 belongs to another user").arg(folder));
        return {};
    }
    // 077 covers the group and other bits. Mode 0755 leaves 055, so the folder is closed to 0700;
    // mode 0700 leaves 0 and skips the chmod(). Only a failed chmod() is an error.
    if ((info.st_mode & 077) != 0 && ::chmod(native.constData(), 0700) != 0) {
        setError(error, QStringLiteral("the folder %1 is open to other users").arg(folder));
        return {};
    }
#else
    if (!QDir().mkpath(folder)) {
        setError(error, QStringLiteral("cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
        return {};
    }
#endif
    return folder;
}

} // namespace nuvrela
