import QtQuick
import QtQuick.Window
import Qt5Compat.GraphicalEffects

// The blurred copy of what lies behind `target`. The backdrop is sampled at a
// quarter of the resolution and blurred with a quarter of the sigma, which
// gives the requested sigma on screen at a sixteenth of the cost. The source
// is a live layer: it is re-rendered only when the backdrop changes or the
// region under the target moves.
//
// The region follows the target's place in the scene, whatever moves it: its
// own position, an ancestor sliding or scaling, a scrolled view. It is
// checked once per frame, just before the frame is put together, and changed
// only when it really moved.
Item {
    id: root

    required property Item backdrop
    required property Item target
    required property real sigma

    readonly property int downscale: 4
    readonly property real scaledSigma: sigma / downscale
    readonly property int kernelRadius: Math.max(1, Math.ceil(scaledSigma * 2.5))
    // The part of the backdrop under the target, in the backdrop's
    // coordinates.
    property rect region: Qt.rect(0, 0, 0, 0)

    function updateRegion() {
        if (!root.backdrop || !root.target)
            return;
        const r = root.backdrop.mapFromItem(root.target, 0, 0, root.target.width, root.target.height);
        if (r.x !== region.x || r.y !== region.y || r.width !== region.width || r.height !== region.height)
            region = r;
    }

    onTargetChanged: updateRegion()
    onBackdropChanged: updateRegion()
    Component.onCompleted: updateRegion()

    Connections {
        target: root.Window.window
        function onAfterAnimating() {
            root.updateRegion();
        }
    }

    ShaderEffectSource {
        id: source
        width: Math.ceil(root.width / root.downscale)
        height: Math.ceil(root.height / root.downscale)
        visible: false
        live: true
        recursive: false
        sourceItem: root.backdrop
        textureSize: Qt.size(width, height)
        sourceRect: root.region
    }

    GaussianBlur {
        width: source.width
        height: source.height
        source: source
        deviation: root.scaledSigma
        radius: root.kernelRadius
        samples: 2 * root.kernelRadius + 1
        transform: Scale {
            xScale: root.width / Math.max(1, source.width)
            yScale: root.height / Math.max(1, source.height)
        }
    }
}
