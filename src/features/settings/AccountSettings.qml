import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets
import Nuvrela.Settings

// The account card (fixed texts) and the sign-out button.
SettingsSection {
    id: root

    // The user asked to sign out.
    signal logout()

    heading: "Account Profile & Sync"
    glowColor: AppTheme.cyan

    Rectangle {
        width: parent.width
        height: 72
        radius: 14
        color: Qt.rgba(1, 1, 1, 0.04)
        border.width: 1
        border.color: "#1AFFFFFF"

        Row {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 14

            Rectangle {
                width: 40
                height: 40
                radius: 20
                color: AppTheme.cyan

                MaterialIcon {
                    anchors.centerIn: parent
                    name: "person"
                    size: 24
                    color: "black"
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2

                Text {
                    text: "Active User Profile"
                    color: AppTheme.text
                    font.pixelSize: 14
                    font.weight: Font.Bold
                }
                Text {
                    text: "Sync Status: Encrypted & Active"
                    color: AppTheme.green
                    font.pixelSize: 11
                }
            }
        }
    }
    Item { width: 1; height: 24 }
    SettingsButton {
        objectName: "logoutButton"
        text: "LOGOUT / SIGN OUT"
        iconName: "logout"
        bold: true
        letterSpacing: 1
        onClicked: root.logout()
    }
}
