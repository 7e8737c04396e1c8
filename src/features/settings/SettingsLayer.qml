import QtQuick
import Nuvrela.Platform
import Nuvrela.Settings

// The place of the settings dialog in the shell's content area. The dialog
// exists only while shown, so each opening starts on the first section with
// the initial values. The clearing of browsing data lives here, not in the
// dialog, so closing the dialog never cuts a clearing short.
// Kept out of bound component files: Qt 6.4 cannot load a bound inline
// component through a Loader.
Item {
    id: root

    property bool shown: false
    // What the dialog blurs.
    property Item backdrop: null
    // Returns the browsing profile, making it if needed; called only when
    // clearing.
    property var webProfile: null
    // Returns the addresses of the open pages.
    property var openPageUrls: null

    readonly property Item dialog: loader.item
    readonly property alias cleaner: cleaner

    // The dialog asks to be hidden.
    signal close()
    // The dialog asks for the sign-out (after asking to be hidden).
    signal logout()

    function clearBrowsingData() {
        if (cleaner.busy)
            return;
        const profile = webProfile ? webProfile() : null;
        cleaner.profile = profile;
        cleaner.pageUrls = openPageUrls ? openPageUrls() : [];
        if (profile && !eraser.item)
            eraser.setSource("qrc:/qt/qml/Nuvrela/Settings/web/SiteDataEraser.qml", { profile: profile });
        cleaner.siteDataEraser = eraser.item;
        cleaner.clear();
    }

    objectName: "settingsLayer"

    BrowsingDataCleaner {
        id: cleaner
        onFinished: (succeeded, message) => {
            if (succeeded)
                MessageBar.showOn(Qt.rgba(0, 1, 0x87 / 255, 1), message, 4000);
            else
                MessageBar.showOn(Qt.rgba(1, 0x5A / 255, 0x7A / 255, 1), message, 6000);
        }
    }

    Loader {
        id: eraser
        width: 1
        height: 1
        visible: false
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: root.shown
        sourceComponent: SettingsModal {
            backdrop: root.backdrop
            clearing: cleaner.busy
            // Later: the dialog is destroyed when hidden, and the click that
            // asked for it is still being delivered to it.
            onClose: Qt.callLater(root.close)
            onLogout: Qt.callLater(() => {
                root.close();
                root.logout();
            })
            onClearBrowsingData: root.clearBrowsingData()
        }
    }
}
