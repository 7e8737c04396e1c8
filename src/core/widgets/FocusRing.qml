import QtQuick
import Nuvrela.Theme

// The keyboard focus ring: a cyan outline just outside its control, shown
// while the control has the active focus. Pointer presses do not give the
// browser's buttons the focus, so the ring shows where Tab has moved to.
Rectangle {
    id: root

    // The control whose focus the ring shows; its parent by default.
    property Item control: parent
    // Space between the control's edge and the ring.
    property real gap: 2
    // Whether the ring is drawn: while the control has the active focus,
    // unless told otherwise (a control that a click also focuses shows it
    // only for keyboard focus).
    property bool shown: control !== null && control.activeFocus

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -(gap + border.width)
    radius: 8
    color: "transparent"
    border.width: 2
    border.color: AppTheme.cyan
    visible: shown
    z: 100
}
