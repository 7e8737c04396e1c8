import QtQuick
import Nuvrela.Theme

// The question a site asks before it may use the camera, the microphone,
// the screen, the location and the like: "<site> wants to use your camera"
// with Allow and Block, hanging from the top of its own page as other
// browsers show it. The site's name is drawn as plain text.
Rectangle {
    id: root

    property string message

    // Where the browser's shortcuts find the focus while the prompt has it.
    readonly property string shortcutPlace: "Dialog"

    signal answered(bool allowed)

    objectName: "permissionPrompt"
    width: Math.min(400, (parent ? parent.width : 400) - 32)
    height: column.implicitHeight + 32
    radius: 14
    color: "#F20F172A"
    border.width: 1
    border.color: AppTheme.glassBorder
    visible: false
    z: 90

    Keys.onEscapePressed: root.answered(false)

    // Clicks on the prompt stay off the page beneath.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }

    Column {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 14

        Text {
            objectName: "permissionPromptText"
            width: parent.width
            text: root.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            color: AppTheme.text
            font.pixelSize: 14
        }
        Row {
            anchors.right: parent.right
            spacing: 10

            PageDialogButton {
                objectName: "permissionBlock"
                text: qsTr("Block")
                onClicked: root.answered(false)
            }
            PageDialogButton {
                objectName: "permissionAllow"
                primary: true
                text: qsTr("Allow")
                onClicked: root.answered(true)
            }
        }
    }
}
