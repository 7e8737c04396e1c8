import QtQuick
import Nuvrela.Theme

Rectangle {
    id: root

    property string glyph
    property color hoverColor: "#1AFFFFFF"

    signal clicked()

    width: 46
    height: parent ? parent.height : 40
    color: mouse.containsMouse ? hoverColor : "transparent"

    Text {
        anchors.centerIn: parent
        text: root.glyph
        textFormat: Text.PlainText
        color: AppTheme.mutedText
        font.pixelSize: 14
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.clicked()
    }
}
