#pragma once

#include "AuthState.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace nuvrela {

class AuthNotifier;
class MessageBar;

// The sign-up screen's state and actions: the registration call and the
// message bars for a failure (red) and a completed sign-in (green).
class SignupScreenState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

public:
    static inline const QColor welcomeColor = QColor::fromRgba(0xFF4CAF50);

    // Made by QML: it takes the sign-in state and the message bar handed
    // to its engine as soon as it is created.
    explicit SignupScreenState(QObject *parent = nullptr);
    SignupScreenState(AuthNotifier *auth, MessageBar *messages, QObject *parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

    // Registers with the address and name trimmed and the password as typed;
    // the form has been checked already.
    Q_INVOKABLE void submit(const QString &displayName, const QString &email, const QString &password);

    static QString welcomeText();

private:
    void follow(AuthNotifier *auth, MessageBar *messages);

    QPointer<AuthNotifier> m_auth;
    QPointer<MessageBar> m_messages;
    void onStateChanged(const AuthState &state);
};

} // namespace nuvrela
