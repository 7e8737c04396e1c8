import QtQml
import QtWebEngine

// The Google sign-in window's profile: in memory only. Nobody is signed in
// while it is used, so whatever the sign-in pages store stays out of every
// account's storage and is gone with the program.
WebEngineProfile {
    offTheRecord: true
    httpCacheType: WebEngineProfile.MemoryHttpCache
    persistentCookiesPolicy: WebEngineProfile.NoPersistentCookies

    // Identity providers see the agent of a desktop browser on this engine:
    // the engine's own, without the toolkit's product token.
    Component.onCompleted: httpUserAgent = httpUserAgent.replace(/\s*QtWebEngine\/\S+/, "")
}
