#include "SignInGate.h"

#include "AuthNotifier.h"
#include "AuthProviders.h"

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
    return previous.status() != next.status() || userId(previous) != userId(next);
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

SignInGate *SignInGate::create(QQmlEngine *, QJSEngine *)
{
    SignInGate *gate = routerProvider();
    QQmlEngine::setObjectOwnership(gate, QQmlEngine::CppOwnership);
    return gate;
}

SignInGate *routerProvider()
{
    static QPointer<SignInGate> instance;
    if (!instance) {
        AuthNotifier *notifier = authNotifierProvider();
        instance = new SignInGate(notifier->state(), QCoreApplication::instance());
        instance->follow(notifier);
    }
    return instance;
}

} // namespace nuvrela
