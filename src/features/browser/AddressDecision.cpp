#include "AddressDecision.h"

#include "TabItem.h"

#include <QHostAddress>
#include <QList>
#include <QRegularExpression>

namespace nuvrela {

namespace {
// A port of one to five digits that fits in 16 bits.
bool isPort(QStringView digits)
{
    bool ok = false;
    const uint value = digits.toUInt(&ok);
    return ok && digits.size() <= 5 && value <= 65535;
}

bool isIpv4(QStringView host)
{
    const QList<QStringView> parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (QStringView part : parts) {
        bool ok = false;
        // A leading zero reads as octal to the engine: not the address shown.
        if (part.isEmpty() || part.size() > 3 || part.toUInt(&ok) > 255 || !ok ||
            (part.size() > 1 && part.front() == QLatin1Char('0')))
            return false;
    }
    return true;
}

// Loopback, the private ranges and link-local addresses: where local
// development servers and home devices listen, which speak plain http.
bool isLocalNetwork(const QHostAddress &address)
{
    if (address.isLoopback() || address.isLinkLocal())
        return true;
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        static const QList<QPair<QHostAddress, int>> privateRanges{
            QHostAddress::parseSubnet(QStringLiteral("10.0.0.0/8")),
            QHostAddress::parseSubnet(QStringLiteral("172.16.0.0/12")),
            QHostAddress::parseSubnet(QStringLiteral("192.168.0.0/16")),
        };
        for (const auto &range : privateRanges) {
            if (address.isInSubnet(range))
                return true;
        }
        return false;
    }
    return address.isUniqueLocalUnicast();
}

enum class HostKind { NotAHost, Local, Public };

// "localhost", an IPv4 address or a bracketed IPv6 address, with an
// optional port and an optional path, query or fragment. Local ones are
// reached over plain http; a public address literal is just another host.
HostKind hostKind(const QString &text)
{
    static const QRegularExpression shape(
        QStringLiteral("^(\\[[0-9A-Fa-f:.]+\\]|[^/?#:\\[\\]]+)(?::([0-9]+))?(?:[/?#][^\\s]*)?$"));
    if (text.contains(QLatin1Char(' ')))
        return HostKind::NotAHost;
    const QRegularExpressionMatch match = shape.match(text);
    if (!match.hasMatch())
        return HostKind::NotAHost;
    const QString port = match.captured(2);
    if (match.hasCaptured(2) && !isPort(port))
        return HostKind::NotAHost;
    const QString host = match.captured(1);
    QHostAddress address;
    if (host.startsWith(QLatin1Char('['))) {
        address = QHostAddress(host.mid(1, host.size() - 2));
        if (address.protocol() != QAbstractSocket::IPv6Protocol)
            return HostKind::NotAHost;
    } else if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return HostKind::Local;
    } else if (isIpv4(host)) {
        address = QHostAddress(host);
    } else {
        return HostKind::NotAHost;
    }
    return isLocalNetwork(address) ? HostKind::Local : HostKind::Public;
}
} // namespace

std::optional<QString> AddressDecision::targetFor(const QString &text, const QString &searchHost)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Local addresses first: as search terms or over https they would never
    // reach the server the user meant.
    if (trimmed.startsWith(QLatin1String("file:")))
        return trimmed;
    switch (hostKind(trimmed)) {
    case HostKind::Local:
        return QStringLiteral("http://") + trimmed;
    case HostKind::Public:
        // Also a bracketed IPv6 address, which has no dot to be taken for one.
        return QStringLiteral("https://") + trimmed;
    case HostKind::NotAHost:
        break;
    }
    if (trimmed.startsWith(QLatin1String("http://")) || trimmed.startsWith(QLatin1String("https://")) ||
        trimmed == TabItem::blankUrl)
        return trimmed;
    if (!trimmed.contains(QLatin1Char('.')) || trimmed.contains(QLatin1Char(' '))) {
        // Leaves only letters, digits and - _ . ! ~ * ' ( ) unescaped, like
        // encodeURIComponent.
        const QByteArray encoded = QUrl::toPercentEncoding(trimmed, QByteArrayLiteral("!*'()"));
        return QStringLiteral("https://") + searchHost + QStringLiteral("/search?q=") + QString::fromLatin1(encoded);
    }
    return QStringLiteral("https://") + trimmed;
}

std::optional<QUrl> AddressDecision::loadableUrl(const QString &target)
{
    if (target == TabItem::blankUrl)
        return QUrl(target);
    const QUrl url(target, QUrl::TolerantMode);
    const QString scheme = url.scheme().toLower();
    // An invalid address, or a web address without a host, leaves the engine
    // with nothing to load and the user with a blank page.
    if (!url.isValid() || url.isRelative() ||
        ((scheme == QLatin1String("http") || scheme == QLatin1String("https")) && url.host().isEmpty()))
        return std::nullopt;
    return url;
}

} // namespace nuvrela
