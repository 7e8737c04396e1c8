import QtQuick
import Qt5Compat.GraphicalEffects

// The submit bar's cyan glow, stronger while the pointer is over it. A file
// of its own, read only when it is made, so the account forms do not load
// the effects before their first frame.
RectangularGlow {
    property real barRadius: 14
    property bool strong: false

    cornerRadius: barRadius + glowRadius
    glowRadius: 10
    spread: 0.1
    color: Qt.rgba(0, 0.949, 0.996, strong ? 0.45 : 0.3)
    // Drawn again only when the hover changes it, not in every frame.
    cached: true
}
