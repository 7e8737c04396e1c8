import QtQuick
import QtTest
import Nuvrela.Widgets

Item {
    id: scene
    width: 640
    height: 400

    Component {
        id: backgroundComponent
        ParticleBackground {
            anchors.fill: parent
            particleCount: 45
            Rectangle {
                objectName: "content"
                anchors.centerIn: parent
                width: 40
                height: 40
                color: "white"
            }
        }
    }

    TestCase {
        name: "ParticleBackground"
        when: windowShown

        property int moves: 0

        // The ornaments move while someone uses the program: its window
        // has the focus and the pointer moves.
        function init() {
            scene.Window.window.requestActivate();
            tryVerify(() => Qt.application.state === Qt.ApplicationActive, 10000, "the window has the focus");
            mouseMove(scene, 1 + moves++ % 2, 1);
        }

        function framesAdvance(layer) {
            const before = layer.frameCount;
            return tryVerify(() => layer.frameCount > before + 2, 10000, "the field moves");
        }

        function test_animatesWhileShown() {
            const bg = createTemporaryObject(backgroundComponent, scene);
            const layer = bg.particleLayer;
            verify(layer.running);
            const first = layer.frameCount;
            tryVerify(() => layer.frameCount > first + 2, 10000);
            compare(layer.drawnDots, 45);
            // The content sits on top of the backdrop.
            const image = grabImage(scene);
            compare(image.pixel(320, 200), Qt.rgba(1, 1, 1, 1));
        }

        function test_noFramesWhileHiddenOrCovered_data() {
            return [
                { tag: "hidden", hide: bg => bg.visible = false, show: bg => bg.visible = true },
                { tag: "parent hidden", hide: bg => scene.visible = false, show: bg => scene.visible = true },
                { tag: "covered", hide: bg => bg.covered = true, show: bg => bg.covered = false },
            ];
        }

        function test_noFramesWhileHiddenOrCovered(data) {
            const bg = createTemporaryObject(backgroundComponent, scene);
            const layer = bg.particleLayer;
            tryVerify(() => layer.frameCount > 2, 10000);
            data.hide(bg);
            verify(!layer.running);
            // Let any frame already asked for pass, then nothing more may come.
            wait(100);
            const stopped = layer.frameCount;
            wait(500);
            compare(layer.frameCount, stopped);
            data.show(bg);
            verify(layer.running);
            tryVerify(() => layer.frameCount > stopped + 2, 10000, "runs again once shown");
        }

        function test_pausedKeepsItsLastFrameStill() {
            const bg = createTemporaryObject(backgroundComponent, scene);
            const layer = bg.particleLayer;
            tryVerify(() => layer.frameCount > 2, 10000);
            bg.paused = true;
            verify(!layer.running);
            wait(100);
            const stopped = layer.frameCount;
            const before = grabImage(scene);
            wait(500);
            compare(layer.frameCount, stopped);
            // Still drawn, and unchanged.
            compare(layer.drawnDots, 45);
            const after = grabImage(scene);
            let same = true;
            for (let x = 5; x < 640 && same; x += 7)
                for (let y = 5; y < 400 && same; y += 7)
                    same = Qt.colorEqual(before.pixel(x, y), after.pixel(x, y));
            verify(same, "the paused frame does not move");
            bg.paused = false;
            verify(layer.running);
            tryVerify(() => layer.frameCount > stopped + 2, 10000, "moves again");
        }

        function test_zeroParticlesDrawOnlyTheBackdrop() {
            const bg = createTemporaryObject(backgroundComponent, scene, { particleCount: 0 });
            const layer = bg.particleLayer;
            tryVerify(() => layer.frameCount > 2, 10000);
            compare(layer.drawnDots, 0);
            compare(layer.drawnLines, 0);
            const image = grabImage(scene);
            // The base gradient: dark blue-grey, opaque, everywhere.
            const corner = image.pixel(630, 390);
            verify(corner.a === 1 && corner.b < 0.2, "dark backdrop " + corner);
        }

        function test_countIsFixedOnceCreated() {
            const bg = createTemporaryObject(backgroundComponent, scene);
            bg.particleCount = 3;
            const layer = bg.particleLayer;
            const before = layer.frameCount;
            tryVerify(() => layer.frameCount > before + 1, 10000);
            compare(layer.drawnDots, 45);
        }
    }
}
