import QtQuick
import QtTest
import Nuvrela.Widgets

// The blur under a panel shows what lies behind the panel where it is now,
// however it got there: its parent slid, scaled, or a view scrolled it.
Item {
    id: scene
    width: 400
    height: 300

    // Red on the left half, green on the right: far from the edge a blurred
    // region keeps the colour of its half.
    Item {
        id: backdropItem
        anchors.fill: parent
        Rectangle { width: 200; height: 300; color: "#ff0000" }
        Rectangle { x: 200; width: 200; height: 300; color: "#00ff00" }
    }

    // Slides in from beyond the right edge and stops over green.
    Component {
        id: sliding
        Item {
            readonly property point probe: Qt.point(300, 150)
            x: 400
            y: 100
            width: 160
            height: 100
            NumberAnimation on x { from: 400; to: 220; duration: 250 }
            Item {
                id: glass
                anchors.fill: parent
                BackdropBlur { anchors.fill: parent; backdrop: backdropItem; target: glass; sigma: 8 }
            }
        }
    }

    // A parent grows from the top-left corner: the panel starts over red and
    // ends over green.
    Component {
        id: scaling
        Item {
            readonly property point probe: Qt.point(260, 80)
            width: 400
            height: 300
            transformOrigin: Item.TopLeft
            NumberAnimation on scale { from: 1; to: 2; duration: 250 }
            Item {
                id: glass
                x: 110
                y: 20
                width: 40
                height: 40
                BackdropBlur { anchors.fill: parent; backdrop: backdropItem; target: glass; sigma: 4 }
            }
        }
    }

    // A view scrolls the panel from over green to over red.
    Component {
        id: scrolling
        Flickable {
            readonly property point probe: Qt.point(160, 150)
            width: 400
            height: 300
            contentWidth: 800
            contentHeight: 300
            interactive: false
            NumberAnimation on contentX { from: 0; to: 200; duration: 250 }
            Item {
                id: glass
                x: 320
                y: 100
                width: 80
                height: 100
                BackdropBlur { anchors.fill: parent; backdrop: backdropItem; target: glass; sigma: 8 }
            }
        }
    }

    TestCase {
        name: "BackdropFollowsMovement"
        when: windowShown

        function test_blurShowsWhatLiesBehind_data() {
            return [
                { tag: "slide", component: sliding, red: 0, green: 1 },
                { tag: "scale of a parent", component: scaling, red: 0, green: 1 },
                { tag: "scroll of a view", component: scrolling, red: 1, green: 0 }
            ];
        }

        function test_blurShowsWhatLiesBehind(data) {
            const mover = createTemporaryObject(data.component, scene);
            verify(mover);
            // The movement takes 250 ms; give a busy machine time to show it.
            wait(600);
            waitForRendering(scene);
            const image = grabImage(scene);
            const pixel = image.pixel(mover.probe.x, mover.probe.y);
            fuzzyCompare(pixel.r, data.red, 0.1, "red behind " + data.tag);
            fuzzyCompare(pixel.g, data.green, 0.1, "green behind " + data.tag);
        }
    }
}
