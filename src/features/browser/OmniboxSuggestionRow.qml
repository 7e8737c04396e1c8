import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets

// One history record in the suggestion panel: title over address.
Rectangle {
    id: root

    required property int index
    required property string title
    required property string url
    // Chosen with Up and Down: Enter opens it.
    property bool highlighted: false

    signal clicked(string url)

    objectName: "suggestionRow:" + index
    implicitHeight: 48

    Accessible.role: Accessible.ListItem
    Accessible.name: root.title.length > 0 ? root.title : root.url
    Accessible.description: root.url
    Accessible.selected: root.highlighted
    Accessible.onPressAction: root.clicked(root.url)
    color: highlighted ? Qt.rgba(AppTheme.cyan.r, AppTheme.cyan.g, AppTheme.cyan.b, 0.16)
                       : mouse.containsMouse ? "#14FFFFFF" : "transparent"

    MaterialIcon {
        id: clock
        x: 16
        anchors.verticalCenter: parent.verticalCenter
        name: "history"
        size: 16
        color: AppTheme.cyan
    }

    Column {
        anchors.left: clock.right
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Text {
            objectName: "suggestionTitle"
            width: parent.width
            text: root.title
            color: AppTheme.text
            font.pixelSize: 13
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
        }

        Text {
            objectName: "suggestionUrl"
            width: parent.width
            text: root.url
            color: AppTheme.subtleText
            font.pixelSize: 11
            elide: Text.ElideRight
            maximumLineCount: 1
            textFormat: Text.PlainText
        }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked(root.url)
    }
}
