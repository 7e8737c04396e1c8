import QtQuick
import Qt5Compat.GraphicalEffects

// The blurred copy of what lies behind `target`. The backdrop is sampled at a
// quarter of the resolution and blurred with a quarter of the sigma, which
// gives the requested sigma on screen at a sixteenth of the cost. The source
// is a live layer: it is re-rendered only when the backdrop changes.
Item {
    id: root

    required property Item backdrop
    required property Item target
    required property real sigma

    readonly property int downscale: 4
    readonly property real scaledSigma: sigma / downscale
    readonly property int kernelRadius: Math.max(1, Math.ceil(scaledSigma * 2.5))

    ShaderEffectSource {
        id: source
        width: Math.ceil(root.width / root.downscale)
        height: Math.ceil(root.height / root.downscale)
        visible: false
        live: true
        recursive: false
        sourceItem: root.backdrop
        textureSize: Qt.size(width, height)
        // Re-evaluated when the panel moves or resizes.
        sourceRect: {
            void root.target.x;
            void root.target.y;
            void root.width;
            void root.height;
            return root.backdrop.mapFromItem(root.target, 0, 0, root.target.width, root.target.height);
        }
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
