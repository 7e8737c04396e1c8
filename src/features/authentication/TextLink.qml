import QtQuick
import Nuvrela.Widgets

// A clickable line of cyan text.
Text {
    id: root

    signal clicked()

    color: area.containsMouse ? "#4FACFE" : "#00F2FE"
    font.pixelSize: 13
    font.weight: Font.DemiBold
    horizontalAlignment: Text.AlignHCenter
    textFormat: Text.PlainText
    activeFocusOnTab: true

    Accessible.role: Accessible.Link
    Accessible.name: root.text
    Accessible.onPressAction: root.clicked()
    Keys.onSpacePressed: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    // Around the words, not the whole line the link may be laid in.
    FocusRing {
        anchors.fill: undefined
        x: (root.width - root.contentWidth) / 2 - gap - border.width
        y: -gap - border.width
        width: root.contentWidth + 2 * (gap + border.width)
        height: root.height + 2 * (gap + border.width)
        radius: 6
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
