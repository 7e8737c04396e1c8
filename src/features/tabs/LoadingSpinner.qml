import QtQuick
import QtQuick.Shapes

// A small turning arc that shows a page is loading.
Item {
    id: root

    property color color: "#00F2FE"
    property real strokeWidth: 2

    implicitWidth: 14
    implicitHeight: 14

    Shape {
        id: arc
        anchors.fill: parent

        ShapePath {
            strokeColor: root.color
            strokeWidth: root.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap

            PathAngleArc {
                centerX: arc.width / 2
                centerY: arc.height / 2
                radiusX: (arc.width - root.strokeWidth) / 2
                radiusY: (arc.height - root.strokeWidth) / 2
                startAngle: 0
                sweepAngle: 270
            }
        }

        // Only turns while shown, so hidden tiles cost no frames.
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: root.visible
        }
    }
}
