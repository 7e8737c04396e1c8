#pragma once

#include "AuthResponse.h"

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QString>
#include <QUrl>

namespace nuvrela {

class ApiClient;
class SupabaseAuthClient;

// The account operations the screens need, on top of the hosted
// authentication client and the backend's sign-up bookkeeping call.
class AuthRepository : public QObject
{
    Q_OBJECT

public:
    // How long the backend may stay silent during the sign-up's bookkeeping call.
    static constexpr int kBookkeepingIdleTimeoutMs = 15000;

    // `redirectHost` is the loopback host of the Google redirect target.
    AuthRepository(SupabaseAuthClient *client, ApiClient *api, const QString &redirectHost, QObject *parent = nullptr);

    QFuture<AuthResponse> signIn(const QString &email, const QString &password);
    // Registers the account, then tells the backend about it; a failure of
    // the backend call is ignored.
    QFuture<AuthResponse> signUp(const QString &email, const QString &password, const QString &displayName);
    QFuture<AuthResponse> signOut();
    // The Google sign-in address (in the result's `url`).
    QFuture<AuthResponse> getGoogleOAuthUrl();

    // http://<host>:3000/auth/callback
    static QUrl googleRedirectUrl(const QString &host);
    // {"email":..,"password":..,"display_name":..} in exactly this key order.
    static QByteArray signUpBookkeepingBody(const QString &email, const QString &password, const QString &displayName);

private:
    SupabaseAuthClient *m_client;
    ApiClient *m_api;
    QString m_redirectHost;
};

} // namespace nuvrela
