#pragma once

#include "AuthResponse.h"
#include "AuthState.h"

#include <QFuture>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

namespace nuvrela {

class AuthRepository;
class SupabaseAuthClient;

// Holds the program's one AuthState and changes it from the account screens'
// calls and from the hosted client's change events. Every assignment is
// announced through `stateChanged`, even when the value did not change.
class AuthNotifier : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString status READ statusName NOTIFY stateChanged)
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY stateChanged)
    Q_PROPERTY(bool isAuthenticating READ isAuthenticating NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY stateChanged)
    Q_PROPERTY(QString notice READ noticeText NOTIFY stateChanged)
    Q_PROPERTY(QString userEmail READ userEmail NOTIFY stateChanged)
    Q_PROPERTY(QString userDisplayName READ userDisplayName NOTIFY stateChanged)

public:
    // Subscribes to `client`'s change events for the notifier's whole life; a
    // session restored at start-up arrives at once.
    AuthNotifier(AuthRepository *repository, SupabaseAuthClient *client, QObject *parent = nullptr);

    const AuthState &state() const { return m_state; }

    // These complete when done and never fail; the outcome is in `state()`.
    Q_INVOKABLE QFuture<void> login(const QString &email, const QString &password);
    Q_INVOKABLE QFuture<void> signup(const QString &email, const QString &password, const QString &displayName);
    Q_INVOKABLE QFuture<void> logout();
    Q_INVOKABLE void setAuthenticatedSuccess();
    // The Google sign-in address in `url`, or the repository's error.
    QFuture<AuthResponse> getGoogleAuthUrl();

    QString statusName() const { return authStatusName(m_state.status()); }
    bool isAuthenticated() const { return m_state.status() == AuthStatus::authenticated; }
    bool isAuthenticating() const { return m_state.status() == AuthStatus::authenticating; }
    bool hasError() const { return m_state.status() == AuthStatus::error; }
    QString errorMessageText() const { return m_state.errorMessage().value_or(QString()); }
    QString noticeText() const { return m_state.notice().value_or(QString()); }
    QString userEmail() const { return m_state.user() ? m_state.user()->email() : QString(); }
    QString userDisplayName() const { return m_state.user() ? m_state.user()->displayName() : QString(); }

    static QString confirmEmailNotice();

    // QML singleton: the notifier AppServices handed to the QML engine.
    static AuthNotifier *create(QQmlEngine *, QJSEngine *);

Q_SIGNALS:
    void stateChanged(const nuvrela::AuthState &state);

private:
    void setState(const AuthState &state);
    QFuture<void> runAuthCall(QFuture<AuthResponse> call);

    AuthState m_state;
    AuthRepository *m_repository;
    SupabaseAuthClient *m_client;
};

} // namespace nuvrela
