import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets
import Nuvrela.Vpn

// The shield and VPN dialog over the shell's content area: the power orb,
// the server location, three protection figures and the status line. The
// switch is display state only; every change is reported to the shell at
// once. Closed by the close button or a click on the darkened area.
// Hidden until open(); kept between openings, each of which starts afresh.
Item {
    id: root

    // The shell's VPN state; read once by each opening.
    required property bool isConnected
    // What lies behind the dialog; blurred.
    property Item backdrop: null

    readonly property alias dialogState: dialogState
    readonly property alias panel: panel
    readonly property alias orb: orb
    readonly property alias serverSelector: serverSelector

    // Told after every switch, with the new state.
    signal connectionChanged(bool connected)
    // Asks the shell to hide the dialog.
    signal close()

    // Shows the dialog as a new one would appear: the counters and the
    // first server, the shell's switch state, the backdrop as it is now and
    // the panel growing in.
    function open() {
        reset();
        backdropBlur.capture();
        panelBlur.capture();
        visible = true;
        entrance.restart();
    }

    // Hides the dialog; it then holds no copy of the backdrop and runs no
    // animation.
    function hide() {
        visible = false;
        entrance.complete();
        backdropBlur.release();
        panelBlur.release();
        reset();
    }

    function reset() {
        serverSelector.comboBox.popup.close();
        dialogState.restart(root.isConnected);
    }

    objectName: "vpnSecurityDialog"
    visible: false

    VpnSecurityDialogState {
        id: dialogState
        onConnectionChanged: connected => root.connectionChanged(connected)
    }

    // The keyboard stays in the dialog while it is shown and goes back
    // where it was when it is hidden.
    FocusTrap {
        objectName: "focusTrap"
        active: root.visible
    }

    Item {
        id: backdropLayer
        objectName: "vpnBackdrop"
        anchors.fill: parent

        DialogBackdrop {
            id: backdropBlur
            anchors.fill: parent
            backdrop: root.backdrop
            sigma: 16
        }
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.6)
        }
        // Outside the panel: closes it, as its close button does.
        MouseArea {
            anchors.fill: parent
            onClicked: root.close()
            Accessible.ignored: true
        }
    }

    // Takes the clicks that land on the panel but on none of its controls,
    // so they never reach the darkened area.
    MouseArea {
        anchors.fill: panel
        scale: panel.scale
        Accessible.ignored: true
    }

    // The panel's frosted glass: the darkened backdrop blurred once more
    // where the panel lies, copied when the dialog opens. Drawn here rather
    // than by the panel itself, which would blur it again at full size in
    // every frame; it follows the panel's growing and lifting.
    Item {
        id: panelPlace
        x: panel.x
        y: panel.y
        width: panel.width
        height: panel.height

        DialogBackdrop {
            id: panelBlur
            anchors.fill: parent
            scale: panel.scale * panel.panelScale
            backdrop: backdropLayer
            region: panelPlace
            // The backdrop's own copy is drawn in the same frame.
            live: true
            radius: panel.borderRadius
            sigma: 16
        }
    }

    GlassContainer {
        id: panel
        objectName: "vpnPanel"
        anchors.centerIn: parent
        width: 440
        height: implicitHeight
        fillOpacity: 0.12
        borderRadius: 24
        padding: 24
        borderColor: dialogState.connected ? Qt.rgba(0, 1, 0x87 / 255, 0.5) : "#2BFFFFFF"
        // Its glass is drawn underneath, by panelBlur.
        blur: 0

        NumberAnimation on scale {
            id: entrance
            running: false
            from: 0.9
            to: 1
            duration: 200
        }

        Column {
            id: column
            width: panel.width - 48

            Item {
                width: parent.width
                height: 28

                MaterialIcon {
                    id: headerIcon
                    objectName: "vpnHeaderIcon"
                    anchors.verticalCenter: parent.verticalCenter
                    name: "security"
                    size: 24
                    color: dialogState.connected ? AppTheme.green : AppTheme.mutedText
                }
                Text {
                    anchors.left: headerIcon.right
                    anchors.leftMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Nuvrel Shield & VPN"
                    color: AppTheme.text
                    font.pixelSize: 18
                    font.weight: Font.Bold
                }
                MaterialIcon {
                    objectName: "vpnCloseButton"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    name: "close"
                    size: 20
                    color: AppTheme.mutedText
                    activeFocusOnTab: true

                    Accessible.role: Accessible.Button
                    Accessible.name: "Close Nuvrel Shield & VPN"
                    Accessible.onPressAction: root.close()
                    Keys.onSpacePressed: root.close()
                    Keys.onReturnPressed: root.close()
                    Keys.onEnterPressed: root.close()

                    FocusRing {
                        gap: 4
                        radius: width / 2
                    }

                    MouseArea {
                        anchors.fill: parent
                        anchors.margins: -8
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.close()
                    }
                }
            }

            Item { width: 1; height: 24 }

            PowerOrb {
                id: orb
                objectName: "vpnPowerOrb"
                anchors.horizontalCenter: parent.horizontalCenter
                width: implicitWidth
                height: implicitHeight
                connected: dialogState.connected
                animating: root.visible
                onClicked: dialogState.toggle()
            }

            Item { width: 1; height: 16 }

            Text {
                objectName: "vpnStatusLine"
                anchors.horizontalCenter: parent.horizontalCenter
                text: dialogState.statusText
                textFormat: Text.PlainText
                color: dialogState.connected ? AppTheme.green : AppTheme.mutedText
                font.pixelSize: 13
                font.weight: Font.Bold
                font.letterSpacing: 1.2
            }

            Item { width: 1; height: 24 }

            DropdownBox {
                id: serverSelector
                objectName: "vpnServerSelector"
                width: parent.width
                options: dialogState.servers
                value: dialogState.selectedServer
                arrowColor: AppTheme.cyan
                accessibleName: "Server location"
                onChosen: option => dialogState.selectServer(option)
            }

            Item { width: 1; height: 20 }

            Row {
                id: metrics
                width: parent.width
                spacing: 12

                readonly property real cardWidth: (width - 2 * spacing) / 3

                MetricCard {
                    objectName: "adsBlockedCard"
                    width: metrics.cardWidth
                    label: "Ads Blocked"
                    value: String(dialogState.adsBlocked)
                    iconName: "block"
                    iconColor: AppTheme.pink
                }
                MetricCard {
                    objectName: "trackersStoppedCard"
                    width: metrics.cardWidth
                    label: "Trackers Stopped"
                    value: String(dialogState.trackersStopped)
                    iconName: "visibility_off"
                    iconColor: AppTheme.cyan
                }
                MetricCard {
                    objectName: "pingLatencyCard"
                    width: metrics.cardWidth
                    label: "Ping Latency"
                    value: dialogState.latencyText
                    iconName: "speed"
                    iconColor: AppTheme.amber
                }
            }
        }
    }
}
