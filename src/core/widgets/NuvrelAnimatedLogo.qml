import QtQuick
import Qt5Compat.GraphicalEffects
import Nuvrela.Theme
import Nuvrela.Widgets

// The product's mark in motion: a gradient disc holding the application
// icon, a breathing halo behind it and an open orbital ring that turns once
// every 12 seconds. Every measure is a multiple of `size`, the disc's diameter.
Item {
    id: root

    property real size: 84

    readonly property real extent: 1.4 * size
    readonly property alias ringRotation: ring.rotation
    readonly property alias haloScale: halo.scale
    readonly property bool iconShown: icon.status === Image.Ready

    implicitWidth: extent
    implicitHeight: extent

    // Both motions follow the ambient clock, which paces every ornament
    // together at a modest frame rate; they stop while the logo is hidden
    // or its window minimised.
    AmbientTicker {
        id: ambient
        running: root.visible && root.Window.window !== null && root.Window.visibility !== Window.Minimized
    }

    // Layer 1: the orbital ring, one even clockwise turn every 12 s.
    OrbitalRing {
        id: ring
        objectName: "orbitalRing"
        anchors.centerIn: parent
        width: implicitWidth
        height: implicitHeight
        canvasSize: root.extent
        rotation: (ambient.elapsed % 12000) / 12000 * 360
    }

    // Layer 2: the halo, breathing between 0.9 and 1.15 over 1.8 s each way.
    RadialGradient {
        id: halo
        objectName: "logoHalo"
        anchors.centerIn: parent
        visible: FirstPaint.done
        width: 1.2 * root.size
        height: width
        horizontalRadius: width / 2
        verticalRadius: height / 2
        scale: {
            const t = ambient.elapsed % 3600;
            return t < 1800 ? 0.9 + 0.25 * t / 1800 : 1.15 - 0.25 * (t - 1800) / 1800;
        }
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0, 0.949, 0.996, 0.35) }
            GradientStop { position: 0.5; color: Qt.rgba(0.498, 0, 1, 0.15) }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }

    // Layer 3: the core disc with its two glows (still, so drawn once and
    // kept) and the icon.
    RectangularGlow {
        anchors.fill: disc
        visible: FirstPaint.done
        cornerRadius: root.size / 2 + glowRadius
        glowRadius: 32
        spread: 4 / 32
        color: Qt.rgba(0.498, 0, 1, 0.4)
        cached: true
    }

    RectangularGlow {
        anchors.fill: disc
        visible: FirstPaint.done
        cornerRadius: root.size / 2 + glowRadius
        glowRadius: 18
        spread: 2 / 18
        color: Qt.rgba(0, 0.949, 0.996, 0.5)
        cached: true
    }

    Item {
        id: disc
        objectName: "logoDisc"
        anchors.centerIn: parent
        visible: FirstPaint.done
        width: root.size
        height: root.size
        layer.enabled: true
        layer.smooth: true
        layer.effect: OpacityMask {
            maskSource: Rectangle {
                width: disc.width
                height: disc.height
                radius: disc.width / 2
            }
        }

        LinearGradient {
            anchors.fill: parent
            start: Qt.point(0, 0)
            end: Qt.point(width, height)
            gradient: Gradient {
                GradientStop { position: 0.0; color: AppTheme.cyan }
                GradientStop { position: 0.5; color: AppTheme.purple }
                GradientStop { position: 1.0; color: AppTheme.pink }
            }
        }

        Image {
            id: icon
            anchors.fill: parent
            source: "assets/images/app_icon.png"
            sourceSize: Qt.size(Math.ceil(root.size * 2), Math.ceil(root.size * 2))
            fillMode: Image.PreserveAspectCrop
            smooth: true
            mipmap: true
        }

        MaterialIcon {
            objectName: "logoFallbackSymbol"
            anchors.centerIn: parent
            visible: icon.status === Image.Error || icon.status === Image.Null
            name: "blur_on"
            size: 0.6 * root.size
            color: "black"
        }
    }
}
