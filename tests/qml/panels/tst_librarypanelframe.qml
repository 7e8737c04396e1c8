import QtQuick
import QtTest
import Nuvrela.Panels

// A library panel slides in over the page and then blurs the page where it
// stopped, not where it started.
Item {
    id: scene
    width: 1040
    height: 400

    // Green where the panel ends up, red where it starts (beyond the
    // layer's right edge).
    Item {
        id: page
        anchors.fill: parent
        Rectangle { width: 360; height: 400; color: "#0000ff" }
        Rectangle { x: 360; width: 340; height: 400; color: "#00ff00" }
        Rectangle { x: 700; width: 340; height: 400; color: "#ff0000" }
    }

    Item {
        id: layer
        width: 700
        height: parent.height
    }

    Component {
        id: frameComponent
        LibraryPanelFrame {
            anchors.right: parent.right
            height: parent.height
            backdrop: page
            iconName: "history"
            title: "Browsing History"
        }
    }

    function findChild(item, name) {
        if (item.objectName === name)
            return item;
        for (let i = 0; i < item.children.length; ++i) {
            const found = findChild(item.children[i], name);
            if (found)
                return found;
        }
        return null;
    }

    TestCase {
        name: "LibraryPanelFrame"
        when: windowShown

        function test_slidesInOver250ms() {
            const frame = createTemporaryObject(frameComponent, layer);
            verify(frame);
            verify(frame.slideOffset > 0, "starts displaced, at " + frame.slideOffset);
            tryCompare(frame, "slideOffset", 0, 3000);
            compare(frame.width, 340);
        }

        function test_blurMatchesWhatLiesBehindAfterSlidingIn() {
            const frame = createTemporaryObject(frameComponent, layer);
            // Only the blurred layer is judged: the fill would let the page
            // itself show through.
            findChild(frame, "panelFill").visible = false;
            tryCompare(frame, "slideOffset", 0, 3000);
            wait(100);
            waitForRendering(scene);
            // Low in the panel, where no text is drawn.
            const pixel = grabImage(scene).pixel(700 - 170, 380);
            verify(pixel.g > 0.8, "green behind the panel shows blurred: " + pixel.g);
            verify(pixel.r < 0.2, "red where it started does not: " + pixel.r);
        }
    }
}
