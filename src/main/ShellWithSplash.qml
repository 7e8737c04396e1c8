import QtQuick
import Nuvrela.Splash

// Route "/": the start-up splash, then the browser shell. The shell is read
// and built hidden beneath the splash once the splash is on screen, so the
// pages of the open tabs are already loading while it plays.
Item {
    id: root

    property bool showSplash: true
    readonly property Item shell: shellLoader.item

    objectName: "shellWithSplash"

    Loader {
        id: shellLoader
        anchors.fill: parent
        active: false
        visible: !root.showSplash
        source: Qt.resolvedUrl("../Browser/BrowserShellScreen.qml")
        onLoaded: item.objectName = "browserShellScreen"
    }

    Loader {
        id: splashLoader
        anchors.fill: parent
        active: root.showSplash
        sourceComponent: StartupSplashScreen {
            onComplete: root.showSplash = false
        }
    }

    // One frame of the splash first, then the shell.
    Connections {
        target: root.Window.window
        enabled: !shellLoader.active
        function onFrameSwapped() {
            shellLoader.active = true;
        }
    }

    Component.onCompleted: {
        if (!root.showSplash)
            shellLoader.active = true;
    }
}
