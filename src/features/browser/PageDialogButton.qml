import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets

// A button of the in-page dialogs: the accent fill for the answer that lets
// the page go on, a faint glass fill for the other.
Rectangle {
    id: root

    required property string text
    property bool primary: false

    signal clicked()

    implicitWidth: Math.max(84, label.implicitWidth + 32)
    implicitHeight: 34
    radius: 10
    color: primary ? (mouse.containsMouse ? Qt.lighter(AppTheme.cyan, 1.1) : AppTheme.cyan)
                   : (mouse.containsMouse ? "#26FFFFFF" : "#14FFFFFF")
    border.width: primary ? 0 : 1
    border.color: AppTheme.glassBorder
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: root.text
    Accessible.onPressAction: root.clicked()
    Keys.onSpacePressed: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    FocusRing {
        radius: root.radius + gap + border.width
    }

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        textFormat: Text.PlainText
        color: root.primary ? "black" : AppTheme.text
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
