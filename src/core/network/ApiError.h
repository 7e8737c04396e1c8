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
        Connection,     // refused, reset, DNS, TLS and other transport failures
        BadResponse,    // the body could not be decoded or was too large
        Configuration,  // the base URL is not allowed
        Cancelled,
    };

    Kind kind = Kind::Connection;
    QString message;
    std::optional<ApiResponse> response;

    int statusCode() const { return response ? response->statusCode : 0; }
    QString toString() const;
};

} // namespace nuvrela
