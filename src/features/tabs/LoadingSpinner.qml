import QtQuick
import QtQuick.Shapes
import Nuvrela.Widgets

// A small turning arc that shows a page is loading.
Item {
    id: root

    property color color: "#00F2FE"
    property real strokeWidth: 2
    readonly property alias turn: arc.rotation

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

        // One turn a second, stepped by the ambient clock rather than at the
        // display's rate: a page that loads for seconds then costs twelve
        // frames a second on a renderer that draws on the CPU (thirty on a
        // GPU), not one per display frame. Only turns while shown, so hidden
        // tiles cost no frames.
        rotation: (ambient.elapsed % 1000) / 1000 * 360
    }

    // Shows work the user waits for, so it turns even while the ornaments
    // rest.
    AmbientTicker {
        id: ambient
        ornament: false
        running: root.visible && root.Window.window !== null && root.Window.visibility !== Window.Minimized
    }
}
