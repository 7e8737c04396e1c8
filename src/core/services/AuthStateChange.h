#pragma once

#include "AuthSession.h"

#include <optional>

namespace nuvrela {

// One change event of the hosted authentication client: what happened and the
// session after it (none when signed out).
class AuthStateChange
{
public:
    enum class Event { InitialSession, SignedIn, SignedOut, TokenRefreshed, UserUpdated, PasswordRecovery };

    Event event = Event::InitialSession;
    std::optional<AuthSession> session;
};

} // namespace nuvrela
