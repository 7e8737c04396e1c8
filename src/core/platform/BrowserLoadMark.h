#pragma once

#include <QDateTime>
#include <QObject>
#include <QVariant>

namespace nuvrela {

// A web view remembers when the browser itself (typed text, a bookmark, a
// new tab) last asked it to load an address, so that what that load turns
// into, a download above all, counts as the user's doing rather than the
// page's.
namespace BrowserLoadMark {

inline constexpr char property[] = "nuvrelaBrowserLoadAtMs";

inline void mark(QObject *view)
{
    if (view)
        view->setProperty(property, QDateTime::currentMSecsSinceEpoch());
}

// The time of the mark, and removes it (it serves one download); 0 when none.
inline qint64 take(QObject *view)
{
    if (!view)
        return 0;
    const qint64 at = view->property(property).toLongLong();
    if (at)
        view->setProperty(property, QVariant());
    return at;
}

} // namespace BrowserLoadMark

} // namespace nuvrela
