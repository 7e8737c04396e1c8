/*
 * Links the login form and the Google window to the sign-in notifier. Password sign-ins go out
 * through submit and their outcome comes back through onStateChanged as a message, while the
 * Google address arrives in the continuation of its own request.
 */
#include "LoginScreenState.h"

#include "AuthNotifier.h"
#include "MessageBar.h"
#include "ProcessClock.h"
#include "QmlSingletons.h"

namespace nuvrela {

LoginScreenState::LoginScreenState(QObject *parent)
    : QObject(parent)
{}

LoginScreenState::LoginScreenState(AuthNotifier *auth, MessageBar *messages, QObject *parent)
    : QObject(parent)
{
    follow(auth, messages);
}

void LoginScreenState::classBegin()
{
    // Skipped when the other constructor has already connected; a second connection would show
    // each message twice.
    if (!m_auth)
        follow(QmlSingletons::of<AuthNotifier>(this), QmlSingletons::of<MessageBar>(this));
}

void LoginScreenState::follow(AuthNotifier *auth, MessageBar *messages)
{
    m_auth = auth;
    m_messages = messages;
    if (m_auth)
        connect(m_auth, &AuthNotifier::stateChanged, this, &LoginScreenState::onStateChanged);
}

void LoginScreenState::submit(const QString &email, const QString &password)
{
    if (!m_auth)
        return;
    m_auth->login(email.trimmed(), password);
}

void LoginScreenState::startGoogleLogin()
{
    ProcessClock::trace("google-click");
    if (!m_auth)
        return;
    m_auth->getGoogleAuthUrl().then(this, [this](const AuthResponse &response) {
        if (!response.ok()) {
            if (MessageBar *bar = m_messages)
                bar->showOn(failureColor, tr("Failed to initialize Google Sign-In: ") + response.error->plainMessage());
            return;
        }
        // Both fields change before the single signal, so bindings see the window open together
        // with its new address.
        m_googleAuthUrl = response.url;
        m_showGoogleModal = true;
        Q_EMIT changed();
    });
}

void LoginScreenState::closeGoogleModal()
{
    // A repeated dismissal finds the flag down and sends no signal.
    if (!m_showGoogleModal)
        return;
    m_showGoogleModal = false;
    Q_EMIT changed();
}

void LoginScreenState::googleSucceeded()
{
    // The window closes even when the notifier is gone.
    closeGoogleModal();
    if (!m_auth)
        return;
    m_auth->setAuthenticatedSuccess();
}

void LoginScreenState::onStateChanged(const AuthState &state)
{
    MessageBar *bar = m_messages;
    if (!bar)
        return;
    if (state.status() == AuthStatus::error && state.errorMessage())
        bar->showOn(failureColor, *state.errorMessage());
    else if (state.status() == AuthStatus::unauthenticated && state.notice())
        bar->show(*state.notice(), 8000);
}

} // namespace nuvrela
