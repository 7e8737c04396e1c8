import QtQuick
import Nuvrela.Widgets

// The strip's chip with the number of open tabs; a click opens the overview.
Rectangle {
    id: root

    required property int count

    signal clicked()

    objectName: "tabCountChip"
    implicitWidth: row.implicitWidth + 16
    implicitHeight: 26
    radius: 8
    color: Qt.rgba(0, 0xF2 / 255, 0xFE / 255, 0.12)
    border.width: 1
    border.color: Qt.rgba(0, 0xF2 / 255, 0xFE / 255, 0.3)
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: "Tab Overview: " + root.count + (root.count === 1 ? " tab" : " tabs")
    Accessible.onPressAction: root.clicked()
    Keys.onSpacePressed: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    FocusRing {
        radius: root.radius + gap + border.width
    }

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4

        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "grid_view"
            iconStyle: "round"
            size: 14
            color: "#00F2FE"
        }
        Text {
            objectName: "tabCountText"
            anchors.verticalCenter: parent.verticalCenter
            text: root.count
            textFormat: Text.PlainText
            font.pixelSize: 12
            font.weight: Font.Bold
            color: "#00F2FE"
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
