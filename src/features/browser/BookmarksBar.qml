import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets

// The strip under the toolbar. It lists no bookmarks; its link opens the
// bookmarks panel.
Rectangle {
    id: root

    signal openBookmarks()

    implicitHeight: 30
    color: AppTheme.titleBarBackground

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 0.8
        color: "#1AFFFFFF"
    }

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8

        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: "grid_view"
            iconStyle: "sharp"
            size: 14
            color: AppTheme.dimText
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("For quick access, place your bookmarks here on the bookmarks bar.")
            color: AppTheme.mutedText
            font.pixelSize: 11
        }

        Text {
            objectName: "importBookmarksLink"
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Import bookmarks now...")
            color: AppTheme.cyan
            font.pixelSize: 11
            font.weight: Font.DemiBold
            font.underline: true
            activeFocusOnTab: true

            Accessible.role: Accessible.Link
            Accessible.name: text
            Accessible.onPressAction: root.openBookmarks()
            Keys.onSpacePressed: root.openBookmarks()
            Keys.onReturnPressed: root.openBookmarks()
            Keys.onEnterPressed: root.openBookmarks()

            FocusRing {
                radius: 4
            }

            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: root.openBookmarks()
            }
        }
    }
}
