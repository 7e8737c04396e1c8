pragma ComponentBehavior: Bound
import QtQuick
import Nuvrela.Theme
import Nuvrela.Tabs
import Nuvrela.Platform

// A plain tab strip: one button per tab, a new-tab button and the tab count.
// Pressing on the strip drags the window; a double click maximises.
Rectangle {
    id: root

    signal showTabSwitcher()

    color: AppTheme.titleBarBackground

    MouseArea {
        anchors.fill: parent
        onPressed: WindowController.startDragging()
        onDoubleClicked: WindowController.toggleMaximize()
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 8
        spacing: 4

        Repeater {
            model: TabListNotifier
            delegate: Rectangle {
                id: tile

                required property string tabId
                required property string title
                required property bool isActive

                objectName: "tabTile:" + tabId
                width: 160
                height: root.height - 8
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                radius: 6
                color: isActive ? "#1AFFFFFF" : "transparent"

                Text {
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 24
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    text: tile.title === "" ? "New Tab" : tile.title
                    color: AppTheme.text
                    font.pixelSize: 12
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: TabListNotifier.selectTab(tile.tabId)
                }
                Text {
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: "\u2715"
                    color: AppTheme.mutedText
                    font.pixelSize: 11
                    MouseArea {
                        anchors.fill: parent
                        anchors.margins: -4
                        onClicked: TabListNotifier.closeTab(tile.tabId)
                    }
                }
            }
        }

        Text {
            objectName: "newTabButton"
            anchors.verticalCenter: parent.verticalCenter
            text: "+"
            color: AppTheme.text
            font.pixelSize: 18
            MouseArea {
                anchors.fill: parent
                anchors.margins: -6
                onClicked: TabListNotifier.addTab()
            }
        }

        Text {
            objectName: "tabCountChip"
            anchors.verticalCenter: parent.verticalCenter
            text: TabListNotifier.count
            color: AppTheme.cyan
            font.pixelSize: 12
            MouseArea {
                anchors.fill: parent
                anchors.margins: -6
                onClicked: root.showTabSwitcher()
            }
        }
    }
}
