#pragma once

#include <QObject>
#include <QtPlugin>

namespace nuvrela {

// What the browser asks of the web engine's C++ API, for a browsing profile
// (a WebEngineProfile made in QML). Implemented by the engine plugin.
class WebEngineBridge
{
public:
    virtual ~WebEngineBridge() = default;

    // Deletes every cookie of the profile through its cookie store. False
    // when `profile` is not a browsing profile.
    virtual bool deleteAllCookies(QObject *profile) = 0;

    // Keeps pages from disk apart from the other files there: their own
    // images, styles, fonts, scripts and media load, but requests that would
    // hand a script another local file (fetch, XMLHttpRequest, frames,
    // objects, workers) are refused. False when `profile` is not a browsing
    // profile.
    virtual bool keepLocalFilesApart(QObject *profile) = 0;

    // The plugin, loaded on first use; null when it is missing or cannot be
    // loaded (the reason is printed once).
    static WebEngineBridge *instance();
};

} // namespace nuvrela

#define NuvrelaWebEngineBridge_iid "org.nuvrela.WebEngineBridge/1.0"
Q_DECLARE_INTERFACE(nuvrela::WebEngineBridge, NuvrelaWebEngineBridge_iid)
