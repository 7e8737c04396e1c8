import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets

// One download in the downloads panel: its name and "<MB> MB • <state>",
// while it runs a progress bar with the amount and the time left, and the
// actions its state allows. Everything shown comes from the record (the
// name from the page's server) and is drawn as plain text.
Item {
    id: root

    required property string uuid
    required property string fileName
    required property string subtitle
    required property int status
    required property real progress
    required property string progressLine
    required property bool active

    signal pause()
    signal resume()
    signal cancel()
    signal retry()
    signal remove()
    signal open()
    signal showInFolder()

    readonly property bool completed: status === 3
    readonly property bool ended: status === 4 || status === 5

    objectName: "downloadRow"
    implicitHeight: column.implicitHeight + 20

    Accessible.role: Accessible.ListItem
    Accessible.name: root.fileName
    Accessible.description: root.active ? root.subtitle + ", " + root.progressLine : root.subtitle

    MaterialIcon {
        id: leading
        x: 20
        y: 14
        name: "insert_drive_file"
        size: 20
        color: AppTheme.mutedText
    }

    Column {
        id: column
        anchors.left: leading.right
        anchors.leftMargin: 14
        anchors.right: folder.left
        anchors.rightMargin: 8
        y: 10
        spacing: 4

        Text {
            objectName: "rowFirstLine"
            width: parent.width
            text: root.fileName
            textFormat: Text.PlainText
            color: AppTheme.text
            font.pixelSize: 14
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Text {
            objectName: "rowSecondLine"
            width: parent.width
            text: root.subtitle
            textFormat: Text.PlainText
            color: AppTheme.dimText
            font.pixelSize: 12
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        // Determinate when the size is known, else a sliding stripe.
        Rectangle {
            objectName: "downloadProgressBar"
            visible: root.active
            width: parent.width
            height: 4
            radius: 2
            color: "#1FFFFFFF"
            clip: true

            Rectangle {
                objectName: "downloadProgressFill"
                visible: root.progress >= 0
                width: parent.width * Math.max(0, root.progress)
                height: parent.height
                radius: 2
                color: root.status === 2 ? AppTheme.mutedText : AppTheme.cyan
            }

            Rectangle {
                visible: root.progress < 0
                width: parent.width / 3
                height: parent.height
                radius: 2
                color: AppTheme.cyan

                XAnimator on x {
                    running: root.active && root.progress < 0 && root.status === 1
                    loops: Animation.Infinite
                    from: -column.width / 3
                    to: column.width
                    duration: 1200
                }
            }
        }

        Text {
            objectName: "downloadProgressLine"
            visible: root.active
            width: parent.width
            text: root.progressLine
            textFormat: Text.PlainText
            color: AppTheme.mutedText
            font.pixelSize: 11
            elide: Text.ElideRight
            maximumLineCount: 1
        }

        Flow {
            width: parent.width
            spacing: 6

            DownloadRowButton {
                objectName: "downloadCancel"
                visible: root.active
                text: qsTr("Cancel")
                onClicked: root.cancel()
            }
            DownloadRowButton {
                objectName: "downloadPause"
                visible: root.active && root.status === 1
                text: qsTr("Pause")
                onClicked: root.pause()
            }
            DownloadRowButton {
                objectName: "downloadResume"
                visible: root.active && root.status === 2
                text: qsTr("Resume")
                onClicked: root.resume()
            }
            DownloadRowButton {
                objectName: "downloadOpen"
                visible: root.completed
                text: qsTr("Open")
                onClicked: root.open()
            }
            DownloadRowButton {
                objectName: "downloadShowInFolder"
                visible: root.completed
                text: qsTr("Show in folder")
                onClicked: root.showInFolder()
            }
            DownloadRowButton {
                objectName: "downloadRetry"
                visible: root.ended
                text: qsTr("Retry")
                onClicked: root.retry()
            }
            DownloadRowButton {
                objectName: "downloadRemove"
                visible: !root.active && root.status !== 0
                text: qsTr("Remove from list")
                onClicked: root.remove()
            }
        }
    }

    MaterialIcon {
        id: folder
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: 14
        name: "folder_open"
        size: 20
        color: AppTheme.mutedText
    }
}
