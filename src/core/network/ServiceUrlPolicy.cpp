/*
 * Judges a service address by its scheme and host alone, without network access; refusalReason()
 * holds the rule, and isAllowed() only tests whether its answer is empty.
 */
#include "ServiceUrlPolicy.h"

#include <QHostAddress>

namespace nuvrela {

bool ServiceUrlPolicy::isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool ServiceUrlPolicy::isAllowed(const QUrl &url)
{
    return refusalReason(url).isEmpty();
}

QString ServiceUrlPolicy::refusalReason(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("The service address is not a valid URL.");
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return {};
    if (scheme == QLatin1String("http") && isLoopbackHost(url.host()))
        return {};
    if (scheme == QLatin1String("http"))
        return QStringLiteral("The service address must use HTTPS; plain HTTP is only allowed to this computer.");
    return QStringLiteral("The service address must be an HTTPS URL.");
}

} // namespace nuvrela
