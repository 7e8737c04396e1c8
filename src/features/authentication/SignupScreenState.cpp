/*
 * Passes the sign-up form to the notifier and turns the states it publishes into message bars. The
 * answer to submit comes back through onStateChanged, so follow must have connected the notifier
 * first.
 */
#include "SignupScreenState.h"

#include "AuthNotifier.h"
#include "LoginScreenState.h"
#include "MessageBar.h"
#include "QmlSingletons.h"

namespace nuvrela {

SignupScreenState::SignupScreenState(QObject *parent)
    : QObject(parent)
{}

SignupScreenState::SignupScreenState(AuthNotifier *auth, MessageBar *messages, QObject *parent)
    : QObject(parent)
{
    follow(auth, messages);
}

void SignupScreenState::classBegin()
{
    if (!m_auth)
        follow(QmlSingletons::of<AuthNotifier>(this), QmlSingletons::of<MessageBar>(this));
}

void SignupScreenState::follow(AuthNotifier *auth, MessageBar *messages)
{
    m_auth = auth;
    m_messages = messages;
    if (m_auth)
        connect(m_auth, &AuthNotifier::stateChanged, this, &SignupScreenState::onStateChanged);
}

QString SignupScreenState::welcomeText()
{
    return tr("Account registered successfully! Welcome to Nuvrela.");
}

void SignupScreenState::submit(const QString &displayName, const QString &email, const QString &password)
{
    if (!m_auth)
        return;
    // The notifier takes the name last, while the form passes it first; all three are strings, so
    // a swapped order would still compile.
    m_auth->signup(email.trimmed(), password, displayName.trimmed());
}

void SignupScreenState::onStateChanged(const AuthState &state)
{
    MessageBar *bar = m_messages;
    if (!bar)
        return;
    // A sign-up that ends unauthenticated with a notice shows nothing here; LoginScreenState
    // displays notices.
    if (state.status() == AuthStatus::error && state.errorMessage())
        bar->showOn(LoginScreenState::failureColor, *state.errorMessage());
    else if (state.status() == AuthStatus::authenticated)
        bar->showOn(welcomeColor, welcomeText(), 4000);
}

} // namespace nuvrela
