import QtQuick
import Nuvrela.Theme

// The application root, shown in the one frameless window: its theme and
// the page of the current route, as the sign-in gate decides. The controls'
// style and colours come from qtquickcontrols2.conf.
Item {
    id: window

    readonly property var theme: AppTheme.darkTheme
    readonly property string title: "Nuvrela Browser"

    anchors.fill: parent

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
