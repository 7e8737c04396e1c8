import QtQuick
import Qt5Compat.GraphicalEffects

// The blurred copy of what lies behind a dialog, taken once when the dialog
// opens (capture()) instead of followed live: an open dialog then costs no
// blur per frame. The backdrop is sampled at a quarter of the resolution and
// blurred with a quarter of the sigma, which gives the requested sigma on
// screen; the blurred copy is kept and drawn scaled up. release() lets go of
// the backdrop, so a hidden dialog holds no layer of it.
Item {
    id: root

    property Item backdrop: null
    property real sigma: 16
    readonly property bool captured: source.sourceItem !== null

    readonly property int downscale: 4
    readonly property real scaledSigma: sigma / downscale
    readonly property int kernelRadius: Math.max(1, Math.ceil(scaledSigma * 2.5))

    function capture() {
        if (!backdrop) {
            release();
            return;
        }
        source.sourceRect = backdrop.mapFromItem(root, 0, 0, width, height);
        source.sourceItem = backdrop;
        source.scheduleUpdate();
    }
    function release() {
        source.sourceItem = null;
    }

    // Taken again when the dialog's size changes while it is shown.
    onWidthChanged: if (captured) capture()
    onHeightChanged: if (captured) capture()

    ShaderEffectSource {
        id: source
        width: Math.ceil(root.width / root.downscale)
        height: Math.ceil(root.height / root.downscale)
        visible: false
        live: false
        recursive: false
        sourceItem: null
        textureSize: Qt.size(width, height)
    }

    GaussianBlur {
        width: source.width
        height: source.height
        visible: root.captured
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
