import QtQuick
import QtQuick.Controls.Material
import Nuvrela.Theme
import Nuvrela.Browser

// The application root, shown in the one frameless window: its theme and
// the page of the current route ("/" shows the browser shell).
Item {
    id: window

    readonly property var theme: AppTheme.darkTheme
    readonly property string title: "Nuvrela Browser"

    anchors.fill: parent

    Material.theme: Material.Dark
    Material.accent: theme.primary
    Material.primary: theme.primary
    Material.background: theme.background
    Material.foreground: theme.onSurface

    BrowserShellScreen {
        id: shellScreen
        objectName: "browserShellScreen"
        anchors.fill: parent
    }

    MessageBarView {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        theme: window.theme
    }
}
