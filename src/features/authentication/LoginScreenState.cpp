#include "LoginScreenState.h"

#include "AuthNotifier.h"
#include "AuthProviders.h"
#include "MessageBar.h"
#include "ProcessClock.h"

namespace nuvrela {

LoginScreenState::LoginScreenState(QObject *parent)
    : QObject(parent)
{
    connect(authNotifierProvider(), &AuthNotifier::stateChanged, this, &LoginScreenState::onStateChanged);
}

void LoginScreenState::submit(const QString &email, const QString &password)
{
    authNotifierProvider()->login(email.trimmed(), password);
}

void LoginScreenState::startGoogleLogin()
{
    ProcessClock::trace("google-click");
    authNotifierProvider()->getGoogleAuthUrl().then(this, [this](const AuthResponse &response) {
        if (!response.ok()) {
            if (MessageBar *bar = MessageBar::instance())
                bar->showOn(failureColor, tr("Failed to initialize Google Sign-In: ") + response.error->plainMessage());
            return;
        }
        m_googleAuthUrl = response.url;
        m_showGoogleModal = true;
        Q_EMIT changed();
    });
}

void LoginScreenState::closeGoogleModal()
{
    if (!m_showGoogleModal)
        return;
    m_showGoogleModal = false;
    Q_EMIT changed();
}

void LoginScreenState::googleSucceeded()
{
    closeGoogleModal();
    authNotifierProvider()->setAuthenticatedSuccess();
}

void LoginScreenState::onStateChanged(const AuthState &state)
{
    MessageBar *bar = MessageBar::instance();
    if (!bar)
        return;
    if (state.status() == AuthStatus::error && state.errorMessage())
        bar->showOn(failureColor, *state.errorMessage());
    else if (state.status() == AuthStatus::unauthenticated && state.notice())
        bar->show(*state.notice(), 8000);
}

} // namespace nuvrela
