import QtQuick
import Nuvrela.Platform
import Nuvrela.Theme
import Nuvrela.Widgets

// The last speed-dial tile: adding sites is not offered yet, so a click
// only says so.
GlassContainer {
    id: root

    objectName: "speedDialAdd"
    fillOpacity: 0.04
    borderRadius: 14
    leftPadding: 16
    rightPadding: 16
    topPadding: 12
    bottomPadding: 12
    borderColor: AppTheme.glassBorder
    tappable: true
    Accessible.name: "Add Site"
    onTapped: MessageBar.show("Custom speed dial addition coming soon!", 1000)

    Column {
        width: 100
        spacing: 8

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 44
            height: 44
            radius: 22
            color: "#1AFFFFFF"

            MaterialIcon {
                anchors.centerIn: parent
                name: "add"
                size: 22
                color: AppTheme.mutedText
            }
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Add Site"
            textFormat: Text.PlainText
            color: AppTheme.mutedText
            font.pixelSize: 12
        }
    }
}
