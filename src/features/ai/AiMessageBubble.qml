import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets

// One entry of the conversation: the user's at the right in cyan, the
// assistant's at the left; a failed request in the error look. Fades in and
// rises into place when first shown.
Item {
    id: root

    required property string role
    required property string content
    required property bool isError
    required property int index

    readonly property bool fromUser: role === "user"
    // A long text fills the bubble's width anyway; its natural one-line width
    // is not asked for, as working it out lays the whole text out once more.
    readonly property bool longText: content.length > 200

    objectName: "aiBubble:" + index
    implicitHeight: bubble.height + 12
    opacity: 0

    Component.onCompleted: entrance.start()

    ParallelAnimation {
        id: entrance
        NumberAnimation {
            target: root
            property: "opacity"
            from: 0
            to: 1
            duration: 200
        }
        NumberAnimation {
            target: rise
            property: "y"
            from: bubble.height * 0.1
            to: 0
            duration: 200
        }
    }

    Rectangle {
        id: bubble
        objectName: root.isError ? "aiErrorBubble" : "aiBubbleBox"
        anchors.right: root.fromUser ? parent.right : undefined
        anchors.left: root.fromUser ? undefined : parent.left
        width: root.longText ? 290
                             : Math.min(290, Math.max(label.implicitWidth, errorRow.visible ? errorRow.implicitWidth : 0) + 24)
        height: (errorRow.visible ? errorRow.height + 6 : 0) + label.height + 24
        radius: 14
        color: root.fromUser ? Qt.rgba(0, 0xF2 / 255, 0xFE / 255, 0.15)
                             : root.isError ? Qt.rgba(0xEF / 255, 0x44 / 255, 0x44 / 255, 0.14) : "#1E293B"
        border.width: 1
        border.color: root.fromUser ? Qt.rgba(0, 0xF2 / 255, 0xFE / 255, 0.4)
                                    : root.isError ? Qt.rgba(0xEF / 255, 0x44 / 255, 0x44 / 255, 0.6)
                                                   : Qt.rgba(1, 1, 1, 0.1)
        transform: Translate {
            id: rise
        }

        Row {
            id: errorRow
            x: 12
            y: 12
            spacing: 6
            visible: root.isError

            MaterialIcon {
                name: "error_outline"
                size: 16
                color: "#F87171"
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Request failed"
                color: "#F87171"
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }

        Text {
            id: label
            objectName: "aiBubbleText"
            x: 12
            y: errorRow.visible ? errorRow.y + errorRow.height + 6 : 12
            width: root.longText ? 290 - 24 : Math.min(implicitWidth, 290 - 24)
            text: root.content
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.text
            font.pixelSize: 13
            lineHeight: 1.4
        }
    }
}
