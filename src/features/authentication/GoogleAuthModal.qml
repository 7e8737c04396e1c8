import QtQuick
import Qt5Compat.GraphicalEffects
import Nuvrela.Widgets
import Nuvrela.Authentication

// The Google sign-in window, laid over the whole login screen: what lies
// behind is blurred and darkened, and a glass panel shows the sign-in pages
// in an embedded web view. `success` comes at most once, when the session
// has been established; `close` when the user dismisses the window.
Item {
    id: root

    required property url authUrl
    // What lies behind the window; it is shown blurred.
    required property Item backdrop
    readonly property alias state: modalState

    signal success()
    signal close()

    objectName: "googleAuthModal"

    GoogleAuthModalState {
        id: modalState
        objectName: "googleAuthModalState"
        onSucceeded: root.success()
        onDismissed: root.close()
    }

    // The keyboard stays in the window, its controls and its page, while it
    // is open, and goes back where it was when it closes.
    FocusTrap {
        objectName: "googleModalFocusTrap"
        active: root.visible
    }

    // Escape closes the window as its Cancel does, wherever the focus is in it.
    Shortcut {
        sequence: "Escape"
        enabled: root.visible
        onActivated: root.close()
    }

    BackdropBlur {
        anchors.fill: parent
        backdrop: root.backdrop
        target: root
        sigma: 16
    }

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0, 0, 0, 0.7)
    }

    // Outside the window: closes it, as its close button does.
    MouseArea {
        objectName: "googleModalDimmer"
        anchors.fill: parent
        onClicked: root.close()
        Accessible.ignored: true
    }

    GlassContainer {
        id: panel
        objectName: "googleModalPanel"
        anchors.centerIn: parent
        width: 500
        height: 620
        backdrop: root.backdrop
        fillOpacity: 0.12
        borderRadius: 24
        padding: 0
        borderColor: Qt.rgba(0, 0.949, 0.996, 0.4)

        // Clicks inside the panel stay inside it.
        MouseArea {
            width: panel.width
            height: panel.height
            Accessible.ignored: true
        }

        Column {
            width: panel.width
            height: panel.height

            Rectangle {
                id: header
                width: parent.width
                height: 56
                color: Qt.rgba(0.035, 0.051, 0.086, 0.85)
                radius: 24

                // Square the header's lower corners off.
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 24
                    color: parent.color
                }

                Row {
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8

                    MaterialIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "g_mobiledata"
                        size: 28
                        color: "#00F2FE"
                    }

                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Google Sign-In"
                        color: "#F8FAFC"
                        font.pixelSize: 14
                        font.weight: Font.Bold
                    }
                }

                MaterialIcon {
                    id: closeIcon
                    objectName: "googleModalClose"
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    name: "close"
                    size: 20
                    color: closeArea.containsMouse ? "#F8FAFC" : "#94A3B8"
                    activeFocusOnTab: true

                    Accessible.role: Accessible.Button
                    Accessible.name: "Close"
                    Accessible.onPressAction: root.close()
                    Keys.onSpacePressed: root.close()
                    Keys.onReturnPressed: root.close()
                    Keys.onEnterPressed: root.close()

                    FocusRing {
                        gap: 4
                        radius: width / 2
                    }

                    MouseArea {
                        id: closeArea
                        anchors.fill: parent
                        anchors.margins: -8
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.close()
                    }
                }

                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: "#2BFFFFFF"
                }
            }

            // A running bar stepped ten times a second rather than moved in
            // every frame: each step redraws the whole window, and on a CPU
            // renderer a redraw in every frame kept the thread that starts
            // the sign-in page so busy that the page came seconds later.
            Item {
                id: progress

                property int step: 0

                objectName: "googleProgress"
                width: parent.width
                height: 2
                visible: modalState.isLoading
                clip: true

                Timer {
                    interval: 100
                    repeat: true
                    running: progress.visible
                    onTriggered: progress.step = (progress.step + 1) % 16
                }

                Rectangle {
                    width: progress.width * 0.3
                    height: progress.height
                    x: progress.step / 15 * (progress.width + width) - width
                    color: "#00F2FE"
                }
            }

            Item {
                id: viewArea
                width: parent.width
                height: parent.height - header.height - (modalState.isLoading ? 2 : 0)
                // The view's lower corners follow the panel's.
                layer.enabled: true
                layer.effect: OpacityMask {
                    maskSource: Item {
                        width: viewArea.width
                        height: viewArea.height
                        Rectangle {
                            anchors.fill: parent
                            radius: 24
                        }
                        Rectangle {
                            width: parent.width
                            height: 24
                        }
                    }
                }

                Loader {
                    id: viewLoader
                    anchors.fill: parent
                    Component.onCompleted: setSource("qrc:/qt/qml/Nuvrela/Web/qml/GoogleAuthWebView.qml",
                                                     { authUrl: root.authUrl, modalState: modalState })
                }
            }
        }
    }
}
