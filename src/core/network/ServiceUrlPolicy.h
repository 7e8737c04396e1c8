#pragma once

#include <QString>
#include <QUrl>

namespace nuvrela {

// Decides which service addresses the browser may send credentials to:
// HTTPS anywhere, plain HTTP only to this machine's loopback interface.
class ServiceUrlPolicy
{
public:
    static bool isLoopbackHost(const QString &host);
    static bool isAllowed(const QUrl &url);
    // A user-facing reason why `url` is refused; empty when it is allowed.
    static QString refusalReason(const QUrl &url);
};

} // namespace nuvrela
