import QtQuick
import Nuvrela.Theme

// A question the browser puts about downloads (quitting while they run, a
// site downloading on its own), in the look of the in-page dialogs, over
// the whole content area. Site names are drawn as plain text.
Item {
    id: root

    property string message
    property string acceptText
    property string rejectText

    signal accepted()
    signal rejected()

    function open(newMessage) {
        message = newMessage;
        visible = true;
        panel.forceActiveFocus();
    }

    function answer(yes) {
        if (!visible)
            return;
        visible = false;
        if (yes)
            accepted();
        else
            rejected();
    }

    visible: false

    Rectangle {
        anchors.fill: parent
        color: "#99000000"

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: wheel => wheel.accepted = true
        }
    }

    Rectangle {
        id: panel
        objectName: root.objectName + "Panel"
        anchors.centerIn: parent
        width: Math.min(460, root.width - 48)
        height: column.implicitHeight + 48
        radius: 16
        color: "#F20F172A"
        border.width: 1
        border.color: AppTheme.glassBorder
        focus: true

        Keys.onEscapePressed: root.answer(false)

        Column {
            id: column
            anchors.fill: parent
            anchors.margins: 24
            spacing: 18

            Text {
                objectName: root.objectName + "Message"
                width: parent.width
                text: root.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 6
                elide: Text.ElideRight
                color: AppTheme.text
                font.pixelSize: 14
            }

            Row {
                anchors.right: parent.right
                spacing: 10

                PageDialogButton {
                    objectName: root.objectName + "Reject"
                    text: root.rejectText
                    onClicked: root.answer(false)
                }
                PageDialogButton {
                    objectName: root.objectName + "Accept"
                    primary: true
                    text: root.acceptText
                    onClicked: root.answer(true)
                }
            }
        }
    }
}
