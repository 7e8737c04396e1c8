pragma ComponentBehavior: Bound
import QtQuick
import Nuvrela.Ai
import Nuvrela.Browser
import Nuvrela.Theme
import Nuvrela.Tabs
import Nuvrela.Platform
import Nuvrela.Vpn
import Nuvrela.Settings
import Nuvrela.Panels
import Nuvrela.Web

// The main screen: tab strip and window buttons, toolbar, bookmarks bar and
// the content area with one page per tab.
Rectangle {
    id: root

    readonly property alias shell: controller
    // Layers 1-5 of the content area (pages and dashboard, side panels, the
    // AI drawer) as one item: what the dialogs blur as a whole.
    readonly property alias contentBackdrop: contentBackdrop

    // The tab that was active when the focus was last placed for it.
    property string focusedTabId: ""
    // The page is to take the focus as soon as the active tab's view exists
    // (an address opened in a blank tab gets its view a moment later).
    property bool pageFocusWanted: false
    readonly property bool overviewShown: controller.showTabSwitcher
    readonly property bool findBarShown: controller.showFindBar
    // The active tab's page paints all of its area itself (the dashboard).
    readonly property bool activePageOpaque: {
        const tabPage = pagesRepeater.count > 0 ? pagesRepeater.itemAt(TabListNotifier.activeIndex) : null;
        return tabPage !== null && tabPage.isActive && tabPage.opaque;
    }

    // Drawn by `windowBackground` below.
    color: "transparent"

    // The active tab's web view, null while the tab shows its dashboard.
    function activeWebView(): Item {
        const tabPage = pagesRepeater.itemAt(TabListNotifier.activeIndex);
        const page = tabPage ? tabPage.page : null;
        return page && page.view ? page.view : null;
    }

    // Gives the keyboard to the active tab's page, now or once it has one.
    function focusPage() {
        const view = activeWebView();
        pageFocusWanted = view === null;
        if (view)
            view.forceActiveFocus();
    }

    // Where the focus belongs for the tab now active: the address bar of a
    // blank tab, else its page. The overview keeps it while shown.
    function focusActiveTab() {
        if (controller.showTabSwitcher)
            return;
        if (TabListNotifier.activeTab.url === "about:blank") {
            pageFocusWanted = false;
            toolbar.omnibox.focusAddress();
        } else {
            focusPage();
        }
    }

    onOverviewShownChanged: {
        if (!overviewShown)
            Qt.callLater(focusActiveTab);
    }
    onFindBarShownChanged: {
        if (!findBarShown) {
            findBar.clear();
            if (!toolbar.omnibox.field.activeFocus)
                focusPage();
        }
    }
    Component.onCompleted: {
        focusedTabId = TabListNotifier.activeTabId;
        Qt.callLater(focusActiveTab);
    }

    BrowserShellController {
        id: controller
        objectName: "shellController"
        onQuitQuestionWanted: quitQuestion.open(DownloadManager.quitQuestion())
        // Printing, saving and the developer tools belong to the page's view.
        onPageCommandRequested: command => {
            const tabPage = pagesRepeater.itemAt(TabListNotifier.activeIndex);
            if (tabPage && tabPage.page && tabPage.page.perform)
                tabPage.page.perform(command);
        }
    }

    // Once the browser has been on show for a moment, the web engine is
    // started in the background (its module, the browsing profile and the
    // tab page's component), so that the first page, a link another
    // program opens above all, does not wait for the engine to start.
    property Component preparedPage: null
    Timer {
        objectName: "engineWarmup"
        interval: 1000
        running: root.visible && root.preparedPage === null
        onTriggered: {
            WebProfileHolder.profile();
            root.preparedPage = Qt.createComponent(controller.webPageComponentUrl, Component.Asynchronous);
        }
    }

    // Downloads: the list shows itself for the first one of the run, the
    // button pulses for each one completed, the browser's own fetches go
    // through a hidden view, and a site downloading on its own is asked about.
    Connections {
        target: DownloadManager
        function onPanelWanted() {
            controller.showDownloadsPanel = true;
        }
        function onDownloadCompleted() {
            toolbar.pulseDownloads();
        }
        function onFetchRequested(url) {
            downloadFetcher.fetch(url);
        }
        function onBlockedChanged() {
            if (DownloadManager.blockedSite !== "")
                downloadsBlockedQuestion.open(qsTr("%1 is trying to download several files on its own.")
                                              .arg(DownloadManager.blockedSite));
            else
                downloadsBlockedQuestion.visible = false;
        }
    }
    Connections {
        target: WindowController
        // Pages with a leave-page guard are asked first, then the
        // downloads still running.
        function onCloseHeld() {
            controller.requestCloseWindow();
        }
    }
    Loader {
        id: downloadFetcher
        property var waiting: []
        function fetch(url) {
            if (item) {
                item.fetch(url);
            } else {
                waiting.push(url);
                active = true;
            }
        }
        objectName: "downloadFetcher"
        active: false
        source: active ? "qrc:/qt/qml/Nuvrela/Web/qml/DownloadFetcher.qml" : ""
        onLoaded: {
            for (const url of waiting)
                item.fetch(url);
            waiting = [];
        }
    }
    // The fetcher's view goes once nothing is fetched or downloading for a while.
    Timer {
        interval: 30000
        running: downloadFetcher.item !== null && downloadFetcher.item.idle && DownloadManager.activeCount === 0
        onTriggered: downloadFetcher.active = false
    }

    // Typing an address again cancels the wait for the last one's page.
    Connections {
        target: toolbar.omnibox.field
        function onActiveFocusChanged() {
            if (toolbar.omnibox.field.activeFocus)
                root.pageFocusWanted = false;
        }
    }

    // The browser's keyboard shortcuts, wherever the focus is in the shell.
    ShortcutRouter {
        scope: root
        shell: controller
        onFocusAddressBarRequested: toolbar.omnibox.focusAddress()
        onFindRequested: {
            findBar.view = root.activeWebView();
            findBar.start();
        }
        onFindAgainRequested: backwards => {
            findBar.view = root.activeWebView();
            findBar.step(backwards);
        }
    }

    Connections {
        target: TabListNotifier
        function onPublished() {
            if (TabListNotifier.activeTabId !== root.focusedTabId) {
                root.focusedTabId = TabListNotifier.activeTabId;
                controller.showFindBar = false;
                toolbar.omnibox.showPageAddress();
                Qt.callLater(root.focusActiveTab);
            } else if (root.pageFocusWanted && !toolbar.omnibox.field.activeFocus) {
                // Later: the view reports itself before its page item is
                // handed to the tab.
                Qt.callLater(root.focusPage);
            }
        }
    }

    // The window's background, but not under a page that paints its whole
    // area itself: there it would be drawn over in every frame, and a
    // renderer that draws on the CPU pays for hidden pixels too.
    Rectangle {
        id: windowBackground
        objectName: "shellBackground"
        anchors.fill: parent
        anchors.bottomMargin: root.activePageOpaque ? content.height : 0
        color: AppTheme.windowBackground
    }

    Column {
        id: chrome
        anchors.left: parent.left
        anchors.right: parent.right

        Row {
            id: titleRow
            width: parent.width
            height: 40

            DraggableTabBar {
                width: titleRow.width - windowButtons.width
                height: titleRow.height
                onShowTabSwitcher: controller.showTabSwitcher = true
                onCloseTab: tabId => controller.requestCloseTab(tabId)
            }

            WindowButtons {
                id: windowButtons
                height: titleRow.height
            }
        }

        BrowserToolbar {
            id: toolbar
            objectName: "browserToolbar"
            width: parent.width
            canGoBack: TabListNotifier.activeTab.canGoBack
            canGoForward: TabListNotifier.activeTab.canGoForward
            isLoading: TabListNotifier.activeTab.isLoading
            currentUrl: TabListNotifier.activeTab.isValid ? TabListNotifier.activeTab.url : "about:blank"
            isSecure: TabListNotifier.activeTab.isSecure
            popupsBlocked: TabListNotifier.activeTab.popupsBlocked
            downloadsActive: DownloadManager.activeCount
            downloadsProgress: DownloadManager.progress
            blockedPopupUrl: controller.blockedPopupUrl
            blockedPopupSite: controller.blockedPopupSite
            onOpenBlockedPopup: controller.openBlockedPopup()
            onAllowPopups: controller.allowPopupsForActiveSite()
            isBookmarked: controller.isBookmarked
            isVpnActive: controller.isVpnActive
            isAiOpen: controller.showAiDrawer
            onBack: controller.goBack()
            onForward: controller.goForward()
            onReloadOrStop: controller.reloadOrStop()
            onNavigate: text => {
                controller.navigateToUrl(text);
                root.focusPage();
            }
            onToggleBookmark: controller.toggleBookmark()
            onToggleAi: controller.showAiDrawer = !controller.showAiDrawer
            onOpenVpn: controller.showVpnDialog = true
            onToggleBookmarks: controller.showBookmarksPanel = !controller.showBookmarksPanel
            onToggleHistory: controller.showHistoryPanel = !controller.showHistoryPanel
            onToggleDownloads: controller.showDownloadsPanel = !controller.showDownloadsPanel
            onOpenSettings: controller.showSettings = true
            onPrintPage: controller.printPage()
            onNewTab: TabListNotifier.addTab()
            onRestoreSession: SessionKeeper.restorePreviousSession()
            onLogout: controller.logout()
        }

        BookmarksBar {
            objectName: "bookmarksBar"
            width: parent.width
            onOpenBookmarks: controller.showBookmarksPanel = true
        }
    }

    Item {
        id: content
        objectName: "contentArea"
        anchors.top: chrome.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true

        // Layers 1-5: one backdrop for the dialogs. Each layer is a child
        // with its own z; a glass layer blurs the pages below it, never this
        // item, which holds the layer itself.
        Item {
            id: contentBackdrop
            objectName: "contentBackdrop"
            anchors.fill: parent

            Item {
                id: pages
                objectName: "tabPages"
                anchors.fill: parent

                Repeater {
                    id: pagesRepeater
                    model: TabListNotifier
                    delegate: TabPage {
                        width: pages.width
                        height: pages.height
                        shell: controller
                    }
                }
            }

            // Layer 2: the assistant drawer at the right edge, over the pages
            // and below the side panels.
            AiDrawerLayer {
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                anchors.right: parent.right
                z: 2
                shown: controller.showAiDrawer
                initialPrompt: controller.pendingAiPrompt
                onClose: controller.showAiDrawer = false
            }

            // Layer 3: history, bookmarks and downloads panels.
            LibraryPanelsLayer {
                anchors.fill: parent
                z: 3
                backdrop: pages
                showHistory: controller.showHistoryPanel
                showBookmarks: controller.showBookmarksPanel
                showDownloads: controller.showDownloadsPanel
                onCloseHistory: controller.showHistoryPanel = false
                onCloseBookmarks: controller.showBookmarksPanel = false
                onCloseDownloads: controller.showDownloadsPanel = false
                onNavigate: url => controller.navigateToUrl(url)
            }
        }

        // Over the page it searches, below the overview and the dialogs.
        FindBar {
            id: findBar
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.topMargin: 8
            anchors.rightMargin: 16
            z: 5
            visible: controller.showFindBar
            onClose: controller.showFindBar = false
        }

        // Layer 6 of the content area: above the side panels, below the
        // dialogs. The overview is made when shown and dropped when hidden.
        TabSwitcherLayer {
            anchors.fill: parent
            z: 6
            shown: controller.showTabSwitcher
            backdrop: pages
            onClose: controller.showTabSwitcher = false
        }

        // Layer 7: the shield and VPN dialog, over a blur of layers 1-5. It
        // reports every switch at once, so the toolbar's shield follows
        // while it is still open.
        VpnDialogLayer {
            anchors.fill: parent
            z: 7
            shown: controller.showVpnDialog
            isConnected: controller.isVpnActive
            backdrop: contentBackdrop
            onConnectionChanged: connected => controller.isVpnActive = connected
            onClose: controller.showVpnDialog = false
        }

        // Layer 9: questions about downloads, over everything in the content area.
        DownloadQuestion {
            id: downloadsBlockedQuestion
            objectName: "downloadsBlockedQuestion"
            anchors.fill: parent
            z: 9
            acceptText: qsTr("Allow downloads from this site")
            rejectText: qsTr("Block")
            onAccepted: DownloadManager.allowBlockedSite()
            onRejected: DownloadManager.dismissBlockedSite()
        }
        DownloadQuestion {
            id: quitQuestion
            objectName: "quitQuestion"
            anchors.fill: parent
            z: 9
            acceptText: qsTr("Quit")
            rejectText: qsTr("Cancel")
            onAccepted: {
                DownloadManager.cancelAll();
                WindowController.closeAnyway();
            }
        }

        // Layer 8: the settings dialog, over a blur of layers 1-5. Clearing
        // browsing data reaches the shared web profile, which is made then
        // if no page has made it.
        SettingsLayer {
            anchors.fill: parent
            z: 8
            shown: controller.showSettings
            section: controller.settingsSection
            backdrop: contentBackdrop
            webProfile: () => WebProfileHolder.profile()
            openPageUrls: () => {
                const urls = [];
                for (let i = 0; i < TabListNotifier.count; ++i)
                    urls.push(TabListNotifier.tabAt(i).url);
                return urls;
            }
            onClose: controller.showSettings = false
            onLogout: controller.logout()
        }
    }
}
