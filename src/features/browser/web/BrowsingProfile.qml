import QtWebEngine
import Nuvrela.Config

// The one persistent browsing profile. Made by WebProfileHolder on first use;
// its storage and cache live in the browser's profile folder.
WebEngineProfile {
    storageName: "Default"
    offTheRecord: false
    persistentStoragePath: AppConfig.webEngineStoragePath
    cachePath: AppConfig.webEngineCachePath
    httpCacheType: WebEngineProfile.DiskHttpCache
    persistentCookiesPolicy: WebEngineProfile.AllowPersistentCookies
}
