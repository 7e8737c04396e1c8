import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets

// The frame of one settings section: its glowing heading, 16 pixels of
// space, then the section's controls from top to bottom.
Column {
    id: root

    required property string heading
    required property color glowColor
    default property alias controls: body.data

    spacing: 16

    GlowText {
        objectName: "sectionHeading"
        text: root.heading
        fontSize: 16
        fontWeight: Font.Bold
        color: AppTheme.text
        glowColor: root.glowColor
        glowRadius: 12
        letterSpacing: 0
    }

    Column {
        id: body
        width: root.width
    }
}
