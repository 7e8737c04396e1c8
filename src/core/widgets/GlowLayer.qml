import QtQuick
import Qt5Compat.GraphicalEffects

// One glow layer of GlowText: a cached Gaussian blur of the glyphs, so a
// static text costs nothing after its first frame.
GaussianBlur {
    required property real sigma

    readonly property int kernelRadius: Math.min(30, Math.max(1, Math.ceil(sigma * 2)))

    deviation: sigma
    radius: kernelRadius
    samples: 2 * kernelRadius + 1
    transparentBorder: true
    cached: true
}
