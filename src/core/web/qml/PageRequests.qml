import QtQuick
import QtQuick.Dialogs
import QtWebEngine
import Nuvrela.Browser
import Nuvrela.Platform
import Nuvrela.Theme
import Nuvrela.Web

// Answers what the engine asks of the browser for one tab's view: the page's
// dialogs (alert, confirm, prompt, leaving the page), the file and colour
// choosers, user name and password for a server, what the site may use
// (camera, location, ...), the context menu, new windows and full screen;
// and runs printing and saving the page. Lies over its own view, so nothing
// it shows covers another tab.
Item {
    id: root

    required property WebEngineView view
    required property string tabId
    required property BrowserShellController shell

    // The request each open dialog will answer.
    property var dialogRequest: null
    property bool dialogIsAuthentication: false
    property var fileRequest: null
    // What the file chooser is open for: "upload" (the page's file input),
    // "pageSave" (the page asks where to save), "savePage" or "pdf".
    property string chooserPurpose: ""
    property var colorRequest: null
    property url menuLinkUrl
    // Questions of what the site may use, oldest first: the first is shown.
    property var permissionQueue: []
    // The paper and layout chosen for the PDF whose file is being chosen.
    property int printPageSize: WebEngineView.A4
    property int printOrientation: WebEngineView.Portrait

    readonly property alias dialog: pageDialog
    readonly property alias contextMenu: menu
    readonly property alias permissionPrompt: permissionPrompt

    // "Inspect" was chosen in the context menu.
    signal inspectRequested()

    // Above the view, also after the view comes back from full screen.
    z: 1

    // File URLs from the chooser as the local paths the engine takes; the
    // next chooser starts where they were.
    function localPaths(urls) {
        const list = [];
        for (let i = 0; i < urls.length; ++i)
            list.push(urls[i]);
        FileChooserFolders.remember(list);
        return FileChooserFolders.localPaths(list);
    }

    // Answers the page's file chooser with the chosen URLs, or turns it
    // down for none.
    function answerFile(urls) {
        const request = root.fileRequest;
        root.fileRequest = null;
        if (visible)
            view.forceActiveFocus();
        if (!request)
            return;
        if (urls)
            request.dialogAccept(root.localPaths(urls));
        else
            request.dialogReject();
    }

    // What the engine's feature is, or -1 for one the browser never grants.
    function kindOf(feature) {
        switch (feature) {
        case WebEngineView.MediaVideoCapture: return SitePermissions.Camera;
        case WebEngineView.MediaAudioCapture: return SitePermissions.Microphone;
        case WebEngineView.MediaAudioVideoCapture: return SitePermissions.CameraAndMicrophone;
        case WebEngineView.DesktopVideoCapture:
        case WebEngineView.DesktopAudioVideoCapture: return SitePermissions.ScreenShare;
        case WebEngineView.Geolocation: return SitePermissions.Location;
        case WebEngineView.Notifications: return SitePermissions.Notifications;
        }
        return -1;
    }

    function grantPermission(request, allowed) {
        if (request.quota) {
            if (allowed)
                request.quota.accept();
            else
                request.quota.reject();
            return;
        }
        view.grantFeaturePermission(request.origin, request.feature, allowed);
        if (allowed)
            SitePermissions.startUsing(tabId, request.origin, request.kind);
    }

    function askPermission(origin, feature) {
        const kind = kindOf(feature);
        if (kind < 0) {
            view.grantFeaturePermission(origin, feature, false);
            return;
        }
        ask({ origin: origin, feature: feature, kind: kind });
    }

    // The engine's request for storage that is kept until the site itself
    // deletes it.
    function askStorage(quota) {
        ask({ origin: quota.origin, feature: -1, kind: SitePermissions.PersistentStorage, quota: quota });
    }

    // A site's question: answered at once when the user answered it before
    // in this session, else asked in the prompt after those before it.
    function ask(request) {
        const origin = request.origin;
        const kind = request.kind;
        const answer = SitePermissions.answerFor(origin, kind);
        if (answer !== SitePermissions.Ask) {
            grantPermission(request, answer === SitePermissions.Allow);
            return;
        }
        permissionQueue = permissionQueue.concat([request]);
        if (permissionQueue.length === 1)
            showPermission();
    }

    function showPermission() {
        if (permissionQueue.length === 0) {
            permissionPrompt.visible = false;
            return;
        }
        const request = permissionQueue[0];
        permissionPrompt.message = SitePermissions.promptText(request.origin, request.kind);
        permissionPrompt.visible = true;
        leaveFullScreen();
    }

    function answerPermission(allowed) {
        if (permissionQueue.length === 0)
            return;
        const request = permissionQueue[0];
        permissionQueue = permissionQueue.slice(1);
        SitePermissions.remember(request.origin, request.kind, allowed);
        grantPermission(request, allowed);
        // The same question of the same site may wait behind it.
        const waiting = permissionQueue;
        permissionQueue = [];
        for (const next of waiting)
            ask(next);
        if (permissionQueue.length === 0)
            showPermission();
    }

    // The page went: its questions are turned down unanswered, and it uses
    // no device any more.
    function dropPermissions() {
        const waiting = permissionQueue;
        permissionQueue = [];
        permissionPrompt.visible = false;
        for (const request of waiting) {
            if (request.quota)
                request.quota.reject();
            else
                view.grantFeaturePermission(request.origin, request.feature, false);
        }
        SitePermissions.stopUsing(tabId);
    }

    function startPrint() {
        answerDialog(false, "", "");
        leaveFullScreen();
        printDialog.open();
    }

    function startSavePage() {
        leaveFullScreen();
        const proposed = FileChooserFolders.suggestedFile(view.title, "html");
        chooserPurpose = "savePage";
        fileChooser.openForSaving(FileChooserFolders.downloadsFolder, fileNameOf(proposed),
                                  [{ label: qsTr("Webpage, complete"), suffix: "html" },
                                   { label: qsTr("Webpage, single file"), suffix: "mhtml" }]);
    }

    // The chooser's answer, for what it was opened.
    function chooserAnswered(urls) {
        const purpose = chooserPurpose;
        chooserPurpose = "";
        if (purpose === "upload" || purpose === "pageSave") {
            answerFile(urls);
            return;
        }
        if (visible)
            view.forceActiveFocus();
        const path = urls ? FileChooserFolders.localPaths(urls)[0] : "";
        if (!path)
            return;
        if (purpose === "savePage") {
            // The engine hands the saving to the downloads, which record it.
            DownloadManager.expectSavedPage(path, fileChooser.kindIndex === 1
                                            ? WebEngineDownloadRequest.MimeHtmlSaveFormat
                                            : WebEngineDownloadRequest.CompleteHtmlSaveFormat);
            view.triggerWebAction(WebEngineView.SavePage);
        } else if (purpose === "pdf") {
            MessageBar.show(qsTr("Saving \u201c%1\u201d as PDF…").arg(fileNameOf(path)), 30000);
            view.printToPdf(path, printPageSize, printOrientation);
        }
    }

    // The last part of a path or a file URL, as the user reads it.
    function fileNameOf(path) {
        const text = path.toString();
        return decodeURIComponent(text.substring(text.lastIndexOf("/") + 1));
    }

    function printFinished(filePath, success) {
        const name = fileNameOf(filePath);
        if (success)
            MessageBar.show(qsTr("Saved \u201c%1\u201d as PDF").arg(name), 5000);
        else
            MessageBar.showOn("#FF7F1D1D", qsTr("Couldn't save \u201c%1\u201d as PDF").arg(name), 8000);
    }

    function answerDialog(accepted, text, password) {
        const request = dialogRequest;
        dialogRequest = null;
        if (!request)
            return;
        if (visible)
            view.forceActiveFocus();
        if (dialogIsAuthentication) {
            if (accepted)
                request.dialogAccept(text, password);
            else
                request.dialogReject();
        } else if (!accepted) {
            request.dialogReject();
            if (request.type === JavaScriptDialogRequest.DialogTypeBeforeUnload)
                root.shell.pageRefusedClose(root.tabId);
        } else if (request.type === JavaScriptDialogRequest.DialogTypePrompt) {
            request.dialogAccept(text);
        } else {
            request.dialogAccept();
        }
    }

    // A question from the page cannot be seen under a full-screen view.
    function leaveFullScreen() {
        if (view.isFullScreen)
            view.fullScreenCancelled();
    }

    function contextEntries(request) {
        const entries = [];
        const editable = request.isContentEditable;
        const flags = request.editFlags;
        if (request.linkUrl.toString().length > 0) {
            entries.push({ action: "openLinkInNewTab", label: qsTr("Open link in new tab") });
            entries.push({ action: "copyLinkAddress", label: qsTr("Copy link address") });
        }
        if (request.mediaType === ContextMenuRequest.MediaTypeImage && request.mediaUrl.toString().length > 0) {
            if (entries.length > 0)
                entries.push("-");
            entries.push({ action: "copyImageAddress", label: qsTr("Copy image address") });
            entries.push({ action: "saveImage", label: qsTr("Save image") });
        }
        if (editable) {
            if (entries.length > 0)
                entries.push("-");
            entries.push({ action: "cut", label: qsTr("Cut"), enabled: (flags & ContextMenuRequest.CanCut) !== 0 });
            entries.push({ action: "copy", label: qsTr("Copy"), enabled: (flags & ContextMenuRequest.CanCopy) !== 0 });
            entries.push({ action: "paste", label: qsTr("Paste"),
                           enabled: (flags & ContextMenuRequest.CanPaste) !== 0 });
        } else if (request.selectedText.length > 0) {
            if (entries.length > 0)
                entries.push("-");
            entries.push({ action: "copy", label: qsTr("Copy") });
        }
        if (entries.length === 0) {
            entries.push({ action: "back", label: qsTr("Back"), enabled: view.canGoBack });
            entries.push({ action: "forward", label: qsTr("Forward"), enabled: view.canGoForward });
            entries.push({ action: "reload", label: qsTr("Reload") });
            entries.push("-");
            entries.push({ action: "savePage", label: qsTr("Save page as…") });
            entries.push({ action: "print", label: qsTr("Print…") });
            entries.push({ action: "viewSource", label: qsTr("View page source") });
        }
        entries.push("-");
        entries.push({ action: "inspect", label: qsTr("Inspect") });
        return entries;
    }

    Connections {
        target: root.view

        function onJavaScriptDialogRequested(request) {
            request.accepted = true;
            // The engine asks one question at a time per page; a stale one is
            // turned down before the next is shown.
            root.answerDialog(false, "", "");
            root.leaveFullScreen();
            root.dialogRequest = request;
            root.dialogIsAuthentication = false;
            // "http://host:port", without the path's slash.
            const origin = request.securityOrigin.toString().replace(/\/$/, "");
            switch (request.type) {
            case JavaScriptDialogRequest.DialogTypeAlert:
                pageDialog.open("alert", qsTr("%1 says").arg(origin), request.message, "");
                break;
            case JavaScriptDialogRequest.DialogTypeConfirm:
                pageDialog.open("confirm", qsTr("%1 says").arg(origin), request.message, "");
                break;
            case JavaScriptDialogRequest.DialogTypePrompt:
                pageDialog.open("prompt", qsTr("%1 says").arg(origin), request.message, request.defaultText);
                break;
            default:
                // A tab closed from the strip shows its question on screen.
                root.shell.pageAsksToLeave(root.tabId);
                pageDialog.open("leave", qsTr("Leave this page?"),
                                qsTr("Changes you made may not be saved."), "");
                break;
            }
        }

        function onAuthenticationDialogRequested(request) {
            request.accepted = true;
            root.answerDialog(false, "", "");
            root.leaveFullScreen();
            root.dialogRequest = request;
            root.dialogIsAuthentication = true;
            const proxy = request.type === AuthenticationDialogRequest.AuthenticationTypeProxy;
            const host = proxy ? request.proxyHost : request.url.toString();
            const message = request.realm.length > 0 ? qsTr("%1\nsays: %2").arg(host).arg(request.realm) : host;
            pageDialog.open("auth", proxy ? qsTr("The proxy asks you to sign in") : qsTr("Sign in"), message, "");
        }

        function onFileDialogRequested(request) {
            request.accepted = true;
            // The browser's own saving is asked first; the page waits for none.
            if (fileChooser.visible && root.chooserPurpose !== "upload" && root.chooserPurpose !== "pageSave") {
                request.dialogReject();
                return;
            }
            if (root.fileRequest)
                root.fileRequest.dialogReject();
            root.fileRequest = request;
            root.leaveFullScreen();
            if (request.mode === FileDialogRequest.FileModeSave) {
                root.chooserPurpose = "pageSave";
                fileChooser.openForSaving(FileChooserFolders.startFolder,
                                          root.fileNameOf(request.defaultFileName), []);
                return;
            }
            root.chooserPurpose = "upload";
            fileChooser.open(request.mode === FileDialogRequest.FileModeUploadFolder ? "folder"
                             : request.mode === FileDialogRequest.FileModeOpenMultiple ? "openMultiple" : "open",
                             FileChooserFolders.startFolder);
        }

        function onColorDialogRequested(request) {
            request.accepted = true;
            if (root.colorRequest)
                root.colorRequest.dialogReject();
            root.colorRequest = request;
            colorDialog.selectedColor = request.color;
            colorDialog.open();
        }

        function onContextMenuRequested(request) {
            request.accepted = true;
            root.menuLinkUrl = request.linkUrl;
            menu.show(root.contextEntries(request), request.position.x, request.position.y);
        }

        function onNewWindowRequested(request) {
            // Left unanswered, the engine drops the window it made for the
            // request; the tab, when one opens, loads the address afresh.
            root.shell.newWindowRequested(root.tabId, request.requestedUrl, request.userInitiated,
                                          request.destination === WebEngineNewWindowRequest.InNewBackgroundTab);
        }

        function onFullScreenRequested(request) {
            request.accept();
            // The view leaves its tab page for the top of the window, over the
            // tab strip and the toolbar, and comes back when full screen ends.
            root.view.parent = request.toggleOn ? root.Window.contentItem : root.parent;
            root.view.z = request.toggleOn ? 1000 : 0;
            WindowController.setFullScreen(request.toggleOn);
            if (request.toggleOn)
                fullScreenHint.show();
            else
                fullScreenHint.hide();
        }

        function onLoadingChanged(info) {
            // A new page: questions of the one before it are gone with it.
            if (info.status === WebEngineView.LoadStartedStatus && root.dialogRequest
                    && !root.dialogIsAuthentication) {
                pageDialog.finish(false);
            }
            if (info.status === WebEngineView.LoadStartedStatus)
                root.dropPermissions();
        }
    }

    // A site whose answers the user took back loses what it was given:
    // its page is loaded afresh and asks again.
    Connections {
        target: SitePermissions
        function onSiteReset(site) {
            if (SitePermissions.siteOf(root.view.url) === site)
                root.view.reload();
        }
    }

    PermissionPrompt {
        id: permissionPrompt
        x: 16
        y: 8
        onAnswered: allowed => root.answerPermission(allowed)
    }

    PrintDialog {
        id: printDialog
        anchors.fill: parent
        onAccepted: (paperSize, landscape) => {
            const sizes = { "A4": WebEngineView.A4, "Letter": WebEngineView.Letter, "Legal": WebEngineView.Legal,
                            "A3": WebEngineView.A3, "A5": WebEngineView.A5 };
            root.printPageSize = sizes[paperSize] ?? WebEngineView.A4;
            root.printOrientation = landscape ? WebEngineView.Landscape : WebEngineView.Portrait;
            root.chooserPurpose = "pdf";
            fileChooser.openForSaving(FileChooserFolders.downloadsFolder,
                                      root.fileNameOf(FileChooserFolders.suggestedFile(root.view.title, "pdf")),
                                      [{ label: qsTr("PDF document"), suffix: "pdf" }]);
        }
        onRejected: if (root.visible) root.view.forceActiveFocus()
    }

    ColorDialog {
        id: colorDialog
        objectName: "pageColorDialog"
        onAccepted: {
            const request = root.colorRequest;
            root.colorRequest = null;
            if (request)
                request.dialogAccept(selectedColor);
        }
        onRejected: {
            const request = root.colorRequest;
            root.colorRequest = null;
            if (request)
                request.dialogReject();
        }
    }

    PageDialog {
        id: pageDialog
        objectName: "pageDialog"
        anchors.fill: parent
        onAnswered: (accepted, text, password) => root.answerDialog(accepted, text, password)
    }

    PageContextMenu {
        id: menu
        // The page gets the keyboard back, and its next click is a click.
        onClosed: if (root.visible) root.view.forceActiveFocus()
        onChosen: action => {
            switch (action) {
            case "openLinkInNewTab":
                root.shell.newWindowRequested(root.tabId, root.menuLinkUrl, true, true);
                break;
            case "copyLinkAddress":
                root.view.triggerWebAction(WebEngineView.CopyLinkToClipboard);
                break;
            case "copyImageAddress":
                root.view.triggerWebAction(WebEngineView.CopyImageUrlToClipboard);
                break;
            case "saveImage":
                // The download goes through the profile like any other.
                root.view.triggerWebAction(WebEngineView.DownloadImageToDisk);
                break;
            case "cut":
                root.view.triggerWebAction(WebEngineView.Cut);
                break;
            case "copy":
                root.view.triggerWebAction(WebEngineView.Copy);
                break;
            case "paste":
                root.view.triggerWebAction(WebEngineView.Paste);
                break;
            case "back":
                root.view.goBack();
                break;
            case "forward":
                root.view.goForward();
                break;
            case "reload":
                root.view.reload();
                break;
            case "savePage":
                root.startSavePage();
                break;
            case "print":
                root.startPrint();
                break;
            case "viewSource":
                root.shell.viewSource();
                break;
            case "inspect":
                root.inspectRequested();
                break;
            }
        }
    }

    // Opening one file, several or a folder for the page; saving the page,
    // its PDF, or a file the page hands over.
    PageFileChooser {
        id: fileChooser
        anchors.fill: parent
        onAccepted: urls => root.chooserAnswered(urls)
        onRejected: root.chooserAnswered(null)
    }

    // Says how to get out again whenever a page takes the whole screen: a
    // page could otherwise pass itself off as the browser or the desktop.
    Rectangle {
        id: fullScreenHint
        objectName: "fullScreenHint"

        function show() {
            visible = true;
            hintTimer.restart();
        }
        function hide() {
            hintTimer.stop();
            visible = false;
        }

        parent: root.view
        z: 1
        visible: false
        anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
        anchors.top: parent ? parent.top : undefined
        anchors.topMargin: 24
        width: hintText.implicitWidth + 40
        height: 44
        radius: 22
        color: "#E60F172A"
        border.width: 1
        border.color: AppTheme.glassBorder

        Text {
            id: hintText
            anchors.centerIn: parent
            text: qsTr("Press Esc to exit full screen")
            textFormat: Text.PlainText
            color: AppTheme.text
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }

        Timer {
            id: hintTimer
            interval: 3500
            onTriggered: fullScreenHint.visible = false
        }
    }

    // Escape leaves a page's full screen, as the page itself may.
    Shortcut {
        sequence: "Escape"
        enabled: root.view.isFullScreen && root.visible
        onActivated: root.view.fullScreenCancelled()
    }

    // The page is hidden (another tab chosen): its menu goes; its dialogs
    // wait, hidden with it, until the tab is back.
    onVisibleChanged: if (!visible) menu.close()
}
