#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace nuvrela {

// What sites may use (camera, microphone, screen, location, ...): the
// answers the user gave, kept per site until the browser ends, the words of
// the question, and which tabs are using a capture device now. The pages ask
// through the web engine; this class only decides and remembers, so it needs
// no window and no engine.
class SitePermissions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Tab id -> { site, kinds (names of the capture kinds in use), text }.
    Q_PROPERTY(QVariantMap usage READ usage NOTIFY usageChanged FINAL)

public:
    enum class Kind {
        Camera,
        Microphone,
        CameraAndMicrophone,
        ScreenShare,
        Location,
        Notifications,
        ClipboardRead,
        PointerLock,
        PersistentStorage,
    };
    Q_ENUM(Kind)

    enum class Answer {
        Ask,
        Allow,
        Block,
    };
    Q_ENUM(Answer)

    // No default argument: QML would otherwise make an instance of its own
    // instead of asking create() for the shared one.
    explicit SitePermissions(QObject *parent);

    // The answers AppServices handed to the QML engine.
    static SitePermissions *create(QQmlEngine *engine, QJSEngine *);

    // The site as the user knows it: "host:port", or the host alone on the
    // scheme's own port. Empty for an origin without a host.
    Q_INVOKABLE static QString siteOf(const QUrl &origin);
    // "127.0.0.1:8700 wants to use your camera".
    Q_INVOKABLE static QString promptText(const QUrl &origin, nuvrela::SitePermissions::Kind kind);
    // "127.0.0.1:8700 is using your camera and microphone".
    static QString usageText(const QString &site, const QList<Kind> &kinds);
    // Whether the kind takes a device that stays in use (camera,
    // microphone, screen) and so shows in the address bar while it does.
    static bool isCapture(Kind kind);

    // The answer kept for the site, or Ask. Camera and microphone together
    // are allowed only when both are, and blocked when either is.
    Q_INVOKABLE nuvrela::SitePermissions::Answer answerFor(const QUrl &origin,
                                                           nuvrela::SitePermissions::Kind kind) const;
    Q_INVOKABLE void remember(const QUrl &origin, nuvrela::SitePermissions::Kind kind, bool allowed);
    // Forgets every answer of `site` and stops showing it in use; the pages
    // of the site are told through siteReset so they can let go of devices.
    Q_INVOKABLE void resetSite(const QString &site);

    // The page in `tabId` was given `kind`; shown until the tab's page goes.
    Q_INVOKABLE void startUsing(const QString &tabId, const QUrl &origin, nuvrela::SitePermissions::Kind kind);
    Q_INVOKABLE void stopUsing(const QString &tabId);

    QVariantMap usage() const;

Q_SIGNALS:
    void usageChanged();
    void siteReset(const QString &site);

private:
    struct Use
    {
        QString site;
        QList<Kind> kinds;
    };

    static QString key(const QString &site, Kind kind);
    Answer single(const QString &site, Kind kind) const;

    QHash<QString, bool> m_answers;
    QHash<QString, Use> m_inUse;
};

} // namespace nuvrela
