/*
 * Prepares the folder a database will live in, tests whether a file begins like a SQLite database,
 * and renames a damaged file together with its companions. Paths stay QString until a
 * std::filesystem call needs them. A folder or rename that fails ends in a CannotOpen
 * DatabaseError with the native path and the system's reason, while the header test reports
 * through its return value.
 */
#include "DamagedFileRecovery.h"

#include "DatabaseError.h"
#include "PrivateFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <array>
#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

namespace nuvrela::recovery {

namespace {

std::filesystem::path toPath(const QString &path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

QString reasonOf(const std::error_code &error)
{
    return QString::fromLocal8Bit(error.message());
}

bool pathExists(const QString &path)
{
    std::error_code error;
    // symlink_status does not follow links, so a dangling link still counts as present and its
    // name is not reused.
    return std::filesystem::exists(std::filesystem::symlink_status(toPath(path), error));
}

} // namespace

void ensureFolder(const QString &directory)
{
    if (directory.isEmpty())
        throw DatabaseError(DatabaseError::Kind::CannotOpen, u"Cannot open the database: no folder was given"_s);
    std::error_code error;
    // The folders made here are owner-only; what fails is reported below.
    PrivateFiles::makeFolder(directory);
    // An existing folder is no error here, so this call fills in what is missing and otherwise
    // yields the reason to report.
    std::filesystem::create_directories(toPath(directory), error);
    // The second !error keeps the reason when is_directory itself fails; not_a_directory is set
    // only when the check worked and found something else.
    if (!error && !std::filesystem::is_directory(toPath(directory), error) && !error)
        error = std::make_error_code(std::errc::not_a_directory);
    if (error)
        throw DatabaseError(DatabaseError::Kind::CannotOpen,
                            u"Cannot create the database folder \""_s % QDir::toNativeSeparators(directory)
                                % u"\": "_s % reasonOf(error));
}

bool looksLikeDatabase(const QString &path)
{
    QFile file(path);
    if (!file.exists() || file.size() == 0)
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return true; // let SQLite report why it cannot be read
    static constexpr char magic[] = "SQLite format 3";
    // sizeof counts the terminating zero, which belongs to the header: 15 characters plus 1 make
    // 16 bytes. A shorter file returns fewer bytes and so compares unequal.
    return file.read(sizeof magic) == QByteArray(magic, sizeof magic);
}

// The companions keep the same name plus their suffix, side by side, so the
// kept copy still opens with its own WAL.
QString moveAside(const QString &file)
{
    static constexpr std::array companions{"-journal", "-wal", "-shm"};
    const QString base = file % u".corrupt-"_s % QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss"_s);
    QString kept = base;
    auto taken = [](const QString &candidate) {
        if (pathExists(candidate))
            return true;
        for (const char *suffix : companions) {
            // A leftover companion alone also makes the name taken, since a rename could replace
            // it.
            if (pathExists(candidate + QLatin1StringView(suffix)))
                return true;
        }
        return false;
    };
    // The timestamp has a resolution of one second, so a second move within it gets "-2", then
    // "-3".
    for (int n = 2; taken(kept); ++n)
        kept = base % u'-' % QString::number(n);

    // Companions go first: a stale WAL left beside a fresh file could be
    // replayed into it.
    auto move = [&](const QString &from, const QString &to) {
        std::error_code error;
        std::filesystem::rename(toPath(from), toPath(to), error);
        if (error)
            throw DatabaseError(DatabaseError::Kind::CannotOpen,
                                u"Cannot move the damaged database \""_s % QDir::toNativeSeparators(from)
                                    % u"\" aside: "_s % reasonOf(error));
    };
    for (const char *suffix : companions) {
        const QString companion = file + QLatin1StringView(suffix);
        if (pathExists(companion))
            move(companion, kept + QLatin1StringView(suffix));
    }
    move(file, kept);
    return kept;
}

} // namespace nuvrela::recovery
