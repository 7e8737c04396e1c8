import QtQuick

// One of the splash's three dots: rests at 70 % for `delay` ms, grows to
// 130 % over 600 ms, shrinks back over 600 ms and rests again, for ever.
Rectangle {
    id: root

    property int delay: 0

    width: 10
    height: 10
    radius: 5
    scale: 0.7

    SequentialAnimation on scale {
        loops: Animation.Infinite
        running: root.visible
        PauseAnimation { duration: root.delay }
        NumberAnimation { from: 0.7; to: 1.3; duration: 600; easing.type: Easing.Linear }
        NumberAnimation { from: 1.3; to: 0.7; duration: 600; easing.type: Easing.Linear }
        PauseAnimation { duration: root.delay }
    }
}
