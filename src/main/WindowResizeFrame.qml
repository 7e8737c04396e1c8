import QtQuick
import Nuvrela.Platform

// Resize handles along every edge and in every corner of the frameless
// window; gone while the window is maximised or full screen.
Item {
    id: root

    property real thickness: 5
    property real corner: 14

    visible: !WindowController.maximized && !WindowController.fullScreen
    z: 10000

    WindowResizeHandle {
        objectName: "resizeHandle:left"
        edges: Qt.LeftEdge
        x: 0; y: root.corner; width: root.thickness; height: root.height - 2 * root.corner
    }
    WindowResizeHandle {
        objectName: "resizeHandle:right"
        edges: Qt.RightEdge
        x: root.width - width; y: root.corner; width: root.thickness; height: root.height - 2 * root.corner
    }
    WindowResizeHandle {
        objectName: "resizeHandle:top"
        edges: Qt.TopEdge
        x: root.corner; y: 0; width: root.width - 2 * root.corner; height: root.thickness
    }
    WindowResizeHandle {
        objectName: "resizeHandle:bottom"
        edges: Qt.BottomEdge
        x: root.corner; y: root.height - height; width: root.width - 2 * root.corner; height: root.thickness
    }
    WindowResizeHandle {
        objectName: "resizeHandle:topLeft"
        edges: Qt.TopEdge | Qt.LeftEdge
        x: 0; y: 0; width: root.corner; height: root.thickness
    }
    WindowResizeHandle {
        objectName: "resizeHandle:topLeftSide"
        edges: Qt.TopEdge | Qt.LeftEdge
        x: 0; y: 0; width: root.thickness; height: root.corner
    }
    WindowResizeHandle {
        objectName: "resizeHandle:topRight"
        edges: Qt.TopEdge | Qt.RightEdge
        x: root.width - width; y: 0; width: root.corner; height: root.thickness
    }
    WindowResizeHandle {
        objectName: "resizeHandle:topRightSide"
        edges: Qt.TopEdge | Qt.RightEdge
        x: root.width - width; y: 0; width: root.thickness; height: root.corner
    }
    WindowResizeHandle {
        objectName: "resizeHandle:bottomLeft"
        edges: Qt.BottomEdge | Qt.LeftEdge
        x: 0; y: root.height - root.corner; width: root.corner; height: root.corner
    }
    WindowResizeHandle {
        objectName: "resizeHandle:bottomRight"
        edges: Qt.BottomEdge | Qt.RightEdge
        x: root.width - root.corner; y: root.height - root.corner; width: root.corner; height: root.corner
    }
}
