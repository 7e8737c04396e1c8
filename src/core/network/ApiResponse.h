#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QVariant>

namespace nuvrela {

// One HTTP answer of the backend: status, headers and the decoded body (a
// QVariantMap or QVariantList for JSON, a QString for anything else).
class ApiResponse
{
public:
    int statusCode = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QVariant data;

    QByteArray header(const QByteArray &name) const
    {
        for (const auto &entry : headers) {
            if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
                return entry.second;
        }
        return {};
    }
};

} // namespace nuvrela
