#pragma once

#include "AuthState.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace nuvrela {

class AuthNotifier;
class MessageBar;

// The login screen's state and actions: the sign-in call, the Google
// sign-in window's flag and address, and the message bar shown when a
// sign-in fails. Created with the screen and dropped with it; an answer that
// arrives after that is ignored.
class LoginScreenState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool showGoogleModal READ showGoogleModal NOTIFY changed)
    Q_PROPERTY(QUrl googleAuthUrl READ googleAuthUrl NOTIFY changed)

public:
    static inline const QColor failureColor = QColor::fromRgba(0xFFFF5252);

    // Made by QML: it takes the sign-in state and the message bar handed
    // to its engine as soon as it is created.
    explicit LoginScreenState(QObject *parent = nullptr);
    LoginScreenState(AuthNotifier *auth, MessageBar *messages, QObject *parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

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
    void follow(AuthNotifier *auth, MessageBar *messages);

    QPointer<AuthNotifier> m_auth;
    QPointer<MessageBar> m_messages;
    void onStateChanged(const AuthState &state);

    bool m_showGoogleModal = false;
    QUrl m_googleAuthUrl;
};

} // namespace nuvrela
