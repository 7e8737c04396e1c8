import QtQuick
import QtTest
import QtQuick.Controls
import Nuvrela.Tabs
import Nuvrela.TestSupport
import Nuvrela.Theme

Item {
    id: scene
    width: 720
    height: 120

    Component {
        id: stripComponent
        DraggableTabBar {
            width: scene.width
            height: 40
            // As the shell does for a page without a leave-page guard.
            onCloseTab: tabId => TabListNotifier.closeTab(tabId)
        }
    }

    SignalSpy { id: switcherSpy; signalName: "showTabSwitcher" }
    SignalSpy { id: dragSpy; signalName: "windowDragStarted" }

    TestCase {
        id: test
        name: "DraggableTabBar"
        when: windowShown

        property var strip

        function init() {
            TabListEditor.reset();
            strip = createTemporaryObject(stripComponent, scene);
            verify(strip);
            switcherSpy.target = strip;
            dragSpy.target = strip;
            switcherSpy.clear();
            dragSpy.clear();
            mouseMove(scene, 700, 110);
            waitForRendering(strip);
        }

        function tile(index) {
            strip.tileList.forceLayout();
            return strip.tileList.itemAtIndex(index);
        }
        function tileOf(tabId) {
            for (let i = 0; i < strip.tileList.count; ++i) {
                const t = tile(i);
                if (t && t.tabId === tabId)
                    return t;
            }
            return null;
        }
        function addTabs(n) {
            for (let i = 0; i < n; ++i)
                TabListNotifier.addTab();
        }
        function chipText() {
            return findChild(strip, "tabCountText").text;
        }
        // Clicks a tile's close button the way a user must: hover first.
        function clickClose(t) {
            mouseMove(t, 100, 20);
            tryCompare(t.closeButton, "visible", true);
            mouseClick(t.closeButton);
        }

        function test_startState() {
            compare(strip.tileList.count, 1);
            const t = tile(0);
            compare(t.titleItem.text, "New Tab");
            compare(t.isActive, true);
            compare(t.closeButton.visible, true);
            compare(chipText(), "1");
        }

        function test_newTabButton() {
            const first = TabListNotifier.activeTabId;
            mouseClick(findChild(strip, "newTabButton"));
            compare(TabListNotifier.count, 2);
            compare(chipText(), "2");
            const added = tile(1);
            compare(added.tabId, TabListNotifier.activeTabId);
            verify(added.tabId !== first);
            compare(added.isActive, true);
            compare(tile(0).isActive, false);
            compare(tile(0).closeButton.visible, false);
            verify(added.x > tile(0).x);
        }

        function test_closeFollowsTabList_data() {
            // Three tabs a, b, c; `active` is made active, `close` is closed.
            return [
                { tag: "first active, close it", active: 0, close: 0, expected: 1 },
                { tag: "last active, close it", active: 2, close: 2, expected: 1 },
                { tag: "middle active, close it", active: 1, close: 1, expected: 0 },
                { tag: "close an inactive one", active: 2, close: 0, expected: 2 },
            ];
        }

        function test_closeFollowsTabList(data) {
            addTabs(2);
            const ids = [0, 1, 2].map(i => TabListNotifier.tabAt(i).id);
            mouseClick(tileOf(ids[data.active]), 60, 20);
            compare(TabListNotifier.activeTabId, ids[data.active]);
            clickClose(tileOf(ids[data.close]));
            compare(TabListNotifier.count, 2);
            compare(chipText(), "2");
            verify(!tileOf(ids[data.close]));
            compare(TabListNotifier.activeTabId, ids[data.expected]);
            compare(tileOf(ids[data.expected]).isActive, true);
        }

        function test_closingTheOnlyTab() {
            const only = TabListNotifier.activeTabId;
            TabListEditor.setPage(only, "Somewhere", "http://127.0.0.1/x", false);
            clickClose(tile(0));
            compare(strip.tileList.count, 1);
            const t = tile(0);
            verify(t.tabId !== only);
            compare(t.titleItem.text, "New Tab");
            compare(t.isActive, true);
            compare(chipText(), "1");
        }

        function test_pageStateOnTile() {
            const id = TabListNotifier.activeTabId;
            TabListEditor.setPage(id, "", "http://127.0.0.1/slow", true);
            const t = tile(0);
            compare(t.titleItem.text, "New Tab");
            compare(findChild(t, "tabSpinner").visible, true);
            compare(findChild(t, "tabGlobe").visible, false);
            TabListEditor.setPage(id, "Loaded", "http://127.0.0.1/slow", false);
            compare(t.titleItem.text, "Loaded");
            compare(findChild(t, "tabSpinner").visible, false);
        }

        function test_singleClickSelects() {
            addTabs(1);
            const first = TabListNotifier.tabAt(0).id;
            mouseClick(tile(0), 60, 20);
            compare(TabListNotifier.activeTabId, first);
            compare(TabListNotifier.count, 2);
            compare(dragSpy.count, 0);
        }

        // A sideways drag of a tile moves the tab along the strip, the way
        // a hand drags: many small moves. The window stays; the other tiles
        // make room; nothing is selected.
        function test_dragOnTileReordersTabs() {
            addTabs(2);
            const ids = [0, 1, 2].map(i => TabListNotifier.tabAt(i).id);
            const active = TabListNotifier.activeTabId;
            const area = findChild(strip, "tabStripDragArea");
            mousePress(area, 60, 20);
            for (let dx = 10; dx <= 250; dx += 10)
                mouseMove(area, 60 + dx, 20 + (dx % 20 === 0 ? 1 : 0));
            const dragged = tileOf(ids[0]);
            verify(dragged.dragging);
            compare(TabListNotifier.tabAt(1).id, ids[0]);
            // Under the pointer while dragged, wherever its place is.
            fuzzyCompare(dragged.x + dragged.dragOffset, 250, 1);
            mouseRelease(area, 310, 20);
            compare([0, 1, 2].map(i => TabListNotifier.tabAt(i).id), [ids[1], ids[0], ids[2]]);
            compare(dragSpy.count, 0);
            compare(TabListNotifier.activeTabId, active);
            tryCompare(dragged, "dragOffset", 0);
        }

        // A mostly upward or downward drag on a tile still moves the window.
        function test_verticalDragOnTileMovesWindow() {
            addTabs(1);
            const active = TabListNotifier.activeTabId;
            const t = tile(0);
            const area = findChild(strip, "tabStripDragArea");
            mousePress(area, 60, 10);
            for (let dy = 2; dy <= 30; dy += 2)
                mouseMove(area, 60, 10 + dy);
            mouseRelease(area, 60, 40);
            compare(dragSpy.count, 1);
            compare(TabListNotifier.activeTabId, active);
        }

        // A middle click closes the tab under the pointer.
        function test_middleClickCloses() {
            addTabs(1);
            const first = TabListNotifier.tabAt(0).id;
            mouseClick(tile(0), 60, 20, Qt.MiddleButton);
            compare(TabListNotifier.count, 1);
            verify(!tileOf(first));
        }

        function test_dragOnFreeStripMovesWindow() {
            const area = findChild(strip, "tabStripDragArea");
            const x = area.width - 20;
            mousePress(area, x, 20);
            for (let dx = 5; dx <= 40; dx += 5)
                mouseMove(area, x - dx, 20);
            mouseRelease(area, x - 40, 20);
            compare(dragSpy.count, 1);
        }

        function test_chipOpensSwitcher() {
            mouseClick(findChild(strip, "tabCountChip"));
            compare(switcherSpy.count, 1);
            compare(TabListNotifier.count, 1);
        }

        function test_overflowScrollsWhileButtonsStay() {
            const button = findChild(strip, "newTabButton");
            const chip = findChild(strip, "tabCountChip");
            const list = strip.tileList;
            addTabs(9);
            compare(chipText(), "10");
            tryVerify(() => list.contentWidth > list.width);
            // The new, active tile has been brought into view at the right.
            tryVerify(() => {
                const t = tile(9);
                return t && t.x + t.width <= list.contentX + list.width + 0.5 && t.x >= list.contentX;
            });
            const buttonX = button.x;
            const chipX = chip.x;
            verify(list.x + list.width <= buttonX);
            verify(chipX + chip.width <= strip.width);

            // The wheel scrolls the tiles only.
            const scrolled = list.contentX;
            verify(scrolled > 0);
            mouseWheel(list, 100, 20, 0, 120);
            verify(list.contentX < scrolled);
            mouseWheel(list, 100, 20, 0, 12000);
            compare(list.contentX, list.originX);
            compare(button.x, buttonX);
            compare(chip.x, chipX);
            mouseWheel(list, 100, 20, 0, -12000);
            fuzzyCompare(list.contentX, list.originX + list.contentWidth - list.width, 0.5);
            compare(button.x, buttonX);
            compare(chip.x, chipX);

            // Selecting a tile scrolled out of view brings it back.
            TabListNotifier.selectTab(TabListNotifier.tabAt(0).id);
            tryCompare(list, "contentX", list.originX);
        }

        // The hover tool tip has the theme's look, not the style's.
        function test_tooltipOnNewTabButton() {
            const button = findChild(strip, "newTabButton");
            const tip = findChild(button, "newTabToolTip");
            verify(tip);
            compare(tip.text, "New Tab (Ctrl+T)");
            mouseMove(button, button.width / 2, button.height / 2);
            tryCompare(tip, "visible", true);
            compare(tip.background.color, AppTheme.darkTheme.tooltipBackground);
            compare(tip.background.border.color, AppTheme.darkTheme.tooltipBorder);
            compare(tip.background.radius, 8);
            compare(tip.contentItem.textFormat, Text.PlainText);
            compare(tip.contentItem.font.pixelSize, 12);
            mouseMove(strip, 1, 1);
            tryCompare(tip, "visible", false);
        }
    }
}
