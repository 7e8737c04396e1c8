import QtQuick
import Nuvrela.Authentication

// The page stack of the route table the sign-in gate decides: "/login" with
// "/signup" pushed on top of it, or "/" (the splash and the browser). Each
// table the gate builds starts a fresh stack at "/".
Item {
    id: root

    // The path of the page on top.
    readonly property string location: pushed.active ? "/signup" : SignInGate.location
    readonly property Item page: pushed.active ? pushed.item : base.item

    function push(path) {
        if (path === "/signup")
            pushed.active = true;
    }

    function back() {
        pushed.active = false;
    }

    function rebuild() {
        pushed.active = false;
        base.sourceComponent = undefined;
        base.sourceComponent = SignInGate.signedIn ? homeRoute : loginRoute;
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

    Component {
        id: loginRoute
        LoginScreen {
            onOpenSignup: root.push("/signup")
        }
    }

    Component {
        id: signupRoute
        SignupScreen {
            onBack: root.back()
        }
    }

    Component {
        id: homeRoute
        ShellWithSplash {}
    }

    Loader {
        id: base
        anchors.fill: parent
        // Covered by the pushed page: hidden, so it draws nothing, but kept.
        visible: !pushed.active
    }

    Loader {
        id: pushed
        anchors.fill: parent
        active: false
        sourceComponent: signupRoute
    }
}
