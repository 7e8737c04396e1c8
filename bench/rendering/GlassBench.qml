import QtQuick
import Nuvrela.Widgets

// Three glass panels over a page-like backdrop. `scenario` picks what moves:
//   static              nothing
//   animated-behind     a shape inside the backdrop, passing behind the panels
//   animated-elsewhere  a shape inside the backdrop, never behind a panel
//   animated-outside    a shape outside the backdrop item, never behind a panel
//   animated-no-panels  as animated-behind, without the panels (the animation's own cost)
Window {
    id: window

    required property string scenario

    readonly property bool withPanels: scenario !== "animated-no-panels"
    readonly property bool moveBehind: scenario === "animated-behind" || scenario === "animated-no-panels"
    readonly property bool moveElsewhere: scenario === "animated-elsewhere"
    readonly property bool moveOutside: scenario === "animated-outside"

    width: 1280
    height: 800
    visible: true
    color: "#0b0e14"
    title: "glass bench: " + scenario

    Item {
        id: pageBackdrop
        objectName: "backdrop"
        anchors.fill: parent

        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: "#1b2735" }
                GradientStop { position: 1; color: "#090a0f" }
            }
        }

        Repeater {
            model: 40
            Rectangle {
                required property int index
                x: (index % 8) * 160 + 20
                y: Math.floor(index / 8) * 120 + 20
                width: 120
                height: 84
                radius: 12
                color: Qt.hsla(index / 40, 0.6, 0.45, 1)

                Text {
                    anchors.centerIn: parent
                    text: "Tile " + parent.index
                    color: "white"
                    font.pixelSize: 16
                }
            }
        }

        Rectangle {
            visible: window.moveBehind
            y: 150
            width: 160
            height: 160
            radius: 80
            color: "#00f2fe"

            NumberAnimation on x {
                running: window.moveBehind
                from: 0
                to: window.width - 160
                duration: 3000
                loops: Animation.Infinite
            }
        }

        // The strip below the panels, y >= 640.
        Rectangle {
            visible: window.moveElsewhere
            y: 680
            width: 100
            height: 100
            radius: 50
            color: "#ff6ec7"

            NumberAnimation on x {
                running: window.moveElsewhere
                from: 0
                to: window.width - 100
                duration: 3000
                loops: Animation.Infinite
            }
        }
    }

    Rectangle {
        visible: window.moveOutside
        y: 680
        width: 100
        height: 100
        radius: 50
        color: "#ffb86c"

        NumberAnimation on x {
            running: window.moveOutside
            from: 0
            to: window.width - 100
            duration: 3000
            loops: Animation.Infinite
        }
    }

    Loader {
        anchors.fill: parent
        active: window.withPanels
        sourceComponent: Item {
            Repeater {
                model: [Qt.rect(60, 60, 360, 240), Qt.rect(480, 120, 360, 420), Qt.rect(900, 60, 320, 520)]

                GlassContainer {
                    required property rect modelData
                    x: modelData.x
                    y: modelData.y
                    width: modelData.width
                    height: modelData.height
                    backdrop: pageBackdrop
                    padding: 16

                    Text {
                        text: "Glass panel"
                        color: "white"
                        font.pixelSize: 20
                    }
                }
            }
        }
    }
}
