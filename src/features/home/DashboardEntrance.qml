import QtQuick
import QtQuick.Window

// Holds one part of the dashboard hidden until play(), then brings it in
// once: after `delay` ms it fades in over `duration` ms, growing from
// `fromScale` and moving from `fromShift` times its own height (negative:
// above its place), on a linear curve. While `kept`, the part is kept drawn
// in a texture, redrawn only when something in it changes.
Item {
    id: root

    default property alias content: part.data
    property int delay: 0
    property int duration: 300
    property real fromScale: 1
    property real fromShift: 0
    property bool kept: false
    readonly property bool done: played && !animation.running
    // How far the texture reaches beyond the part's edges: its glows, a
    // lifted panel and a focus ring are drawn there.
    readonly property real reach: 32

    property bool played: false

    function play() {
        if (played)
            return;
        played = true;
        animation.start();
    }

    implicitWidth: part.childrenRect.width
    implicitHeight: part.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
        opacity: 0
        scale: root.fromScale
        transform: Translate {
            id: shift
            y: root.fromShift * root.height
        }

        Item {
            objectName: "keptPart"
            x: -root.reach
            y: -root.reach
            width: root.width + 2 * root.reach
            height: root.height + 2 * root.reach
            layer.enabled: root.kept
            // One texel per device pixel: as sharp as drawn directly.
            layer.textureSize: Qt.size(Math.ceil(width * Screen.devicePixelRatio),
                                       Math.ceil(height * Screen.devicePixelRatio))

            Item {
                id: part
                x: root.reach
                y: root.reach
                width: root.width
                height: root.height
            }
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
