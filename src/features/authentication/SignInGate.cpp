#include "SignInGate.h"

#include "AuthNotifier.h"
#include "QmlSingletons.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>

namespace nuvrela {

namespace {
QString userId(const AuthState &state)
{
    return state.user() ? state.user()->id() : QString();
}
} // namespace

SignInGate::SignInGate(const AuthState &initial, QObject *parent)
    : QObject(parent)
    , m_state(initial)
{}

QString SignInGate::gate(AuthStatus status)
{
    return status == AuthStatus::authenticated ? homeRoute : loginRoute;
}

bool SignInGate::needsRebuild(const AuthState &previous, const AuthState &next)
{
    const bool wasIn = previous.status() == AuthStatus::authenticated;
    const bool isIn = next.status() == AuthStatus::authenticated;
    if (wasIn != isIn)
        return true;
    if (isIn)
        return userId(previous) != userId(next);
    // Signed out all along (a sign-in or sign-up running or failing): the
    // screen shown keeps what was typed. Only a sign-up that now waits for
    // its address to be confirmed leads to a fresh login page, which says so.
    return next.status() == AuthStatus::unauthenticated && next.notice() &&
           previous.status() != AuthStatus::unauthenticated;
}

bool SignInGate::apply(const AuthState &state)
{
    const bool rebuild = needsRebuild(m_state, state);
    m_state = state;
    if (rebuild) {
        ++m_generation;
        Q_EMIT rebuilt();
    }
    return rebuild;
}

void SignInGate::follow(AuthNotifier *notifier)
{
    connect(notifier, &AuthNotifier::stateChanged, this, [this](const AuthState &state) { apply(state); });
}

SignInGate *SignInGate::create(QQmlEngine *engine, QJSEngine *)
{
    return QmlSingletons::take<SignInGate>(engine);
}

} // namespace nuvrela
