#include "DownloadTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace nuvrela {

namespace {

// Characters that change how a name reads without being seen (direction
// overrides above all: "invoice\u202Etxt.exe" shows as "invoiceexe.txt"),
// that end a line, or that no file system takes in a name.
bool dropped(char32_t c)
{
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return true;
    if ((c & 0xFFFE) == 0xFFFE || (c >= 0xFDD0 && c <= 0xFDEF))
        return true;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

bool refusedByFileSystems(char32_t c)
{
    return c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' || c == u'|';
}

// Windows gives these names to devices, whatever the extension.
bool deviceName(const QString &name)
{
    const QString stem = name.section(u'.', 0, 0).trimmed().toUpper();
    static const QStringList fixed = {u"CON"_s, u"PRN"_s, u"AUX"_s, u"NUL"_s};
    if (fixed.contains(stem))
        return true;
    return stem.size() == 4 && (stem.startsWith(u"COM"_s) || stem.startsWith(u"LPT"_s)) && stem.at(3) >= u'1' &&
           stem.at(3) <= u'9';
}

qsizetype utf8Size(const QString &text)
{
    return text.toUtf8().size();
}

// `text` without its last characters until it fits `maxBytes` in UTF-8,
// never splitting a character.
QString shortened(QString text, qsizetype maxBytes)
{
    while (!text.isEmpty() && utf8Size(text) > maxBytes) {
        text.chop(1);
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

// The name split before its extension ("archive.tar.gz" keeps ".tar.gz").
// An overlong extension is no extension.
void split(const QString &name, QString *base, QString *extension)
{
    const qsizetype dot = name.indexOf(u'.', 1);
    *base = name;
    extension->clear();
    if (dot > 0 && name.size() - dot <= 24) {
        *base = name.left(dot);
        *extension = name.mid(dot);
    } else if (const qsizetype last = name.lastIndexOf(u'.'); last > 0 && name.size() - last <= 24) {
        *base = name.left(last);
        *extension = name.mid(last);
    }
}

QString fitted(const QString &base, const QString &tail, qsizetype maxBytes)
{
    QString head = shortened(base, maxBytes - utf8Size(tail)).trimmed();
    return head + tail;
}

bool occupied(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Makes an empty file at `path`, failing if anything is there already,
// a link included (dangling or not): O_CREAT | O_EXCL, CREATE_NEW.
bool createNew(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    file.close();
    // Only what we made ourselves: a plain file right inside the folder.
    const QFileInfo info(path);
    return info.isFile() && !info.isSymLink();
}

bool removePlainFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isSymLink() || !info.isFile() ? false : QFile::remove(path);
}

} // namespace

QString DownloadTarget::cleanName(const QString &suggested, int maxBytes)
{
    QString name = suggested;
    name.replace(u'\\', u'/');
    name = name.section(u'/', -1);
    QString kept;
    kept.reserve(name.size());
    for (const char32_t c : name.toUcs4()) {
        if (dropped(c))
            continue;
        if (refusedByFileSystems(c))
            kept.append(u'_');
        else
            kept.append(QString::fromUcs4(&c, 1));
    }
    name = kept.trimmed();
    while (name.startsWith(u'.'))
        name.remove(0, 1);
    // Windows drops trailing dots and spaces, which would make two names one.
    while (name.endsWith(u'.') || name.endsWith(u' '))
        name.chop(1);
    name = name.trimmed();
    if (name.isEmpty())
        name = u"download"_s;
    if (deviceName(name))
        name.prepend(u'_');
    if (utf8Size(name) > maxBytes) {
        QString base, extension;
        split(name, &base, &extension);
        name = fitted(base, extension, maxBytes);
        if (name == extension)
            name = u"download"_s + extension;
    }
    return name;
}

QString DownloadTarget::create(const QString &directory, const QString &suggested, const QSet<QString> &taken)
{
    const QDir dir(directory);
    if (!dir.exists())
        return {};
    const int budget = maxNameBytes - int(partSuffix.size());
    const QString name = cleanName(suggested, budget);
    QString base, extension;
    split(name, &base, &extension);
    const QString canonical = QFileInfo(directory).canonicalFilePath();
    for (int n = 0; n < 10000; ++n) {
        const QString candidate = n == 0 ? name : fitted(base, u" ("_s + QString::number(n) + u')' + extension, budget);
        if (taken.contains(candidate))
            continue;
        const QString path = dir.filePath(candidate);
        const QString part = path + partSuffix;
        if (occupied(path) || occupied(part))
            continue;
        if (!createNew(path)) {
            if (occupied(path))
                continue; // made by someone else just now
            return {};
        }
        if (!createNew(part)) {
            removePlainFile(path);
            if (occupied(part))
                continue;
            return {};
        }
        if (QFileInfo(path).canonicalPath() != canonical) {
            removePlainFile(path);
            removePlainFile(part);
            return {};
        }
        return candidate;
    }
    return {};
}

void DownloadTarget::remove(const QString &directory, const QString &name)
{
    if (name.isEmpty())
        return;
    removePlainFile(QDir(directory).filePath(name));
    removePart(directory, name);
}

void DownloadTarget::removePart(const QString &directory, const QString &name)
{
    if (!name.isEmpty())
        removePlainFile(QDir(directory).filePath(name) + partSuffix);
}

} // namespace nuvrela
