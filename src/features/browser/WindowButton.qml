import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets

// One of the window's own caption buttons: a text glyph, or a Material icon
// when `iconName` is set.
Rectangle {
    id: root

    property string glyph
    property string iconName
    property color hoverColor: "#1AFFFFFF"
    property string accessibleName

    signal clicked()

    width: 46
    height: parent ? parent.height : 40
    color: mouse.containsMouse ? hoverColor : "transparent"
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: root.accessibleName
    Accessible.onPressAction: root.clicked()
    Keys.onSpacePressed: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    FocusRing {
        gap: -4
        radius: 4
    }

    Text {
        anchors.centerIn: parent
        visible: root.iconName.length === 0
        text: root.glyph
        textFormat: Text.PlainText
        color: AppTheme.mutedText
        font.pixelSize: 14
    }

    MaterialIcon {
        anchors.centerIn: parent
        visible: root.iconName.length > 0
        name: root.iconName
        size: 14
        color: AppTheme.mutedText
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
}
