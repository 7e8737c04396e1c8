import QtQuick
import QtTest
import Nuvrela.Widgets

// The ornaments come to rest when nobody uses the program and move again
// with the first input: frames are counted on the window.
Item {
    id: scene
    width: 480
    height: 360

    Component {
        id: screenComponent
        ParticleBackground {
            anchors.fill: parent
            particleCount: 45
            property alias logo: logo
            NuvrelAnimatedLogo {
                id: logo
                anchors.centerIn: parent
                size: 64
            }
        }
    }

    Component {
        id: fieldComponent
        TextInput {
            width: 200
            height: 30
            cursorDelegate: RestingCursor {}
        }
    }

    SignalSpy {
        id: frames
        signalName: "frameSwapped"
    }

    TestCase {
        id: test
        name: "AmbientRest"
        when: windowShown

        // Leaves the user at rest and waits until the ornaments have eased
        // to a stop: no frame in a while.
        function comeToRest() {
            AmbientActivity.restDelay = 100;
            tryVerify(() => AmbientActivity.resting, 10000, "at rest without input");
            for (let i = 0; i < 30; ++i) {
                frames.clear();
                wait(700);
                if (frames.count === 0)
                    return;
            }
            fail("frames go on at rest");
        }

        function init() {
            frames.target = scene.Window.window;
            AmbientActivity.restDelay = 20000;
            // Another program's window may have taken the focus (the
            // ornaments rest without it).
            scene.Window.window.requestActivate();
            tryVerify(() => Qt.application.state === Qt.ApplicationActive, 10000, "the window has the focus");
            mouseMove(scene, 5, 5);
            verify(!AmbientActivity.resting);
        }

        function cleanup() {
            AmbientActivity.restDelay = 20000;
            mouseMove(scene, 6, 6);
        }

        function test_restStopsFrames() {
            const screen = createTemporaryObject(screenComponent, scene);
            const layer = screen.particleLayer;
            const first = layer.frameCount;
            tryVerify(() => layer.frameCount > first + 2, 10000, "moves while the user is active");
            frames.clear();
            tryVerify(() => frames.count > 2, 10000, "frames while moving");

            comeToRest();
            const rotation = screen.logo.ringRotation;
            const halo = screen.logo.haloScale;
            frames.clear();
            wait(1000);
            compare(frames.count, 0, "no frames at rest");
            compare(screen.logo.ringRotation, rotation);
            compare(screen.logo.haloScale, halo);
            // Still drawn while at rest.
            compare(layer.drawnDots, 45);
        }

        function test_inputResumesInTheNextFrame_data() {
            return [
                { tag: "pointer", input: () => mouseMove(scene, 200, 150) },
                { tag: "key", input: () => keyClick(Qt.Key_Shift) },
                { tag: "wheel", input: () => mouseWheel(scene, 200, 150, 0, -120) },
            ];
        }

        function test_inputResumesInTheNextFrame(data) {
            const screen = createTemporaryObject(screenComponent, scene);
            tryVerify(() => screen.particleLayer.frameCount > 1, 10000);
            comeToRest();
            const layer = screen.particleLayer;
            const stepped = layer.frameCount;
            const rotation = screen.logo.ringRotation;
            frames.clear();
            data.input();
            verify(!AmbientActivity.resting);
            frames.wait(5000);
            verify(layer.frameCount > stepped, "the first frame after the input moves the field");
            verify(screen.logo.ringRotation !== rotation, "and turns the ring");
            tryVerify(() => layer.frameCount > stepped + 3, 10000, "and it keeps moving");
        }

        // A focused field's caret blinks while the user is active and stays
        // shown, still, at rest.
        function test_caretHoldsStillAtRest() {
            const field = createTemporaryObject(fieldComponent, scene);
            field.forceActiveFocus();
            let cursor = null;
            for (let i = 0; i < field.children.length; ++i)
                if (field.children[i].blinking !== undefined)
                    cursor = field.children[i];
            verify(cursor !== null, "the caret is made");
            tryVerify(() => cursor.visible && cursor.blinking, 5000, "blinks while active");
            comeToRest();
            verify(!cursor.blinking);
            compare(cursor.opacity, 1);
            verify(cursor.visible);
            keyClick(Qt.Key_A);
            verify(cursor.blinking, "blinks again with the next key");
        }
    }
}
