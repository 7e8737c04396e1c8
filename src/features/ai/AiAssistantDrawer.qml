pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Nuvrela.Ai
import Nuvrela.Theme
import QtQuick.Controls.Material
import Nuvrela.Widgets

// The assistant's chat panel along the right edge of the page area. Lives
// only while it is shown: each opening starts again from the greeting.
Rectangle {
    id: root

    // A prompt sent as soon as the drawer opens; empty for none.
    property string initialPrompt
    readonly property alias conversation: conversation
    readonly property alias input: inputBar.field

    // Asks the shell to hide the drawer.
    signal close()

    // The one way a prompt is sent: the field, the send button, the chips
    // and the opening prompt all come here.
    function sendMessage(text: string) {
        if (conversation.sendMessage(text))
            inputBar.field.clear();
    }

    objectName: "aiAssistantDrawer"
    implicitWidth: 380
    color: AppTheme.raisedSurface

    // Slides in from one full width to the right of its place.
    transform: Translate {
        id: slide
        x: root.width
    }

    Component.onCompleted: {
        slideIn.start();
        if (initialPrompt.length > 0)
            sendMessage(initialPrompt);
    }

    NumberAnimation {
        id: slideIn
        target: slide
        property: "x"
        from: root.width
        to: 0
        duration: 300
        easing.type: Easing.OutCubic
    }

    AiConversationModel {
        id: conversation
    }

    // Soft shadow falling to the left over the page.
    Rectangle {
        anchors.right: parent.left
        width: 18
        height: parent.height
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.35) }
        }
    }

    // Thin light line along the left edge.
    Rectangle {
        width: 1
        height: parent.height
        color: Qt.rgba(1, 1, 1, 0.1)
    }

    AiDrawerHeader {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 1
        onClose: root.close()
    }

    Flickable {
        id: messages
        objectName: "aiConversation"
        anchors.top: header.bottom
        anchors.bottom: thinking.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 1
        clip: true
        contentWidth: width
        contentHeight: column.height + 32
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: 16
            y: 16
            width: messages.width - 32

            Repeater {
                model: conversation
                delegate: AiMessageBubble {
                    width: column.width
                }
            }
        }
    }

    Row {
        id: thinking
        objectName: "aiThinking"
        anchors.bottom: chips.top
        anchors.bottomMargin: visible ? 8 : 0
        anchors.horizontalCenter: parent.horizontalCenter
        height: visible ? 20 : 0
        spacing: 8
        visible: conversation.isTyping

        BusyIndicator {
            anchors.verticalCenter: parent.verticalCenter
            width: 14
            height: 14
            padding: 0
            running: thinking.visible
            Material.accent: AppTheme.cyan
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Thinking..."
            color: AppTheme.mutedText
            font.pixelSize: 12
        }
    }

    ListView {
        id: chips
        objectName: "aiPromptChips"
        anchors.bottom: inputBar.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        height: 40
        orientation: ListView.Horizontal
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: ["📄 Summarize Page", "💡 Explain Code", "🌐 Web Search"]
        delegate: AiPromptChip {
            required property string modelData
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            label: modelData
            onClicked: root.sendMessage(modelData)
        }
    }

    AiInputBar {
        id: inputBar
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 1
        onSubmit: text => root.sendMessage(text)
    }
}
