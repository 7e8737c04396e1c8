import QtQuick
import Nuvrela.Platform

// One edge or corner of the frameless window that resizes it when dragged.
// The window manager does the resizing when it can; otherwise the handle
// follows its own drag.
MouseArea {
    id: root

    // A combination of Qt.LeftEdge, Qt.RightEdge, Qt.TopEdge, Qt.BottomEdge.
    required property int edges

    property bool following: false

    hoverEnabled: true
    preventStealing: true
    // The window's frame, not a control (the window manager's keys resize).
    Accessible.ignored: true
    cursorShape: {
        const horizontal = (edges & (Qt.LeftEdge | Qt.RightEdge)) !== 0;
        const vertical = (edges & (Qt.TopEdge | Qt.BottomEdge)) !== 0;
        if (horizontal && vertical) {
            const falling = edges === (Qt.LeftEdge | Qt.TopEdge) || edges === (Qt.RightEdge | Qt.BottomEdge);
            return falling ? Qt.SizeFDiagCursor : Qt.SizeBDiagCursor;
        }
        return horizontal ? Qt.SizeHorCursor : Qt.SizeVerCursor;
    }

    onPressed: mouse => {
        following = !WindowController.startResizing(edges);
        if (following)
            WindowController.beginFollowedResize(edges, mapToGlobal(mouse.x, mouse.y));
    }
    onPositionChanged: mouse => {
        if (following && pressed)
            WindowController.followResize(mapToGlobal(mouse.x, mouse.y));
    }
    onReleased: following = false
    onCanceled: following = false
}
