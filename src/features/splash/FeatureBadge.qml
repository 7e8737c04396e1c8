import QtQuick
import Nuvrela.Widgets

// A feature of the splash's badge row: an icon above its label, entering
// after `delay` ms by fading in and rising from 20 % of its height below.
Column {
    id: root

    required property string label
    required property string icon
    property string iconStyle: "filled"
    required property color iconColor
    required property int delay

    spacing: 4
    opacity: 0
    transform: Translate { id: shift; y: 0.2 * root.height }

    MaterialIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        name: root.icon
        iconStyle: root.iconStyle
        size: 20
        color: root.iconColor
    }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.label
        textFormat: Text.PlainText
        color: "#94A3B8"
        opacity: 0.8
        font.pixelSize: 11
    }

    SequentialAnimation {
        running: true
        PauseAnimation { duration: root.delay }
        ParallelAnimation {
            NumberAnimation { target: root; property: "opacity"; from: 0; to: 1; duration: 300 }
            NumberAnimation { target: shift; property: "y"; to: 0; duration: 300 }
        }
    }
}
