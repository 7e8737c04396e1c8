#pragma once

#include "AuthStatus.h"
#include "AuthUser.h"

#include <QString>

#include <optional>

namespace nuvrela {

// The program's immutable view of who is signed in: status, user and the
// text of the last failure. Changed only by building a new value.
class AuthState
{
public:
    explicit AuthState(AuthStatus status = AuthStatus::unauthenticated, std::optional<AuthUser> user = std::nullopt,
                       std::optional<QString> errorMessage = std::nullopt,
                       std::optional<QString> notice = std::nullopt);

    // A copy with `status`; the user, the notice and (unless a new one is
    // given) the old error message stay. A message is cleared only by
    // building a fresh state.
    AuthState copyWith(AuthStatus status, std::optional<QString> errorMessage = std::nullopt) const;

    AuthStatus status() const { return m_status; }
    const std::optional<AuthUser> &user() const { return m_user; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    // Something the login screen should tell the user that is not a failure,
    // such as a sign-up that waits for an e-mail confirmation.
    const std::optional<QString> &notice() const { return m_notice; }

    bool operator==(const AuthState &other) const;
    bool operator!=(const AuthState &other) const { return !(*this == other); }

private:
    AuthStatus m_status;
    std::optional<AuthUser> m_user;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_notice;
};

} // namespace nuvrela
