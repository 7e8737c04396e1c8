import QtQuick
import QtTest
import Nuvrela.Ai
import Nuvrela.TestSupport

// The assistant drawer against a loopback chat stand-in: what the bubbles
// show, what is sent, and how the input field behaves.
Item {
    id: scene
    width: 420
    height: 640

    Component {
        id: drawerComponent
        AiAssistantDrawer {
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.right: parent.right
            width: 380
        }
    }

    SignalSpy { id: closeSpy; signalName: "close" }

    TestCase {
        name: "AiAssistantDrawer"
        when: windowShown

        function createDrawer(props) {
            const drawer = createTemporaryObject(drawerComponent, scene, props || {});
            verify(drawer);
            return drawer;
        }

        function findByName(item, name) {
            if (!item)
                return null;
            if (item.objectName === name)
                return item;
            const kids = item.children;
            for (let i = 0; i < kids.length; ++i) {
                const found = findByName(kids[i], name);
                if (found)
                    return found;
            }
            return null;
        }

        function bubbleText(drawer, index) {
            const bubble = findByName(drawer, "aiBubble:" + index);
            verify(bubble, "bubble " + index);
            return findByName(bubble, "aiBubbleText").text;
        }

        function typeText(drawer, text) {
            mouseClick(drawer.input);
            tryVerify(() => drawer.input.activeFocus);
            for (const c of text) {
                if (c === " ")
                    keyClick(Qt.Key_Space);
                else
                    keyClick(c);
            }
            compare(drawer.input.text, text);
        }

        function test_opensWithTheGreetingAndSlidesIn() {
            const drawer = createDrawer();
            compare(drawer.conversation.count, 1);
            compare(bubbleText(drawer, 0), "Hello! I am Nuvrel Neural AI. How can I assist your web session today?");
            compare(drawer.conversation.isTyping, false);
            // From one full width outside to its place.
            tryVerify(() => drawer.transform[0].x === 0, 3000);
            compare(findByName(drawer, "aiThinking").visible, false);
        }

        function test_trimmedBubbleButUntrimmedRequest() {
            const drawer = createDrawer();
            const before = ChatBackend.requestCount;
            typeText(drawer, "  what is QML  ");
            keyClick(Qt.Key_Return);
            compare(drawer.conversation.count, 2);
            compare(bubbleText(drawer, 1), "what is QML");
            compare(drawer.input.text, "");
            compare(findByName(drawer, "aiThinking").visible, true);
            tryCompare(ChatBackend, "requestCount", before + 1, 10000);
            compare(ChatBackend.lastMessage, "  what is QML  ");
            compare(ChatBackend.lastBody, '{"message":"  what is QML  ","provider":"openai","model":"gpt-4o",'
                    + '"temperature":0.7,"stream":false}');
            tryCompare(drawer.conversation, "count", 3, 10000);
            compare(bubbleText(drawer, 2), "re:   what is QML  ");
            compare(findByName(drawer, "aiThinking").visible, false);
        }

        // A huge reply is shown cut, with a mark, in a bubble of the usual
        // width; the drawer goes on answering.
        function test_hugeReplyIsCut() {
            const drawer = createDrawer();
            drawer.conversation.sendMessage("long reply 500000");
            tryCompare(drawer.conversation, "count", 3, 20000);
            const text = bubbleText(drawer, 2);
            compare(text.length, 64 * 1024 + 1);
            compare(text.charAt(text.length - 1), "\u2026");
            verify(text.startsWith("word0 word1 "));
            const bubble = findByName(findByName(drawer, "aiBubble:2"), "aiBubbleBox");
            compare(bubble.width, 290);
            compare(findByName(drawer, "aiThinking").visible, false);
            wait(300); // the bubble's entrance
            // Scrolled to the cut, for the screenshot.
            const conversation = findByName(drawer, "aiConversation");
            conversation.contentY = Math.max(0, conversation.contentHeight - conversation.height);
            wait(100);
            let saved = false;
            scene.grabToImage(result => { saved = result.saveToFile(ChatBackend.artifactPath("security-cut-reply.png")); });
            tryVerify(() => saved, 10000);
            drawer.conversation.sendMessage("after");
            tryCompare(drawer.conversation, "count", 5, 20000);
            compare(bubbleText(drawer, 4), "re: after");
        }

        function test_spacesOnlyDoNothing() {
            const drawer = createDrawer();
            const before = ChatBackend.requestCount;
            typeText(drawer, "   ");
            keyClick(Qt.Key_Return);
            mouseClick(findByName(drawer, "aiSendButton"));
            compare(drawer.conversation.count, 1);
            compare(drawer.input.text, "   ");
            compare(drawer.conversation.isTyping, false);
            wait(100);
            compare(ChatBackend.requestCount, before);
        }

        function test_sendButtonSendsTheField() {
            const drawer = createDrawer();
            typeText(drawer, "hi");
            mouseClick(findByName(drawer, "aiSendButton"));
            compare(drawer.conversation.count, 2);
            compare(bubbleText(drawer, 1), "hi");
            compare(drawer.input.text, "");
            tryCompare(drawer.conversation, "count", 3, 10000);
        }

        function test_chipSendsItsLabelAndClearsTheField() {
            const drawer = createDrawer();
            typeText(drawer, "draft");
            const chip = findByName(drawer, "aiChip:💡 Explain Code");
            verify(chip);
            mouseClick(chip);
            compare(drawer.input.text, "");
            compare(bubbleText(drawer, 1), "💡 Explain Code");
            tryCompare(ChatBackend, "lastMessage", "💡 Explain Code", 10000);
            tryCompare(drawer.conversation, "count", 3, 10000);
        }

        function test_initialPromptIsSentOnOpening() {
            const before = ChatBackend.requestCount;
            const drawer = createDrawer({ initialPrompt: "⚡ Summarize current tech trends" });
            compare(drawer.conversation.count, 2);
            compare(bubbleText(drawer, 0), "Hello! I am Nuvrel Neural AI. How can I assist your web session today?");
            compare(bubbleText(drawer, 1), "⚡ Summarize current tech trends");
            compare(findByName(drawer, "aiThinking").visible, true);
            tryCompare(ChatBackend, "requestCount", before + 1, 10000);
            tryCompare(drawer.conversation, "count", 3, 10000);
        }

        function test_closeControlAsksToClose() {
            const drawer = createDrawer();
            closeSpy.target = drawer;
            closeSpy.clear();
            mouseClick(findByName(drawer, "aiCloseButton"));
            compare(closeSpy.count, 1);
        }

        function test_repliesAreShownAsPlainText() {
            const drawer = createDrawer();
            drawer.sendMessage("<b>bold</b>");
            tryCompare(drawer.conversation, "count", 3, 10000);
            const bubble = findByName(drawer, "aiBubble:2");
            compare(findByName(bubble, "aiBubbleText").textFormat, Text.PlainText);
            compare(bubbleText(drawer, 2), "re: <b>bold</b>");
        }
    }
}
