import QtQuick
import Nuvrela.Authentication

// The page stack of the route table the sign-in gate decides: "/login" with
// "/signup" pushed on top of it, or "/" (the splash and the browser). Each
// table the gate builds starts a fresh stack at "/".
//
// Pages are loaded by address, so only the page shown is read and compiled:
// a start-up then prepares the login screen or the splash, not every screen
// of the browser before its first frame.
Item {
    id: root

    // The path of the page on top.
    readonly property string location: pushed.active ? "/signup" : SignInGate.location
    readonly property Item page: pushed.active ? pushed.item : base.item

    readonly property url loginPage: Qt.resolvedUrl("../Authentication/LoginScreen.qml")
    readonly property url signupPage: Qt.resolvedUrl("../Authentication/SignupScreen.qml")
    readonly property url homePage: Qt.resolvedUrl("ShellWithSplash.qml")

    function push(path) {
        if (path === "/signup")
            pushed.active = true;
    }

    function back() {
        pushed.active = false;
    }

    function rebuild() {
        pushed.active = false;
        base.source = "";
        base.source = SignInGate.signedIn ? root.homePage : root.loginPage;
    }

    objectName: "appRoutes"

    // Later, so a screen whose call changed the state is not destroyed
    // while that call is still running in it.
    Connections {
        target: SignInGate
        function onRebuilt() {
            Qt.callLater(root.rebuild);
        }
    }

    Component.onCompleted: rebuild()

    Loader {
        id: base
        anchors.fill: parent
        // Covered by the pushed page: hidden, so it draws nothing, but kept.
        visible: !pushed.active
    }

    Connections {
        target: base.item
        ignoreUnknownSignals: true
        function onOpenSignup() {
            root.push("/signup");
        }
    }

    Loader {
        id: pushed
        anchors.fill: parent
        active: false
        source: root.signupPage
    }

    Connections {
        target: pushed.item
        ignoreUnknownSignals: true
        function onBack() {
            root.back();
        }
    }
}
