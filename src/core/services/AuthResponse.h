#pragma once

#include "AuthError.h"
#include "AuthSession.h"
#include "AuthUser.h"

#include <QUrl>

#include <optional>

namespace nuvrela {

// The result of one call to the hosted authentication service: the session
// and user it produced, or the error it failed with.
class AuthResponse
{
public:
    std::optional<AuthSession> session;
    std::optional<AuthUser> user;
    std::optional<AuthError> error;
    QUrl url; // only for the OAuth sign-in address

    bool ok() const { return !error.has_value(); }

    static AuthResponse failure(const AuthError &e)
    {
        AuthResponse response;
        response.error = e;
        return response;
    }
};

} // namespace nuvrela
