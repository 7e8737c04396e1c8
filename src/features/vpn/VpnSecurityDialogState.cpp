/*
 * Keeps the dialog's switch, server choice and counters in memory, and derives the latency and
 * status texts from the switch. Changes to the state are announced through changed(), while
 * connectionChanged() comes from toggle() alone, so taking over the shell's state is not reported
 * back to it.
 */
#include "VpnSecurityDialogState.h"

namespace nuvrela {

// The first server is read from m_servers, which must stay declared before m_selectedServer
// because members are initialised in declaration order.
VpnSecurityDialogState::VpnSecurityDialogState(QObject *parent)
    : QObject(parent)
    , m_servers({QStringLiteral("Frankfurt, Germany (Fastest)"), QStringLiteral("US East (New York)"),
                 QStringLiteral("US West (Los Angeles)"), QStringLiteral("Tokyo, Japan"), QStringLiteral("Singapore"),
                 QStringLiteral("London, UK")})
    , m_selectedServer(m_servers.first())
{}

void VpnSecurityDialogState::start(bool isConnected)
{
    if (m_started)
        return;
    // Set before the comparison, so a call that changes nothing still makes later start() calls
    // ignored.
    m_started = true;
    if (m_connected == isConnected)
        return;
    m_connected = isConnected;
    Q_EMIT changed();
}

void VpnSecurityDialogState::restart(bool isConnected)
{
    m_started = true;
    // Stays silent when everything already has its opening value; otherwise a single changed()
    // follows once all the fields are set.
    if (m_connected == isConnected && m_adsBlocked == initialAdsBlocked &&
        m_trackersStopped == initialTrackersStopped && m_selectedServer == m_servers.first())
        return;
    m_connected = isConnected;
    m_adsBlocked = initialAdsBlocked;
    m_trackersStopped = initialTrackersStopped;
    m_selectedServer = m_servers.first();
    Q_EMIT changed();
}

void VpnSecurityDialogState::toggle()
{
    m_started = true;
    m_connected = !m_connected;
    // The first switch on takes the counters from 1420 and 890 to 1434 and 898. Switching off
    // leaves them there, and the next switch on adds to those.
    if (m_connected) {
        m_adsBlocked += 14;
        m_trackersStopped += 8;
    }
    Q_EMIT changed();
    Q_EMIT connectionChanged(m_connected);
}

void VpnSecurityDialogState::selectServer(const QString &server)
{
    if (server.isEmpty() || server == m_selectedServer)
        return;
    m_selectedServer = server;
    Q_EMIT changed();
}

QString VpnSecurityDialogState::latencyText() const
{
    return m_connected ? QStringLiteral("18 ms") : QStringLiteral("--");
}

QString VpnSecurityDialogState::statusText() const
{
    return m_connected ? QStringLiteral("VPN PROTECTED & ENCRYPTED") : QStringLiteral("VPN DISCONNECTED");
}

} // namespace nuvrela
