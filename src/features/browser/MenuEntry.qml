import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets

// One row of the main menu: glyph, label and, when it has one, the shortcut
// text at the right.
Rectangle {
    id: root

    required property string value
    required property string glyph
    property string glyphStyle: "filled"
    required property string label
    property string shortcut
    property bool isDestructive: false
    property bool isGlow: false

    readonly property color glyphColor: isDestructive ? AppTheme.pink : isGlow ? AppTheme.cyan : AppTheme.mutedText
    readonly property color labelColor: isDestructive ? AppTheme.pink : AppTheme.text

    signal chosen()

    objectName: "menuEntry:" + value
    implicitHeight: 48
    color: mouse.containsMouse || activeFocus ? "#0FFFFFFF" : "transparent"
    activeFocusOnTab: true

    Accessible.role: Accessible.MenuItem
    Accessible.name: root.label
    Accessible.description: root.shortcut
    Accessible.onPressAction: root.chosen()
    Keys.onSpacePressed: root.chosen()
    Keys.onReturnPressed: root.chosen()
    Keys.onEnterPressed: root.chosen()

    FocusRing {
        gap: -2
        radius: 6
    }

    MaterialIcon {
        id: icon
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        name: root.glyph
        iconStyle: root.glyphStyle
        size: 18
        color: root.glyphColor
    }

    Loader {
        id: labelSlot
        anchors.left: icon.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.rightMargin: 16 + (root.shortcut.length > 0 ? shortcutText.implicitWidth + 12 : 0)
        anchors.verticalCenter: parent.verticalCenter
        sourceComponent: root.isGlow ? glowLabel : plainLabel
    }

    Component {
        id: plainLabel
        Text {
            objectName: "menuLabel"
            text: root.label
            textFormat: Text.PlainText
            color: root.labelColor
            font.pixelSize: 13
            elide: Text.ElideRight
        }
    }

    Component {
        id: glowLabel
        GlowText {
            objectName: "menuLabel"
            text: root.label
            fontSize: 13
            fontWeight: Font.Bold
            color: AppTheme.text
            glowColor: AppTheme.cyan
            glowRadius: 12
        }
    }

    Text {
        id: shortcutText
        objectName: "menuShortcut"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        text: root.shortcut
        textFormat: Text.PlainText
        visible: text.length > 0
        color: AppTheme.subtleText
        font.pixelSize: 11
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.chosen()
    }
}
