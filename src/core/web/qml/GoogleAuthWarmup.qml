import QtQml
import Nuvrela.Web

// Starts the web engine for the Google sign-in window while the login screen
// waits for the user: the engine's module, the window's private profile and
// the window's own files. The engine's first start takes about a second on
// its own and, begun together with the window's first page, slowed that page
// far more (the page's renderer could not reach the engine's graphics thread
// at first and waited to try again).
QtObject {
    id: root

    property Component modal: null
    property Component view: null

    Component.onCompleted: {
        WebProfileHolder.signInProfile();
        root.modal = Qt.createComponent("qrc:/qt/qml/Nuvrela/Authentication/GoogleAuthModal.qml", Component.Asynchronous);
        root.view = Qt.createComponent(Qt.resolvedUrl("GoogleAuthWebView.qml"), Component.Asynchronous);
    }
}
