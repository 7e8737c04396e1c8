import QtQuick
import Qt5Compat.GraphicalEffects

// The blurred copy of what lies behind a dialog or its panel, taken when the
// dialog opens (capture()) instead of followed frame by frame. The backdrop
// is sampled at a quarter of the resolution and blurred with a quarter of
// the sigma, which gives the requested sigma on screen; the blurred copy is
// kept and drawn scaled up, so an open dialog costs no blur per frame, and
// moving or scaling the item moves the copy along. `live` copies the
// backdrop again whenever it changes (for a backdrop that is itself still
// being drawn when the capture starts). release() lets go of the backdrop:
// a hidden dialog holds no layer of it.
Item {
    id: root

    property Item backdrop: null
    property real sigma: 16
    property bool live: false
    // Rounded corners, cut out of the copy.
    property real radius: 0
    // The item whose place in the backdrop is copied; this one by default.
    property Item region: root
    readonly property bool captured: source.sourceItem !== null

    readonly property int downscale: 4
    readonly property real scaledSigma: sigma / downscale
    readonly property int kernelRadius: Math.max(1, Math.ceil(scaledSigma * 2.5))

    function capture() {
        if (!backdrop) {
            release();
            return;
        }
        source.sourceRect = backdrop.mapFromItem(region, 0, 0, region.width, region.height);
        source.sourceItem = backdrop;
        source.scheduleUpdate();
    }
    function release() {
        source.sourceItem = null;
    }

    // Taken again when the size changes while it is shown.
    onWidthChanged: if (captured) capture()
    onHeightChanged: if (captured) capture()

    ShaderEffectSource {
        id: source
        width: Math.ceil(root.width / root.downscale)
        height: Math.ceil(root.height / root.downscale)
        visible: false
        live: root.live
        recursive: false
        sourceItem: null
        textureSize: Qt.size(width, height)
    }

    Item {
        id: shape
        anchors.fill: parent
        visible: root.captured
        layer.enabled: root.radius > 0
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: shape.width
                height: shape.height
                radius: root.radius
            }
        }

        GaussianBlur {
            width: source.width
            height: source.height
            source: source
            deviation: root.scaledSigma
            radius: root.kernelRadius
            samples: 2 * root.kernelRadius + 1
            cached: true
            transform: Scale {
                xScale: root.width / Math.max(1, source.width)
                yScale: root.height / Math.max(1, source.height)
            }
        }
    }
}
