import QtQuick
import QtTest
import Nuvrela.Tabs
import Nuvrela.Widgets
import Nuvrela.TestSupport

Item {
    id: scene
    width: 1100
    height: 720

    // Black on the left, white on the right: blurring and darkening show.
    Item {
        id: pagesStandIn
        anchors.fill: parent
        Rectangle { width: 550; height: 720; color: "black" }
        Rectangle { x: 550; width: 550; height: 720; color: "white" }
    }

    // The overview made when shown and dropped when hidden, as in the shell.
    TabSwitcherLayer {
        id: layer
        anchors.fill: parent
        shown: false
        backdrop: pagesStandIn
        onClose: shown = false
    }

    TestCase {
        name: "TabSwitcherOverlay"
        when: windowShown

        property var ids: []

        // Tabs: "Alpha Page", "Beta", a blank tab, "Two Words"; the last one
        // is active.
        function init() {
            TabListEditor.reset();
            const pages = [
                ["Alpha Page", "http://alpha.test/one"],
                ["Beta", "https://EXAMPLE.org/Path"],
                null,
                ["Two Words", "http://d.test/"],
            ];
            ids = [];
            for (let i = 0; i < pages.length; ++i) {
                if (i > 0)
                    TabListNotifier.addTab();
                const id = TabListNotifier.activeTabId;
                ids.push(id);
                if (pages[i])
                    TabListEditor.setPage(id, pages[i][0], pages[i][1], false);
            }
            layer.shown = false;
            mouseMove(scene, 5, 5);
        }

        function open() {
            layer.shown = true;
            tryVerify(() => layer.overlay && layer.overlay.opacity === 1);
            waitForRendering(layer.overlay);
            return layer.overlay;
        }

        function cards(overlay) {
            const grid = overlay.grid;
            grid.forceLayout();
            const shown = [];
            for (let i = 0; i < grid.count; ++i)
                shown.push(grid.itemAtIndex(i));
            return shown;
        }
        function titles(overlay) {
            return cards(overlay).map(c => c.titleItem.text);
        }
        function cardOf(overlay, tabId) {
            return cards(overlay).find(c => c.tabId === tabId);
        }
        function typeFilter(overlay, text) {
            mouseClick(overlay.filterField);
            for (const ch of text)
                keyClick(ch === " " ? Qt.Key_Space : ch);
            compare(overlay.filterField.text, text);
        }

        function test_filter_data() {
            return [
                { tag: "empty", query: "", titles: ["Alpha Page", "Beta", "New Tab", "Two Words"] },
                { tag: "upper case matches a title", query: "ALPHA", titles: ["Alpha Page"] },
                { tag: "lower case matches an upper-case address", query: "example.org/path", titles: ["Beta"] },
                { tag: "mixed case", query: "wO wO", titles: ["Two Words"] },
                { tag: "a single space is not trimmed", query: " ", titles: ["Alpha Page", "New Tab", "Two Words"] },
                { tag: "address only", query: "d.test", titles: ["Two Words"] },
                { tag: "no match", query: "zzz", titles: [] },
            ];
        }

        function test_filter(data) {
            const overlay = open();
            typeFilter(overlay, data.query);
            compare(titles(overlay), data.titles);
            const newTabCard = findChild(overlay.grid, "newTabCard");
            verify(newTabCard && newTabCard.visible);
            // The header chip always counts every open tab.
            compare(findChild(overlay, "tabSwitcherCount").text, "4");
        }

        function test_newTabCardIsLast_data() {
            return [
                { tag: "no tab shown", query: "zzz", shown: 0 },
                { tag: "partly filled row", query: "a", shown: 3 },
                { tag: "full row", query: "", shown: 4 },
            ];
        }

        function test_newTabCardIsLast(data) {
            const overlay = open();
            const grid = overlay.grid;
            compare(grid.columns, 4);
            typeFilter(overlay, data.query);
            compare(grid.count, data.shown);
            const card = findChild(grid, "newTabCard");
            grid.forceLayout();
            const at = card.mapToItem(grid.contentItem, 0, 0);
            fuzzyCompare(at.x, (data.shown % grid.columns) * grid.cellWidth, 0.5);
            fuzzyCompare(at.y, Math.floor(data.shown / grid.columns) * grid.cellHeight, 0.5);
            compare(card.width, grid.itemWidth);
            compare(card.height, 220);
        }

        function test_gridCells_data() {
            return [
                { tag: "wide", width: 1100, columns: 4 },
                { tag: "narrow", width: 700, columns: 2 },
                { tag: "exactly one 320 px cell", width: 368, columns: 1 },
            ];
        }

        function test_gridCells(data) {
            scene.width = data.width;
            const overlay = open();
            const grid = overlay.grid;
            compare(grid.columns, data.columns);
            verify(grid.itemWidth <= 320);
            compare(grid.cellHeight - grid.itemHeight, 20);
            compare(grid.cellWidth - grid.itemWidth, 20);
            // The columns and the gaps between them fill the width exactly.
            fuzzyCompare(grid.columns * grid.itemWidth + (grid.columns - 1) * 20, data.width - 48, 0.5);
            scene.width = 1100;
        }

        function test_cardLook() {
            const overlay = open();
            const active = cardOf(overlay, ids[3]);
            const other = cardOf(overlay, ids[0]);
            compare(active.isActive, true);
            compare(active.fillOpacity, 0.16);
            compare(String(active.borderColor).toUpperCase(), "#00F2FE");
            compare(active.titleItem.font.weight, Font.Bold);
            compare(other.isActive, false);
            compare(other.fillOpacity, 0.08);
            compare(String(other.borderColor).toUpperCase(), "#2BFFFFFF");
            compare(other.titleItem.font.weight, Font.Normal);
            compare(active.borderRadius, 16);
            compare(active.blur, 16);
            // Blank tabs show the dashboard glyph and their address.
            const blank = cardOf(overlay, ids[2]);
            compare(blank.pageIcon.name, "space_dashboard");
            compare(findChild(blank, "tabCardUrl").text, "about:blank");
            compare(other.pageIcon.name, "language");
            // Tilted about its centre: the corners move, the centre stays.
            const centre = active.mapToItem(overlay, active.width / 2, active.height / 2);
            const origin = active.mapToItem(overlay.grid.contentItem, 0, 0);
            verify(Math.abs(origin.x - active.x) > 0.5 || Math.abs(origin.y - active.y) > 0.5);
            const plainCentre = active.parent.mapToItem(overlay, active.x + active.width / 2, active.y + active.height / 2);
            fuzzyCompare(centre.x, plainCentre.x, 0.5);
            fuzzyCompare(centre.y, plainCentre.y, 0.5);
        }

        function test_selectingACardClosesTheOverlay() {
            const overlay = open();
            mouseClick(cardOf(overlay, ids[1]), 100, 150);
            compare(TabListNotifier.activeTabId, ids[1]);
            compare(TabListNotifier.count, 4);
            tryCompare(layer, "overlay", null);
        }

        function test_newTabCardOpensATabAndCloses() {
            const overlay = open();
            mouseClick(findChild(overlay.grid, "newTabCard"));
            compare(TabListNotifier.count, 5);
            compare(TabListNotifier.activeTab.url, "about:blank");
            verify(ids.indexOf(TabListNotifier.activeTabId) < 0);
            tryCompare(layer, "overlay", null);
        }

        function test_closeButtonAndBackdropClose_data() {
            return [
                { tag: "close button", target: "tabSwitcherCloseButton", x: 12, y: 12 },
                // Free header space between the count chip and the filter field.
                { tag: "backdrop", target: "", x: 550, y: 30 },
            ];
        }

        function test_closeButtonAndBackdropClose(data) {
            const overlay = open();
            if (data.target)
                mouseClick(findChild(overlay, data.target), data.x, data.y);
            else
                mouseClick(overlay, data.x, data.y);
            tryCompare(layer, "overlay", null);
            compare(TabListNotifier.count, 4);
            compare(TabListNotifier.activeTabId, ids[3]);
        }

        function test_closingFromACardKeepsTheOverlay() {
            const overlay = open();
            const card = cardOf(overlay, ids[0]);
            mouseClick(card.closeButton);
            compare(TabListNotifier.count, 3);
            verify(layer.overlay);
            compare(titles(overlay), ["Beta", "New Tab", "Two Words"]);
            compare(findChild(overlay, "tabSwitcherCount").text, "3");
            // The active tab did not change.
            compare(TabListNotifier.activeTabId, ids[3]);
        }

        function test_closingTheLastTabLeavesABlankCard() {
            for (let i = 0; i < 3; ++i)
                TabListNotifier.closeTab(ids[i]);
            const overlay = open();
            compare(cards(overlay).length, 1);
            mouseClick(cards(overlay)[0].closeButton);
            verify(layer.overlay);
            tryCompare(overlay.grid, "count", 1);
            const card = cards(overlay)[0];
            verify(card.tabId !== ids[3]);
            compare(card.titleItem.text, "New Tab");
            compare(card.pageIcon.name, "space_dashboard");
            compare(findChild(card, "tabCardUrl").text, "about:blank");
            compare(card.isActive, true);
        }

        function test_filterHasTheFocusWhenShown() {
            const overlay = open();
            verify(overlay.filterField.input.activeFocus);
            keyClick("b");
            compare(overlay.filterField.text, "b");
        }

        // Keys typed straight after opening, then Enter.
        function test_enterOpensTheOnlyMatch_data() {
            return [
                { tag: "one match is opened", query: "beta", opened: 1, noMatch: false },
                { tag: "several matches stay", query: "a", opened: -1, noMatch: false },
                { tag: "no match is said", query: "zzz", opened: -1, noMatch: true },
            ];
        }

        function test_enterOpensTheOnlyMatch(data) {
            const overlay = open();
            for (const ch of data.query)
                keyClick(ch);
            compare(overlay.filterField.text, data.query);
            const noMatch = findChild(overlay, "tabFilterNoMatch");
            compare(noMatch.visible, data.noMatch);
            compare(noMatch.text, "No open tabs match");
            keyClick(Qt.Key_Return);
            if (data.opened >= 0) {
                compare(TabListNotifier.activeTabId, ids[data.opened]);
                tryCompare(layer, "overlay", null);
            } else {
                wait(50);
                compare(TabListNotifier.activeTabId, ids[3]);
                verify(layer.overlay);
            }
        }

        function test_reopeningStartsWithoutFilter() {
            let overlay = open();
            typeFilter(overlay, "beta");
            compare(titles(overlay).length, 1);
            mouseClick(findChild(overlay, "tabSwitcherCloseButton"), 12, 12);
            tryCompare(layer, "overlay", null);
            overlay = open();
            compare(overlay.filterField.text, "");
            compare(titles(overlay).length, 4);
        }

        function test_fadesIn() {
            layer.shown = true;
            const overlay = layer.overlay;
            verify(overlay.opacity < 1);
            tryCompare(overlay, "opacity", 1, 1000);
        }

        function test_backdropIsBlurredAndDarkened() {
            const overlay = open();
            wait(100);
            const image = grabImage(overlay);
            // Below the cards: far from the edge the white is darkened to 30 %,
            // next to it the edge is blurred into a grey ramp.
            const farWhite = image.pixel(1080, 700);
            fuzzyCompare(farWhite.r, 0.3, 0.05);
            const nearEdge = image.pixel(556, 700);
            verify(nearEdge.r > 0.03 && nearEdge.r < 0.27, "edge " + nearEdge.r);
            const farBlack = image.pixel(20, 700);
            verify(farBlack.r < 0.02);
        }

        function test_iconsComeFromTheIconFont_data() {
            return ["public", "close", "add", "grid_view", "search", "space_dashboard", "language",
                    "add_circle_outline"].map(n => ({ tag: n, name: n }));
        }

        function test_iconsComeFromTheIconFont(data) {
            const icon = createTemporaryQmlObject("import Nuvrela.Widgets; MaterialIcon { size: 24 }", scene);
            icon.name = data.name;
            // A known ligature draws as one glyph, not as the letters of its name.
            verify(icon.implicitWidth <= 30, data.name + " is " + icon.implicitWidth + " px wide");
        }
    }
}
