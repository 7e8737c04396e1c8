import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Qt5Compat.GraphicalEffects
import Nuvrela.Widgets

// The full-width submit bar of the account forms: a cyan-to-blue gradient
// with a cyan glow and a glowing black label. While busy a black spinner
// replaces the label and clicks are ignored.
Item {
    id: root

    property string label
    property real labelSize: 14
    property real labelSpacing: 1.5
    property bool busy: false

    signal clicked()

    implicitHeight: 54

    RectangularGlow {
        anchors.fill: bar
        cornerRadius: bar.radius + glowRadius
        glowRadius: 10
        spread: 0.1
        color: Qt.rgba(0, 0.949, 0.996, area.containsMouse && !root.busy ? 0.45 : 0.3)
        // Drawn again only when the hover changes it, not in every frame.
        cached: true
    }

    Rectangle {
        id: bar
        anchors.fill: parent
        radius: 14
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "#00F2FE" }
            GradientStop { position: 1; color: "#4FACFE" }
        }

        GlowText {
            anchors.centerIn: parent
            visible: !root.busy
            text: root.label
            fontSize: root.labelSize
            fontWeight: Font.Bold
            color: "black"
            glowColor: "white"
            glowRadius: 4
            letterSpacing: root.labelSpacing
        }

        BusyIndicator {
            objectName: "busySpinner"
            anchors.centerIn: parent
            visible: root.busy
            running: root.busy
            width: 20
            height: 20
            padding: 0
            Material.accent: "black"
        }
    }

    MouseArea {
        id: area
        objectName: "submitArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.busy ? Qt.ArrowCursor : Qt.PointingHandCursor
        onClicked: {
            if (!root.busy)
                root.clicked();
        }
    }
}
