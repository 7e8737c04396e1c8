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
            color: AppTheme.mutedText
            glowColor: AppTheme.amber
            glowRadius: 12
            letterSpacing: 1.5
        }
        // Each figure keeps its value on one line ("17.2 MB", not "17.2"
        // over "MB"): a column is as wide as its value, and what is left
        // of the row is shared out evenly.
        Row {
            id: statsRow

            readonly property real valuesWidth: {
                let sum = 0;
                for (let i = 0; i < statColumns.count; ++i) {
                    const column = statColumns.itemAt(i);
                    if (column)
                        sum += column.valueWidth;
                }
                return sum;
            }
            readonly property real spare: Math.max(0, width - valuesWidth) / Math.max(1, statColumns.count)

            width: parent.width

            Repeater {
                id: statColumns
                model: root.stats

                delegate: Column {
                    id: stat

                    required property var modelData
                    required property int index

                    readonly property real valueWidth: figure.implicitWidth + 8

                    objectName: "stat:" + index
                    width: valueWidth + statsRow.spare
                    spacing: 2

                    StatValue {
                        id: figure
                        width: parent.width - 4
                        text: stat.modelData.value
                        color: stat.modelData.color
                    }
                    Text {
                        width: parent.width - 4
                        text: stat.modelData.label
                        textFormat: Text.PlainText
                        color: AppTheme.mutedText
                        font.pixelSize: 10
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
    }
}
