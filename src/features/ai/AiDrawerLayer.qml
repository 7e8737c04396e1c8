import QtQuick
import Nuvrela.Ai

// The drawer's place at the right edge of the shell's content area: the
// drawer exists only while shown, so its conversation ends when it is hidden.
// Kept out of bound component files: Qt 6.4 cannot load a bound inline
// component through a Loader.
Item {
    id: root

    property bool shown: false
    // Read once, when the drawer is made.
    property string initialPrompt
    readonly property Item drawer: loader.item

    // The drawer asks to be hidden.
    signal close()

    // The flag and the prompt change together; the drawer is made once both
    // bindings have taken the new values, so it reads the new prompt.
    function follow() {
        loader.active = root.shown;
    }

    objectName: "aiDrawerLayer"
    implicitWidth: 380
    onShownChanged: Qt.callLater(follow)
    Component.onCompleted: follow()

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        sourceComponent: AiAssistantDrawer {
            initialPrompt: root.initialPrompt
            // Later: the drawer is destroyed when hidden, and the click that
            // asked for it is still being delivered to it.
            onClose: Qt.callLater(root.close)
        }
    }
}
