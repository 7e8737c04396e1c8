#pragma once

#include "ApiError.h"
#include "ApiResponse.h"

#include <optional>

namespace nuvrela {

// The outcome of one backend request as the caller sees it: a response, or an error.
class ApiResult
{
public:
    std::optional<ApiResponse> response;
    std::optional<ApiError> error;

    bool ok() const { return response.has_value() && !error.has_value(); }
};

} // namespace nuvrela
