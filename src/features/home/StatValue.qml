import QtQuick
import Nuvrela.Widgets

// One figure of the statistics card: bold text in its colour with the two
// glow layers of GlowText (radius 12 at 60 %, 24 at 30 %), on one line: the
// card gives each figure the width it needs.
Item {
    id: root

    required property string text
    required property color color

    implicitWidth: value.implicitWidth
    implicitHeight: value.implicitHeight

    Text {
        id: source
        anchors.fill: value
        visible: false
        text: value.text
        textFormat: Text.PlainText
        font: value.font
        wrapMode: value.wrapMode
        color: root.color
    }
    GlowLayer {
        anchors.fill: value
        source: source
        sigma: 0.57735 * 24 + 0.5
        opacity: 0.3
    }
    GlowLayer {
        anchors.fill: value
        source: source
        sigma: 0.57735 * 12 + 0.5
        opacity: 0.6
    }
    Text {
        id: value
        objectName: "statValue"
        width: root.width
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.NoWrap
        color: root.color
        font.pixelSize: 20
        font.weight: Font.Bold
    }
}
