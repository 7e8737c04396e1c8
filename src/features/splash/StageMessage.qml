import QtQuick

// The splash's current stage message. A new text rises into place from 30 %
// of its height below while fading in; the old one sinks and fades out, the
// two centred over each other during the 300 ms change.
Item {
    id: root

    required property string text

    implicitWidth: Math.max(first.implicitWidth, second.implicitWidth)
    implicitHeight: first.implicitHeight

    property Text shown: first

    Component.onCompleted: if (shown.text === "") shown.text = text

    onTextChanged: {
        if (shown.text === text)
            return;
        if (shown.text === "") {
            shown.text = text;
            return;
        }
        const incoming = shown === first ? second : first;
        incoming.text = text;
        shown.leave();
        incoming.enter();
        shown = incoming;
    }

    component Message: Text {
        id: message

        function enter() {
            leaveAnimation.stop();
            enterAnimation.restart();
        }
        function leave() {
            enterAnimation.stop();
            leaveAnimation.restart();
        }

        anchors.horizontalCenter: parent.horizontalCenter
        color: "#F8FAFC"
        font.pixelSize: 15
        font.weight: Font.Medium
        textFormat: Text.PlainText

        transform: Translate { id: shift }

        ParallelAnimation {
            id: enterAnimation
            NumberAnimation { target: message; property: "opacity"; from: 0; to: 1; duration: 300 }
            NumberAnimation { target: shift; property: "y"; from: 0.3 * message.height; to: 0; duration: 300 }
        }
        ParallelAnimation {
            id: leaveAnimation
            NumberAnimation { target: message; property: "opacity"; to: 0; duration: 300 }
            NumberAnimation { target: shift; property: "y"; to: 0.3 * message.height; duration: 300 }
        }
    }

    // Given the first text once, not bound to it: the copy that leaves
    // keeps its words while it fades out.
    Message {
        id: first
        objectName: "stageMessage"
    }

    Message {
        id: second
        objectName: "stageMessageSecond"
        opacity: 0
    }
}
