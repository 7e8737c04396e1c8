import QtQuick
import Nuvrela.Home
import Nuvrela.Theme
import Nuvrela.Widgets

// The greeting pill, the time with its seconds and the date. The clock reads
// the local time once a second while `active`.
Column {
    id: root

    property bool active: false
    readonly property alias clock: clock

    objectName: "digitalClock"
    spacing: 0

    DigitalClock {
        id: clock
        active: root.active
    }

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: pill.implicitWidth + 28
        height: pill.implicitHeight + 12
        radius: 20
        color: Qt.rgba(0, 0.949, 0.996, 0.1)
        border.width: 0.8
        border.color: Qt.rgba(0, 0.949, 0.996, 0.3)

        Row {
            id: pill
            anchors.centerIn: parent
            spacing: 6

            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "wb_sunny"
                iconStyle: "outlined"
                size: 14
                color: AppTheme.cyan
            }
            Text {
                objectName: "clockGreeting"
                anchors.verticalCenter: parent.verticalCenter
                text: clock.greetingLine
                textFormat: Text.PlainText
                color: AppTheme.cyan
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }
    }

    Item { width: 1; height: 12 }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6

        Item {
            width: time.implicitWidth
            height: time.implicitHeight

            Text {
                id: timeGlowSource
                anchors.fill: parent
                visible: false
                text: time.text
                textFormat: Text.PlainText
                font: time.font
                color: AppTheme.cyan
            }
            // Blur radius 24: sigma 0.57735 * 24 + 0.5.
            GlowLayer {
                anchors.fill: parent
                source: timeGlowSource
                sigma: 0.57735 * 24 + 0.5
                opacity: 0.5
            }
            Text {
                id: time
                objectName: "clockTime"
                text: clock.timeText
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: 68
                font.weight: Font.Bold
                font.letterSpacing: 2
            }
        }
        Text {
            objectName: "clockSeconds"
            // On the time's baseline.
            y: time.baselineOffset - baselineOffset
            text: clock.secondsText
            textFormat: Text.PlainText
            color: AppTheme.cyan
            font.pixelSize: 24
            font.weight: Font.Medium
        }
    }

    Item { width: 1; height: 4 }

    Text {
        objectName: "clockDate"
        anchors.horizontalCenter: parent.horizontalCenter
        text: clock.dateText
        textFormat: Text.PlainText
        color: AppTheme.mutedText
        font.pixelSize: 14
        font.letterSpacing: 0.5
    }
}
