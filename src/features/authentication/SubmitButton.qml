import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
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

    readonly property bool glowStrong: area.containsMouse && !busy

    signal clicked()

    implicitHeight: 54
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: root.label
    Accessible.onPressAction: press()
    Keys.onSpacePressed: press()
    Keys.onReturnPressed: press()
    Keys.onEnterPressed: press()

    function press() {
        if (!busy)
            clicked();
    }

    // The glow joins once the window's first screen is on show (see
    // FirstPaint), from a file of its own.
    Loader {
        id: glow

        function make() {
            if (FirstPaint.done && status === Loader.Null)
                setSource(Qt.resolvedUrl("SubmitButtonGlow.qml"), { barRadius: bar.radius, strong: root.glowStrong });
        }

        anchors.fill: bar
        onLoaded: item.strong = Qt.binding(() => root.glowStrong)
        Component.onCompleted: make()
    }

    Connections {
        target: FirstPaint
        function onDoneChanged() {
            glow.make();
        }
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

    FocusRing {
        radius: bar.radius + gap + border.width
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
