import QtQuick
import QtQuick.Controls.Material
import Nuvrela.Theme

// The application root, shown in the one frameless window: its theme and
// the page of the current route, as the sign-in gate decides.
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

    AppRoutes {
        id: routes
        anchors.fill: parent
    }

    MessageBarView {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        theme: window.theme
    }

    // The window has no system frame; these edges resize it.
    WindowResizeFrame {
        anchors.fill: parent
    }
}
