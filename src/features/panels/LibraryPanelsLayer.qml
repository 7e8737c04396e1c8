import QtQuick
import Nuvrela.Panels

// The place of the library panels in the shell's content area: each panel
// exists only while its flag is set, so its search text and list start
// afresh with every opening, and it leaves at once when the flag is cleared.
Item {
    id: root

    property bool showHistory: false
    property bool showBookmarks: false
    property bool showDownloads: false
    // What the panels blur: the tab pages.
    property Item backdrop: null

    signal closeHistory()
    signal closeBookmarks()
    signal closeDownloads()
    signal navigate(string url)

    objectName: "libraryPanelsLayer"

    Loader {
        objectName: "bookmarksPanelLoader"
        anchors.right: parent.right
        height: parent.height
        active: root.showBookmarks
        sourceComponent: BookmarksPanel {
            height: root.height
            backdrop: root.backdrop
            onNavigate: url => root.navigate(url)
            onClose: Qt.callLater(root.closeBookmarks)
        }
    }

    Loader {
        objectName: "historyPanelLoader"
        anchors.right: parent.right
        height: parent.height
        active: root.showHistory
        sourceComponent: HistoryPanel {
            height: root.height
            backdrop: root.backdrop
            onNavigate: url => root.navigate(url)
            // Later: the panel is destroyed when hidden, and the click that
            // asked for it is still being delivered to it.
            onClose: Qt.callLater(root.closeHistory)
        }
    }

    Loader {
        objectName: "downloadsPanelLoader"
        anchors.right: parent.right
        height: parent.height
        active: root.showDownloads
        sourceComponent: DownloadsPanel {
            height: root.height
            backdrop: root.backdrop
            onClose: Qt.callLater(root.closeDownloads)
        }
    }
}
