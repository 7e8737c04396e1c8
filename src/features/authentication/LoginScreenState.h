#pragma once

#include "AuthState.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace nuvrela {

// The login screen's state and actions: the sign-in call, the Google
// sign-in window's flag and address, and the message bar shown when a
// sign-in fails. Created with the screen and dropped with it; an answer that
// arrives after that is ignored.
class LoginScreenState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showGoogleModal READ showGoogleModal NOTIFY changed)
    Q_PROPERTY(QUrl googleAuthUrl READ googleAuthUrl NOTIFY changed)

public:
    static inline const QColor failureColor = QColor::fromRgba(0xFFFF5252);

    explicit LoginScreenState(QObject *parent = nullptr);

    bool showGoogleModal() const { return m_showGoogleModal; }
    QUrl googleAuthUrl() const { return m_googleAuthUrl; }

    // Signs in with the address trimmed and the password as typed; the form
    // has been checked already.
    Q_INVOKABLE void submit(const QString &email, const QString &password);
    // Asks for the Google sign-in address and opens the window with it.
    Q_INVOKABLE void startGoogleLogin();
    // The window was dismissed.
    Q_INVOKABLE void closeGoogleModal();
    // The window established a session.
    Q_INVOKABLE void googleSucceeded();

Q_SIGNALS:
    void changed();

private:
    void onStateChanged(const AuthState &state);

    bool m_showGoogleModal = false;
    QUrl m_googleAuthUrl;
};

} // namespace nuvrela
