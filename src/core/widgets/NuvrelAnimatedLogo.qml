import QtQuick
import Nuvrela.Widgets

// The product's mark in motion: a gradient disc holding the application
// icon, a breathing halo behind it and an open orbital ring that turns once
// every 12 seconds. Every measure is a multiple of `size`, the disc's diameter.
Item {
    id: root

    property real size: 84
    // Holds both motions where they are (beneath a window that blurs what
    // lies behind it, a still mark costs nothing).
    property bool paused: false

    readonly property real extent: 1.4 * size
    readonly property alias ringRotation: ring.rotation
    // The halo breathes between 0.9 and 1.15 over 1.8 s each way.
    readonly property real haloScale: {
        const t = ambient.elapsed % 3600;
        return t < 1800 ? 0.9 + 0.25 * t / 1800 : 1.15 - 0.25 * (t - 1800) / 1800;
    }
    readonly property bool iconShown: ornaments.item !== null && ornaments.item.iconShown

    implicitWidth: extent
    implicitHeight: extent

    // Both motions follow the ambient clock, which paces every ornament
    // together at a modest frame rate; they stop while the logo is hidden
    // or its window minimised.
    AmbientTicker {
        id: ambient
        running: !root.paused && root.visible && root.Window.window !== null
                 && root.Window.visibility !== Window.Minimized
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

    // Layers 2 and 3: the halo, and the core disc with its two glows and
    // the icon. Made once the window's first screen is on show (see
    // FirstPaint), from their own file.
    Loader {
        id: ornaments

        function make() {
            if (FirstPaint.done && status === Loader.Null)
                setSource(Qt.resolvedUrl("LogoOrnaments.qml"), { size: root.size, haloScale: root.haloScale });
        }

        anchors.fill: parent
        onLoaded: {
            item.size = Qt.binding(() => root.size);
            item.haloScale = Qt.binding(() => root.haloScale);
        }
        Component.onCompleted: make()
    }

    Connections {
        target: FirstPaint
        function onDoneChanged() {
            ornaments.make();
        }
    }
}
