import QtQuick
import QtQuick.Controls
import Nuvrela.Theme
import Nuvrela.Widgets

// The round gear button in the dashboard's corner and its wallpaper menu.
// The current choice is not marked in the menu.
AbstractButton {
    id: root

    // The wallpaper menu's entries: { value, icon, color, label }.
    required property var wallpapers
    readonly property alias menu: menu

    // The user picked the wallpaper `value`.
    signal chosen(int value)

    objectName: "wallpaperMenuButton"
    implicitWidth: 36
    implicitHeight: 36
    padding: 8
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    onClicked: menu.opened ? menu.close() : menu.open()

    Accessible.role: Accessible.ButtonMenu
    Accessible.name: "Customize Wallpaper"

    FocusRing {
        radius: width / 2
    }

    ToolTip {
        id: hint
        text: "Customize Wallpaper"
        visible: root.hovered && !menu.opened
        delay: 500
        contentItem: Text {
            text: hint.text
            textFormat: Text.PlainText
            font: hint.font
            color: AppTheme.text
        }
    }

    background: Rectangle {
        radius: width / 2
        color: Qt.rgba(0, 0, 0, 0.4)
        border.width: 1
        border.color: "#3DFFFFFF"
    }

    contentItem: MaterialIcon {
        name: "settings"
        iconStyle: "outlined"
        size: 20
        color: AppTheme.text
    }

    HomeMenu {
        id: menu
        objectName: "wallpaperMenu"
        x: root.width - width
        y: root.height + 6
        entries: root.wallpapers
        cornerRadius: 16
        onChosen: index => root.chosen(root.wallpapers[index].value)
    }
}
