#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nuvrela {

// Owns the browsing profile (storage, cache, cookies, downloads) of the
// signed-in account, which the tab pages, the downloads code and the
// settings' clearing share, and the private profile of the Google sign-in
// window, which keeps nothing on disk (nobody is signed in yet, so nothing
// it sees may land in an account's storage or in the next person's).
// Profiles are web engine objects described in qml/BrowsingProfile.qml and
// qml/SignInProfile.qml and made on first use, so nothing here links the
// engine and nothing loads it before a page needs it.
class WebProfileHolder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // The profile once made, else null; observing it never makes it.
    Q_PROPERTY(QObject *currentProfile READ currentProfile NOTIFY profileCreated FINAL)
    // Whether the profile keeps pages from disk from reading other local
    // files on its own; when it cannot (no engine plugin), the views refuse
    // such pages every other local file instead.
    Q_PROPERTY(bool localFilesKeptApart READ localFilesKeptApart NOTIFY profileCreated FINAL)

public:
    explicit WebProfileHolder(QQmlEngine *engine, QObject *parent = nullptr);

    static WebProfileHolder *create(QQmlEngine *engine, QJSEngine *);

    // The shared profile, made by the first caller. A plain call rather than
    // a property, so a binding on it never re-evaluates.
    Q_INVOKABLE QObject *profile();

    // The Google sign-in window's profile, made by the first caller and kept
    // for the next window.
    Q_INVOKABLE QObject *signInProfile();

    QObject *currentProfile() const { return m_profile; }
    bool localFilesKeptApart() const { return m_localFilesKeptApart; }

    // Where the next browsing profile keeps its storage and cache: the
    // signed-in account's folders. Set before a page asks for the profile.
    static void useStorage(const QString &storagePath, const QString &cachePath);
    static QString storagePath();
    static QString cachePath();
    // Drops every holder's browsing profile: the next call to profile()
    // makes a new one with the storage then in use. The dropped profile is
    // deleted only after the engine's service worker update delay has passed
    // since its pages closed (an update check starting while the profile is
    // destroyed crashes the engine); asked again for the same storage before
    // then, the holder takes it back instead of making a second profile on
    // the same folder.
    static void releaseProfiles();

    // How long a dropped profile outlives its pages: Chromium's service
    // worker update delay (one second) and a margin.
    static constexpr int retireDelayMs = 1500;

    // Whether a profile made here is still there, also one whose deletion
    // is pending (the profiles are the holder's only children).
    bool hasProfiles() const { return !children().isEmpty(); }
    // Deletes the profiles for good, once every page that used them is gone:
    // the browser's last step before the QML engine goes, so they end while
    // the engine around them is whole. profile() and signInProfile() answer
    // null afterwards.
    void release();

    // Where the profile's description lives (a plain resource, not a module
    // type, so importing Nuvrela.Web never loads the engine).
    static const char *profileSourceUrl();
    static const char *signInProfileSourceUrl();

Q_SIGNALS:
    // Emitted once, right after the profile is made, before anyone uses it.
    void profileCreated(QObject *profile);

private:
    QObject *make(const char *source, const QVariantMap &properties);
    void releaseProfile();
    void deleteRetired(QObject *profile);

    QQmlEngine *m_engine;
    QPointer<QObject> m_profile;
    QPointer<QObject> m_signInProfile;
    // Dropped profiles waiting for their deletion, by storage path.
    QHash<QString, QPointer<QObject>> m_retiring;
    int m_retireSerial = 0;
    bool m_localFilesKeptApart = false;
    bool m_released = false;
};

} // namespace nuvrela
