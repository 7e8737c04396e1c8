import QtQuick
import Qt5Compat.GraphicalEffects
import Nuvrela.Theme
import Nuvrela.Widgets

// The insight card: a sparkle badge, a quotation and three ready-made
// prompts for the assistant.
GlassContainer {
    id: root

    readonly property var prompts: ["⚡ Summarize current tech trends", "🔍 Deep Web Research", "💻 Write Clean Code"]

    // A chip's label is to be asked.
    signal askAi(string prompt)

    objectName: "aiInsightWidget"
    fillOpacity: 0.06
    borderRadius: 16
    padding: 18

    Row {
        width: 680
        spacing: 16

        Item {
            width: 46
            height: 46

            RectangularGlow {
                anchors.fill: badge
                cornerRadius: badge.radius
                glowRadius: 12
                color: Qt.rgba(0, 0.949, 0.996, 0.3)
            }
            Rectangle {
                id: badge
                anchors.fill: parent
                radius: width / 2
                // Top-left to bottom-right.
                gradient: Gradient {
                    GradientStop { position: 0; color: AppTheme.cyan }
                    GradientStop { position: 0.5; color: AppTheme.purple }
                    GradientStop { position: 1; color: AppTheme.pink }
                }
                rotation: -45
            }
            MaterialIcon {
                anchors.centerIn: parent
                name: "auto_awesome"
                size: 22
                color: "white"
            }
        }

        Column {
            width: parent.width - 46 - parent.spacing
            spacing: 0

            Item {
                width: parent.width
                height: header.implicitHeight

                Text {
                    id: header
                    text: "NUVREL NEURAL INSIGHT"
                    textFormat: Text.PlainText
                    color: AppTheme.cyan
                    font.pixelSize: 11
                    font.weight: Font.Bold
                    font.letterSpacing: 1.2
                }
                MaterialIcon {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    name: "auto_awesome"
                    size: 14
                    color: AppTheme.purple
                }
            }
            Item { width: 1; height: 4 }
            Text {
                objectName: "insightQuote"
                width: parent.width
                wrapMode: Text.Wrap
                text: "\"The future belongs to those who learn more skills and combine them in creative ways.\""
                textFormat: Text.PlainText
                color: AppTheme.text
                font.pixelSize: 13
                font.italic: true
            }
            Item { width: 1; height: 10 }
            Flickable {
                width: parent.width
                height: chips.implicitHeight
                contentWidth: chips.implicitWidth
                flickableDirection: Flickable.HorizontalFlick
                boundsBehavior: Flickable.StopAtBounds
                clip: contentWidth > width

                Row {
                    id: chips
                    spacing: 8

                    Repeater {
                        model: root.prompts

                        delegate: InsightChip {
                            required property string modelData

                            label: modelData
                            onAsk: prompt => root.askAi(prompt)
                        }
                    }
                }
            }
        }
    }
}
