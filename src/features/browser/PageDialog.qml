import QtQuick
import Nuvrela.Theme

// A question a page (or its server) puts to the user: an alert, a
// confirmation, a prompt, leaving the page, or a user name and password.
// It lies over its own page only and holds the page's input until answered.
// Everything the page supplies is drawn as plain text.
Item {
    id: root

    // "alert", "confirm", "prompt", "leave" or "auth".
    property string kind: "alert"
    property string heading
    property string message
    readonly property bool shown: visible
    // Where the browser's shortcuts find the focus while the dialog has it:
    // keys that would act on the page behind it are held back, and Escape
    // answers the dialog.
    readonly property string shortcutPlace: "Dialog"

    signal answered(bool accepted, string text, string password)

    function open(newKind, newHeading, newMessage, defaultText) {
        kind = newKind;
        heading = newHeading;
        message = newMessage;
        textField.text = defaultText || "";
        passwordField.text = "";
        visible = true;
        if (kind === "prompt" || kind === "auth")
            textField.focusField();
        else
            panel.forceActiveFocus();
    }

    function finish(accepted) {
        if (!visible)
            return;
        visible = false;
        answered(accepted, textField.text, passwordField.text);
        passwordField.text = "";
    }

    visible: false
    z: 100

    // Keeps clicks, wheel turns and hover away from the page underneath.
    Rectangle {
        anchors.fill: parent
        color: "#99000000"

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: wheel => wheel.accepted = true
            Accessible.ignored: true
        }
    }

    Rectangle {
        id: panel
        objectName: "pageDialogPanel"
        anchors.centerIn: parent
        width: Math.min(440, root.width - 48)
        height: column.implicitHeight + 48
        radius: 16
        color: "#F20F172A"
        border.width: 1
        border.color: AppTheme.glassBorder
        focus: true

        Keys.onEscapePressed: root.finish(false)
        Keys.onReturnPressed: root.finish(true)
        Keys.onEnterPressed: root.finish(true)

        Column {
            id: column
            anchors.fill: parent
            anchors.margins: 24
            spacing: 14

            Text {
                objectName: "pageDialogHeading"
                width: parent.width
                text: root.heading
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                color: AppTheme.text
                font.pixelSize: 15
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "pageDialogMessage"
                width: parent.width
                visible: text.length > 0
                text: root.message
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 14
                elide: Text.ElideRight
                color: AppTheme.mutedText
                font.pixelSize: 13
            }
            PageDialogField {
                id: textField
                objectName: "pageDialogText"
                width: parent.width
                visible: root.kind === "prompt" || root.kind === "auth"
                placeholder: root.kind === "auth" ? qsTr("User name") : ""
                onSubmitted: root.kind === "auth" ? passwordField.focusField() : root.finish(true)
                Keys.onEscapePressed: root.finish(false)
            }
            PageDialogField {
                id: passwordField
                objectName: "pageDialogPassword"
                width: parent.width
                visible: root.kind === "auth"
                placeholder: qsTr("Password")
                echoMode: TextInput.Password
                onSubmitted: root.finish(true)
                Keys.onEscapePressed: root.finish(false)
            }
            Row {
                anchors.right: parent.right
                spacing: 10

                PageDialogButton {
                    objectName: "pageDialogReject"
                    visible: root.kind !== "alert"
                    text: root.kind === "leave" ? qsTr("Stay") : qsTr("Cancel")
                    onClicked: root.finish(false)
                }
                PageDialogButton {
                    objectName: "pageDialogAccept"
                    primary: true
                    text: root.kind === "leave" ? qsTr("Leave") : root.kind === "auth" ? qsTr("Sign in") : qsTr("OK")
                    onClicked: root.finish(true)
                }
            }
        }
    }
}
