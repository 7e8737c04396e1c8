import QtQuick
import QtTest
import Nuvrela.Theme
import Nuvrela.Vpn

Item {
    id: scene
    width: 1100
    height: 720

    property bool shellVpnActive: true
    property var reports: []

    Rectangle {
        id: pagesStandIn
        anchors.fill: parent
        color: "#345"
    }

    // Made when shown and dropped when hidden, as in the shell.
    VpnDialogLayer {
        id: layer
        anchors.fill: parent
        shown: false
        isConnected: scene.shellVpnActive
        backdrop: pagesStandIn
        onConnectionChanged: connected => {
            scene.reports.push(connected);
            scene.shellVpnActive = connected;
        }
        onClose: shown = false
    }

    TestCase {
        name: "VpnSecurityDialog"
        when: windowShown

        function init() {
            layer.shown = false;
            scene.shellVpnActive = true;
            scene.reports = [];
        }

        function open() {
            layer.shown = true;
            tryVerify(() => layer.dialog && layer.dialog.panel.scale === 1);
            waitForRendering(layer.dialog);
            return layer.dialog;
        }

        function find(item, name) {
            if (!item)
                return null;
            if (item.objectName === name)
                return item;
            for (let i = 0; i < item.children.length; ++i) {
                const found = find(item.children[i], name);
                if (found)
                    return found;
            }
            return null;
        }

        function metric(dialog, card) {
            return find(find(dialog, card), "metricValue").text;
        }

        function shown(dialog) {
            return {
                ads: metric(dialog, "adsBlockedCard"),
                trackers: metric(dialog, "trackersStoppedCard"),
                latency: metric(dialog, "pingLatencyCard"),
                status: find(dialog, "vpnStatusLine").text,
                server: dialog.serverSelector.value
            };
        }

        function test_looks_data() {
            return [
                { tag: "on", active: true, border: Qt.rgba(0, 1, 0x87 / 255, 0.5), icon: AppTheme.green,
                  lock: "lock", status: "VPN PROTECTED & ENCRYPTED", latency: "18 ms", halo: true },
                { tag: "off", active: false, border: Qt.rgba(1, 1, 1, 0x2B / 255), icon: AppTheme.mutedText,
                  lock: "lock_open", status: "VPN DISCONNECTED", latency: "--", halo: false }
            ];
        }

        function test_looks(data) {
            scene.shellVpnActive = data.active;
            const dialog = open();
            compare(dialog.panel.shownBorderColor, data.border);
            compare(find(dialog, "vpnHeaderIcon").color, data.icon);
            compare(find(dialog, "vpnLockIcon").name, data.lock);
            compare(find(dialog, "vpnHalo").visible, data.halo);
            compare(dialog.orb.haloRunning, data.halo);
            compare(shown(dialog).status, data.status);
            compare(shown(dialog).latency, data.latency);
            compare(shown(dialog).ads, "1420");
            compare(shown(dialog).trackers, "890");
            compare(dialog.panel.width, 440);
            verify(dialog.panel.height < dialog.height);
        }

        // Clicks on the orb switch and report at once; switching on counts.
        function test_switching() {
            const dialog = open();
            mouseClick(dialog.orb);
            compare(scene.reports, [false]);
            compare(scene.shellVpnActive, false);
            compare(shown(dialog).latency, "--");
            compare(shown(dialog).ads, "1420");
            verify(!dialog.orb.haloRunning);
            mouseClick(dialog.orb);
            compare(scene.reports, [false, true]);
            compare(shown(dialog).ads, "1434");
            compare(shown(dialog).trackers, "898");
            compare(shown(dialog).latency, "18 ms");
            verify(dialog.orb.haloRunning);
        }

        // The counters and the server start afresh; the switch is the one
        // last reported.
        function test_reopeningResets() {
            let dialog = open();
            mouseClick(dialog.orb);
            mouseClick(dialog.orb);
            mouseClick(dialog.orb);
            dialog.dialogState.selectServer("Tokyo, Japan");
            compare(shown(dialog).server, "Tokyo, Japan");
            compare(shown(dialog).ads, "1434");
            mouseClick(find(dialog, "vpnCloseButton"));
            tryVerify(() => layer.dialog === null);

            dialog = open();
            compare(dialog.dialogState.connected, false);
            compare(shown(dialog), { ads: "1420", trackers: "890", latency: "--", status: "VPN DISCONNECTED",
                                     server: "Frankfurt, Germany (Fastest)" });
        }

        function test_serverChoice() {
            const dialog = open();
            const box = dialog.serverSelector.comboBox;
            mouseClick(box);
            tryVerify(() => box.popup.opened);
            compare(box.count, 6);
            // Down from the first entry to the fourth, "Tokyo, Japan".
            for (let i = 0; i < 3; ++i)
                keyClick(Qt.Key_Down);
            keyClick(Qt.Key_Return);
            tryVerify(() => !box.popup.visible);
            compare(shown(dialog), { ads: "1420", trackers: "890", latency: "18 ms",
                                     status: "VPN PROTECTED & ENCRYPTED", server: "Tokyo, Japan" });
            compare(scene.reports, []);
            verify(layer.dialog === dialog);
        }

        // Only the close button and the darkened area close the dialog.
        function test_closing_data() {
            return [
                { tag: "panel's empty corner", x: 0.5, y: 0.5, onPanel: true, closes: false },
                { tag: "panel's padding", x: 0.5, y: -1, onPanel: true, closes: false },
                { tag: "a metric card", name: "trackersStoppedCard", closes: false },
                { tag: "the status line", name: "vpnStatusLine", closes: false },
                { tag: "darkened area left", x: 40, y: 360, closes: true },
                { tag: "darkened area above", x: 550, y: 10, closes: true },
                { tag: "close button", name: "vpnCloseButton", closes: true }
            ];
        }

        function test_closing(data) {
            const dialog = open();
            if (data.name)
                mouseClick(find(dialog, data.name));
            else if (data.onPanel)
                mouseClick(dialog.panel, data.y < 0 ? dialog.panel.width / 2 : 4,
                           data.y < 0 ? dialog.panel.height - 6 : 30);
            else
                mouseClick(scene, data.x, data.y);
            if (data.closes) {
                tryVerify(() => layer.dialog === null);
                verify(!layer.shown);
            } else {
                wait(50);
                verify(layer.shown);
                verify(layer.dialog === dialog);
            }
            compare(scene.reports, []);
        }

        function test_haloStopsWhenHidden() {
            const dialog = open();
            verify(dialog.orb.haloRunning);
            dialog.visible = false;
            verify(!dialog.orb.haloRunning);
            dialog.visible = true;
            verify(dialog.orb.haloRunning);
            layer.shown = false;
            tryVerify(() => layer.dialog === null);
        }
    }
}
