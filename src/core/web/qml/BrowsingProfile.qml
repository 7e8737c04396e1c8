import QtQml
import QtWebEngine
import Nuvrela.Web

// The signed-in account's persistent browsing profile. Made by
// WebProfileHolder on first use, with its storage and cache in the account's
// folder (given as the initial persistentStoragePath and cachePath).
WebEngineProfile {
    storageName: "Default"
    offTheRecord: false
    httpCacheType: WebEngineProfile.DiskHttpCache
    persistentCookiesPolicy: WebEngineProfile.AllowPersistentCookies

    // Sites and identity providers see the agent of a desktop browser on
    // this engine: the engine's own, without the toolkit's product token.
    Component.onCompleted: httpUserAgent = httpUserAgent.replace(/\s*QtWebEngine\/\S+/, "")

    // Every download is saved into the downloads folder and recorded; the
    // request must be taken over before this handler returns.

    onDownloadRequested: download => DownloadManager.handle(download)
}
