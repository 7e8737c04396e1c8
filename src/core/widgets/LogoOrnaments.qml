import QtQuick
import Qt5Compat.GraphicalEffects
import Nuvrela.Theme
import Nuvrela.Widgets

// The logo's halo, glows and disc, above its orbital ring. A file of its
// own, read only when they are made, so a screen with the logo does not load
// the effects before its first frame.
Item {
    id: root

    property real size: 84
    property real haloScale: 1

    readonly property bool iconShown: icon.status === Image.Ready

    // Layer 2: the halo, at the scale the logo gives it.
    RadialGradient {
        id: halo
        objectName: "logoHalo"
        anchors.centerIn: parent
        width: 1.2 * root.size
        height: width
        horizontalRadius: width / 2
        verticalRadius: height / 2
        scale: root.haloScale
        gradient: Gradient {
            GradientStop { position: 0.0; color: Qt.rgba(0, 0.949, 0.996, 0.35) }
            GradientStop { position: 0.5; color: Qt.rgba(0.498, 0, 1, 0.15) }
            GradientStop { position: 1.0; color: "transparent" }
        }
    }

    // Layer 3: the core disc with its two glows (still, so drawn once and
    // kept), the cyan one first and the wider purple one over it, and the
    // icon.
    RectangularGlow {
        objectName: "logoCyanGlow"
        anchors.fill: disc
        cornerRadius: root.size / 2 + glowRadius
        glowRadius: 18
        spread: 2 / 18
        color: Qt.rgba(0, 0.949, 0.996, 0.5)
        cached: true
    }

    RectangularGlow {
        objectName: "logoPurpleGlow"
        anchors.fill: disc
        cornerRadius: root.size / 2 + glowRadius
        glowRadius: 32
        spread: 4 / 32
        color: Qt.rgba(0.498, 0, 1, 0.4)
        cached: true
    }

    Item {
        id: disc
        objectName: "logoDisc"
        anchors.centerIn: parent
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
            iconStyle: "sharp"
            size: 0.6 * root.size
            color: "black"
        }
    }
}
