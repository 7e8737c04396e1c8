#include "WebProfileHolder.h"

#include "ProcessClock.h"
#include "WebEngineBridge.h"

#include <QList>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QTimer>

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

// The storage a profile was made with, as given (the engine's own property
// may answer it in another form).
constexpr const char *storageKey = "nuvrelaStoragePath";
constexpr const char *retireKey = "nuvrelaRetireSerial";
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
    return "qrc:/qt/qml/Nuvrela/Web/qml/BrowsingProfile.qml";
}

const char *WebProfileHolder::signInProfileSourceUrl()
{
    return "qrc:/qt/qml/Nuvrela/Web/qml/SignInProfile.qml";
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

void WebProfileHolder::releaseProfiles()
{
    storage().holders.removeAll(nullptr);
    for (const QPointer<WebProfileHolder> &holder : std::as_const(storage().holders))
        holder->releaseProfile();
}

void WebProfileHolder::releaseProfile()
{
    QObject *profile = m_profile;
    m_profile.clear();
    if (!profile)
        return;
    const QString path = profile->property(storageKey).toString();
    if (QObject *older = m_retiring.value(path); older && older != profile)
        deleteRetired(older);
    m_retiring.insert(path, profile);
    // A profile taken back and dropped again waits its full delay anew.
    const int serial = ++m_retireSerial;
    profile->setProperty(retireKey, serial);
    // The pages that used it are deleted by events already posted; the
    // timer runs after them, and the deletion after that once more events
    // have had their turn, so no page outlives its profile.
    QTimer::singleShot(retireDelayMs, this, [this, serial, guarded = QPointer<QObject>(profile)] {
        if (guarded && m_profile != guarded && guarded->property(retireKey).toInt() == serial)
            deleteRetired(guarded);
    });
}

void WebProfileHolder::deleteRetired(QObject *profile)
{
    for (auto it = m_retiring.begin(); it != m_retiring.end();) {
        if (it.value() == profile || !it.value())
            it = m_retiring.erase(it);
        else
            ++it;
    }
    profile->deleteLater();
}

QObject *WebProfileHolder::make(const char *source, const QVariantMap &properties)
{
    QQmlComponent component(m_engine, QUrl(QString::fromLatin1(source)));
    QObject *made = component.createWithInitialProperties(properties);
    if (!made) {
        qWarning("nuvrela: a browsing profile could not be made: %s", qPrintable(component.errorString()));
        return nullptr;
    }
    made->setParent(this);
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
    // The same account back before its dropped profile went: that profile
    // is taken back, as two profiles must never share one storage folder.
    if (QPointer<QObject> retired = m_retiring.take(storage().storagePath)) {
        m_profile = retired;
        return m_profile;
    }
    m_profile = make(profileSourceUrl(), {{QStringLiteral("persistentStoragePath"), storage().storagePath},
                                          {QStringLiteral("cachePath"), storage().cachePath}});
    if (m_profile) {
        m_profile->setProperty(storageKey, storage().storagePath);
        WebEngineBridge *bridge = WebEngineBridge::instance();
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
    m_released = true;
    delete m_profile.data();
    delete m_signInProfile.data();
    for (const QPointer<QObject> &retired : std::as_const(m_retiring))
        delete retired.data();
    m_retiring.clear();
}

} // namespace nuvrela
