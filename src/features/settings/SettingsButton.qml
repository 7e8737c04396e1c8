import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets

// The pink action button of the settings dialog: an icon and a white label.
Rectangle {
    id: root

    required property string text
    required property string iconName
    property bool bold: false
    property real letterSpacing: 0
    // While busy the button shows it and ignores clicks.
    property bool busy: false

    signal clicked()

    implicitWidth: row.implicitWidth + 40
    implicitHeight: 44
    radius: 12
    color: mouse.containsMouse && !busy ? Qt.lighter(AppTheme.pink, 1.15) : AppTheme.pink
    opacity: busy ? 0.6 : 1
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: root.text
    Accessible.onPressAction: press()
    Keys.onSpacePressed: press()
    Keys.onReturnPressed: press()
    Keys.onEnterPressed: press()

    function press() {
        if (!busy)
            clicked();
    }

    FocusRing {
        radius: root.radius + gap + border.width
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8

        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: root.iconName
            size: 18
            color: "white"
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            textFormat: Text.PlainText
            color: "white"
            font.pixelSize: 13
            font.weight: root.bold ? Font.Bold : Font.Medium
            font.letterSpacing: root.letterSpacing
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.busy ? Qt.BusyCursor : Qt.PointingHandCursor
        onClicked: {
            if (!root.busy)
                root.clicked();
        }
    }
}
