import QtQuick
import Nuvrela.Platform

// The floating transient message bar at the bottom of the window.
Rectangle {
    id: root

    required property var theme

    objectName: "messageBar"
    visible: opacity > 0
    opacity: MessageBar.visible ? 1 : 0
    width: Math.min(parent.width - 48, Math.max(280, label.implicitWidth + 40))
    height: label.implicitHeight + 28
    radius: theme.messageBarRadius
    color: theme.messageBarBackground
    border.width: theme.messageBarOutlineWidth
    border.color: theme.messageBarOutline

    Behavior on opacity { NumberAnimation { duration: 150 } }

    Text {
        id: label
        objectName: "messageBarText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 40)
        wrapMode: Text.Wrap
        text: MessageBar.text
        color: root.theme.messageBarText
        font.pixelSize: 14
    }
}
