import QtQuick
import Nuvrela.Browser
import QtQuick.Controls
import Nuvrela.Theme
import Nuvrela.Tabs

// A plain toolbar: back, forward, reload/stop and an address field.
Rectangle {
    id: root

    required property BrowserShellController shell

    readonly property var activeTab: TabListNotifier.activeTab

    height: 44
    color: AppTheme.windowBackground

    Row {
        anchors.fill: parent
        anchors.leftMargin: 8
        spacing: 4

        ToolButton {
            objectName: "backButton"
            text: "\u2190"
            enabled: root.activeTab.canGoBack
            onClicked: root.shell.goBack()
        }
        ToolButton {
            objectName: "forwardButton"
            text: "\u2192"
            enabled: root.activeTab.canGoForward
            onClicked: root.shell.goForward()
        }
        ToolButton {
            objectName: "reloadButton"
            text: root.activeTab.isLoading ? "\u2715" : "\u21BB"
            onClicked: root.shell.reloadOrStop()
        }
        TextField {
            id: address
            objectName: "addressField"
            width: root.width - x - 64
            anchors.verticalCenter: parent.verticalCenter
            color: AppTheme.text
            selectByMouse: true
            text: root.activeTab.url === "about:blank" ? "" : root.activeTab.url
            onAccepted: {
                root.shell.navigateToUrl(text);
                focus = false;
            }
        }
        ToolButton {
            objectName: "bookmarkStar"
            text: root.shell.isBookmarked ? "\u2605" : "\u2606"
            palette.buttonText: root.shell.isBookmarked ? AppTheme.amber : AppTheme.mutedText
            onClicked: root.shell.toggleBookmark()
        }
    }
}
