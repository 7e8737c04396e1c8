pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Nuvrela.Theme
import Nuvrela.Widgets

// A pop-up list of icon-and-label entries on the raised surface; reports
// the index of the chosen entry and closes.
Popup {
    id: root

    // Each entry: { icon, color, label }, and an optional iconStyle.
    required property var entries
    // The entry marked as the current one; -1 for none.
    property int selectedIndex: -1
    property real cornerRadius: 16

    signal chosen(int index)

    width: 280
    padding: 0
    topPadding: 6
    bottomPadding: 6
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

    background: Rectangle {
        color: AppTheme.raisedSurface
        radius: root.cornerRadius
        border.width: 1
        border.color: AppTheme.glassBorder
    }

    contentItem: Column {
        Repeater {
            model: root.entries

            delegate: ItemDelegate {
                id: entry

                required property var modelData
                required property int index

                objectName: "homeMenuEntry:" + modelData.label
                width: root.width
                height: 48
                leftPadding: 16
                rightPadding: 16
                highlighted: entry.index === root.selectedIndex
                text: entry.modelData.label
                Accessible.role: Accessible.MenuItem
                Accessible.name: entry.modelData.label
                onClicked: {
                    root.close();
                    root.chosen(entry.index);
                }

                contentItem: Row {
                    spacing: 10

                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: entry.modelData.icon
                        iconStyle: entry.modelData.iconStyle ?? "filled"
                        size: 18
                        color: entry.modelData.color
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData.label
                        textFormat: Text.PlainText
                        color: AppTheme.text
                        font.pixelSize: 13
                        font.weight: entry.highlighted ? Font.DemiBold : Font.Normal
                    }
                }
            }
        }
    }
}
