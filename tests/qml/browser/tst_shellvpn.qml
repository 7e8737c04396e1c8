import QtQuick
import QtTest
import Nuvrela.Browser
import Nuvrela.Theme

// The shell with its toolbar and the shield dialog: the shield shows the
// state last reported by the dialog, while it is open and after it closed;
// the web engine the shell starts in the background comes up in this runner.
Item {
    id: scene
    width: 1200
    height: 760

    Component {
        id: shellComponent
        BrowserShellScreen {
            anchors.fill: parent
        }
    }

    TestCase {
        name: "ShellVpn"
        when: windowShown

        property var shell

        function init() {
            shell = createTemporaryObject(shellComponent, scene);
            verify(shell);
            waitForRendering(shell);
        }

        function shield() {
            return findChild(shell, "shieldButton");
        }
        // The dialog while it is on screen; it stays in the shell, hidden,
        // between openings.
        function dialog() {
            const found = findChild(shell, "vpnSecurityDialog");
            return found && found.visible ? found : null;
        }
        function openDialog() {
            mouseClick(shield());
            tryVerify(() => dialog() !== null && dialog().panel.scale === 1);
            waitForRendering(dialog());
            return dialog();
        }
        function closeDialog(d) {
            mouseClick(findChild(d, "vpnCloseButton"));
            tryVerify(() => dialog() === null);
            verify(!shell.shell.showVpnDialog);
        }

        function test_shieldFollowsTheLastReport() {
            compare(shell.shell.isVpnActive, true);
            compare(shield().iconColor, AppTheme.green);

            let d = openDialog();
            verify(shell.shell.showVpnDialog);
            mouseClick(d.orb);
            // At once, while the dialog is still open.
            compare(shell.shell.isVpnActive, false);
            compare(shield().iconColor, AppTheme.dimText);
            compare(shield().tooltip, "VPN Disconnected");
            closeDialog(d);
            compare(shield().iconColor, AppTheme.dimText);

            // The next opening starts from the reported state.
            d = openDialog();
            compare(d.dialogState.connected, false);
            mouseClick(d.orb);
            mouseClick(d.orb);
            mouseClick(d.orb);
            compare(shield().iconColor, AppTheme.green);
            compare(shield().tooltip, "Shield & VPN Active");
            compare(d.dialogState.adsBlocked, 1448);
            // The darkened area closes it too; the state stays.
            mouseClick(d, 20, d.height / 2);
            tryVerify(() => dialog() === null);
            compare(shield().iconColor, AppTheme.green);
        }

        // The chrome above the content area stays usable: the shield button
        // remains reachable while the dialog covers the pages.
        function test_dialogCoversOnlyTheContentArea() {
            const d = openDialog();
            const content = findChild(shell, "contentArea");
            const topLeft = d.mapToItem(shell, 0, 0);
            compare(topLeft.y, content.mapToItem(shell, 0, 0).y);
            compare(d.height, content.height);
            mouseClick(findChild(shell, "bookmarksBar"), 5, 5);
            verify(dialog() === d);
            closeDialog(d);
        }

        // The shell starts the web engine once it has been on show for a
        // second; the page component it prepares is ready for the first tab,
        // and the shield keeps working with the engine up.
        function test_engineStartsInTheBackground() {
            tryVerify(() => shell.preparedPage !== null, 5000);
            tryVerify(() => shell.preparedPage.status === Component.Ready, 10000);
            const d = openDialog();
            closeDialog(d);
        }
    }
}
