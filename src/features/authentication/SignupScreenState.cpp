#include "SignupScreenState.h"

#include "AuthNotifier.h"
#include "AuthProviders.h"
#include "LoginScreenState.h"
#include "MessageBar.h"

namespace nuvrela {

SignupScreenState::SignupScreenState(QObject *parent)
    : QObject(parent)
{
    connect(authNotifierProvider(), &AuthNotifier::stateChanged, this, &SignupScreenState::onStateChanged);
}

QString SignupScreenState::welcomeText()
{
    return tr("Account registered successfully! Welcome to Nuvrela.");
}

void SignupScreenState::submit(const QString &displayName, const QString &email, const QString &password)
{
    authNotifierProvider()->signup(email.trimmed(), password, displayName.trimmed());
}

void SignupScreenState::onStateChanged(const AuthState &state)
{
    MessageBar *bar = MessageBar::instance();
    if (!bar)
        return;
    if (state.status() == AuthStatus::error && state.errorMessage())
        bar->showOn(LoginScreenState::failureColor, *state.errorMessage());
    else if (state.status() == AuthStatus::authenticated)
        bar->showOn(welcomeColor, welcomeText(), 4000);
}

} // namespace nuvrela
