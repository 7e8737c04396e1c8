#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QString>
#include <QUrlQuery>

namespace nuvrela::devserver {

// One parsed HTTP/1.1 request as the connection hands it to the routing layer.
class HttpRequest
{
public:
    enum class Problem { None, BodyTooLarge };

    QByteArray method;
    QByteArray target;
    QString path;
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names lower-cased
    QByteArray body;
    QHostAddress peer;
    // Set when the body was refused before it was read; the router still gets the
    // request so it can answer in the error format of the area the path belongs to.
    Problem problem = Problem::None;

    QByteArray header(const QByteArray &lowerCaseName) const { return headers.value(lowerCaseName); }
    QString queryValue(const QString &key) const;
    bool hasQueryValue(const QString &key) const { return query.hasQueryItem(key); }
};

} // namespace nuvrela::devserver
