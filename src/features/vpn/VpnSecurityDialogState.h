#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace nuvrela {

// Display state of the shield and VPN dialog: the simulated on/off switch,
// the chosen server location and the protection counters. Nothing here
// touches the network; each opening of the dialog starts it afresh.
class VpnSecurityDialogState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(QStringList servers READ servers CONSTANT)
    Q_PROPERTY(QString selectedServer READ selectedServer NOTIFY changed)
    Q_PROPERTY(int adsBlocked READ adsBlocked NOTIFY changed)
    Q_PROPERTY(int trackersStopped READ trackersStopped NOTIFY changed)
    Q_PROPERTY(QString latencyText READ latencyText NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)

public:
    explicit VpnSecurityDialogState(QObject *parent = nullptr);

    static constexpr int initialAdsBlocked = 1420;
    static constexpr int initialTrackersStopped = 890;

    // Takes the shell's state when the dialog opens; later calls are
    // ignored, since afterwards the dialog is the only place that changes it.
    Q_INVOKABLE void start(bool isConnected);
    // A new opening: the counters and the first server as at first, the
    // switch as the shell has it; later start() calls are ignored again.
    // Reports nothing through connectionChanged().
    Q_INVOKABLE void restart(bool isConnected);
    // The power orb: inverts the switch; switching on counts 14 more ads and
    // 8 more trackers. Reports the new state through connectionChanged().
    Q_INVOKABLE void toggle();
    // Picks a server location; an empty choice is ignored.
    Q_INVOKABLE void selectServer(const QString &server);

    bool connected() const { return m_connected; }
    QStringList servers() const { return m_servers; }
    QString selectedServer() const { return m_selectedServer; }
    int adsBlocked() const { return m_adsBlocked; }
    int trackersStopped() const { return m_trackersStopped; }
    QString latencyText() const;
    QString statusText() const;

Q_SIGNALS:
    void changed();
    // Told after every switch, with the new state.
    void connectionChanged(bool connected);

private:
    bool m_started = false;
    bool m_connected = false;
    QStringList m_servers;
    QString m_selectedServer;
    int m_adsBlocked = initialAdsBlocked;
    int m_trackersStopped = initialTrackersStopped;
};

} // namespace nuvrela
