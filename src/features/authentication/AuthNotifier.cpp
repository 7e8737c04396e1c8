/*
 * Drives the sign-in state from two sides: the client's change events, which report a session or
 * its absence, and the answers to the calls made here. A login or signup first sets
 * authenticating, then runAuthCall settles errors and sign-ups that got no session, while a
 * success with a session is left to the change event. Each change goes through setState.
 */
#include "AuthNotifier.h"

#include "AuthRepository.h"
#include "QmlSingletons.h"
#include "SupabaseAuthClient.h"

#include <QPromise>
#include <QQmlEngine>

#include <memory>

namespace nuvrela {

AuthNotifier::AuthNotifier(AuthRepository *repository, SupabaseAuthClient *client, QObject *parent)
    : QObject(parent)
    , m_repository(repository)
    , m_client(client)
{
    // The kind of event does not matter: a session means signed in.
    m_client->onAuthStateChange(this, [this](const AuthStateChange &change) {
        // A fresh AuthState is built instead of a copy, so an earlier error or notice does not
        // carry over.
        if (change.session)
            setState(AuthState(AuthStatus::authenticated, change.session->user()));
        else
            setState(AuthState(AuthStatus::unauthenticated));
    });
}

void AuthNotifier::setState(const AuthState &state)
{
    // Stored before the signal, so that a slot reading state() or a property sees the new value.
    m_state = state;
    Q_EMIT stateChanged(m_state);
}

QString AuthNotifier::confirmEmailNotice()
{
    return tr("Check your e-mail to confirm your account, then sign in.");
}

QFuture<void> AuthNotifier::runAuthCall(QFuture<AuthResponse> call)
{
    // Shared because the continuation outlives this function and QPromise cannot be copied. The
    // state is set before finish(), so whoever waits on the future finds the outcome in state().
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    call.then(this, [this, promise](const AuthResponse &response) {
        if (!response.ok()) {
            setState(m_state.copyWith(AuthStatus::error, response.error->plainMessage()));
        } else if (!response.session && m_state.status() == AuthStatus::authenticating) {
            // Accepted but not signed in (the address must be confirmed
            // first): no change event will follow, so settle here.
            setState(AuthState(AuthStatus::unauthenticated, std::nullopt, std::nullopt, confirmEmailNotice()));
        }
        // A success with a session was announced by the client's change event.
        promise->finish();
    });
    return promise->future();
}

QFuture<void> AuthNotifier::login(const QString &email, const QString &password)
{
    setState(m_state.copyWith(AuthStatus::authenticating));
    return runAuthCall(m_repository->signIn(email, password));
}

QFuture<void> AuthNotifier::signup(const QString &email, const QString &password, const QString &displayName)
{
    // Has to precede the call: runAuthCall shows the confirmation notice only while the status is
    // still authenticating, which also keeps a late answer from overwriting a newer state.
    setState(m_state.copyWith(AuthStatus::authenticating));
    return runAuthCall(m_repository->signUp(email, password, displayName));
}

QFuture<void> AuthNotifier::logout()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    m_repository->signOut().then(this, [this, promise](const AuthResponse &response) {
        // On success the signed-out state is set here, without waiting for a change event.
        if (response.ok())
            setState(AuthState(AuthStatus::unauthenticated));
        else
            setState(m_state.copyWith(AuthStatus::error, response.error->plainMessage()));
        promise->finish();
    });
    return promise->future();
}

void AuthNotifier::setAuthenticatedSuccess()
{
    setState(AuthState(AuthStatus::authenticated, m_client->currentUser()));
}

QFuture<AuthResponse> AuthNotifier::getGoogleAuthUrl()
{
    return m_repository->getGoogleOAuthUrl();
}

AuthNotifier *AuthNotifier::create(QQmlEngine *engine, QJSEngine *)
{
    return QmlSingletons::take<AuthNotifier>(engine);
}

} // namespace nuvrela
