#pragma once

#include <QString>

namespace nuvrela {

// Who is signed in, as the sign-in gate sees it.
enum class AuthStatus {
    unauthenticated, // nobody is signed in
    authenticating,  // a sign-in or sign-up call is running
    authenticated,   // a user is signed in; the only status the gate lets through
    error,           // the last sign-in, sign-up or sign-out failed
};

// The enumerator's name, for QML and for test messages.
inline QString authStatusName(AuthStatus status)
{
    switch (status) {
    case AuthStatus::unauthenticated:
        return QStringLiteral("unauthenticated");
    case AuthStatus::authenticating:
        return QStringLiteral("authenticating");
    case AuthStatus::authenticated:
        return QStringLiteral("authenticated");
    case AuthStatus::error:
        return QStringLiteral("error");
    }
    return {};
}

} // namespace nuvrela
