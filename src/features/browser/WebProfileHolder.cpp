/*
 * Keeps one browsing profile and one sign-in profile per QML engine, each created from a QML
 * resource when first asked for. The storage paths and the list of holders are shared by the whole
 * process, so useStorage() has to run before the first profile() call. releaseProfiles() drops the
 * browsing profile of every live holder but lets a later profile() call make a new one, while
 * release() ends creation in that holder for good.
 */
#include "WebProfileHolder.h"

#include "ProcessClock.h"
#include "WebEngineBridge.h"

#include <QList>
#include <QQmlComponent>
#include <QQmlEngine>

namespace nuvrela {

namespace {
struct Storage
{
    QString storagePath;
    QString cachePath;
    QList<QPointer<WebProfileHolder>> holders;
};

Storage &storage()
{
    static Storage instance;
    return instance;
}
} // namespace

WebProfileHolder::WebProfileHolder(QQmlEngine *engine, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
{
    storage().holders.append(this);
}

WebProfileHolder *WebProfileHolder::create(QQmlEngine *engine, QJSEngine *)
{
    // One per engine, owned by it: every page of that engine shares it.
    return new WebProfileHolder(engine);
}

const char *WebProfileHolder::profileSourceUrl()
{
    return "qrc:/qt/qml/Nuvrela/Browser/web/BrowsingProfile.qml";
}

const char *WebProfileHolder::signInProfileSourceUrl()
{
    return "qrc:/qt/qml/Nuvrela/Browser/web/SignInProfile.qml";
}

void WebProfileHolder::useStorage(const QString &storagePath, const QString &cachePath)
{
    storage().storagePath = storagePath;
    storage().cachePath = cachePath;
}

QString WebProfileHolder::storagePath()
{
    return storage().storagePath;
}

QString WebProfileHolder::cachePath()
{
    return storage().cachePath;
}

// Destroyed holders leave null QPointers in the list; they are removed first because the loop
// dereferences each entry unchecked.
void WebProfileHolder::releaseProfiles()
{
    storage().holders.removeAll(nullptr);
    for (const QPointer<WebProfileHolder> &holder : std::as_const(storage().holders))
        holder->releaseProfile();
}

// The pointer is cleared before the deferred deletion, so a profile() call made in between builds
// a new profile from the current paths instead of returning the dying one.
void WebProfileHolder::releaseProfile()
{
    QObject *profile = m_profile;
    m_profile.clear();
    // Posted after the deletion of the pages that used it, so no page
    // outlives its profile.
    if (profile)
        profile->deleteLater();
}

QObject *WebProfileHolder::make(const char *source, const QVariantMap &properties)
{
    QQmlComponent component(m_engine, QUrl(QString::fromLatin1(source)));
    // Initial properties are set before creation completes, so the profile never exists with other
    // paths first.
    QObject *made = component.createWithInitialProperties(properties);
    if (!made) {
        qWarning("nuvrela: a browsing profile could not be made: %s", qPrintable(component.errorString()));
        return nullptr;
    }
    made->setParent(this);
    // The holder is the parent and deletes the object; C++ ownership keeps the QML garbage
    // collector from doing so.
    QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
    return made;
}

QObject *WebProfileHolder::profile()
{
    if (m_profile || !m_engine || m_released)
        return m_profile;
    if (storage().storagePath.isEmpty()) {
        qWarning("nuvrela: a page asked for the browsing profile while no account's storage is in use");
        return nullptr;
    }
    m_profile = make(profileSourceUrl(), {{QStringLiteral("persistentStoragePath"), storage().storagePath},
                                          {QStringLiteral("cachePath"), storage().cachePath}});
    if (m_profile) {
        WebEngineBridge *bridge = WebEngineBridge::instance();
        // Recorded before the signal, so its receivers already find the result.
        m_localFilesKeptApart = bridge && bridge->keepLocalFilesApart(m_profile);
        Q_EMIT profileCreated(m_profile);
    }
    return m_profile;
}

QObject *WebProfileHolder::signInProfile()
{
    if (!m_signInProfile && m_engine && !m_released) {
        m_signInProfile = make(signInProfileSourceUrl(), {});
        ProcessClock::trace("sign-in-profile-made");
    }
    return m_signInProfile;
}

void WebProfileHolder::release()
{
    // Set before the deletions, so nothing that runs during them can make a new profile.
    m_released = true;
    delete m_profile.data();
    delete m_signInProfile.data();
}

} // namespace nuvrela
