import QtQuick
import QtQuick.Controls
import Nuvrela.Theme
import Nuvrela.Widgets

// A text field of the account forms: a faint white fill with rounded
// corners, a cyan icon before the label, a cyan border while focused and the
// validator's message under it.
Column {
    id: root

    property string label
    property string icon
    property bool secret: false
    // The message under the field; empty when the field is fine.
    property string errorText
    property alias text: input.text
    readonly property alias input: input

    signal accepted()

    spacing: 6

    Rectangle {
        id: box
        width: root.width
        height: 56
        radius: 14
        color: Qt.rgba(1, 1, 1, 0.04)
        border.width: input.activeFocus ? 1.5 : (root.errorText.length > 0 ? 1 : 0)
        border.color: input.activeFocus ? "#00F2FE" : "#CF6679"

        MaterialIcon {
            id: glyph
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            name: root.icon
            size: 20
            color: "#00F2FE"
        }

        // The label sits in the field while it is empty and unfocused, and
        // floats above the text otherwise.
        Text {
            id: labelText
            readonly property bool floating: input.activeFocus || input.text.length > 0
            x: glyph.x + glyph.width + 12
            y: floating ? 7 : (box.height - height) / 2
            text: root.label
            color: input.activeFocus ? "#00F2FE" : AppTheme.labelText
            font.pixelSize: floating ? 11 : 15
            textFormat: Text.PlainText

            Behavior on y { NumberAnimation { duration: 150 } }
            Behavior on font.pixelSize { NumberAnimation { duration: 150 } }
        }

        TextInput {
            id: input
            objectName: "input"
            cursorDelegate: RestingCursor { color: "#F8FAFC"; width: 1 }
            anchors.left: labelText.left
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 9
            color: "#F8FAFC"
            font.pixelSize: 15
            selectByMouse: true
            selectionColor: "#5500F2FE"
            echoMode: root.secret ? TextInput.Password : TextInput.Normal
            passwordCharacter: "\u2022"
            clip: true
            // Tab and Shift+Tab move between the form's fields.
            activeFocusOnTab: true
            onAccepted: root.accepted()

            Accessible.role: Accessible.EditableText
            Accessible.name: root.label
            Accessible.description: root.errorText
        }

        // Hands a press anywhere in the box to the input; not a control of
        // its own.
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.IBeamCursor
            Accessible.ignored: true
            onPressed: mouse => {
                input.forceActiveFocus();
                mouse.accepted = false;
            }
        }
    }

    Text {
        objectName: "errorText"
        visible: root.errorText.length > 0
        leftPadding: 14
        text: root.errorText
        color: AppTheme.errorText
        font.pixelSize: 12
        textFormat: Text.PlainText
    }
}
