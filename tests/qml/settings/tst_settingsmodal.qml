import QtQuick
import QtTest
import Nuvrela.Theme
import Nuvrela.Platform
import Nuvrela.Settings

Item {
    id: scene
    width: 1100
    height: 720

    property var events: []

    Rectangle {
        id: pagesStandIn
        anchors.fill: parent
        color: "#345"
    }

    // Made when shown and dropped when hidden, as in the shell. No browsing
    // profile here: clearing reaches only what it can.
    SettingsLayer {
        id: layer
        anchors.fill: parent
        shown: false
        backdrop: pagesStandIn
        onClose: {
            scene.events.push("close");
            shown = false;
        }
        onLogout: scene.events.push("logout:" + (shown ? "shown" : "hidden"))
    }

    TestCase {
        name: "SettingsModal"
        when: windowShown

        function init() {
            layer.shown = false;
            scene.events = [];
            MessageBar.hide();
        }

        function open() {
            layer.shown = true;
            tryVerify(() => layer.dialog && layer.dialog.panel.scale === 1);
            waitForRendering(layer.dialog);
            return layer.dialog;
        }

        function closeAndReopen(dialog) {
            mouseClick(findChild(dialog, "settingsCloseButton"));
            tryVerify(() => layer.dialog === null);
            return open();
        }

        function entry(dialog, index) {
            return findChild(dialog, "settingsSection:" + index);
        }
        function label(dialog, index) {
            return findChild(entry(dialog, index), "sectionLabel");
        }
        function visibleSections(dialog) {
            return dialog.sections.filter(s => s.visible).map(s => s.objectName);
        }

        function test_opensOnTheFirstSection() {
            const dialog = open();
            compare(dialog.panel.width, 720);
            compare(dialog.panel.height, 520);
            compare(visibleSections(dialog), ["shieldsSettings"]);
            compare(label(dialog, 0).color, AppTheme.cyan);
            compare(label(dialog, 0).font.weight, Font.Bold);
            compare(label(dialog, 1).color, AppTheme.mutedText);
            compare(findChild(dialog, "cookiePolicy").value, "Block 3rd-Party Cookies");
            compare(findChild(dialog, "httpsUpgrade").control.checked, true);
            compare(findChild(dialog, "scriptBlocking").control.checked, false);
            compare(findChild(dialog, "doNotTrack").label, "Send \"Do Not Track\" Header");
            compare(findChild(dialog, "rewardsBalanceLine").text, "18.4 BAT  ($5.89)");
            compare(findChild(dialog, "particleDensity").value, 35);
        }

        function test_sideBarSelects_data() {
            return [0, 1, 2, 3, 4, 5].map(i => ({ tag: "section " + i, index: i }));
        }

        function test_sideBarSelects(data) {
            const dialog = open();
            const names = ["shieldsSettings", "appearanceSettings", "web3Settings", "searchSettings",
                           "clearDataSettings", "accountSettings"];
            mouseClick(entry(dialog, data.index));
            compare(dialog.settings.selectedSection, data.index);
            compare(visibleSections(dialog), [names[data.index]]);
            for (let i = 0; i < 6; ++i)
                compare(label(dialog, i).color, i === data.index ? AppTheme.cyan : AppTheme.mutedText);
        }

        // Choices last only while the dialog is open.
        function test_reopeningResets() {
            let dialog = open();
            const box = findChild(dialog, "cookiePolicy").dropdown.comboBox;
            mouseClick(box);
            tryVerify(() => box.popup.opened);
            keyClick(Qt.Key_Down);
            keyClick(Qt.Key_Return);
            tryVerify(() => !box.popup.visible);
            compare(dialog.settings.cookiePolicy, "Block All Cookies");
            compare(findChild(dialog, "cookiePolicy").value, "Block All Cookies");
            mouseClick(findChild(dialog, "scriptBlocking").control);
            compare(dialog.settings.scriptBlocking, true);
            mouseClick(entry(dialog, 3));

            dialog = closeAndReopen(dialog);
            compare(dialog.settings.selectedSection, 0);
            compare(visibleSections(dialog), ["shieldsSettings"]);
            compare(findChild(dialog, "cookiePolicy").value, "Block 3rd-Party Cookies");
            compare(findChild(dialog, "scriptBlocking").control.checked, false);
        }

        function test_closing_data() {
            return [
                { tag: "side bar's free space", target: "settingsSideBar", x: 100, y: 480, closes: false },
                { tag: "a section heading", target: "sectionHeading", closes: false },
                { tag: "panel's content area", target: "settingsPanel", x: 500, y: 500, closes: false },
                { tag: "darkened area left", x: 20, y: 360, closes: true },
                { tag: "darkened area below", x: 550, y: 710, closes: true },
                { tag: "close control", target: "settingsCloseButton", closes: true }
            ];
        }

        function test_closing(data) {
            const dialog = open();
            if (data.target && data.x !== undefined)
                mouseClick(findChild(dialog, data.target), data.x, data.y);
            else if (data.target)
                mouseClick(findChild(dialog, data.target));
            else
                mouseClick(scene, data.x, data.y);
            if (data.closes) {
                tryVerify(() => layer.dialog === null);
                compare(scene.events, ["close"]);
            } else {
                wait(50);
                verify(layer.dialog === dialog);
                compare(scene.events, []);
            }
        }

        // The dialog goes first, then the sign-out.
        function test_logout() {
            const dialog = open();
            mouseClick(entry(dialog, 5));
            mouseClick(findChild(dialog, "logoutButton"));
            tryCompare(scene, "events", ["close", "logout:hidden"]);
            tryVerify(() => layer.dialog === null);
        }

        // Without a database or a browsing profile nothing can be cleared,
        // and the message says so instead of claiming success.
        function test_clearNowReportsWhatFailed() {
            const dialog = open();
            mouseClick(entry(dialog, 4));
            mouseClick(findChild(dialog, "clearNowButton"));
            tryVerify(() => MessageBar.visible, 10000);
            compare(MessageBar.text, "Could not clear: history, downloads list, cookies, HTTP cache");
            verify(MessageBar.hasBackground);
            verify(!layer.cleaner.busy);
            verify(layer.dialog === dialog);
        }
    }
}
