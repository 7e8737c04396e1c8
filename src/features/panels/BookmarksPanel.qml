pragma ComponentBehavior: Bound
import QtQuick
import Nuvrela.Theme
import Nuvrela.Panels

// The saved bookmarks in creation order, filtered as the user types. A tap
// opens the bookmark in the active tab and closes the panel; the bin button
// deletes that one bookmark without asking.
LibraryPanelFrame {
    id: root

    signal navigate(string url)

    readonly property alias model: bookmarksModel

    objectName: "bookmarksPanel"
    iconName: "bookmark"
    title: "Bookmarks Manager"

    BookmarksPanelModel {
        id: bookmarksModel
        searchQuery: search.text
    }

    PanelSearchField {
        id: search
        objectName: "bookmarksSearchField"
        x: 16
        width: parent.width - 32
        hint: "Search bookmarks..."
    }

    ListView {
        id: list
        objectName: "bookmarksList"
        anchors.top: search.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        model: bookmarksModel
        boundsBehavior: Flickable.StopAtBounds

        delegate: LibraryRow {
            id: row

            required property string title
            required property string url
            required property var recordId

            width: ListView.view.width
            iconName: "star"
            iconColor: AppTheme.amber
            firstLine: title
            secondLine: url
            onTapped: {
                root.navigate(url);
                root.close();
            }

            trailing: PanelHeaderButton {
                objectName: "deleteBookmarkButton"
                iconName: "delete_outline"
                iconSize: 18
                accessibleName: "Delete bookmark " + (row.title.length > 0 ? row.title : row.url)
                onClicked: bookmarksModel.deleteBookmark(row.recordId)
            }
        }
    }

    PanelEmptyState {
        objectName: "bookmarksEmpty"
        anchors.centerIn: list
        visible: bookmarksModel.count === 0
        text: "No bookmarks found"
    }
}
