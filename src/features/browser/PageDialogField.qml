import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets

// A one-line text field of the in-page dialogs.
Rectangle {
    id: root

    property alias text: input.text
    property alias echoMode: input.echoMode
    property string placeholder

    signal submitted()

    function focusField() {
        input.forceActiveFocus();
        input.selectAll();
    }

    implicitHeight: 36
    radius: 10
    color: "#0DFFFFFF"
    border.width: 1
    border.color: input.activeFocus ? AppTheme.cyan : AppTheme.glassBorder

    TextInput {
        id: input
        objectName: root.objectName + "Input"
        cursorDelegate: RestingCursor { color: AppTheme.text; width: 1 }
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        verticalAlignment: TextInput.AlignVCenter
        color: AppTheme.text
        selectionColor: AppTheme.cyan
        selectedTextColor: "black"
        font.pixelSize: 13
        clip: true
        activeFocusOnTab: true
        Accessible.role: Accessible.EditableText
        Accessible.name: root.placeholder
        // Taken here: TextInput passes Return on to its parents after
        // `accepted`, where the dialog would take it as its own answer.
        Keys.onReturnPressed: root.submitted()
        Keys.onEnterPressed: root.submitted()
    }

    Text {
        anchors.fill: input
        verticalAlignment: Text.AlignVCenter
        visible: input.text.length === 0
        text: root.placeholder
        textFormat: Text.PlainText
        color: AppTheme.subtleText
        font.pixelSize: 13
    }
}
