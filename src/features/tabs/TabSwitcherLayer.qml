import QtQuick
import Nuvrela.Tabs

// The place of the tab overview in the shell's content area: the overview
// exists only while shown, so its filter and scroll position start afresh
// with each opening.
// Kept out of bound component files: Qt 6.4 cannot load a bound inline
// component through a Loader.
Item {
    id: root

    property bool shown: false
    // What the overview blurs: the shell's tab pages.
    property Item backdrop: null
    readonly property Item overlay: loader.item

    // The overview asks to be hidden.
    signal close()

    objectName: "tabSwitcherLayer"

    Loader {
        id: loader
        anchors.fill: parent
        active: root.shown
        sourceComponent: TabSwitcherOverlay {
            backdrop: root.backdrop
            // Later: the overview is destroyed when hidden, and the click
            // that asked for it is still being delivered to it.
            onClose: Qt.callLater(root.close)
        }
    }
}
