import QtQuick
import QtTest
import Nuvrela.Widgets

Item {
    id: scene
    width: 300
    height: 300

    Component {
        id: logoComponent
        NuvrelAnimatedLogo {
            anchors.centerIn: parent
        }
    }

    TestCase {
        name: "NuvrelAnimatedLogo"
        when: windowShown

        property int moves: 0

        // The ornaments move while someone uses the program: its window
        // has the focus and the pointer moves.
        function init() {
            scene.Window.window.requestActivate();
            tryVerify(() => Qt.application.state === Qt.ApplicationActive, 10000, "the window has the focus");
            mouseMove(scene, 1 + moves++ % 2, 1);
        }

        function findByName(item, name) {
            if (item.objectName === name)
                return item;
            for (let i = 0; i < item.children.length; ++i) {
                const found = findByName(item.children[i], name);
                if (found)
                    return found;
            }
            return null;
        }

        function test_measuresFollowTheSize_data() {
            return [
                { tag: "splash", size: 84, ring: 117.6, halo: 100.8 },
                { tag: "login", size: 64, ring: 89.6, halo: 76.8 },
            ];
        }

        function test_measuresFollowTheSize(data) {
            const logo = createTemporaryObject(logoComponent, scene, { size: data.size });
            fuzzyCompare(logo.width, data.ring, 1e-9);
            const ring = findByName(logo, "orbitalRing");
            fuzzyCompare(ring.canvasSize, data.ring, 1e-9);
            fuzzyCompare(findByName(logo, "logoHalo").width, data.halo, 1e-9);
            compare(findByName(logo, "logoDisc").width, data.size);
            // The ring's item is larger than its square by the margin on each side.
            fuzzyCompare(ring.width, data.ring + 2 * ring.margin, 1e-9);
        }

        // The disc's shadows stack as listed: the tight cyan one first
        // (lowest), the wide purple one over it, then the disc.
        function test_discShadowsCyanUnderPurple() {
            const logo = createTemporaryObject(logoComponent, scene, { size: 84 });
            tryVerify(() => findByName(logo, "logoPurpleGlow") !== null, 5000);
            const cyan = findByName(logo, "logoCyanGlow");
            const purple = findByName(logo, "logoPurpleGlow");
            const disc = findByName(logo, "logoDisc");
            compare(cyan.parent, purple.parent);
            const layers = Array.from(cyan.parent.children);
            verify(layers.indexOf(cyan) < layers.indexOf(purple));
            verify(layers.indexOf(purple) < layers.indexOf(disc));
            compare(cyan.glowRadius, 18);
            compare(purple.glowRadius, 32);
        }

        function test_iconIsShownInTheDisc() {
            const logo = createTemporaryObject(logoComponent, scene);
            tryVerify(() => logo.iconShown, 5000);
            verify(!findByName(logo, "logoFallbackSymbol").visible);
        }

        function test_ringTurnsAndHaloBreathes() {
            const logo = createTemporaryObject(logoComponent, scene);
            const firstRotation = logo.ringRotation;
            const firstScale = logo.haloScale;
            tryVerify(() => logo.ringRotation !== firstRotation, 5000, "the ring turns");
            tryVerify(() => logo.haloScale !== firstScale, 5000, "the halo breathes");
            verify(logo.haloScale >= 0.9 && logo.haloScale <= 1.15);
            verify(logo.ringRotation >= 0 && logo.ringRotation < 360);
        }
    }
}
