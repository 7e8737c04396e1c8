import QtQuick
import QtQuick.Dialogs
import QtWebEngine
import Nuvrela.Browser
import Nuvrela.Platform
import Nuvrela.Theme

// Answers what the engine asks of the browser for one tab's view: the page's
// dialogs (alert, confirm, prompt, leaving the page), the file chooser, user
// name and password for a server, the context menu, new windows and full
// screen. Lies over its own view, so nothing it shows covers another tab.
Item {
    id: root

    required property WebEngineView view
    required property string tabId
    required property BrowserShellController shell

    // The request each open dialog will answer.
    property var dialogRequest: null
    property bool dialogIsAuthentication: false
    property var fileRequest: null
    property url menuLinkUrl

    readonly property alias dialog: pageDialog
    readonly property alias contextMenu: menu

    // Above the view, also after the view comes back from full screen.
    z: 1

    // File URLs from the chooser as the local paths the engine takes.
    function localPaths(urls) {
        const paths = [];
        for (let i = 0; i < urls.length; ++i) {
            const text = urls[i].toString();
            if (text.startsWith("file://"))
                paths.push(decodeURIComponent(text.substring(7)));
        }
        return paths;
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
        }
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
            if (root.fileRequest)
                root.fileRequest.dialogReject();
            root.fileRequest = request;
            if (request.mode === FileDialogRequest.FileModeUploadFolder) {
                folderDialog.open();
                return;
            }
            fileDialog.fileMode = request.mode === FileDialogRequest.FileModeOpenMultiple ? FileDialog.OpenFiles
                                : request.mode === FileDialogRequest.FileModeSave ? FileDialog.SaveFile
                                : FileDialog.OpenFile;
            fileDialog.open();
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
            }
        }
    }

    FileDialog {
        id: fileDialog
        objectName: "pageFileDialog"
        onAccepted: {
            const request = root.fileRequest;
            root.fileRequest = null;
            if (request)
                request.dialogAccept(root.localPaths(fileMode === FileDialog.OpenFiles ? selectedFiles : [selectedFile]));
        }
        onRejected: {
            const request = root.fileRequest;
            root.fileRequest = null;
            if (request)
                request.dialogReject();
        }
    }

    FolderDialog {
        id: folderDialog
        objectName: "pageFolderDialog"
        onAccepted: {
            const request = root.fileRequest;
            root.fileRequest = null;
            if (request)
                request.dialogAccept(root.localPaths([selectedFolder]));
        }
        onRejected: {
            const request = root.fileRequest;
            root.fileRequest = null;
            if (request)
                request.dialogReject();
        }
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
