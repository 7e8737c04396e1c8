import QtQuick
import QtQuick.Controls
import Nuvrela.Theme
import Nuvrela.Widgets

// A small round icon button of a library panel (close, delete).
AbstractButton {
    id: root

    required property string iconName
    property real iconSize: 20
    property color iconColor: AppTheme.mutedText
    // What assistive technology calls the button ("Close", "Delete ...").
    property string accessibleName

    implicitWidth: 32
    implicitHeight: 32
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus

    Accessible.role: Accessible.Button
    Accessible.name: root.accessibleName

    FocusRing {
        radius: width / 2
    }

    background: Rectangle {
        radius: width / 2
        color: root.pressed ? "#26FFFFFF" : "#14FFFFFF"
        opacity: root.hovered || root.pressed ? 1 : 0
    }

    contentItem: MaterialIcon {
        name: root.iconName
        size: root.iconSize
        color: root.hovered ? AppTheme.text : root.iconColor
    }
}
