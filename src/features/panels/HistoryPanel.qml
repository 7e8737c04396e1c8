pragma ComponentBehavior: Bound
import QtQuick
import Nuvrela.Theme
import Nuvrela.Panels

// The browsing history: every visit newest first, filtered as the user types
// (each keystroke is a new database query), more rows read as the list
// scrolls. A tap opens the visit in the active tab and closes the panel.
LibraryPanelFrame {
    id: root

    // Opens an address in the active tab.
    signal navigate(string url)

    readonly property alias model: historyModel

    objectName: "historyPanel"
    iconName: "history"
    title: "Browsing History"

    HistoryPanelModel {
        id: historyModel
        searchQuery: search.text
    }

    actions: PanelTextButton {
        objectName: "clearHistoryButton"
        text: "Clear All"
        onClicked: historyModel.clearAll()
    }

    PanelSearchField {
        id: search
        objectName: "historySearchField"
        x: 16
        width: parent.width - 32
        hint: "Search history..."
    }

    ListView {
        id: list
        objectName: "historyList"
        anchors.top: search.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        model: historyModel
        boundsBehavior: Flickable.StopAtBounds
        // Keep a page ahead of the user while scrolling.
        onContentYChanged: if (contentY + height > contentHeight - 600) historyModel.loadMore()

        delegate: LibraryRow {
            required property string title
            required property string subtitle
            required property string url

            width: ListView.view.width
            iconName: "public"
            firstLine: title
            secondLine: subtitle
            onTapped: {
                root.navigate(url);
                root.close();
            }
        }
    }

    PanelEmptyState {
        objectName: "historyEmpty"
        anchors.centerIn: list
        visible: historyModel.count === 0
        text: "No history record found"
    }
}
