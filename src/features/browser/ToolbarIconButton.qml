import QtQuick
import QtQuick.Controls
import Nuvrela.Theme
import Nuvrela.Widgets

// A round icon button of the toolbar and the address bar, with an optional
// hover tooltip.
AbstractButton {
    id: root

    required property string iconName
    property real iconSize: 20
    // The icon's style in the Material set ("filled", "outlined", ...).
    property string iconStyle: "filled"
    property color iconColor: AppTheme.mutedText
    property string tooltip
    // What assistive technology calls the button: its tooltip unless told.
    property string accessibleName: tooltip

    implicitWidth: 36
    implicitHeight: 36
    padding: 0
    hoverEnabled: true
    // Reached by Tab; a click leaves the focus where it was (the address
    // bar keeps its text selected).
    focusPolicy: Qt.TabFocus

    Accessible.role: Accessible.Button
    Accessible.name: root.accessibleName

    // Its own tool tip rather than the shared attached one, whose text item
    // would draw markup and which has the style's stock look.
    AppToolTip {
        objectName: "toolTip"
        text: root.tooltip
        visible: root.hovered && root.tooltip.length > 0
    }

    FocusRing {
        radius: width / 2
    }

    background: Rectangle {
        radius: Math.min(width, height) / 2
        color: root.pressed ? "#26FFFFFF" : "#14FFFFFF"
        opacity: root.enabled && (root.hovered || root.pressed) ? 1 : 0

        Behavior on opacity {
            NumberAnimation { duration: 120 }
        }
    }

    contentItem: MaterialIcon {
        name: root.iconName
        iconStyle: root.iconStyle
        size: root.iconSize
        color: root.iconColor
    }
}
