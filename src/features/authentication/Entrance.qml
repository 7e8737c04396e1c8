import QtQuick

// Plays one entrance effect on the item it wraps, once, after `delay` ms:
// "scale" grows it from nothing over 600 ms with an ease-out-back curve,
// "fade" fades it in and "slide" moves it up from 20 % of its height below,
// both linearly over 300 ms.
Item {
    id: root

    default property alias content: holder.data
    property string effect: "fade"
    property int delay: 0

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Item {
        id: holder
        anchors.fill: parent
        opacity: root.effect === "fade" ? 0 : 1
        scale: root.effect === "scale" ? 0 : 1
        transform: Translate { id: shift; y: root.effect === "slide" ? 0.2 * root.height : 0 }
    }

    SequentialAnimation {
        running: true
        PauseAnimation { duration: root.delay }
        ScriptAction {
            script: {
                if (root.effect === "scale")
                    scaleAnimation.start();
                else if (root.effect === "slide")
                    slideAnimation.start();
                else
                    fadeAnimation.start();
            }
        }
    }

    NumberAnimation {
        id: scaleAnimation
        target: holder
        property: "scale"
        from: 0
        to: 1
        duration: 600
        easing.type: Easing.Bezier
        easing.bezierCurve: [0.175, 0.885, 0.32, 1.275, 1, 1]
    }
    NumberAnimation { id: fadeAnimation; target: holder; property: "opacity"; from: 0; to: 1; duration: 300 }
    NumberAnimation { id: slideAnimation; target: shift; property: "y"; to: 0; duration: 300 }
}
