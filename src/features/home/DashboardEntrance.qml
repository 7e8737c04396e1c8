import QtQuick

// Holds one part of the dashboard hidden until play(), then brings it in
// once: after `delay` ms it fades in over `duration` ms, growing from
// `fromScale` and moving from `fromShift` times its own height (negative:
// above its place), on a linear curve.
Item {
    id: root

    default property alias content: holder.data
    property int delay: 0
    property int duration: 300
    property real fromScale: 1
    property real fromShift: 0
    readonly property bool done: played && !animation.running

    property bool played: false

    function play() {
        if (played)
            return;
        played = true;
        animation.start();
    }

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
        opacity: 0
        scale: root.fromScale
        transform: Translate {
            id: shift
            y: root.fromShift * root.height
        }
    }

    SequentialAnimation {
        id: animation
        PauseAnimation { duration: root.delay }
        ParallelAnimation {
            NumberAnimation { target: holder; property: "opacity"; to: 1; duration: root.duration }
            NumberAnimation { target: holder; property: "scale"; to: 1; duration: root.duration }
            NumberAnimation { target: shift; property: "y"; to: 0; duration: root.duration }
        }
    }
}
