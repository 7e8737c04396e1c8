import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets

// The centred text (and optional large icon) a panel shows when it lists
// nothing.
Column {
    id: root

    required property string text
    property string iconName

    spacing: 12

    MaterialIcon {
        anchors.horizontalCenter: parent.horizontalCenter
        visible: root.iconName.length > 0
        name: root.iconName
        size: 64
        color: AppTheme.dimText
    }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.text
        textFormat: Text.PlainText
        color: AppTheme.mutedText
        font.pixelSize: 14
    }
}
