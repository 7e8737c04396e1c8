pragma ComponentBehavior: Bound
import QtQuick
import Nuvrela.Browser
import Nuvrela.Theme
import Nuvrela.Tabs
import Nuvrela.Platform

// The main screen: tab strip and window buttons, toolbar, bookmarks bar and
// the content area with one page per tab.
Rectangle {
    id: root

    readonly property alias shell: controller

    color: AppTheme.windowBackground

    BrowserShellController {
        id: controller
        objectName: "shellController"
    }

    Column {
        id: chrome
        anchors.left: parent.left
        anchors.right: parent.right

        Row {
            id: titleRow
            width: parent.width
            height: 40

            TabStripStandIn {
                width: titleRow.width - windowButtons.width
                height: titleRow.height
                onShowTabSwitcher: controller.showTabSwitcher = true
            }

            WindowButtons {
                id: windowButtons
                height: titleRow.height
            }
        }

        ToolbarStandIn {
            width: parent.width
            shell: controller
        }

        // The bookmarks bar's place.
        Item {
            width: parent.width
            height: 0
        }
    }

    Item {
        id: content
        objectName: "contentArea"
        anchors.top: chrome.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true

        Item {
            id: pages
            objectName: "tabPages"
            anchors.fill: parent

            Repeater {
                model: TabListNotifier
                delegate: TabPage {
                    width: pages.width
                    height: pages.height
                    shell: controller
                }
            }
        }
    }
}
