import QtQuick
import QtQuick.Controls
import Nuvrela.Theme
import Nuvrela.Widgets

// The drawer's title bar: the sparkle badge, the name and engine line, and
// the close control.
Rectangle {
    id: root

    signal close()

    implicitHeight: 64
    color: "transparent"

    Rectangle {
        id: badge
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 34
        height: 34
        radius: 17
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: AppTheme.cyan }
            GradientStop { position: 0.5; color: AppTheme.purple }
            GradientStop { position: 1; color: AppTheme.pink }
        }

        MaterialIcon {
            anchors.centerIn: parent
            name: "auto_awesome"
            size: 18
            color: "white"
        }
    }

    Column {
        anchors.left: badge.right
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Text {
            text: "Nuvrel Neural AI"
            color: AppTheme.text
            font.pixelSize: 14
            font.weight: Font.Bold
        }

        Text {
            text: "GPT-4o Engine Active"
            color: AppTheme.green
            font.pixelSize: 11
        }
    }

    AbstractButton {
        objectName: "aiCloseButton"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 32
        height: 32
        hoverEnabled: true
        focusPolicy: Qt.TabFocus
        onClicked: root.close()

        Accessible.role: Accessible.Button
        Accessible.name: "Close Nuvrel AI"

        FocusRing {
            radius: width / 2
        }

        background: Rectangle {
            radius: 16
            color: parent.hovered ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
        }
        contentItem: MaterialIcon {
            name: "close"
            size: 20
            color: AppTheme.mutedText
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Qt.rgba(1, 1, 1, 0.06)
    }
}
