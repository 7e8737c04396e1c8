import QtQuick
import Nuvrela.Vpn

// The place of the shield and VPN dialog in the shell's content area. The
// dialog is made once, in the background shortly after the layer appears,
// and kept hidden between openings: a click only shows it. Each opening
// starts it afresh (counters, first server, the shell's switch state), as a
// new dialog would. Asked for before it is ready, it is finished at once.
// Kept out of bound component files: Qt 6.4 cannot load a bound inline
// component through a Loader.
Item {
    id: root

    property bool shown: false
    // The shell's VPN state, read by each opening.
    property bool isConnected: true
    // What the dialog blurs.
    property Item backdrop: null
    // The dialog while it is shown; null while hidden.
    readonly property Item dialog: shown && loader.status === Loader.Ready ? loader.item : null

    // The dialog switched the VPN.
    signal connectionChanged(bool connected)
    // The dialog asks to be hidden.
    signal close()

    function showDialog() {
        // Finishes a background load still under way, or makes it now.
        loader.asynchronous = false;
        loader.active = true;
        loader.item.open();
    }

    objectName: "vpnDialogLayer"

    onShownChanged: {
        if (shown)
            showDialog();
        else if (loader.item)
            loader.item.hide();
    }
    Component.onCompleted: {
        if (shown)
            showDialog();
    }

    // Past the shell's first frames.
    Timer {
        interval: 500
        running: true
        onTriggered: loader.active = true
    }

    // Draws the newly made dialog once while it is still hidden, into a
    // one-pixel, all but transparent copy, so that its first opening does
    // not also pay for its first drawing (shaders, glow layers, glyphs).
    ShaderEffectSource {
        id: rehearsal
        width: 1
        height: 1
        opacity: 0.01
        live: false
        recursive: false
        textureSize: Qt.size(1, 1)
        sourceItem: null
        onScheduledUpdateCompleted: sourceItem = null
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        asynchronous: true
        onLoaded: {
            if (!root.shown) {
                rehearsal.sourceItem = item;
                rehearsal.scheduleUpdate();
            }
        }
        sourceComponent: VpnSecurityDialog {
            visible: false
            isConnected: root.isConnected
            backdrop: root.backdrop
            onConnectionChanged: connected => root.connectionChanged(connected)
            onClose: root.close()
        }
    }
}
