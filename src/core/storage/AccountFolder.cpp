/*
 * Finds or creates the folder of one account and, for the first account, moves the profile's older
 * browsing data into it. prepare() gathers the data in a staging folder with moveInto() and
 * renames that folder to its final name last, so an account folder made by adoption appears only
 * once every entry has arrived. The state on disk is the only record of progress: the next call
 * works out from the existing folders whether to resume, reuse, adopt or start empty.
 */
#include "AccountFolder.h"

#include "PrivateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace nuvrela {

namespace {

// The leading dot keeps staging names apart from account folders, since a valid id starts with a
// letter or digit.
const QString kStagingPrefix = u".adopting-"_s;

// Relative to the profile, and the same relative place inside the account.
const QStringList kLegacyFolders{u"webengine"_s, u"cache/webengine"_s};
const QString kDatabasePrefix = u"default.sqlite"_s; // with -wal, -shm, kept damaged copies

// Keeps the relative path, so "cache/webengine" lands in "cache/webengine" under the folder. The
// parent is made first because a rename does not create it.
bool moveInto(const QString &profileDir, const QString &relative, const QString &folder, QString *error)
{
    const QString from = QDir(profileDir).filePath(relative);
    const QString to = QDir(folder).filePath(relative);
    const QString parent = QFileInfo(to).absolutePath();
    if (!PrivateFiles::makeFolder(parent, error))
        return false;
    // A rename within one profile: never a copy.
    if (!QDir().rename(from, to)) {
        *error = u"cannot move %1 into %2"_s.arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(folder));
        return false;
    }
    return true;
}

} // namespace

bool AccountFolder::isValidUserId(const QString &userId)
{
    // An empty id, ".." or an id containing a slash does not match, so the id cannot lead out of
    // the accounts folder.
    static const QRegularExpression plain(u"^[A-Za-z0-9][A-Za-z0-9-]{0,63}$"_s);
    return plain.match(userId).hasMatch();
}

QString AccountFolder::accountsDir(const QString &profileDir)
{
    return QDir(profileDir).filePath(u"accounts"_s);
}

// This path and the cache path below have to agree with kLegacyFolders, or adopted web data would
// not be found in its new place.
QString AccountFolder::webEngineStoragePath(const QString &accountDir)
{
    return QDir(accountDir).filePath(u"webengine"_s);
}

QString AccountFolder::webEngineCachePath(const QString &accountDir)
{
    return QDir(accountDir).filePath(u"cache/webengine"_s);
}

QStringList AccountFolder::legacyEntries(const QString &profileDir)
{
    QStringList found;
    const QDir profile(profileDir);
    // Matching by prefix takes the -wal and -shm files along; SQLite looks for them beside the
    // database under its name.
    const QStringList files = profile.entryList({kDatabasePrefix + u'*'}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : files)
        found.append(name);
    // Only what is still in the profile is listed, so a resumed adoption moves just the remainder.
    for (const QString &folder : kLegacyFolders) {
        if (QFileInfo(profile.filePath(folder)).isDir())
            found.append(folder);
    }
    return found;
}

AccountFolder::Result AccountFolder::prepare(const QString &profileDir, const QString &userId)
{
    Result result;
    // QDir treats an empty path as the current directory, so the accounts would end up there.
    if (profileDir.isEmpty()) {
        result.error = u"no profile folder"_s;
        return result;
    }
    if (!isValidUserId(userId)) {
        result.error = u"the account's id cannot name a folder"_s;
        return result;
    }
    const QDir accounts(accountsDir(profileDir));
    if (!PrivateFiles::makeFolder(accounts.path(), &result.error))
        return result;
    const QString target = accounts.filePath(userId);
    const QString staging = accounts.filePath(kStagingPrefix + userId);

    const auto adoptInto = [&](const QString &folder) -> bool {
        for (const QString &entry : legacyEntries(profileDir)) {
            if (!moveInto(profileDir, entry, folder, &result.error))
                return false;
        }
        // The rename completes the adoption. If it or a move fails, the staging folder stays and
        // the next call for this account resumes.
        if (!QDir().rename(folder, target)) {
            result.error =
                u"cannot rename %1 to %2"_s.arg(QDir::toNativeSeparators(folder), QDir::toNativeSeparators(target));
            return false;
        }
        result.adopted = true;
        return true;
    };

    // This account's adoption was cut off: finish it.
    if (QFileInfo(staging).isDir() && !QFileInfo::exists(target)) {
        if (adoptInto(staging))
            result.path = target;
        return result;
    }
    if (QFileInfo(target).isDir()) {
        result.path = target;
        return result;
    }

    // The older data goes to the first account only: not when any account
    // has a folder already or another one's adoption is under way.
    const QStringList others = accounts.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    // Hidden entries are listed so that staging folders count. With only ".adopting-u1" present,
    // u2 gets an empty folder and the older data stays for u1.
    if (others.isEmpty() && !legacyEntries(profileDir).isEmpty()) {
        if (!PrivateFiles::makeFolder(staging, &result.error))
            return result;
        if (adoptInto(staging))
            result.path = target;
        return result;
    }
    if (!PrivateFiles::makeFolder(target, &result.error))
        return result;
    result.path = target;
    return result;
}

} // namespace nuvrela
