import QtQuick
import Nuvrela.Browser
import Nuvrela.Theme

// Stands where the new-tab dashboard goes for a blank tab.
Rectangle {
    id: root

    required property BrowserShellController shell

    objectName: "newTabDashboard"
    color: AppTheme.windowBackground

    Text {
        anchors.centerIn: parent
        text: "New Tab"
        color: AppTheme.mutedText
        font.pixelSize: 22
    }
}
