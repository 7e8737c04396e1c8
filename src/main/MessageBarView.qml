import QtQuick
import Nuvrela.Platform

// The floating transient message bar at the bottom of the window.
Rectangle {
    id: root

    required property var theme
    // A message on a colour of its own takes dark letters, which read on
    // the bright accents used for it.
    readonly property bool ownBackground: MessageBar.hasBackground

    objectName: "messageBar"
    visible: opacity > 0
    opacity: MessageBar.visible ? 1 : 0
    width: Math.min(parent.width - 48, Math.max(280, label.implicitWidth + 40))
    height: label.implicitHeight + 28
    radius: theme.messageBarRadius
    color: ownBackground ? MessageBar.background : theme.messageBarBackground
    border.width: theme.messageBarOutlineWidth
    border.color: theme.messageBarOutline

    Behavior on opacity { NumberAnimation { duration: 150 } }

    // The bar, its margin to the window's edge and as much again above it.
    Binding {
        target: MessageBar
        property: "coveredHeight"
        value: MessageBar.visible ? root.height + 2 * 24 : 0
    }

    Text {
        id: label
        objectName: "messageBarText"
        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 40)
        wrapMode: Text.Wrap
        text: MessageBar.text
        textFormat: Text.PlainText
        color: root.ownBackground ? "#090D16" : root.theme.messageBarText
        font.pixelSize: 14
    }
}
