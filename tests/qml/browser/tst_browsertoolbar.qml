import QtQuick
import QtTest
import Nuvrela.Browser
import Nuvrela.Theme

Item {
    id: scene
    width: 1200
    height: 700

    readonly property var toolbarSignals: ["back", "forward", "reloadOrStop", "navigate", "toggleBookmark",
        "toggleAi", "openVpn", "toggleBookmarks", "toggleHistory", "toggleDownloads", "openSettings", "printPage",
        "newTab", "logout"]

    Component {
        id: toolbarComponent
        BrowserToolbar {
            width: scene.width
            canGoBack: false
            canGoForward: false
            isLoading: false
            currentUrl: "about:blank"
            isBookmarked: false
            isVpnActive: true
            isAiOpen: false
        }
    }

    Component {
        id: barComponent
        BookmarksBar {
            y: 100
            width: scene.width
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    TestCase {
        id: test
        name: "BrowserToolbar"
        when: windowShown

        property var toolbar
        property var spies

        function init() {
            toolbar = createTemporaryObject(toolbarComponent, scene);
            verify(toolbar);
            spies = {};
            for (const name of scene.toolbarSignals)
                spies[name] = createTemporaryObject(spyComponent, test, { target: toolbar, signalName: name });
            waitForRendering(toolbar);
        }

        function button(name) {
            const found = findChild(toolbar, name);
            verify(found, name);
            return found;
        }

        // Which signals fired, as "name:count" in the order of toolbarSignals.
        function fired() {
            const result = [];
            for (const name of scene.toolbarSignals) {
                if (spies[name].count > 0)
                    result.push(name + ":" + spies[name].count);
            }
            return result;
        }

        function test_navigationButtons_data() {
            return [
                { tag: "back enabled", name: "backButton", property: "canGoBack", on: true, emits: "back" },
                { tag: "back disabled", name: "backButton", property: "canGoBack", on: false, emits: "back" },
                { tag: "forward enabled", name: "forwardButton", property: "canGoForward", on: true, emits: "forward" },
                { tag: "forward disabled", name: "forwardButton", property: "canGoForward", on: false, emits: "forward" }
            ];
        }

        function test_navigationButtons(data) {
            toolbar[data.property] = data.on;
            const b = button(data.name);
            compare(b.enabled, data.on);
            compare(b.iconColor, data.on ? AppTheme.text : AppTheme.dimText);
            compare(b.iconSize, 16);
            mouseClick(b);
            compare(fired(), data.on ? [data.emits + ":1"] : []);
        }

        function test_reloadTurnsIntoStopWhileLoading_data() {
            return [
                { tag: "idle", loading: false, glyph: "refresh", tooltip: "Reload" },
                { tag: "loading", loading: true, glyph: "close", tooltip: "Stop" }
            ];
        }

        function test_reloadTurnsIntoStopWhileLoading(data) {
            toolbar.isLoading = data.loading;
            const b = button("reloadButton");
            compare(b.iconName, data.glyph);
            compare(b.tooltip, data.tooltip);
            verify(b.enabled);
            mouseClick(b);
            compare(fired(), ["reloadOrStop:1"]);
        }

        function test_shieldFollowsTheVpn_data() {
            return [
                { tag: "active", active: true, color: AppTheme.green, tooltip: "Shield & VPN Active" },
                { tag: "disconnected", active: false, color: AppTheme.dimText, tooltip: "VPN Disconnected" }
            ];
        }

        function test_shieldFollowsTheVpn(data) {
            toolbar.isVpnActive = data.active;
            const b = button("shieldButton");
            compare(b.iconColor, data.color);
            compare(b.tooltip, data.tooltip);
            mouseClick(b);
            compare(fired(), ["openVpn:1"]);
        }

        function test_buttons_data() {
            return [
                { tag: "ai", name: "aiButton", emits: "toggleAi" },
                { tag: "bookmarks", name: "bookmarksButton", emits: "toggleBookmarks", tooltip: "Bookmarks",
                  glyph: "bookmark_border" },
                { tag: "history", name: "historyButton", emits: "toggleHistory", tooltip: "History", glyph: "history" },
                { tag: "downloads", name: "downloadsButton", emits: "toggleDownloads", tooltip: "Downloads",
                  glyph: "download" },
                { tag: "star", name: "bookmarkStar", emits: "toggleBookmark" }
            ];
        }

        function test_buttons(data) {
            const b = button(data.name);
            if (data.tooltip) {
                compare(b.tooltip, data.tooltip);
                compare(b.iconName, data.glyph);
                compare(b.iconColor, AppTheme.mutedText);
            }
            mouseClick(b);
            compare(fired(), [data.emits + ":1"]);
        }

        function test_aiPillGradientFollowsTheDrawer() {
            const pill = button("aiButton");
            compare(pill.endStop, AppTheme.blue);
            toolbar.isAiOpen = true;
            compare(pill.middleStop, AppTheme.purple);
            compare(pill.endStop, AppTheme.pink);
            // The drawn stops follow over 200 ms rather than at once.
            const stops = findChild(pill, "aiPillGradient").gradient.stops;
            verify(stops[2].color !== AppTheme.pink);
            tryCompare(stops[2], "color", AppTheme.pink, 1000);
            compare(stops[0].color, AppTheme.cyan);
            toolbar.isAiOpen = false;
            tryCompare(stops[2], "color", AppTheme.blue, 1000);
        }

        function test_addressBarSubmitsThroughTheToolbar() {
            const field = toolbar.omnibox.field;
            mouseClick(field);
            tryVerify(() => field.activeFocus);
            keyClick(Qt.Key_A);
            keyClick(Qt.Key_Period);
            keyClick(Qt.Key_B);
            keyClick(Qt.Key_Enter);
            compare(fired(), ["navigate:1"]);
            compare(spies.navigate.signalArguments[0][0], "a.b");
        }

        function openMenu() {
            mouseClick(button("mainMenuButton"));
            tryVerify(() => toolbar.menu.popup.opened);
            return toolbar.menu.popup;
        }

        function entry(popup, value) {
            const found = findChild(popup.contentItem, "menuEntry:" + value);
            verify(found, value);
            return found;
        }

        function test_menuEntries_data() {
            return [
                { tag: "new_tab", emits: ["newTab:1"] },
                { tag: "new_private", emits: [] },
                { tag: "ai", emits: ["toggleAi:1"] },
                { tag: "wallet", emits: [] },
                { tag: "vpn", emits: ["openVpn:1"] },
                { tag: "history", emits: ["toggleHistory:1"] },
                { tag: "bookmarks", emits: ["toggleBookmarks:1"] },
                { tag: "downloads", emits: ["toggleDownloads:1"] },
                { tag: "clear_data", emits: ["openSettings:1"] },
                { tag: "print", emits: ["printPage:1"] },
                { tag: "settings", emits: ["openSettings:1"] },
                { tag: "logout", emits: ["logout:1"] }
            ];
        }

        function test_menuEntries(data) {
            compare(button("mainMenuButton").tooltip, "Nuvrel Main Menu");
            const popup = openMenu();
            mouseClick(entry(popup, data.tag));
            tryVerify(() => !popup.visible);
            compare(fired(), data.emits);
        }

        function test_menuLooks_data() {
            return [
                { tag: "new_tab", label: "New tab", shortcut: "Ctrl+T", glyph: "add_box", glyphColor: AppTheme.mutedText, labelColor: AppTheme.text },
                { tag: "new_private", label: "New private window", shortcut: "Ctrl+Shift+N", glyph: "security", glyphColor: AppTheme.mutedText, labelColor: AppTheme.text },
                { tag: "ai", label: "Nuvrel Neural AI", shortcut: "", glyph: "auto_awesome", glyphColor: AppTheme.cyan, glow: true },
                { tag: "history", label: "History", shortcut: "Ctrl+H", glyph: "history", glyphColor: AppTheme.mutedText, labelColor: AppTheme.text },
                { tag: "bookmarks", label: "Bookmarks and lists", shortcut: "Ctrl+B", glyph: "bookmark_border", glyphColor: AppTheme.mutedText, labelColor: AppTheme.text },
                { tag: "downloads", label: "Downloads", shortcut: "Ctrl+J", glyph: "download", glyphColor: AppTheme.mutedText, labelColor: AppTheme.text },
                { tag: "print", label: "Print…", shortcut: "Ctrl+P", glyph: "print", glyphColor: AppTheme.mutedText, labelColor: AppTheme.text },
                { tag: "clear_data", label: "Delete browsing data...", shortcut: "Ctrl+Shift+Del", glyph: "delete_forever", glyphColor: AppTheme.mutedText, labelColor: AppTheme.text },
                { tag: "logout", label: "Exit & Logout", shortcut: "", glyph: "logout", glyphColor: AppTheme.pink, labelColor: AppTheme.pink }
            ];
        }

        function test_menuLooks(data) {
            const popup = openMenu();
            const row = entry(popup, data.tag);
            compare(row.height, 48);
            compare(row.glyph, data.glyph);
            compare(row.glyphColor, data.glyphColor);
            const label = findChild(row, "menuLabel");
            compare(label.text, data.label);
            if (data.glow) {
                compare(label.glowColor, AppTheme.cyan);
                compare(label.glowRadius, 12);
                compare(label.fontWeight, Font.Bold);
            } else {
                compare(label.color, data.labelColor);
            }
            const shortcut = findChild(row, "menuShortcut");
            compare(shortcut.text, data.shortcut);
            compare(shortcut.visible, data.shortcut.length > 0);
            popup.close();
        }

        function test_menuListsEntriesAndDividersInOrder() {
            const values = toolbar.menu.entries.map(e => e.divider ? "|" : e.value);
            compare(values.join(" "), "new_tab new_private restore_session | ai wallet vpn | history bookmarks downloads print clear_data | settings logout");
        }

        // The keys are the shell's (ShortcutRouter): the toolbar binds none
        // of them itself, so they cannot run an entry twice.
        function test_toolbarItselfBindsNoKeys_data() {
            return [
                { tag: "Ctrl+T", key: Qt.Key_T, modifiers: Qt.ControlModifier },
                { tag: "Ctrl+Shift+N", key: Qt.Key_N, modifiers: Qt.ControlModifier | Qt.ShiftModifier },
                { tag: "Ctrl+H", key: Qt.Key_H, modifiers: Qt.ControlModifier },
                { tag: "Ctrl+B", key: Qt.Key_B, modifiers: Qt.ControlModifier },
                { tag: "Ctrl+J", key: Qt.Key_J, modifiers: Qt.ControlModifier },
                { tag: "Ctrl+Shift+Del", key: Qt.Key_Delete, modifiers: Qt.ControlModifier | Qt.ShiftModifier }
            ];
        }

        function test_toolbarItselfBindsNoKeys(data) {
            // With the menu closed, and with it open.
            keyClick(data.key, data.modifiers);
            const popup = openMenu();
            keyClick(data.key, data.modifiers);
            compare(fired(), []);
            verify(popup.opened);
            popup.close();
        }
    }

    TestCase {
        name: "BookmarksBar"
        when: windowShown

        function test_linkOpensTheBookmarksPanel() {
            const bar = createTemporaryObject(barComponent, scene);
            const spy = createTemporaryObject(spyComponent, scene, { target: bar, signalName: "openBookmarks" });
            compare(bar.height, 30);
            compare(bar.color, AppTheme.titleBarBackground);
            const link = findChild(bar, "importBookmarksLink");
            compare(link.text, "Import bookmarks now...");
            verify(link.font.underline);
            compare(link.color, AppTheme.cyan);
            mouseClick(link);
            compare(spy.count, 1);
        }
    }
}
