import QtQuick
import Nuvrela.Widgets
import Nuvrela.Authentication

// Route "/login": sign in with e-mail and password, or through the Google
// sign-in window. It only calls AuthNotifier and follows its state; the
// sign-in gate decides what is shown next.
AccountPage {
    id: root

    readonly property bool busy: AuthNotifier.isAuthenticating
    readonly property alias state: screenState

    // The sign-up page should be pushed on top of this one.
    signal openSignup()

    function submit() {
        email.errorText = AccountFormRules.emailError(email.text);
        password.errorText = AccountFormRules.loginPasswordError(password.text);
        if (email.errorText.length > 0 || password.errorText.length > 0)
            return;
        screenState.submit(email.text, password.text);
    }

    objectName: "loginScreen"

    overlayActive: screenState.showGoogleModal
    // The Google sign-in window is read from its file when it opens, so the
    // login screen does not compile it (nor the effects and the web view it
    // brings) before its first frame.
    overlay: Component {
        Loader {
            Component.onCompleted: setSource(Qt.resolvedUrl("GoogleAuthModal.qml"), {
                authUrl: screenState.googleAuthUrl,
                backdrop: root.content
            })
            onLoaded: {
                item.authUrl = Qt.binding(() => screenState.googleAuthUrl);
                item.success.connect(screenState.googleSucceeded);
                item.close.connect(screenState.closeGoogleModal);
            }
        }
    }

    LoginScreenState {
        id: screenState
    }

    // Once the entrance has played, the web engine starts in the background
    // for the Google sign-in window, so the window opens at once.
    property QtObject engineWarmup: null
    Timer {
        interval: 1500
        running: root.visible && root.engineWarmup === null
        onTriggered: {
            const warmup = Qt.createComponent("qrc:/qt/qml/Nuvrela/Web/qml/GoogleAuthWarmup.qml");
            root.engineWarmup = warmup.createObject(root);
        }
    }

    // The logo turns all the time, so it is drawn over the form rather than
    // kept with it; this leaves its room at the top.
    formOverlay: Entrance {
        id: logoEntrance
        width: parent.width
        effect: "scale"
        NuvrelAnimatedLogo {
            x: (parent.width - width) / 2
            size: 64
            // The page lies still beneath the Google sign-in window.
            paused: root.overlayActive
        }
    }

    Item { width: 1; height: logoEntrance.height }

    Item { width: 1; height: 16 }

    Entrance {
        width: parent.width
        delay: 200
        GlowText {
            x: (parent.width - width) / 2
            text: "NUVRELA"
            fontSize: 34
            fontWeight: Font.Black
            color: "white"
            glowColor: "#00F2FE"
            glowRadius: 12
            letterSpacing: 6
        }
    }

    Item { width: 1; height: 6 }

    Entrance {
        width: parent.width
        delay: 300
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "AI-POWERED HYPERBROWSER"
            color: "#94A3B8"
            font.pixelSize: 11
            font.weight: Font.Bold
            font.letterSpacing: 2.5
        }
    }

    Item { width: 1; height: noticeText.visible ? 16 : 32 }

    // After a sign-up that waits for the e-mail to be confirmed.
    Text {
        id: noticeText
        objectName: "loginNotice"
        width: parent.width
        visible: AuthNotifier.notice.length > 0 && AuthNotifier.status === "unauthenticated"
        bottomPadding: 16
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: AuthNotifier.notice
        textFormat: Text.PlainText
        color: "#00FF87"
        font.pixelSize: 13
    }

    Entrance {
        width: parent.width
        effect: "slide"
        delay: 400
        AuthTextField {
            id: email
            objectName: "emailField"
            width: parent.width
            label: "Email Address"
            icon: "email"
            onAccepted: password.input.forceActiveFocus()
        }
    }

    Item { width: 1; height: 16 }

    Entrance {
        width: parent.width
        effect: "slide"
        delay: 500
        AuthTextField {
            id: password
            objectName: "passwordField"
            width: parent.width
            label: "Password"
            icon: "lock"
            secret: true
            onAccepted: root.submit()
        }
    }

    Item { width: 1; height: 28 }

    Entrance {
        width: parent.width
        effect: "slide"
        delay: 600
        SubmitButton {
            objectName: "loginSubmit"
            width: parent.width
            label: "LAUNCH HYPERBROWSER"
            labelSize: 14
            labelSpacing: 1.5
            busy: root.busy
            onClicked: root.submit()
        }
    }

    Item { width: 1; height: 24 }

    Entrance {
        width: parent.width
        delay: 700
        OrDivider { width: parent.width }
    }

    Item { width: 1; height: 24 }

    Entrance {
        width: parent.width
        effect: "slide"
        delay: 750
        GoogleButton {
            objectName: "googleButton"
            width: parent.width
            busy: root.busy
            onClicked: screenState.startGoogleLogin()
        }
    }

    Item { width: 1; height: 24 }

    Entrance {
        width: parent.width
        delay: 800
        TextLink {
            objectName: "signupLink"
            width: parent.width
            text: "Create a Nuvrela ID Account"
            onClicked: root.openSignup()
        }
    }
}
