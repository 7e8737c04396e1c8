import QtQuick
import QtQuick.Controls
import Nuvrela.Browser
import Nuvrela.Tabs
import Nuvrela.Theme
import Nuvrela.Widgets

// The address bar's sign that the active tab's site is using the camera,
// the microphone or the screen. A click tells which, and lets the user take
// back everything the site was allowed.
Item {
    id: root

    // { site, kinds, text } of the active tab, or undefined.
    readonly property var use: SitePermissions.usage[TabListNotifier.activeTabId]
    readonly property var kinds: use ? use.kinds : []

    objectName: "mediaInUseIndicator"
    Accessible.role: Accessible.Button
    Accessible.name: use ? use.text : ""
    implicitWidth: row.implicitWidth + 8
    implicitHeight: 28
    visible: kinds.length > 0

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 2

        Repeater {
            model: root.kinds
            delegate: MaterialIcon {
                required property string modelData
                name: modelData === "camera" ? "videocam" : modelData === "microphone" ? "mic" : "screen_share"
                size: 16
                color: AppTheme.pink
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: details.opened ? details.close() : details.open()
    }

    Popup {
        id: details
        objectName: "mediaInUseDetails"
        y: root.height + 8
        x: root.width - width
        width: 300
        padding: 16
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

        background: Rectangle {
            radius: 14
            color: AppTheme.raisedSurface
            border.width: 1
            border.color: AppTheme.glassBorder
        }

        contentItem: Column {
            spacing: 12

            Text {
                objectName: "mediaInUseText"
                width: details.availableWidth
                text: root.use ? root.use.text : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                color: AppTheme.text
                font.pixelSize: 13
            }
            PageDialogButton {
                objectName: "resetSitePermissions"
                anchors.right: parent.right
                text: qsTr("Reset permissions")
                onClicked: {
                    const site = root.use ? root.use.site : "";
                    details.close();
                    SitePermissions.resetSite(site);
                }
            }
        }
    }
}
