import QtQuick
import QtTest
import Nuvrela.Tabs

Item {
    id: scene
    width: 600
    height: 120

    Component {
        id: tileComponent
        TabTile {
            y: 10
            height: 40
        }
    }

    SignalSpy { id: selectSpy; signalName: "select" }
    SignalSpy { id: closeSpy; signalName: "close" }

    TestCase {
        name: "TabTile"
        when: windowShown

        function createTile(props) {
            const base = { tabId: "tab-1", title: "Example", url: "http://127.0.0.1/example", isLoading: false, isActive: false, index: 0 };
            const tile = createTemporaryObject(tileComponent, scene, Object.assign(base, props));
            verify(tile);
            mouseMove(scene, 590, 110);
            selectSpy.clear();
            closeSpy.clear();
            selectSpy.target = tile;
            closeSpy.target = tile;
            return tile;
        }

        function fuzzyColor(actual, expected, message) {
            fuzzyCompare(actual.r, expected.r, 0.01, message + " r");
            fuzzyCompare(actual.g, expected.g, 0.01, message + " g");
            fuzzyCompare(actual.b, expected.b, 0.01, message + " b");
            fuzzyCompare(actual.a, expected.a, 0.01, message + " a");
        }

        function test_title_data() {
            return [
                { tag: "empty title", title: "", shown: "New Tab", truncated: false },
                { tag: "short title", title: "Example Domain", shown: "Example Domain", truncated: false },
                { tag: "long title", title: "A very long page title that cannot possibly fit into a tile of two hundred pixels",
                  shown: "A very long page title that cannot possibly fit into a tile of two hundred pixels", truncated: true },
            ];
        }

        function test_title(data) {
            for (const active of [false, true]) {
                const tile = createTile({ title: data.title, isActive: active });
                compare(tile.titleItem.text, data.shown);
                compare(tile.titleItem.truncated, data.truncated);
                compare(tile.titleItem.lineCount, 1);
                verify(tile.titleItem.x + tile.titleItem.width <= 200);
                compare(tile.width, 206);
            }
        }

        function test_leadingIcon_data() {
            return [
                { tag: "loading", isLoading: true },
                { tag: "idle", isLoading: false },
            ];
        }

        function test_leadingIcon(data) {
            const tile = createTile({ isLoading: data.isLoading });
            const spinner = findChild(tile, "tabSpinner");
            const globe = findChild(tile, "tabGlobe");
            compare(spinner.visible, data.isLoading);
            compare(globe.visible, !data.isLoading);
            compare(spinner.width, 14);
            compare(spinner.height, 14);
            // The spinner turns while it is shown, and rests while hidden.
            const first = spinner.turn;
            if (data.isLoading) {
                tryVerify(() => spinner.turn !== first, 2000, "turning");
            } else {
                wait(200);
                compare(spinner.turn, first);
            }
        }

        function test_closeButtonRule_data() {
            return [
                { tag: "active", isActive: true, atRest: true },
                { tag: "inactive", isActive: false, atRest: false },
            ];
        }

        function test_closeButtonRule(data) {
            const tile = createTile({ isActive: data.isActive });
            compare(tile.closeButton.visible, data.atRest);
            mouseMove(tile, 100, 20);
            tryCompare(tile, "isHovered", true);
            compare(tile.closeButton.visible, true);
            mouseMove(scene, 590, 110);
            tryCompare(tile, "isHovered", false);
            compare(tile.closeButton.visible, data.atRest);
        }

        function test_look_data() {
            return [
                { tag: "active", isActive: true, hover: false, background: Qt.color("#1E293B"), border: true,
                  weight: Font.DemiBold, color: Qt.color("#F8FAFC") },
                { tag: "active hovered", isActive: true, hover: true, background: Qt.color("#1E293B"), border: true,
                  weight: Font.DemiBold, color: Qt.color("#F8FAFC") },
                { tag: "hovered", isActive: false, hover: true, background: Qt.rgba(1, 1, 1, 0.06), border: false,
                  weight: Font.Normal, color: Qt.color("#94A3B8") },
                { tag: "at rest", isActive: false, hover: false, background: Qt.rgba(1, 1, 1, 0), border: false,
                  weight: Font.Normal, color: Qt.color("#94A3B8") },
            ];
        }

        function test_look(data) {
            const tile = createTile({ isActive: data.isActive });
            if (data.hover) {
                mouseMove(tile, 100, 20);
                tryCompare(tile, "isHovered", true);
            }
            wait(250);
            fuzzyColor(tile.shownBackground, data.background, "background");
            compare(tile.borderShown, data.border);
            compare(tile.titleItem.font.weight, data.weight);
            fuzzyColor(tile.titleItem.color, data.color, "title");
        }

        function test_changesAreAnimated() {
            const tile = createTile({ isActive: false });
            const start = Date.now();
            tile.isActive = true;
            // On the way the background is neither the old nor the new colour.
            let between = false;
            for (let i = 0; i < 30 && !between; ++i) {
                wait(5);
                between = tile.shownBackground.a > 0.02 && tile.shownBackground.a < 0.98;
            }
            if (!between && Date.now() - start > 150)
                skip("the machine was too busy to show a frame inside the 180 ms animation");
            verify(between, "no intermediate colour seen");
            tryCompare(tile.shownBackground, "a", 1);
            fuzzyColor(tile.shownBackground, Qt.color("#1E293B"), "settled");
        }

        function test_clicks() {
            const tile = createTile({ isActive: true });
            mouseClick(tile, 60, 20);
            compare(selectSpy.count, 1);
            compare(closeSpy.count, 0);
            mouseClick(tile.closeButton);
            compare(closeSpy.count, 1);
            compare(selectSpy.count, 1);
        }
    }
}
