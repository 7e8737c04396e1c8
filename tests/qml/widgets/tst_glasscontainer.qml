import QtQuick
import QtTest
import Nuvrela.Widgets

Item {
    id: scene
    width: 400
    height: 300

    // A sharp black and white edge behind the panels, so blurring shows.
    Item {
        id: backdropItem
        anchors.fill: parent
        Rectangle { width: 200; height: 300; color: "black" }
        Rectangle { x: 200; width: 200; height: 300; color: "white" }
    }

    Component {
        id: glassComponent
        GlassContainer {
            x: 100
            y: 50
            width: 200
            height: 200
            fillOpacity: 0.12
            borderRadius: 20
            padding: 8
            backdrop: backdropItem
        }
    }

    // A glass that keeps its content in its texture, with something that
    // changes in it and something that moves over it.
    Component {
        id: keptComponent
        GlassContainer {
            property alias label: label
            property alias mark: mark
            x: 100
            y: 50
            width: 200
            height: 200
            fillOpacity: 0
            padding: 20
            backdrop: backdropItem
            cached: true
            cacheContent: true
            overlay: Rectangle {
                id: mark
                width: 20
                height: 20
                color: "#FF0000"
            }

            Rectangle {
                id: label
                y: 80
                width: 40
                height: 40
                color: "#00FF00"
            }
        }
    }

    SignalSpy { id: tapSpy; signalName: "tapped" }

    TestCase {
        name: "GlassContainer"
        when: windowShown

        function createGlass(props) {
            const glass = createTemporaryObject(glassComponent, scene, props || {});
            verify(glass);
            mouseMove(scene, 5, 5);
            return glass;
        }

        function fuzzyColor(actual, expected, message) {
            fuzzyCompare(actual.r, expected.r, 0.01, message + " r");
            fuzzyCompare(actual.g, expected.g, 0.01, message + " g");
            fuzzyCompare(actual.b, expected.b, 0.01, message + " b");
            fuzzyCompare(actual.a, expected.a, 0.01, message + " a");
        }

        function test_hoverLook_data() {
            return [
                { tag: "no border colour", props: {}, restBorder: Qt.rgba(1, 1, 1, 0x2B / 255),
                  hoverBorder: Qt.rgba(0, 0xF2 / 255, 0xFE / 255, 0.5) },
                { tag: "fixed border colour", props: { borderColor: "#FFFF007F" },
                  restBorder: Qt.color("#FFFF007F"), hoverBorder: Qt.color("#FFFF007F") },
                { tag: "tappable", props: { tappable: true }, restBorder: Qt.rgba(1, 1, 1, 0x2B / 255),
                  hoverBorder: Qt.rgba(0, 0xF2 / 255, 0xFE / 255, 0.5) },
            ];
        }

        function test_hoverLook(data) {
            const glass = createGlass(data.props);
            compare(glass.hovered, false);
            fuzzyColor(glass.shownFill, Qt.rgba(1, 1, 1, 0.12), "rest fill");
            compare(glass.shownBorderWidth, 0.8);
            fuzzyColor(glass.shownBorderColor, data.restBorder, "rest border");
            fuzzyColor(glass.shownShadowColor, Qt.rgba(0, 0, 0, 0.2), "rest shadow");
            compare(glass.panelScale, 1.0);

            mouseMove(glass, 100, 100);
            tryCompare(glass, "hovered", true);
            tryCompare(glass, "panelScale", 1.015);
            tryCompare(glass, "shownBorderWidth", 1.2);
            wait(250);
            fuzzyColor(glass.shownFill, Qt.rgba(1, 1, 1, 0.16), "hover fill");
            fuzzyColor(glass.shownBorderColor, data.hoverBorder, "hover border");
            fuzzyColor(glass.shownShadowColor, Qt.rgba(0, 0xF2 / 255, 0xFE / 255, 0.15), "hover shadow");

            mouseMove(scene, 5, 5);
            tryCompare(glass, "hovered", false);
            tryCompare(glass, "panelScale", 1.0);
            tryCompare(glass, "shownBorderWidth", 0.8);
        }

        function test_scaleAnimatesOver180ms() {
            const glass = createGlass();
            const start = Date.now();
            mouseMove(glass, 100, 100);
            wait(60);
            if (Date.now() - start > 150)
                skip("the machine was too busy to sample inside the 180 ms animation");
            verify(glass.panelScale > 1.0 && glass.panelScale < 1.015, "mid-animation scale " + glass.panelScale);
            tryCompare(glass, "panelScale", 1.015, 1000);
        }

        function test_quickInAndOutEndsAtRest() {
            const glass = createGlass();
            for (let i = 0; i < 5; ++i) {
                mouseMove(glass, 100, 100);
                mouseMove(scene, 5, 5);
            }
            tryCompare(glass, "hovered", false);
            tryCompare(glass, "panelScale", 1.0, 1000);
            tryCompare(glass, "shownBorderWidth", 0.8, 1000);
        }

        function test_cursorAndTap_data() {
            return [
                { tag: "with tap", tappable: true, cursor: Qt.PointingHandCursor, taps: 1 },
                { tag: "without tap", tappable: false, cursor: Qt.ArrowCursor, taps: 0 },
            ];
        }

        function test_cursorAndTap(data) {
            const glass = createGlass({ tappable: data.tappable });
            compare(glass.cursorShape, data.cursor);
            tapSpy.clear();
            tapSpy.target = glass;
            mouseClick(glass, 100, 100);
            wait(50);
            compare(tapSpy.count, data.taps);
        }

        function test_backdropIsBlurred() {
            // Over the black/white edge the panel shows grey only if the
            // backdrop is really blurred; a plain fill would keep the edge.
            const glass = createGlass({ fillOpacity: 0.0 });
            wait(100);
            const image = grabImage(glass);
            // The glass's dark body lets the blur through faintly: judged
            // against the panel's own far sides.
            const nearEdge = image.pixel(glass.width / 2 - 8, glass.height / 2);
            const farLeft = image.pixel(20, glass.height / 2);
            const farRight = image.pixel(glass.width - 20, glass.height / 2);
            verify(farRight.r - farLeft.r > 0.05, "the backdrop shows through, " + farLeft.r + " to " + farRight.r);
            // One tint over black as over white: the backdrop moves it by a
            // tenth at most.
            verify(farRight.r - farLeft.r < 0.1, "one tint, " + farLeft.r + " to " + farRight.r);
            verify(nearEdge.r > farLeft.r + 0.01 && nearEdge.r < farRight.r - 0.01,
                   "blurred edge is between the sides, got " + nearEdge.r);
            verify(farLeft.r < 0.2, "far from the edge stays dark, got " + farLeft.r);
        }

        // The kept texture follows every change of the content: a move, a
        // fade from nothing, a change of colour, also while the panel is
        // lifted by the pointer; the overlay stays in place over it.
        function test_keptContentFollowsChanges_data() {
            return [
                { tag: "at rest", hover: false },
                { tag: "lifted", hover: true },
                { tag: "made under the pointer", under: true },
            ];
        }

        function test_keptContentFollowsChanges(data) {
            mouseMove(scene, data.under ? 290 : 5, data.under ? 240 : 5);
            const glass = createTemporaryObject(keptComponent, scene);
            verify(glass);
            if (data.hover) {
                mouseMove(glass, 190, 190);
                tryCompare(glass, "panelScale", 1.015);
            }
            wait(100);
            const green = (image, x, y) => image.pixel(x, y).g > 0.9 && image.pixel(x, y).r < 0.1;
            let image = grabImage(glass);
            verify(green(image, 40, 120), "content drawn");
            verify(image.pixel(30, 30).r > 0.9, "overlay drawn over the content, inset like it");

            glass.label.x = 120;
            wait(100);
            image = grabImage(glass);
            verify(green(image, 160, 120) && !green(image, 40, 120), "content moved");

            glass.label.opacity = 0;
            wait(100);
            image = grabImage(glass);
            verify(!green(image, 160, 120), "content faded out");
            glass.label.opacity = 1;
            wait(100);
            image = grabImage(glass);
            verify(green(image, 160, 120), "content faded in");

            glass.label.color = "#0000FF";
            wait(100);
            image = grabImage(glass);
            verify(image.pixel(160, 120).b > 0.9, "colour changed");
        }
    }
}
