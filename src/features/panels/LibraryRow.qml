import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets

// One row of a library panel: an icon, two lines of plain text cut with an
// ellipsis, and an optional trailing item.
Item {
    id: root

    property string iconName
    property color iconColor: AppTheme.mutedText
    property string firstLine
    property string secondLine
    property bool tappable: true
    // Shown at the right end (a delete button, a folder icon).
    property alias trailing: trailingArea.data

    signal tapped()

    implicitHeight: 60
    activeFocusOnTab: tappable

    Accessible.role: Accessible.ListItem
    Accessible.name: root.firstLine
    Accessible.description: root.secondLine
    Accessible.onPressAction: if (root.tappable) root.tapped()
    Keys.onSpacePressed: event => { event.accepted = root.tappable; if (root.tappable) root.tapped(); }
    Keys.onReturnPressed: event => { event.accepted = root.tappable; if (root.tappable) root.tapped(); }
    Keys.onEnterPressed: event => { event.accepted = root.tappable; if (root.tappable) root.tapped(); }

    FocusRing {
        anchors.leftMargin: 8 - gap - border.width
        anchors.rightMargin: 8 - gap - border.width
        anchors.topMargin: 0
        anchors.bottomMargin: 0
        radius: 10
    }

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        radius: 10
        color: "#0FFFFFFF"
        visible: hover.hovered && root.tappable
    }

    HoverHandler {
        id: hover
    }

    // Below the trailing item, so its own buttons keep their clicks.
    MouseArea {
        objectName: "rowTapArea"
        anchors.fill: parent
        enabled: root.tappable
        cursorShape: root.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.tapped()
    }

    MaterialIcon {
        id: leading
        x: 20
        anchors.verticalCenter: parent.verticalCenter
        name: root.iconName
        size: 20
        color: root.iconColor
    }

    Column {
        anchors.left: leading.right
        anchors.leftMargin: 14
        anchors.right: trailingArea.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3

        Text {
            objectName: "rowFirstLine"
            width: parent.width
            text: root.firstLine
            textFormat: Text.PlainText
            color: AppTheme.text
            font.pixelSize: 14
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Text {
            objectName: "rowSecondLine"
            width: parent.width
            text: root.secondLine
            textFormat: Text.PlainText
            color: AppTheme.subtleText
            font.pixelSize: 12
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }

    Item {
        id: trailingArea
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
