#include "WebEngineBridgePlugin.h"

#include <QQuickWebEngineProfile>
#include <QWebEngineCookieStore>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>

namespace nuvrela {

namespace {
// Refuses a page from disk the requests through which its scripts would read
// other local files; what the page shows of its own (images, styles, fonts,
// scripts, media) still loads, as in other browsers.
class LocalFilesInterceptor : public QWebEngineUrlRequestInterceptor
{
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override
    {
        if (!info.requestUrl().isLocalFile())
            return;
        const bool fromLocalPage =
            info.initiator().scheme() == QLatin1String("file") || info.firstPartyUrl().isLocalFile();
        if (!fromLocalPage)
            return;
        switch (info.resourceType()) {
        case QWebEngineUrlRequestInfo::ResourceTypeMainFrame:
        case QWebEngineUrlRequestInfo::ResourceTypeImage:
        case QWebEngineUrlRequestInfo::ResourceTypeStylesheet:
        case QWebEngineUrlRequestInfo::ResourceTypeFontResource:
        case QWebEngineUrlRequestInfo::ResourceTypeScript:
        case QWebEngineUrlRequestInfo::ResourceTypeMedia:
        case QWebEngineUrlRequestInfo::ResourceTypeFavicon:
            return;
        default:
            info.block(true);
        }
    }
};
} // namespace

bool WebEngineBridgePlugin::deleteAllCookies(QObject *profile)
{
    auto *engineProfile = qobject_cast<QQuickWebEngineProfile *>(profile);
    if (!engineProfile || !engineProfile->cookieStore())
        return false;
    engineProfile->cookieStore()->deleteAllCookies();
    return true;
}

bool WebEngineBridgePlugin::keepLocalFilesApart(QObject *profile)
{
    auto *engineProfile = qobject_cast<QQuickWebEngineProfile *>(profile);
    if (!engineProfile)
        return false;
    engineProfile->setUrlRequestInterceptor(new LocalFilesInterceptor(engineProfile));
    return true;
}

} // namespace nuvrela
