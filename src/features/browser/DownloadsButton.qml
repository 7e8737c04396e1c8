import QtQuick
import Nuvrela.Theme

// The toolbar's downloads button: a ring around it fills while downloads
// run (it circles when their size is not known), and it pulses once when
// one completes.
ToolbarIconButton {
    id: root

    property int activeCount: 0
    // 0 to 1, or -1 when not known.
    property real progress: 0

    function pulse() {
        pulseAnimation.restart();
    }

    objectName: "downloadsButton"
    iconName: "download"
    iconStyle: "outlined"
    iconColor: activeCount > 0 ? AppTheme.cyan : AppTheme.mutedText
    tooltip: qsTr("Downloads")

    Canvas {
        id: ring
        objectName: "downloadsRing"
        anchors.fill: parent
        visible: root.activeCount > 0
        renderStrategy: Canvas.Cooperative
        readonly property real share: root.progress < 0 ? 0.25 : root.progress
        onShareChanged: requestPaint()
        onVisibleChanged: if (visible) requestPaint()
        onPaint: {
            const context = getContext("2d");
            context.reset();
            const radius = Math.min(width, height) / 2 - 2;
            context.lineWidth = 2.5;
            context.strokeStyle = "#33FFFFFF";
            context.beginPath();
            context.arc(width / 2, height / 2, radius, 0, 2 * Math.PI);
            context.stroke();
            context.strokeStyle = AppTheme.cyan;
            context.lineCap = "round";
            context.beginPath();
            context.arc(width / 2, height / 2, radius, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * Math.max(0.02, share));
            context.stroke();
        }

        RotationAnimator on rotation {
            running: ring.visible && root.progress < 0
            loops: Animation.Infinite
            from: 0
            to: 360
            duration: 1200
        }
    }

    Rectangle {
        id: pulseRing
        objectName: "downloadsPulse"
        anchors.centerIn: parent
        width: parent.width
        height: parent.height
        radius: width / 2
        color: "transparent"
        border.width: 2
        border.color: AppTheme.green
        opacity: 0
        // Whether the pulse is playing; tests and the screenshot look at it.
        readonly property bool playing: pulseAnimation.running

        ParallelAnimation {
            id: pulseAnimation
            NumberAnimation { target: pulseRing; property: "scale"; from: 0.8; to: 1.5; duration: 600; easing.type: Easing.OutCubic }
            NumberAnimation { target: pulseRing; property: "opacity"; from: 0.9; to: 0; duration: 600 }
        }
    }
}
