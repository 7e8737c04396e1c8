import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets

// The text caret of the browser's fields: blinks while the user is active
// and holds still, shown, while the ornaments rest (AmbientActivity), as
// desktops stop a caret blinking some seconds after the last key. A blinking
// caret alone redraws the window twice a second for as long as the field
// keeps the focus. Give it as a field's `cursorDelegate`.
Rectangle {
    id: cursor

    readonly property Item field: parent
    readonly property bool blinking: blink.running

    color: AppTheme.cyan
    width: 2
    visible: field !== null && field.activeFocus && !field.readOnly && field.selectionStart === field.selectionEnd

    Connections {
        target: cursor.field
        function onCursorPositionChanged() {
            // A moving caret stays visible.
            cursor.opacity = 1;
            if (blink.running)
                blink.restart();
        }
    }

    // Blinks in the frames the ornaments draw anyway, while they move.
    AmbientTimer {
        id: blink
        running: cursor.visible && !AmbientActivity.resting && Qt.styleHints.cursorFlashTime >= 2
        repeat: true
        interval: Qt.styleHints.cursorFlashTime / 2
        onTriggered: cursor.opacity = cursor.opacity > 0 ? 0 : 1
        onRunningChanged: cursor.opacity = 1
    }
}
