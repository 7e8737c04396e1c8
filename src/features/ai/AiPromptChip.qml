import QtQuick
import QtQuick.Controls
import Nuvrela.Theme
import Nuvrela.Widgets

// A ready-made prompt; a click sends its label.
AbstractButton {
    id: root

    required property string label

    objectName: "aiChip:" + label
    implicitHeight: 28
    implicitWidth: text.implicitWidth + 24
    hoverEnabled: true
    focusPolicy: Qt.TabFocus

    Accessible.role: Accessible.Button
    Accessible.name: root.label

    FocusRing {
        radius: 12 + gap + border.width
    }

    background: Rectangle {
        radius: 12
        color: root.hovered ? Qt.rgba(1, 1, 1, 0.1) : Qt.rgba(1, 1, 1, 0.06)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.12)
    }
    contentItem: Text {
        id: text
        text: root.label
        textFormat: Text.PlainText
        color: AppTheme.mutedText
        font.pixelSize: 12
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
