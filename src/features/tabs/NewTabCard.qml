import QtQuick
import Nuvrela.Widgets

// The overview's last card, which opens a new tab.
GlassContainer {
    id: root

    signal open()

    objectName: "newTabCard"
    blur: 16
    fillOpacity: 0.04
    borderRadius: 16
    padding: 16
    borderColor: "#2BFFFFFF"
    tappable: true
    onTapped: root.open()

    Accessible.name: "Open New Tab"

    Column {
        anchors.centerIn: parent
        spacing: 8

        MaterialIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "add_circle_outline"
            size: 40
            color: "#00F2FE"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Open New Tab"
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: "#00F2FE"
        }
    }
}
