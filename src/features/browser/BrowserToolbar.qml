import QtQuick
import QtQuick.Layouts
import Nuvrela.Browser
import Nuvrela.Theme

// The row under the tab strip: navigation, the address bar, the AI pill,
// shield, panel buttons and the main menu. Draws what the shell hands it and
// reports clicks upwards.
Rectangle {
    id: root

    required property bool canGoBack
    required property bool canGoForward
    required property bool isLoading
    required property string currentUrl
    required property bool isBookmarked
    required property bool isVpnActive
    required property bool isAiOpen
    // The active page finished loading over https without a certificate error.
    property bool isSecure: false
    // The active page tried to open pop-ups without a click.
    property bool popupsBlocked: false
    // Downloads waiting, running or paused, and their share received (-1
    // when not known).
    property int downloadsActive: 0
    property real downloadsProgress: 0
    property string blockedPopupUrl: ""
    property string blockedPopupSite: ""

    readonly property alias omnibox: omnibox
    readonly property alias menu: menu

    // One download has completed.
    function pulseDownloads() {
        downloadsButton.pulse();
    }

    signal back()
    signal forward()
    signal reloadOrStop()
    signal navigate(string text)
    signal toggleBookmark()
    signal toggleAi()
    signal openVpn()
    signal toggleBookmarks()
    signal toggleHistory()
    signal toggleDownloads()
    signal openSettings()
    signal printPage()
    signal newTab()
    signal restoreSession()
    signal logout()
    signal openBlockedPopup()
    signal allowPopups()

    implicitHeight: 50
    color: AppTheme.raisedSurface

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 0.8
        color: "#1AFFFFFF"
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 2

        ToolbarIconButton {
            objectName: "backButton"
            iconName: "arrow_back_ios_new"
            iconSize: 16
            iconColor: enabled ? AppTheme.text : AppTheme.dimText
            enabled: root.canGoBack
            tooltip: qsTr("Back")
            onClicked: root.back()
        }

        ToolbarIconButton {
            objectName: "forwardButton"
            iconName: "arrow_forward_ios"
            iconSize: 16
            iconColor: enabled ? AppTheme.text : AppTheme.dimText
            enabled: root.canGoForward
            tooltip: qsTr("Forward")
            onClicked: root.forward()
        }

        ToolbarIconButton {
            objectName: "reloadButton"
            iconName: root.isLoading ? "close" : "refresh"
            iconSize: 18
            iconColor: AppTheme.text
            tooltip: root.isLoading ? qsTr("Stop") : qsTr("Reload")
            onClicked: root.reloadOrStop()
        }

        AddressBarOmnibox {
            id: omnibox
            objectName: "addressBar"
            Layout.fillWidth: true
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Layout.preferredHeight: 36
            currentUrl: root.currentUrl
            isSecure: root.isSecure
            popupsBlocked: root.popupsBlocked
            blockedPopupUrl: root.blockedPopupUrl
            blockedPopupSite: root.blockedPopupSite
            onOpenBlockedPopup: root.openBlockedPopup()
            onAllowPopups: root.allowPopups()
            isBookmarked: root.isBookmarked
            onNavigate: text => root.navigate(text)
            onToggleBookmark: root.toggleBookmark()
        }

        AiPillButton {
            objectName: "aiButton"
            Layout.rightMargin: 6
            isAiOpen: root.isAiOpen
            onClicked: root.toggleAi()
        }

        ToolbarIconButton {
            objectName: "shieldButton"
            iconName: "shield"
            iconColor: root.isVpnActive ? AppTheme.green : AppTheme.dimText
            tooltip: root.isVpnActive ? qsTr("Shield & VPN Active") : qsTr("VPN Disconnected")
            onClicked: root.openVpn()
        }

        ToolbarIconButton {
            objectName: "bookmarksButton"
            iconName: "bookmark_border"
            tooltip: qsTr("Bookmarks")
            onClicked: root.toggleBookmarks()
        }

        ToolbarIconButton {
            objectName: "historyButton"
            iconName: "history"
            tooltip: qsTr("History")
            onClicked: root.toggleHistory()
        }

        DownloadsButton {
            id: downloadsButton
            activeCount: root.downloadsActive
            progress: root.downloadsProgress
            onClicked: root.toggleDownloads()
        }

        BraveMenuDropdown {
            id: menu
            onNewTab: root.newTab()
            onRestoreSession: root.restoreSession()
            onToggleAi: root.toggleAi()
            onOpenVpn: root.openVpn()
            onToggleBookmarks: root.toggleBookmarks()
            onToggleHistory: root.toggleHistory()
            onToggleDownloads: root.toggleDownloads()
            onOpenSettings: root.openSettings()
            onClearData: root.openSettings()
            onPrintPage: root.printPage()
            onLogout: root.logout()
        }
    }
}
