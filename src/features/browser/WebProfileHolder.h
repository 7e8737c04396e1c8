#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nuvrela {

// Owns the one browsing profile (storage, cache, cookies, downloads) that the
// tab pages, the Google sign-in window, the downloads code and the settings'
// clearing share. The profile is a web engine object described in
// web/BrowsingProfile.qml and made on first use, so nothing here links the
// engine and nothing loads it before a page needs it.
class WebProfileHolder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // The profile once made, else null; observing it never makes it.
    Q_PROPERTY(QObject *currentProfile READ currentProfile NOTIFY profileCreated FINAL)

public:
    explicit WebProfileHolder(QQmlEngine *engine, QObject *parent = nullptr);

    static WebProfileHolder *create(QQmlEngine *engine, QJSEngine *);

    // The shared profile, made by the first caller. A plain call rather than
    // a property, so a binding on it never re-evaluates.
    Q_INVOKABLE QObject *profile();

    QObject *currentProfile() const { return m_profile; }

    // Where the profile's description lives (a plain resource, not a module
    // type, so importing Nuvrela.Browser never loads the engine).
    static const char *profileSourceUrl();

Q_SIGNALS:
    // Emitted once, right after the profile is made, before anyone uses it.
    void profileCreated(QObject *profile);

private:
    QQmlEngine *m_engine;
    QPointer<QObject> m_profile;
};

} // namespace nuvrela
