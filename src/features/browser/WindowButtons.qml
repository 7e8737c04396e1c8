import QtQuick
import Nuvrela.Theme
import Nuvrela.Platform

// Minimise, maximise/restore and close, drawn by the browser because the
// window has no system title bar.
Rectangle {
    id: root

    color: AppTheme.titleBarBackground
    width: buttons.width

    Row {
        id: buttons
        height: parent.height

        WindowButton {
            objectName: "minimizeButton"
            glyph: "\u2014"
            accessibleName: "Minimize"
            onClicked: WindowController.minimize()
        }
        WindowButton {
            objectName: "maximizeButton"
            // One square to maximise, two overlapping ones to restore.
            iconName: WindowController.maximized ? "filter_none" : "crop_square"
            accessibleName: WindowController.maximized ? "Restore" : "Maximize"
            onClicked: WindowController.toggleMaximize()
        }
        WindowButton {
            objectName: "closeButton"
            glyph: "\u2715"
            hoverColor: "#E81123"
            accessibleName: "Close"
            onClicked: WindowController.close()
        }
    }
}
