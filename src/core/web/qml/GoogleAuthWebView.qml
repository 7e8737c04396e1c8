import QtQuick
import QtWebEngine
import Nuvrela.Authentication
import Nuvrela.Web

// The Google sign-in window's web view. Loaded by URL, outside the module's
// type list, so the web engine's module loads only when the window opens.
WebEngineView {
    id: view

    required property url authUrl
    required property GoogleAuthModalState modalState

    objectName: "googleWebView"
    profile: WebProfileHolder.signInProfile()

    // Nothing listens on the redirect target: the address is read here and
    // the request never leaves, so no error page is shown.
    onNavigationRequested: function (request) {
        if (view.modalState.interceptNavigation(request.url))
            request.action = WebEngineNavigationRequest.IgnoreRequest;
    }
    onLoadingChanged: function (info) {
        if (info.status === WebEngineView.LoadStartedStatus)
            view.modalState.loadStarted(info.url);
        else
            view.modalState.loadFinished(info.url);
    }
    onFeaturePermissionRequested: function (origin, feature) {
        view.grantFeaturePermission(origin, feature, false);
    }

    Component.onCompleted: view.url = view.authUrl
}
