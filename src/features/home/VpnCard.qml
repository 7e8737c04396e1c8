import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets

// The VPN card: "Protect Now" asks for the shield and VPN dialog.
GlassContainer {
    id: root

    signal openVpn()

    objectName: "vpnCard"
    fillOpacity: 0.12
    borderRadius: 18
    padding: 18
    borderColor: Qt.rgba(0, 1, 0.529, 0.3)

    Item {
        width: parent.width
        height: Math.max(icon.height, texts.implicitHeight, button.implicitHeight)

        Rectangle {
            id: icon
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 20
            color: Qt.rgba(0, 1, 0.529, 0.2)

            MaterialIcon {
                anchors.centerIn: parent
                name: "shield"
                iconStyle: "outlined"
                size: 20
                color: AppTheme.green
            }
        }
        Column {
            id: texts
            anchors.left: icon.right
            anchors.leftMargin: 12
            anchors.right: button.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            GlowText {
                text: "NUVREL VPN"
                fontSize: 11
                fontWeight: Font.Bold
                color: AppTheme.text
                glowColor: AppTheme.green
                glowRadius: 12
                letterSpacing: 1.2
            }
            Text {
                width: parent.width
                text: "Encrypted IP & Change Location"
                textFormat: Text.PlainText
                color: AppTheme.mutedText
                font.pixelSize: 11
                wrapMode: Text.Wrap
            }
        }
        PillButton {
            id: button
            objectName: "protectNowButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: "Protect Now"
            fill: AppTheme.green
            textColor: "black"
            textWeight: Font.Bold
            onClicked: root.openVpn()
        }
    }
}
