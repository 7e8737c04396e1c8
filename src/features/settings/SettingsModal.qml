import QtQuick
import QtQuick.Controls
import Nuvrela.Theme
import Nuvrela.Widgets
import Nuvrela.Settings

// The settings dialog over the shell's content area: a side bar of six
// sections and the selected section's controls. Its choices live only while
// it is open. Closed by the close control or a click outside the panel.
// Hidden until open(); kept between openings, each of which starts afresh.
Item {
    id: root

    // What lies behind the dialog; blurred.
    property Item backdrop: null
    // A clearing of browsing data is running.
    property bool clearing: false

    readonly property alias settings: modalState
    readonly property alias panel: panel
    readonly property alias sideBar: sideBar
    readonly property var sections: [shields, appearance, web3, search, clearData, account]

    // Asks the shell to hide the dialog.
    signal close()
    // Asks the shell to sign out.
    signal logout()
    // Asks for the browsing data to be cleared.
    signal clearBrowsingData()

    // Shows the dialog as a new one would appear: the backdrop as it is now
    // and the panel growing in. The values were reset when it last closed.
    function open() {
        backdropBlur.capture();
        panelBlur.capture();
        visible = true;
        entrance.restart();
    }

    // Hides the dialog and takes it back to the first section, the initial
    // values and the top of the section; it then holds no copy of the
    // backdrop and runs no animation.
    function hide() {
        visible = false;
        entrance.complete();
        backdropBlur.release();
        panelBlur.release();
        closeLists(root);
        modalState.reset();
        scroller.contentY = 0;
    }

    // Closes any drop-down list left open.
    function closeLists(item) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i];
            if (child.comboBox !== undefined)
                child.comboBox.popup.close();
            else
                closeLists(child);
        }
    }

    objectName: "settingsModal"
    visible: false

    SettingsModalState {
        id: modalState
    }

    // The keyboard stays in the dialog while it is shown and goes back
    // where it was when it is hidden.
    FocusTrap {
        objectName: "focusTrap"
        active: root.visible
    }

    Item {
        id: backdropLayer
        objectName: "settingsBackdrop"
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

    // Takes the clicks that land on the panel but on none of its controls.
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
        objectName: "settingsPanel"
        anchors.centerIn: parent
        width: 720
        height: 520
        fillOpacity: 0.12
        borderRadius: 24
        padding: 0
        // Its glass is drawn underneath, by panelBlur.
        blur: 0

        NumberAnimation on scale {
            id: entrance
            running: false
            from: 0.92
            to: 1
            duration: 200
        }

        SettingsSideBar {
            id: sideBar
            objectName: "settingsSideBar"
            width: 210
            height: panel.height
            labels: modalState.sectionLabels
            selectedIndex: modalState.selectedSection
            onSelect: index => modalState.selectedSection = index
        }

        Item {
            id: contentArea
            x: 210
            width: panel.width - 210
            height: panel.height

            MaterialIcon {
                objectName: "settingsCloseButton"
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 16
                name: "close"
                size: 22
                color: AppTheme.mutedText
                activeFocusOnTab: true

                Accessible.role: Accessible.Button
                Accessible.name: "Close Settings"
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

            Flickable {
                id: scroller
                objectName: "settingsScroller"
                anchors.fill: parent
                anchors.topMargin: 48
                anchors.bottomMargin: 16
                clip: true
                contentWidth: width
                contentHeight: root.sections[modalState.selectedSection].height
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                Item {
                    x: 24
                    width: scroller.width - 48

                    // All six are built; only the selected one shows.
                    ShieldsSettings {
                        id: shields
                        objectName: "shieldsSettings"
                        width: parent.width
                        visible: modalState.selectedSection === 0
                        settings: modalState
                    }
                    AppearanceSettings {
                        id: appearance
                        objectName: "appearanceSettings"
                        width: parent.width
                        visible: modalState.selectedSection === 1
                        settings: modalState
                    }
                    Web3Settings {
                        id: web3
                        objectName: "web3Settings"
                        width: parent.width
                        visible: modalState.selectedSection === 2
                        settings: modalState
                    }
                    SearchSettings {
                        id: search
                        objectName: "searchSettings"
                        width: parent.width
                        visible: modalState.selectedSection === 3
                        settings: modalState
                    }
                    ClearDataSettings {
                        id: clearData
                        objectName: "clearDataSettings"
                        width: parent.width
                        visible: modalState.selectedSection === 4
                        busy: root.clearing
                        onClearNow: root.clearBrowsingData()
                    }
                    AccountSettings {
                        id: account
                        objectName: "accountSettings"
                        width: parent.width
                        visible: modalState.selectedSection === 5
                        onLogout: root.logout()
                    }
                }
            }
        }
    }
}
