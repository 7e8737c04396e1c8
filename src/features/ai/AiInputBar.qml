import QtQuick
import QtQuick.Controls
import Nuvrela.Theme
import Nuvrela.Widgets

// The drawer's input: a rounded field and the circular send button. Both
// hand the field's text, untouched, to the drawer.
Item {
    id: root

    readonly property alias field: field

    signal submit(string text)

    implicitHeight: 68

    TextField {
        id: field
        objectName: "aiInputField"
        cursorDelegate: RestingCursor {}
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.right: send.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        height: 42
        leftPadding: 16
        rightPadding: 16
        topPadding: 0
        bottomPadding: 0
        verticalAlignment: TextInput.AlignVCenter
        placeholderText: "Ask Nuvrel AI..."
        Accessible.name: "Ask Nuvrel AI"
        placeholderTextColor: AppTheme.mutedText
        color: AppTheme.text
        font.pixelSize: 13
        selectByMouse: true
        background: Rectangle {
            radius: 20
            color: Qt.rgba(1, 1, 1, 0.06)
        }
        onAccepted: root.submit(text)
    }

    AbstractButton {
        id: send
        objectName: "aiSendButton"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        focusPolicy: Qt.TabFocus
        onClicked: root.submit(field.text)

        Accessible.role: Accessible.Button
        Accessible.name: "Send"

        FocusRing {
            radius: width / 2
        }

        background: Rectangle {
            radius: 20
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: AppTheme.cyan }
                GradientStop { position: 1; color: AppTheme.blue }
            }
        }
        contentItem: MaterialIcon {
            name: "send"
            size: 18
            color: "black"
        }
    }
}
