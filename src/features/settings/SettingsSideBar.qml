pragma ComponentBehavior: Bound
import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets

// The settings dialog's side bar: the title and one entry per section; the
// selected entry is marked in cyan.
Item {
    id: root

    required property var labels
    required property int selectedIndex

    // The user picked the section at `index`.
    signal select(int index)

    // Dark, with the panel's rounded corners on the left only: the right
    // corners lie outside the clip.
    Item {
        anchors.fill: parent
        clip: true

        Rectangle {
            width: parent.width + 24
            height: parent.height
            radius: 24
            color: Qt.rgba(0, 0, 0, 0.25)
        }
    }
    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: "#1AFFFFFF"
    }

    Column {
        anchors.fill: parent
        anchors.topMargin: 24

        Row {
            x: 20
            spacing: 10
            height: 28

            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "settings"
                size: 20
                color: AppTheme.cyan
            }
            GlowText {
                anchors.verticalCenter: parent.verticalCenter
                text: "Settings"
                fontSize: 16
                fontWeight: Font.Bold
                color: AppTheme.text
                glowColor: AppTheme.cyan
                glowRadius: 12
                letterSpacing: 0
            }
        }
        Item { width: 1; height: 16 }
        Rectangle {
            x: 16
            width: parent.width - 32
            height: 1
            color: "#1AFFFFFF"
        }
        Item { width: 1; height: 12 }

        Repeater {
            model: root.labels
            delegate: Item {
                id: entry

                required property int index
                required property string modelData
                readonly property bool selected: index === root.selectedIndex

                objectName: "settingsSection:" + index
                x: 10
                width: root.width - 20
                height: 40
                activeFocusOnTab: true

                Accessible.role: Accessible.PageTab
                Accessible.name: entry.modelData
                Accessible.selected: entry.selected
                Accessible.onPressAction: root.select(entry.index)
                Keys.onSpacePressed: root.select(entry.index)
                Keys.onReturnPressed: root.select(entry.index)
                Keys.onEnterPressed: root.select(entry.index)

                FocusRing {
                    gap: -2
                    radius: 10
                }

                Rectangle {
                    anchors.fill: parent
                    anchors.topMargin: 2
                    anchors.bottomMargin: 2
                    radius: 10
                    color: entry.selected ? Qt.rgba(0, 0xF2 / 255, 0xFE / 255, 0.12) : "transparent"
                }
                Text {
                    objectName: "sectionLabel"
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.modelData
                    textFormat: Text.PlainText
                    color: entry.selected ? AppTheme.cyan : AppTheme.mutedText
                    font.pixelSize: 12
                    font.weight: entry.selected ? Font.Bold : Font.Normal
                    elide: Text.ElideRight
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.select(entry.index)
                }
            }
        }
    }
}
