pragma ComponentBehavior: Bound
import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets

// The statistics card: three fixed figures, for show only.
GlassContainer {
    id: root

    readonly property var stats: [
        { value: "681", label: "Trackers & ads blocked", color: AppTheme.amber },
        { value: "17.2 MB", label: "Bandwidth saved", color: AppTheme.cyan },
        { value: "35 Seconds", label: "Time saved", color: AppTheme.green }
    ]

    objectName: "statsCard"
    fillOpacity: 0.12
    borderRadius: 18
    padding: 18
    borderColor: Qt.rgba(1, 0.702, 0, 0.3)

    Column {
        width: parent.width
        spacing: 14

        GlowText {
            text: "STATS"
            fontSize: 11
            fontWeight: Font.Bold
            color: AppTheme.dimText
            glowColor: AppTheme.amber
            glowRadius: 12
            letterSpacing: 1.5
        }
        Row {
            width: parent.width

            Repeater {
                model: root.stats

                delegate: Column {
                    id: stat

                    required property var modelData
                    required property int index

                    objectName: "stat:" + index
                    width: parent.width / 3
                    spacing: 2

                    StatValue {
                        width: parent.width - 4
                        text: stat.modelData.value
                        color: stat.modelData.color
                    }
                    Text {
                        width: parent.width - 4
                        text: stat.modelData.label
                        textFormat: Text.PlainText
                        color: AppTheme.dimText
                        font.pixelSize: 10
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
