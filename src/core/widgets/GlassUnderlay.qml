import QtQuick
import Qt5Compat.GraphicalEffects
import Nuvrela.Widgets

// What GlassContainer lays under its fill: the blurred backdrop and the soft
// shadow, clipped to the panel's rounded rectangle. A file of its own, read
// only when it is made, so a screen with glass does not load the effects
// before its first frame.
Item {
    id: root

    property Item backdrop: null
    // The item whose place on screen the blur follows.
    property Item target: null
    property real blur: 16
    property real borderRadius: 16
    property color shadowColor: Qt.rgba(0, 0, 0, 0.2)
    property real shadowRadius: 10
    property real shadowSpread: 0

    // The shadow's colour as drawn (mid-animation values included).
    readonly property alias shownShadowColor: shadow.color

    layer.enabled: true
    layer.effect: OpacityMask {
        maskSource: Rectangle {
            width: root.width
            height: root.height
            radius: root.borderRadius
        }
    }

    Loader {
        anchors.fill: parent
        active: root.backdrop !== null && root.blur > 0
        sourceComponent: BackdropBlur {
            backdrop: root.backdrop
            target: root.target
            sigma: root.blur
        }
    }

    RectangularGlow {
        id: shadow
        anchors.fill: parent
        cornerRadius: root.borderRadius
        color: root.shadowColor
        glowRadius: root.shadowRadius
        spread: root.shadowSpread / Math.max(1, root.shadowRadius)

        Behavior on color { ColorAnimation { duration: 200 } }
        Behavior on glowRadius { NumberAnimation { duration: 200 } }
    }
}
