import QtQuick
import QtTest
import Nuvrela.Widgets

Item {
    id: scene
    width: 400
    height: 200

    Component {
        id: glowComponent
        GlowText {
            text: "Nuvrela"
            fontSize: 32
            fontWeight: Font.Bold
            color: "#F8FAFC"
            glowColor: "#00F2FE"
            letterSpacing: 1.5
        }
    }

    TestCase {
        name: "GlowText"
        when: windowShown

        function findByName(item, name) {
            for (let i = 0; i < item.children.length; ++i) {
                if (item.children[i].objectName === name)
                    return item.children[i];
                const below = findByName(item.children[i], name);
                if (below)
                    return below;
            }
            return null;
        }

        function test_layers_data() {
            return [
                { tag: "radius 12", radius: 12, inner: 0.57735 * 12 + 0.5, outer: 0.57735 * 24 + 0.5 },
                { tag: "radius 4", radius: 4, inner: 0.57735 * 4 + 0.5, outer: 0.57735 * 8 + 0.5 },
            ];
        }

        function test_layers(data) {
            const glow = createTemporaryObject(glowComponent, scene, { glowRadius: data.radius });
            compare(glow.innerRadius, data.radius);
            compare(glow.outerRadius, 2 * data.radius);
            const inner = findByName(glow, "innerGlow");
            const outer = findByName(glow, "outerGlow");
            verify(inner && outer, "two glow layers");
            fuzzyCompare(inner.deviation, data.inner, 1e-6);
            fuzzyCompare(outer.deviation, data.outer, 1e-6);
            compare(inner.opacity, 0.6);
            compare(outer.opacity, 0.3);
        }

        function test_glowSpreadsAroundTheLetters() {
            const glow = createTemporaryObject(glowComponent, scene, { x: 40, y: 40, glowRadius: 12 });
            waitForRendering(glow);
            wait(100);
            const image = grabImage(scene);
            // Just above the glyphs there is no text, only glow: cyan-tinted.
            const p = image.pixel(40 + glow.width / 2, 40 - 3);
            verify(p.b > 0.02 && p.g > 0.02, "glow above the text, got " + p);
        }
    }
}
