pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Nuvrela.Browser
import Nuvrela.Theme

// The main menu: a three-line button that drops down the list of entries.
// Choosing an entry closes the list, then runs its action. The shortcut
// texts name the keys ShortcutRouter delivers to the same actions.
ToolbarIconButton {
    id: root

    readonly property alias popup: popup
    readonly property var entries: [
        { value: "new_tab", glyph: "add_box", glyphStyle: "outlined", label: qsTr("New tab"), shortcut: "Ctrl+T" },
        { value: "new_private", glyph: "security", label: qsTr("New private window"), shortcut: "Ctrl+Shift+N" },
        { value: "restore_session", glyph: "restore", label: qsTr("Restore previous session"), shortcut: "Ctrl+Shift+T" },
        { divider: true },
        { value: "ai", glyph: "auto_awesome", label: qsTr("Nuvrel Neural AI"), isGlow: true },
        { value: "wallet", glyph: "account_balance_wallet", glyphStyle: "outlined", label: qsTr("Crypto Web3 Wallet") },
        { value: "vpn", glyph: "shield", glyphStyle: "outlined", label: qsTr("Nuvrel Shield & VPN") },
        { divider: true },
        { value: "history", glyph: "history", label: qsTr("History"), shortcut: "Ctrl+H" },
        { value: "bookmarks", glyph: "bookmark_border", label: qsTr("Bookmarks and lists"), shortcut: "Ctrl+B" },
        { value: "downloads", glyph: "download", glyphStyle: "outlined", label: qsTr("Downloads"), shortcut: "Ctrl+J" },
        { value: "print", glyph: "print", glyphStyle: "outlined", label: qsTr("Print…"), shortcut: "Ctrl+P" },
        { value: "clear_data", glyph: "delete_forever", glyphStyle: "outlined", label: qsTr("Delete browsing data..."), shortcut: "Ctrl+Shift+Del" },
        { divider: true },
        { value: "settings", glyph: "settings", glyphStyle: "outlined", label: qsTr("Settings") },
        { value: "logout", glyph: "logout", label: qsTr("Exit & Logout"), isDestructive: true }
    ]

    signal newTab()
    // Brings back the tabs of the last run that ended by quitting.
    signal restoreSession()
    signal toggleAi()
    signal openVpn()
    signal toggleBookmarks()
    signal toggleHistory()
    signal toggleDownloads()
    signal openSettings()
    signal clearData()
    signal printPage()
    signal logout()

    // Runs the action of the entry with this value; "new_private" and
    // "wallet" have none.
    function choose(value: string) {
        popup.close();
        switch (value) {
        case "new_tab": root.newTab(); break;
        case "restore_session": root.restoreSession(); break;
        case "ai": root.toggleAi(); break;
        case "vpn": root.openVpn(); break;
        case "history": root.toggleHistory(); break;
        case "bookmarks": root.toggleBookmarks(); break;
        case "downloads": root.toggleDownloads(); break;
        case "clear_data": root.clearData(); break;
        case "print": root.printPage(); break;
        case "settings": root.openSettings(); break;
        case "logout": root.logout(); break;
        }
    }

    objectName: "mainMenuButton"
    iconName: "menu"
    iconColor: AppTheme.text
    tooltip: qsTr("Nuvrel Main Menu")
    onClicked: popup.opened ? popup.close() : popup.open()

    Popup {
        id: popup
        objectName: "mainMenuPopup"
        x: root.width - width
        y: root.height + 4
        width: 320
        padding: 0
        topPadding: 8
        bottomPadding: 8
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

        background: Item {
            DropShadow {
                anchors.fill: panel
                source: panel
                radius: 24
                samples: 49
                verticalOffset: 10
                color: "#80000000"
                transparentBorder: true
                cached: true
            }

            Rectangle {
                id: panel
                anchors.fill: parent
                radius: 16
                color: AppTheme.raisedSurface
                border.width: 1
                border.color: AppTheme.glassBorder
            }
        }

        contentItem: Column {
            Repeater {
                model: root.entries
                delegate: Item {
                    id: slot
                    required property var modelData
                    readonly property bool isDivider: modelData.divider === true

                    width: popup.availableWidth
                    implicitHeight: isDivider ? 17 : 48

                    Rectangle {
                        visible: slot.isDivider
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: 1
                        color: "#1AFFFFFF"
                    }

                    MenuEntry {
                        visible: !slot.isDivider
                        width: parent.width
                        value: slot.modelData.value ?? ""
                        glyph: slot.modelData.glyph ?? ""
                        glyphStyle: slot.modelData.glyphStyle ?? "filled"
                        label: slot.modelData.label ?? ""
                        shortcut: slot.modelData.shortcut ?? ""
                        isDestructive: slot.modelData.isDestructive ?? false
                        isGlow: slot.modelData.isGlow ?? false
                        onChosen: root.choose(slot.modelData.value)
                    }
                }
            }
        }
    }
}
