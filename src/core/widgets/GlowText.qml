import QtQuick
import Nuvrela.Widgets

// Text with a coloured two-layer glow: glowColor at 60 % with blur radius
// glowRadius, and at 30 % with twice that radius. A blur radius r is a
// Gaussian sigma of 0.57735 * r + 0.5.
Item {
    id: root

    property string text
    property real fontSize: 14
    property int fontWeight: Font.Normal
    property color color: "#F8FAFC"
    property color glowColor: "#00F2FE"
    property real glowRadius: 12
    property real letterSpacing: 0

    readonly property real innerRadius: glowRadius
    readonly property real outerRadius: glowRadius * 2
    readonly property real innerSigma: 0.57735 * innerRadius + 0.5
    readonly property real outerSigma: 0.57735 * outerRadius + 0.5

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    Text {
        id: glowSource
        anchors.fill: label
        visible: false
        text: root.text
        textFormat: Text.PlainText
        font: label.font
        color: root.glowColor
    }

    // Made once the window's first screen is on show (see FirstPaint), from
    // their own file: the effects are read and compiled only then.
    Loader {
        id: glows

        function make() {
            if (FirstPaint.done && status === Loader.Null)
                setSource(Qt.resolvedUrl("GlowTextGlows.qml"), {
                    glowSource: glowSource,
                    innerSigma: root.innerSigma,
                    outerSigma: root.outerSigma
                });
        }

        anchors.fill: label
        onLoaded: {
            item.innerSigma = Qt.binding(() => root.innerSigma);
            item.outerSigma = Qt.binding(() => root.outerSigma);
        }
        Component.onCompleted: make()
    }

    Connections {
        target: FirstPaint
        function onDoneChanged() {
            glows.make();
        }
    }

    Text {
        id: label
        text: root.text
        textFormat: Text.PlainText
        color: root.color
        font.pixelSize: root.fontSize
        font.weight: root.fontWeight
        font.letterSpacing: root.letterSpacing
    }
}
