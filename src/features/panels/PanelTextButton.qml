import QtQuick
import QtQuick.Controls
import Nuvrela.Theme
import Nuvrela.Widgets

// A flat text button of a panel header ("Clear All").
AbstractButton {
    id: root

    implicitWidth: label.implicitWidth + 16
    implicitHeight: 32
    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
    hoverEnabled: true
    focusPolicy: Qt.TabFocus

    Accessible.role: Accessible.Button
    Accessible.name: root.text

    FocusRing {
        radius: 8 + gap + border.width
    }

    background: Rectangle {
        radius: 8
        color: root.pressed ? "#26FFFFFF" : "#14FFFFFF"
        opacity: root.hovered || root.pressed ? 1 : 0
    }

    contentItem: Text {
        id: label
        text: root.text
        textFormat: Text.PlainText
        color: AppTheme.cyan
        font.pixelSize: 13
        font.weight: Font.Medium
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
