import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets

// One site of the speed dials: its icon in a tinted circle above its name.
// A click asks for its address.
GlassContainer {
    id: root

    required property string name
    required property string url
    required property string icon
    required property color accent

    // The tile's address is to be opened.
    signal open(string url)

    objectName: "speedDial:" + name
    fillOpacity: 0.07
    borderRadius: 14
    leftPadding: 16
    rightPadding: 16
    topPadding: 12
    bottomPadding: 12
    tappable: true
    onTapped: root.open(root.url)

    Accessible.name: root.name
    Accessible.description: root.url

    Column {
        width: 100
        spacing: 8

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 44
            height: 44
            radius: 22
            color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.15)
            border.width: 1
            border.color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.4)

            MaterialIcon {
                anchors.centerIn: parent
                name: root.icon
                size: 22
                color: root.accent
            }
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.name
            textFormat: Text.PlainText
            color: AppTheme.text
            font.pixelSize: 12
            font.weight: Font.Medium
            maximumLineCount: 1
            elide: Text.ElideRight
        }
    }
}
