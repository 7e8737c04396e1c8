import QtQuick
import Nuvrela.Browser
import Nuvrela.Home

// One tab's page: the dashboard while the tab is blank, its web view
// otherwise. The view is created when the tab leaves "about:blank" and
// dropped when it returns there; in between, address changes come from the
// view itself and never recreate it.
Item {
    id: root

    required property string tabId
    required property string url
    required property bool isActive
    required property bool isDeferred
    required property BrowserShellController shell

    readonly property bool blank: url === "about:blank"
    readonly property Item page: loader.item
    // The page in it paints all of its area opaquely (the dashboard does; a
    // web view may show nothing while it loads).
    readonly property bool opaque: blank && page !== null && page.opaque === true

    objectName: "tabPage:" + tabId
    visible: isActive

    function refresh() {
        if (blank)
            loader.sourceComponent = dashboard;
        else if (isDeferred && !isActive)
            loader.sourceComponent = null; // a restored tab loads when first shown
        else
            loader.setSource(shell.webPageComponentUrl, { tabId: root.tabId, initialUrl: root.url, shell: root.shell });
    }

    // Later: the change arrives while the model is updating this delegate,
    // and a new view reports itself to the model at once.
    onBlankChanged: Qt.callLater(refresh)
    onIsActiveChanged: {
        if (isActive && isDeferred && !blank && loader.status === Loader.Null)
            Qt.callLater(refresh);
    }
    Component.onCompleted: refresh()

    Component {
        id: dashboard
        NewTabDashboard {
            onNavigate: text => root.shell.navigateToUrl(text)
            onAskAi: prompt => root.shell.openAiWithPrompt(prompt)
            onOpenVpn: root.shell.showVpnDialog = true
        }
    }

    Loader {
        id: loader
        anchors.fill: parent
    }
}
