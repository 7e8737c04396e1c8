import QtQuick

// A clickable line of cyan text.
Text {
    id: root

    signal clicked()

    color: area.containsMouse ? "#4FACFE" : "#00F2FE"
    font.pixelSize: 13
    font.weight: Font.DemiBold
    horizontalAlignment: Text.AlignHCenter
    textFormat: Text.PlainText

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
