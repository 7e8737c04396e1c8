import QtQuick
import Nuvrela.Home

// The statistics, news and VPN cards side by side, of equal width and
// aligned at their tops.
Item {
    id: root

    required property DashboardState dashboardState
    readonly property real cardWidth: (width - 2 * 14) / 3

    signal openVpn()

    objectName: "dashboardBottomRow"
    implicitWidth: 960
    implicitHeight: Math.max(stats.height, news.height, vpn.height)

    StatsCard {
        id: stats
        width: root.cardWidth
    }
    NewsCard {
        id: news
        x: root.cardWidth + 14
        width: root.cardWidth
        newsEnabled: root.dashboardState.newsEnabled
        statusText: root.dashboardState.newsStatusText
        buttonText: root.dashboardState.newsButtonText
        onToggle: root.dashboardState.toggleNews()
    }
    VpnCard {
        id: vpn
        x: 2 * (root.cardWidth + 14)
        width: root.cardWidth
        onOpenVpn: root.openVpn()
    }
}
