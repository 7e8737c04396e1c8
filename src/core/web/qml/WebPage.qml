import QtQuick
import QtQuick.Window
import QtWebEngine
import Nuvrela.Browser
import Nuvrela.Config
import Nuvrela.Web

// A tab's web view. Loaded by URL from TabPage, outside the module's type
// list, so the web engine's module loads only when the first page needs it.
Item {
    id: root

    required property string tabId
    required property url initialUrl
    required property BrowserShellController shell

    readonly property alias view: webView
    readonly property alias controller: viewController

    objectName: "webPage:" + tabId

    // What the page script below writes to the console when the engine
    // refused it a window; the invisible separator keeps it apart from what
    // pages write themselves.
    readonly property string blockedPopupMarker: "\u2063nuvrela:blocked-popup "
    // The engine says nothing when it refuses a window; this page script
    // tells the browser which address the page asked for, so the user can
    // open it after all.
    readonly property string blockedPopupScript: "(function () {"
        + "const open = window.open; const marker = " + JSON.stringify(blockedPopupMarker) + ";"
        + "window.open = function (url) {"
        + "  const clicked = !!(navigator.userActivation && navigator.userActivation.isActive);"
        + "  const opened = open.apply(this, arguments);"
        + "  if (opened === null && !clicked) {"
        + "    let target = 'about:blank';"
        + "    try { if (url !== undefined && String(url) !== '') target = new URL(String(url), document.baseURI).href; }"
        + "    catch (e) { return null; }"
        + "    console.info(marker + target);"
        + "  }"
        + "  return opened;"
        + "};"
        + "})();"

    // The developer tools' window while open; it goes with the page.
    property Window devTools: null

    // A command of the shell's for this page: "print", "savePage" or
    // "devTools".
    function perform(command) {
        switch (command) {
        case "print":
            requests.startPrint();
            break;
        case "savePage":
            requests.startSavePage();
            break;
        case "devTools":
            openDevTools();
            break;
        }
    }

    function openDevTools() {
        if (!devTools)
            devTools = devToolsComponent.createObject(root);
        devTools.show();
        devTools.raise();
        devTools.requestActivate();
    }

    function closeDevTools() {
        const tools = devTools;
        devTools = null;
        if (tools) {
            tools.view.inspectedView = null;
            tools.destroy();
        }
    }

    WebEngineView {
        id: webView
        anchors.fill: parent
        profile: WebProfileHolder.profile()

        // Whether the load under way met a certificate error; the engine
        // refuses the certificate and shows its error page.
        property bool certificateErrorSeen: false

        // A page from disk shows its own images and styles, but its scripts
        // may not read the other files beside it (a downloaded page must not
        // read the folder it lies in): the profile refuses those requests,
        // or, when it cannot, every local file is refused to such pages.
        settings.localContentCanAccessFileUrls: WebProfileHolder.localFilesKeptApart
        // Windows a page opens without a click are refused by the engine, so
        // window.open gives it null, unless the user allowed its site pop-ups.
        settings.javascriptCanOpenWindows: root.shell.popupSitesRevision >= 0 && root.shell.popupsAllowed(webView.url)

        onCertificateError: function (error) {
            certificateErrorSeen = true;
        }
        onLoadingChanged: function (info) {
            if (info.status === WebEngineView.LoadStartedStatus) {
                certificateErrorSeen = false;
                root.shell.loadStarted(root.tabId, info.url);
            } else if (info.status === WebEngineView.LoadStoppedStatus && info.url !== webView.url) {
                // The view kept its page: the answer became a download, or
                // the load was stopped before it came.
                root.shell.loadAbandoned(root.tabId, viewController);
            } else {
                root.shell.loadStopped(root.tabId, info.url, viewController,
                                       info.status === WebEngineView.LoadSucceededStatus, certificateErrorSeen);
            }
        }
        onTitleChanged: root.shell.pageTitleChanged(root.tabId, viewController)
        // Where a download comes from is known by the navigation that led
        // to it, in this page or one of its frames.
        onNavigationRequested: function (request) {
            DownloadManager.noteNavigation(webView, request.url);
        }
        onJavaScriptConsoleMessage: function (level, message, lineNumber, sourceID) {
            if (message.startsWith(root.blockedPopupMarker))
                root.shell.popupBlocked(root.tabId, message.slice(root.blockedPopupMarker.length, 8192));
        }
        // The page let the browser close it (it had no leave-page guard, or
        // the user chose to leave). A page closing itself gets here too;
        // the shell closes only what it asked to close.
        onWindowCloseRequested: root.shell.pageAllowedClose(root.tabId)
        // PDF files open in the engine's own viewer instead of downloading.
        settings.pluginsEnabled: true
        settings.pdfViewerEnabled: true
        // Sharing the screen is asked of the user like the camera.
        settings.screenCaptureEnabled: true

        onFeaturePermissionRequested: function (origin, feature) {
            requests.askPermission(origin, feature);
        }
        onQuotaRequested: function (request) {
            requests.askStorage(request);
        }
        // The page's own window.print().
        onPrintRequested: requests.startPrint()
        onPdfPrintingFinished: function (filePath, success) {
            requests.printFinished(filePath, success);
        }
    }

    Component {
        id: devToolsComponent

        Window {
            readonly property alias view: toolsView

            objectName: "devToolsWindow"
            width: 1000
            height: 680
            // Titles are the page's own text: only so much of it.
            title: qsTr("Developer tools - %1").arg((webView.title || webView.url.toString()).substring(0, 100))
            color: "#090D16"
            onClosing: Qt.callLater(root.closeDevTools)

            WebEngineView {
                id: toolsView
                objectName: "devToolsView"
                anchors.fill: parent
                profile: webView.profile
                // Once the tools' view is made with its profile: given at
                // creation, the engine would start inspecting before that.
                Component.onCompleted: inspectedView = webView
            }
        }
    }

    WebViewController {
        id: viewController
        view: webView
    }

    // Dialogs, file chooser, sign-in, context menu, new windows and full
    // screen: what the engine asks of the browser for this view.
    PageRequests {
        id: requests
        objectName: "pageRequests"
        anchors.fill: parent
        view: webView
        tabId: root.tabId
        shell: root.shell
        // The element under the click, in the page's own tools.
        onInspectRequested: {
            root.openDevTools();
            webView.triggerWebAction(WebEngineView.InspectElement);
        }
    }

    Component.onCompleted: {
        webView.userScripts.collection = [{
            name: "blocked-popups",
            injectionPoint: WebEngineScript.DocumentCreation,
            worldId: WebEngineScript.MainWorld,
            runsOnSubFrames: true,
            sourceCode: blockedPopupScript
        }];
        shell.webViewCreated(tabId, viewController);
        viewController.load(initialUrl);
    }
    Component.onDestruction: closeDevTools()
}
