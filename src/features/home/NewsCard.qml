import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets

// The news card: its switch changes only its own texts; no news is fetched.
GlassContainer {
    id: root

    required property bool newsEnabled
    required property string statusText
    required property string buttonText

    signal toggle()

    objectName: "newsCard"
    fillOpacity: 0.12
    borderRadius: 18
    padding: 18

    Item {
        width: parent.width
        height: Math.max(icon.height, texts.implicitHeight, button.implicitHeight)

        Rectangle {
            id: icon
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 20
            color: "#448AFF"

            MaterialIcon {
                anchors.centerIn: parent
                name: "article"
                iconStyle: "outlined"
                size: 20
                color: "white"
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

            Text {
                text: "NEWS"
                textFormat: Text.PlainText
                color: AppTheme.mutedText
                font.pixelSize: 10
                font.weight: Font.Bold
                font.letterSpacing: 1.2
            }
            Text {
                objectName: "newsStatus"
                width: parent.width
                text: root.statusText
                textFormat: Text.PlainText
                color: AppTheme.text
                font.pixelSize: 12
                font.weight: Font.DemiBold
                wrapMode: Text.Wrap
            }
        }
        PillButton {
            id: button
            objectName: "newsButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: root.buttonText
            onClicked: root.toggle()
        }
    }
}
