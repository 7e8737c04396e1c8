import QtQuick
import Nuvrela.Widgets

// The animated backdrop behind a screen: a dark radial gradient, a cyan and
// a purple glow in opposite corners and a field of drifting, linked dots,
// with the caller's content on top. Set `covered` while an opaque view lies
// over the whole backdrop: it then draws nothing and asks for no frames.
Item {
    id: root

    // Content drawn on top of the backdrop.
    default property alias child: content.data
    // Number of dots, read once when the backdrop is created.
    property int particleCount: 0
    property bool covered: false
    // Holds the dots still (drawn, not moving), e.g. beneath a blurred window.
    property bool paused: false

    readonly property alias particleLayer: particles
    // The still layers alone (gradient and glows): what a glass panel over
    // this backdrop should blur. Blurred as much as glass blurs, the dots
    // and lines vanish (a dot's light spreads over a thousand pixels), so
    // leaving them out looks the same and spares re-blurring on every frame.
    readonly property alias stillLayer: gradient
    // The base gradient is drawn and fills the area with opaque colour: a
    // background under this item would never be seen, and a renderer that
    // draws on the CPU still pays for it in every frame the dots move.
    readonly property bool opaque: gradient.visible && gradient.baseShown

    BackdropGradient {
        id: gradient
        anchors.fill: parent
        visible: !root.covered
    }

    ParticleLayer {
        id: particles
        objectName: "particleLayer"
        anchors.fill: parent
        visible: !root.covered
        particleCount: root.particleCount
        paused: root.paused
    }

    Item {
        id: content
        anchors.fill: parent
    }
}
