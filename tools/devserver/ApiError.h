#pragma once

#include <QJsonObject>
#include <QString>

#include "HttpResponse.h"

namespace nuvrela::devserver {

// An error of the hosted auth API, rendered in the body shape the client asked for.
class ApiError
{
public:
    ApiError() = default;
    ApiError(int status, QString code, QString message);

    int status = 0;
    QString code;
    QString message;
    QJsonObject extra; // merged into the body, e.g. "weak_password"

    bool isSet() const { return status != 0; }
    ApiError &with(const QString &key, const QJsonValue &value);

    // newFormat: the request carried an API version of 2024-01-01 or later.
    HttpResponse toResponse(bool newFormat) const;
};

} // namespace nuvrela::devserver
