import QtQuick
import QtWebEngine
import Nuvrela.Web

// Fetches addresses as downloads for the browser itself (a retry, the
// downloads of a site the user has just allowed), one after the other, in a
// view nobody sees that shares the tabs' profile and its cookies. An
// address that loads as a page or fails to load is reported back.
Item {
    id: root

    property var queue: []
    property url current: ""
    readonly property bool idle: current.toString() === "" && queue.length === 0

    function fetch(url) {
        queue.push(url);
        if (current.toString() === "")
            next();
    }

    function next() {
        if (queue.length === 0) {
            current = "";
            view.url = "about:blank";
            return;
        }
        current = queue.shift();
        view.url = current;
    }

    width: 1
    height: 1
    visible: false

    WebEngineView {
        id: view
        anchors.fill: parent
        profile: WebProfileHolder.profile()

        onLoadingChanged: function (info) {
            if (root.current.toString() === "" || info.status === WebEngineView.LoadStartedStatus)
                return;
            if (info.status === WebEngineView.LoadFailedStatus || info.status === WebEngineView.LoadSucceededStatus)
                DownloadManager.fetchFailed(root.current);
            // A stopped load is one that became a download.
            Qt.callLater(root.next);
        }
        onFeaturePermissionRequested: function (origin, feature) {
            view.grantFeaturePermission(origin, feature, false);
        }
    }
}
