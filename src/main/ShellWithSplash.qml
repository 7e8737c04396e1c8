import QtQuick
import Nuvrela.Splash
import Nuvrela.Browser

// Route "/": the start-up splash, then the browser shell. The shell is read
// and built hidden beneath the splash once the splash is on screen and the
// signed-in account's storage is open, so the pages of the open tabs are
// already loading while it plays. When the account leaves, its shell goes
// at once, pages and all.
Item {
    id: root

    property bool showSplash: true
    // One frame of the splash has been shown.
    property bool splashShown: !showSplash
    readonly property Item shell: shellLoader.item

    objectName: "shellWithSplash"

    Loader {
        id: shellLoader
        anchors.fill: parent
        active: root.splashShown && AccountSpace.ready
        // Shown beneath the splash for its last message already: a web view
        // that is not shown paints nothing, and one shown only when the
        // splash goes leaves the page blank for its first frames.
        visible: !root.showSplash || (splashLoader.item?.ending ?? false)
        // The pointer and the keys stay the splash's until it has gone.
        enabled: !root.showSplash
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
        enabled: !root.splashShown
        function onFrameSwapped() {
            root.splashShown = true;
        }
    }
}
