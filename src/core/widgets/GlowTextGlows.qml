import QtQuick

// GlowText's two glow layers over the glyphs of `glowSource`: the wide one
// below the narrow one. A file of its own, read only when the glows are
// made, so a screen with glow text does not load the effects before its
// first frame.
Item {
    property Item glowSource
    property real innerSigma: 1
    property real outerSigma: 1

    GlowLayer {
        objectName: "outerGlow"
        anchors.fill: parent
        source: parent.glowSource
        sigma: parent.outerSigma
        opacity: 0.3
    }

    GlowLayer {
        objectName: "innerGlow"
        anchors.fill: parent
        source: parent.glowSource
        sigma: parent.innerSigma
        opacity: 0.6
    }
}
