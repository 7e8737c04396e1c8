#pragma once

#include <QSet>
#include <QString>

namespace nuvrela {

// Where a download is written: a clean name in the downloads folder whose
// file is created by us first, exclusively, so the web engine writes into a
// plain file of ours and never through a link someone left there.
class DownloadTarget
{
public:
    // The longest name the common file systems take, in bytes of UTF-8.
    static constexpr int maxNameBytes = 255;
    // The engine writes into "<name>.download" until the download ends.
    static inline const QString partSuffix = QStringLiteral(".download");

    // A name safe to show and to create: only the last path part, without
    // control, invisible formatting and direction characters, without
    // characters file systems refuse, not a device name of Windows, and at
    // most `maxBytes` bytes (the extension is kept when shortening). Never
    // empty ("download").
    static QString cleanName(const QString &suggested, int maxBytes = maxNameBytes - 9);

    // Creates `cleanName(suggested)`, else "name (1).ext", "name (2).ext",
    // ... in `directory`, each only if no file, folder or link of that name
    // (or of its part file) is there and it is not in `taken`. Both the file
    // and its part file are made, empty. Returns the name, or "" when
    // nothing could be created (the folder is missing or not writable).
    static QString create(const QString &directory, const QString &suggested, const QSet<QString> &taken);

    // Removes the file and its part file made for `name`, if they are plain
    // files inside `directory` (a link put there meanwhile is left alone).
    static void remove(const QString &directory, const QString &name);
    // Removes only the part file.
    static void removePart(const QString &directory, const QString &name);
};

} // namespace nuvrela
