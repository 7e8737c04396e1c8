import QtQuick
import QtQuick.Controls
import Nuvrela.Theme
import Nuvrela.Widgets

// The filled, rounded search field at the top of a panel. `text` is exactly
// what was typed, spaces included.
TextField {
    id: root

    required property string hint

    cursorDelegate: RestingCursor {}
    leftPadding: 40
    rightPadding: 12
    implicitHeight: 44
    placeholderText: hint
    Accessible.name: hint
    placeholderTextColor: AppTheme.mutedText
    color: AppTheme.text
    selectByMouse: true
    font.pixelSize: 14

    background: Rectangle {
        radius: 12
        color: "#14FFFFFF"
        border.width: root.activeFocus ? 1 : 0
        border.color: Qt.rgba(0, 0.949, 0.996, 0.5)

        MaterialIcon {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            name: "search"
            size: 20
        }
    }
}
