import QtQuick
import Nuvrela.Theme
import Nuvrela.Settings

// Clearing browsing data: one button that asks for the clearing.
SettingsSection {
    id: root

    // A clearing is running; the button waits for it.
    property bool busy: false

    // The user asked to clear.
    signal clearNow()

    heading: "Clear Browsing Data"
    glowColor: AppTheme.pink

    Text {
        text: "Select items to clear from local database:"
        color: AppTheme.mutedText
        font.pixelSize: 13
    }
    Item { width: 1; height: 16 }
    SettingsButton {
        objectName: "clearNowButton"
        text: "CLEAR NOW"
        iconName: "delete_forever"
        busy: root.busy
        onClicked: root.clearNow()
    }
}
