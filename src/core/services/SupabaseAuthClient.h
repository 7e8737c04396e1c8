#pragma once

#include "AuthResponse.h"
#include "AuthSessionSource.h"
#include "AuthStateChange.h"
#include "SupabaseSettings.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFuture>
#include <QJsonObject>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QTimer;

namespace nuvrela {

class NuvrelaLocalStorage;

// Client of the hosted authentication service (Supabase Auth): holds the
// signed-in session, persists it through the session store, renews it before
// it expires and announces every change.
//
// Start-up (once, awaited, before the local database opens):
//
//     SupabaseSettings settings;
//     settings.url = config->supabaseUrl();
//     settings.anonKey = config->supabaseAnonKey();
//     auto *storage = new NuvrelaLocalStorage(app);
//     co_await / .then(...) client->initialize(settings, storage);   // the one AppServices owns
//
// `initialize` finishes once the stored session has been read and restored
// (or found absent); it does not wait for the network. A stored session whose
// access token has already expired is renewed in the background, and its
// initial-session event follows that renewal.
//
// Every operation returns a future that always finishes with an AuthResponse;
// failures are carried in `AuthResponse::error`, never thrown. Everything runs
// on the owning (UI) thread.
class SupabaseAuthClient : public QObject, public AuthSessionSource
{
    Q_OBJECT

public:
    static constexpr qint64 kMaxResponseBytes = 1024 * 1024;
    static constexpr int kRetryWindowMs = 30000;
    // The longest the service may stay silent, connecting included, before a call fails.
    static constexpr int kIdleTimeoutMs = 30000;

    explicit SupabaseAuthClient(QObject *parent = nullptr);
    ~SupabaseAuthClient() override;

    QFuture<void> initialize(const SupabaseSettings &settings, NuvrelaLocalStorage *storage);
    bool isInitialized() const { return m_initialized; }
    const SupabaseSettings &settings() const { return m_settings; }

    // Change events. `onAuthStateChange` hands the latest event to the new
    // subscriber at once, then every later one; the connection ends with `receiver`.
    std::optional<AuthStateChange> latestChange() const { return m_latest; }
    QMetaObject::Connection onAuthStateChange(QObject *receiver, std::function<void(const AuthStateChange &)> callback);

    QFuture<AuthResponse> signInWithPassword(const QString &email, const QString &password);
    QFuture<AuthResponse> signUp(const QString &email, const QString &password, const QJsonObject &data = {});
    // Drops the local session and announces the sign-out first, then revokes
    // the session at the service; a failure of that call is returned but the
    // user stays signed out.
    QFuture<AuthResponse> signOut();
    // The address that starts an OAuth sign-in with `provider`. Under PKCE a
    // new verifier is kept until a code exchange succeeds. The result's `url`.
    QFuture<AuthResponse> getOAuthSignInUrl(const QString &provider, const QUrl &redirectTo,
                                            const QString &scopes = {});
    // Renews the current session with its refresh token. Concurrent callers
    // share one request.
    QFuture<AuthResponse> refreshSession();
    // Establishes a session from a refresh token alone (a redirect that
    // carried tokens).
    QFuture<AuthResponse> setSession(const QString &refreshToken);
    // Exchanges an authorisation code for a session with the kept verifier.
    // A failed exchange keeps the verifier, so the right code still works later.
    QFuture<AuthResponse> exchangeCodeForSession(const QString &authCode);

    // Only tests shorten this.
    void setIdleTimeout(int milliseconds) { m_idleTimeoutMs = milliseconds; }

    std::optional<AuthSession> currentSession() const { return m_session; }
    std::optional<AuthUser> currentUser() const;
    bool hasCodeVerifier() const { return m_codeVerifier.has_value(); }

    // AuthSessionSource
    std::optional<QString> currentAccessToken() const override;
    QFuture<std::optional<QString>> refreshAccessToken() override;

Q_SIGNALS:
    void authStateChanged(const nuvrela::AuthStateChange &change);

private:
    struct HttpOutcome
    {
        int status = 0;
        QByteArray body;
        bool newErrorFormat = false;
        std::optional<AuthError> transportError;
    };
    using HttpDone = std::function<void(const HttpOutcome &)>;
    using ResponseDone = std::function<void(const AuthResponse &)>;

    void sendRequest(const QByteArray &method, const QString &path, const QString &query,
                     const std::optional<QJsonObject> &body, const QString &bearer, HttpDone done);
    static AuthError errorFrom(const HttpOutcome &outcome);
    static AuthResponse sessionResponse(const HttpOutcome &outcome);

    void finishInitialize(std::optional<AuthSession> restored);
    void recoverExpiredSession();
    void refreshGrant(const QString &refreshToken, std::shared_ptr<QElapsedTimer> started, int attempt,
                      ResponseDone done);
    void applyRefreshFailure(const AuthError &error, const QString &usedToken);
    void saveSession(const AuthSession &session, AuthStateChange::Event event, std::function<void()> then);
    void removeSession(std::function<void()> then);
    void emitChange(AuthStateChange::Event event, const std::optional<AuthSession> &session);
    void onRefreshTick();

    SupabaseSettings m_settings;
    QString m_configurationError;
    NuvrelaLocalStorage *m_storage = nullptr;
    QNetworkAccessManager *m_network;
    int m_idleTimeoutMs = kIdleTimeoutMs;
    QTimer *m_refreshTimer;
    bool m_initialized = false;
    bool m_initialEventPending = false;
    std::optional<AuthSession> m_session;
    std::optional<QString> m_codeVerifier;
    std::optional<AuthStateChange> m_latest;
    std::shared_ptr<QPromise<AuthResponse>> m_refreshInFlight;
};

} // namespace nuvrela
