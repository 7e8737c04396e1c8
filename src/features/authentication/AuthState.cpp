/*
 * Builds, copies and compares the sign-in values; equality covers all four fields, so two states
 * that differ just in their notice count as different.
 */
#include "AuthState.h"

namespace nuvrela {

AuthState::AuthState(AuthStatus status, std::optional<AuthUser> user, std::optional<QString> errorMessage,
                     std::optional<QString> notice)
    : m_status(status)
    , m_user(std::move(user))
    , m_errorMessage(std::move(errorMessage))
    , m_notice(std::move(notice))
{}

AuthState AuthState::copyWith(AuthStatus status, std::optional<QString> errorMessage) const
{
    // The test is on the optional, not on its text: a present but empty string replaces the old
    // message.
    return AuthState(status, m_user, errorMessage ? std::move(errorMessage) : m_errorMessage, m_notice);
}

bool AuthState::operator==(const AuthState &other) const
{
    return m_status == other.m_status && m_user == other.m_user && m_errorMessage == other.m_errorMessage &&
           m_notice == other.m_notice;
}

} // namespace nuvrela
