import QtQuick
import Nuvrela.Vpn

// The place of the shield and VPN dialog in the shell's content area: the
// dialog exists only while shown, so each opening starts with fresh counters
// and the first server.
// Kept out of bound component files: Qt 6.4 cannot load a bound inline
// component through a Loader.
Item {
    id: root

    property bool shown: false
    // The shell's VPN state, handed to each new dialog.
    property bool isConnected: true
    // What the dialog blurs.
    property Item backdrop: null
    readonly property Item dialog: loader.item

    // The dialog switched the VPN.
    signal connectionChanged(bool connected)
    // The dialog asks to be hidden.
    signal close()

    objectName: "vpnDialogLayer"

    Loader {
        id: loader
        anchors.fill: parent
        active: root.shown
        sourceComponent: VpnSecurityDialog {
            isConnected: root.isConnected
            backdrop: root.backdrop
            onConnectionChanged: connected => root.connectionChanged(connected)
            // Later: the dialog is destroyed when hidden, and the click that
            // asked for it is still being delivered to it.
            onClose: Qt.callLater(root.close)
        }
    }
}
