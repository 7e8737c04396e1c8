#pragma once

#include "ApiResponse.h"

#include <QString>

#include <optional>

namespace nuvrela {

// Why a backend request failed; carries the response when the server answered.
class ApiError
{
public:
    enum class Kind {
        BadStatus,      // the server answered outside 200-299
        ConnectTimeout, // no connection within the connect time-out
        IdleTimeout,    // connected, but the server sent nothing for the idle time-out
        Deadline,       // the whole answer took longer than the request may take
        Connection,     // refused, reset, DNS, TLS and other transport failures
        BadResponse,    // the body could not be decoded or was too large
        Configuration,  // the base URL is not allowed
        Cancelled,
    };

    Kind kind = Kind::Connection;
    QString message;
    std::optional<ApiResponse> response;
    // Whether a session was still held when the request was given up: a 401
    // then means the server refused it, not that the user is signed out.
    bool sessionHeld = false;

    int statusCode() const { return response ? response->statusCode : 0; }
    QString toString() const;
};

} // namespace nuvrela
