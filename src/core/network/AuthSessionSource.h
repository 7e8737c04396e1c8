#pragma once

#include <QFuture>
#include <QString>

#include <optional>

namespace nuvrela {

// What the backend client needs from whoever holds the signed-in session: the
// current access token and a way to renew it. Keeps the network layer free of
// the authentication client's own types.
class AuthSessionSource
{
public:
    virtual ~AuthSessionSource() = default;

    // The access token of the current session, or nothing when nobody is signed in.
    virtual std::optional<QString> currentAccessToken() const = 0;

    // Renews the session with the stored refresh token. Resolves to the new
    // access token, or to nothing when there is no session or the renewal failed.
    virtual QFuture<std::optional<QString>> refreshAccessToken() = 0;
};

} // namespace nuvrela
