import QtQuick
import Qt5Compat.GraphicalEffects
import Nuvrela.Widgets
import Nuvrela.Authentication

// Route "/signup": registers a new account with a display name. It only
// calls AuthNotifier; the sign-in gate decides what is shown next.
AccountPage {
    id: root

    readonly property bool busy: AuthNotifier.isAuthenticating

    // Back to the screen below (the login screen).
    signal back()

    function submit() {
        displayName.errorText = AccountFormRules.displayNameError(displayName.text);
        email.errorText = AccountFormRules.emailError(email.text);
        password.errorText = AccountFormRules.signupPasswordError(password.text);
        if (displayName.errorText.length > 0 || email.errorText.length > 0 || password.errorText.length > 0)
            return;
        screenState.submit(displayName.text, email.text, password.text);
    }

    objectName: "signupScreen"

    SignupScreenState {
        id: screenState
    }

    Entrance {
        width: parent.width
        effect: "scale"

        Item {
            x: (parent.width - width) / 2
            width: 84
            height: 84

            RectangularGlow {
                anchors.fill: badge
                cornerRadius: badge.radius + glowRadius
                glowRadius: 18
                spread: 0.15
                color: Qt.rgba(0.498, 0, 1, 0.5)
            }

            Rectangle {
                id: badge
                anchors.fill: parent
                radius: width / 2
                layer.enabled: true
                layer.effect: OpacityMask {
                    maskSource: Rectangle { width: badge.width; height: badge.height; radius: badge.radius }
                }

                LinearGradient {
                    anchors.fill: parent
                    start: Qt.point(0, 0)
                    end: Qt.point(width, height)
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: "#00F2FE" }
                        GradientStop { position: 0.5; color: "#7F00FF" }
                        GradientStop { position: 1.0; color: "#FF007F" }
                    }
                }
            }

            MaterialIcon {
                anchors.centerIn: parent
                name: "blur_circular"
                size: 44
                color: "black"
            }
        }
    }

    Item { width: 1; height: 20 }

    Entrance {
        width: parent.width
        delay: 200
        GlowText {
            x: (parent.width - width) / 2
            text: "CREATE PROFILE"
            fontSize: 28
            fontWeight: Font.Black
            color: "white"
            glowColor: "#7F00FF"
            glowRadius: 12
            letterSpacing: 4
        }
    }

    Item { width: 1; height: 32 }

    Entrance {
        width: parent.width
        effect: "slide"
        delay: 400
        AuthTextField {
            id: displayName
            objectName: "displayNameField"
            width: parent.width
            label: "Display Name"
            icon: "person"
            onAccepted: email.input.forceActiveFocus()
        }
    }

    Item { width: 1; height: 16 }

    Entrance {
        width: parent.width
        effect: "slide"
        delay: 500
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
        delay: 600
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
        delay: 700
        SubmitButton {
            objectName: "signupSubmit"
            width: parent.width
            label: "REGISTER NUVRELA ACCOUNT"
            labelSize: 13
            labelSpacing: 1.2
            busy: root.busy
            onClicked: root.submit()
        }
    }

    Item { width: 1; height: 24 }

    Entrance {
        width: parent.width
        delay: 800
        TextLink {
            objectName: "signinLink"
            width: parent.width
            text: "Already have a Nuvrela ID? Sign In"
            onClicked: root.back()
        }
    }
}
