import QtQuick
import QtQuick.Controls
import Nuvrela.Theme
import Nuvrela.Widgets

// A small text button under a download's row (Cancel, Open, Retry, ...).
AbstractButton {
    id: root

    implicitWidth: label.implicitWidth + 14
    implicitHeight: 26
    hoverEnabled: true
    focusPolicy: Qt.TabFocus

    Accessible.role: Accessible.Button
    Accessible.name: root.text

    FocusRing {
        radius: 7 + gap + border.width
    }

    background: Rectangle {
        radius: 7
        color: root.pressed ? "#26FFFFFF" : "#14FFFFFF"
        opacity: root.hovered || root.pressed ? 1 : 0.6
    }

    contentItem: Text {
        id: label
        text: root.text
        textFormat: Text.PlainText
        color: AppTheme.cyan
        font.pixelSize: 12
        font.weight: Font.Medium
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
