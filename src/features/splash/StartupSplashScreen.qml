import QtQuick
import Nuvrela.Widgets
import Nuvrela.Splash

// The first screen a signed-in user sees: the logo, the name, four loading
// messages with a progress bar, pulsing dots and feature badges over the
// particle backdrop. About 3.4 s after it appears it emits `complete` once,
// unless it has been removed by then.
Rectangle {
    id: root

    readonly property alias timeline: timeline
    // Showing its last message: what comes after it may get ready beneath.
    readonly property bool ending: timeline.stageIndex === timeline.stages.length - 1

    signal complete()

    objectName: "startupSplashScreen"
    // Only where the backdrop does not already cover the screen.
    color: backdrop.opaque ? "transparent" : "#090D16"

    SplashTimeline {
        id: timeline
        onCompleted: root.complete()
    }

    Component.onCompleted: timeline.start()
    Component.onDestruction: timeline.stop()

    ParticleBackground {
        id: backdrop
        anchors.fill: parent
        particleCount: 50

        Column {
            anchors.centerIn: parent

            NuvrelAnimatedLogo {
                anchors.horizontalCenter: parent.horizontalCenter
                size: 84
                scale: 0

                NumberAnimation on scale {
                    from: 0
                    to: 1
                    duration: 600
                    easing.type: Easing.Bezier
                    easing.bezierCurve: [0.175, 0.885, 0.32, 1.275, 1, 1]
                }
            }

            Item { width: 1; height: 24 }

            GlowText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "NUVRELA"
                fontSize: 54
                fontWeight: Font.Black
                color: "white"
                glowColor: "#00F2FE"
                glowRadius: 12
                letterSpacing: 8
                opacity: 0

                NumberAnimation on opacity { from: 0; to: 1; duration: 600 }
            }

            Item { width: 1; height: 10 }

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "NEXT-GEN AI HYPERBROWSER"
                color: "#94A3B8"
                font.pixelSize: 12
                font.weight: Font.Bold
                font.letterSpacing: 3
                opacity: 0

                SequentialAnimation on opacity {
                    PauseAnimation { duration: 300 }
                    NumberAnimation { from: 0; to: 1; duration: 300 }
                }
            }

            Item { width: 1; height: 48 }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                PulseDot { color: "#00F2FE"; delay: 0 }
                PulseDot { color: "#7F00FF"; delay: 200 }
                PulseDot { color: "#FF007F"; delay: 400 }
            }

            Item { width: 1; height: 16 }

            StageMessage {
                anchors.horizontalCenter: parent.horizontalCenter
                text: timeline.message
            }

            Item { width: 1; height: 24 }

            Rectangle {
                objectName: "splashProgressTrack"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 280
                height: 4
                radius: 4
                color: "#1AFFFFFF"

                Rectangle {
                    objectName: "splashProgressFill"
                    anchors.left: parent.left
                    height: parent.height
                    width: parent.width * timeline.progress
                    radius: 4
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0; color: "#00F2FE" }
                        GradientStop { position: 1; color: "#4FACFE" }
                    }

                    Behavior on width {
                        NumberAnimation {
                            duration: 400
                            easing.type: Easing.Bezier
                            easing.bezierCurve: [0.215, 0.61, 0.355, 1, 1, 1]
                        }
                    }
                }
            }

            Item { width: 1; height: 56 }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 24
                FeatureBadge { label: "Privacy"; icon: "shield"; iconStyle: "outlined"; iconColor: "#00FF87"; delay: 400 }
                FeatureBadge { label: "Neural AI"; icon: "auto_awesome"; iconColor: "#00F2FE"; delay: 550 }
                FeatureBadge { label: "Speed"; icon: "bolt"; iconStyle: "outlined"; iconColor: "#FFB300"; delay: 700 }
                FeatureBadge { label: "Encrypted"; icon: "lock_outline"; iconColor: "#FF007F"; delay: 850 }
            }
        }
    }
}
