import QtQuick
import QtQuick.Window
import Nuvrela.Theme

// Shown when the browser cannot start: what failed, and a button that ends
// the program.
Window {
    id: root

    required property string message
    // Closes the window by itself after this many milliseconds; 0 waits for
    // the user.
    property int closeAfterMs: 0

    title: qsTr("Nuvrela Browser")
    width: 460
    height: Math.max(160, column.implicitHeight + 48)
    minimumWidth: 460
    minimumHeight: height
    maximumHeight: height
    color: AppTheme.raisedSurface
    flags: Qt.Dialog
    visible: true

    Column {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16

        Text {
            width: parent.width
            text: qsTr("Nuvrela Browser could not start")
            textFormat: Text.PlainText
            color: AppTheme.text
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "startupFailureMessage"
            width: parent.width
            text: root.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.mutedText
            font.pixelSize: 13
        }
        Rectangle {
            anchors.right: parent.right
            width: 84
            height: 34
            radius: 10
            color: closeArea.containsMouse ? Qt.lighter(AppTheme.cyan, 1.1) : AppTheme.cyan

            Text {
                anchors.centerIn: parent
                text: qsTr("Close")
                textFormat: Text.PlainText
                color: "black"
                font.pixelSize: 13
                font.weight: Font.DemiBold
            }
            MouseArea {
                id: closeArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: root.close()
            }
        }
    }

    Shortcut {
        sequences: [StandardKey.Cancel, "Return", "Enter"]
        onActivated: root.close()
    }

    Timer {
        interval: root.closeAfterMs
        running: root.closeAfterMs > 0
        onTriggered: root.close()
    }
}
