import QtQml
import QtWebEngine
import Nuvrela.Config
import Nuvrela.Panels

// The one persistent browsing profile. Made by WebProfileHolder on first use;
// its storage and cache live in the browser's profile folder.
WebEngineProfile {
    storageName: "Default"
    offTheRecord: false
    persistentStoragePath: AppConfig.webEngineStoragePath
    cachePath: AppConfig.webEngineCachePath
    httpCacheType: WebEngineProfile.DiskHttpCache
    persistentCookiesPolicy: WebEngineProfile.AllowPersistentCookies

    // Sites and identity providers see the agent of a desktop browser on
    // this engine: the engine's own, without the toolkit's product token.
    Component.onCompleted: httpUserAgent = httpUserAgent.replace(/\s*QtWebEngine\/\S+/, "")

    // Every download is saved into the downloads folder and recorded; the
    // request must be taken over before this handler returns.

    onDownloadRequested: download => DownloadManager.handle(download)
}
