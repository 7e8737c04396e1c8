import QtQuick
import Nuvrela.Platform
import Nuvrela.Settings

// The place of the settings dialog in the shell's content area. The dialog
// is made once, in the background shortly after the layer appears, and kept
// hidden between openings: a click only shows it. Each opening starts on
// the first section with the initial values, as a new dialog would. Asked
// for before it is ready, it is finished at once. The clearing of browsing
// data lives here, not in the dialog, so closing the dialog never cuts a
// clearing short.
// Kept out of bound component files: Qt 6.4 cannot load a bound inline
// component through a Loader.
Item {
    id: root

    property bool shown: false
    // The section the dialog opens on.
    property int section: 0
    // What the dialog blurs.
    property Item backdrop: null
    // Returns the browsing profile, making it if needed; called only when
    // clearing.
    property var webProfile: null
    // Returns the addresses of the open pages.
    property var openPageUrls: null

    // The dialog while it is shown; null while hidden.
    readonly property Item dialog: shown && loader.status === Loader.Ready ? loader.item : null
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
            eraser.setSource("qrc:/qt/qml/Nuvrela/Web/qml/SiteDataEraser.qml", { profile: profile });
        cleaner.siteDataEraser = eraser.item;
        cleaner.clear();
    }

    function showDialog() {
        // Finishes a background load still under way, or makes it now.
        loader.asynchronous = false;
        loader.active = true;
        loader.item.settings.selectedSection = section;
        loader.item.open();
    }

    objectName: "settingsLayer"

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
        sourceComponent: SettingsModal {
            backdrop: root.backdrop
            clearing: cleaner.busy
            onClose: root.close()
            // Later: the sign-out takes the shell away, and the click that
            // asked for it is still being delivered.
            onLogout: Qt.callLater(() => {
                root.close();
                root.logout();
            })
            onClearBrowsingData: root.clearBrowsingData()
        }
    }
}
