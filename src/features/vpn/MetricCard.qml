import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets

// One protection figure of the shield dialog: icon, value and label in a
// faint rounded box.
Rectangle {
    id: root

    required property string label
    required property string value
    required property string iconName
    required property color iconColor

    implicitHeight: column.implicitHeight + 24
    radius: 12
    color: Qt.rgba(1, 1, 1, 0.04)
    border.width: 1
    border.color: "#1AFFFFFF"

    Column {
        id: column
        anchors.centerIn: parent
        width: parent.width - 24
        spacing: 0

        MaterialIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            name: root.iconName
            size: 18
            color: root.iconColor
        }
        Item { width: 1; height: 6 }
        Text {
            objectName: "metricValue"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.value
            textFormat: Text.PlainText
            color: "#F8FAFC"
            font.pixelSize: 15
            font.weight: Font.Bold
        }
        Item { width: 1; height: 2 }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.label
            textFormat: Text.PlainText
            color: AppTheme.mutedText
            font.pixelSize: 10
            elide: Text.ElideRight
        }
    }
}
