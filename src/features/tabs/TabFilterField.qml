import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets

// The overview's filter field: a rounded, faintly filled text input with a
// magnifier and a hint.
Rectangle {
    id: root

    readonly property alias text: input.text
    readonly property alias input: input

    // Enter pressed in the field.
    signal accepted()

    objectName: "tabFilterField"
    implicitWidth: 240
    implicitHeight: 36
    radius: 20
    // The glass's body under the white fill: the hint stays readable over
    // the darkened pages, whatever they show.
    color: AppTheme.glassTint

    Rectangle {
        anchors.fill: parent
        radius: parent.radius
        color: Qt.rgba(1, 1, 1, 0.1)
    }

    MaterialIcon {
        id: magnifier
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: 16
        color: "#64748B"
    }

    TextInput {
        id: input
        objectName: "tabFilterInput"
        cursorDelegate: RestingCursor { color: "#F8FAFC"; width: 1 }
        anchors.left: magnifier.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        clip: true
        selectByMouse: true
        font.pixelSize: 13
        color: "#F8FAFC"
        selectionColor: Qt.rgba(0, 0xF2 / 255, 0xFE / 255, 0.4)
        onAccepted: root.accepted()
        activeFocusOnTab: true

        Accessible.role: Accessible.EditableText
        Accessible.name: "Filter open tabs"

        Text {
            anchors.fill: parent
            verticalAlignment: Text.AlignVCenter
            visible: input.text === ""
            text: "Filter open tabs..."
            font.pixelSize: 13
            color: AppTheme.mutedText
            elide: Text.ElideRight
        }
    }

    // Hands a press anywhere in the field to the input.
    TapHandler {
        onTapped: input.forceActiveFocus()
    }
    Accessible.ignored: true
}
