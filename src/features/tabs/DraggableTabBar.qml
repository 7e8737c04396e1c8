pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Nuvrela.Theme
import Nuvrela.Widgets
import Nuvrela.Tabs
import Nuvrela.Platform

// The strip at the top of the window: one tile per open tab, the new-tab
// button and the tab count. The window has no system title bar, so the row
// of tiles is also where the window is dragged and maximised from.
Rectangle {
    id: root

    readonly property alias tileList: tiles
    // Where the browser's shortcuts find the focus.
    readonly property string shortcutPlace: "TabStrip"

    signal showTabSwitcher()
    // A tile's close button or a middle click: the shell closes the tab,
    // asking its page first.
    signal closeTab(string tabId)
    // The strip handed a pointer drag to the window system.
    signal windowDragStarted()

    objectName: "draggableTabBar"
    implicitHeight: 40
    color: "#0B0F19"

    Item {
        id: dragArea
        objectName: "tabStripDragArea"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: newTabButton.left

        // Tiles only take passive grabs, so a drag that starts on a tile
        // moves the window too, and a tap on a tile still selects it.
        DragHandler {
            id: windowDrag
            target: null
            onActiveChanged: {
                if (active) {
                    WindowController.startDragging();
                    root.windowDragStarted();
                }
            }
        }
        TapHandler {
            onDoubleTapped: WindowController.toggleMaximize()
        }
        // The window's caption, dragged and double-clicked; the window
        // buttons do the same for the keyboard.
        Accessible.ignored: true
        // Dragging belongs to the window, so the wheel scrolls the tiles.
        WheelHandler {
            target: null
            onWheel: function (event) {
                const delta = event.angleDelta.x !== 0 ? event.angleDelta.x : event.angleDelta.y;
                tiles.scrollBy(-delta / 120 * 60);
            }
        }

        ListView {
            id: tiles

            // The active tab last brought into view: a newly selected or
            // added tab is scrolled to, page events of other tabs leave the
            // scroll position alone.
            property string revealedTabId

            objectName: "tabTiles"
            anchors.fill: parent
            orientation: ListView.Horizontal
            interactive: false
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: TabListNotifier
            // Keeps switching fast with many tabs: tiles just off screen
            // are ready before they scroll in.
            cacheBuffer: 412

            function scrollBy(dx) {
                const maxX = Math.max(originX, originX + contentWidth - width);
                contentX = Math.max(originX, Math.min(maxX, contentX + dx));
            }
            function revealActive() {
                if (TabListNotifier.activeIndex < 0)
                    return;
                forceLayout();
                positionViewAtIndex(TabListNotifier.activeIndex, ListView.Contain);
                // The view places by its size estimate; settle on the tile's
                // real edges.
                const tile = itemAtIndex(TabListNotifier.activeIndex);
                if (!tile)
                    return;
                if (tile.x < contentX)
                    contentX = tile.x;
                else if (tile.x + tile.width > contentX + width)
                    contentX = tile.x + tile.width - width;
            }

            // The chip widens with the count and the window resizes: keep
            // the active tile in view.
            onWidthChanged: Qt.callLater(tiles.revealActive)

            // The others make room for a dragged tile.
            displaced: Transition {
                NumberAnimation { properties: "x"; duration: 180; easing.type: Easing.OutCubic }
            }

            delegate: TabTile {
                height: tiles.height
                onSelect: TabListNotifier.selectTab(tabId)
                onClose: root.closeTab(tabId)
                onMoveTo: place => TabListNotifier.moveTab(index, place)
            }

            Connections {
                target: TabListNotifier
                function onPublished() {
                    if (TabListNotifier.activeTabId === tiles.revealedTabId)
                        return;
                    tiles.revealedTabId = TabListNotifier.activeTabId;
                    // Later: the list view places an inserted tile first.
                    Qt.callLater(tiles.revealActive);
                }
            }
        }
    }

    Item {
        id: newTabButton
        objectName: "newTabButton"
        anchors.right: chip.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: 32
        height: 32
        activeFocusOnTab: true

        Accessible.role: Accessible.Button
        Accessible.name: "New Tab"
        Accessible.description: "Ctrl+T"
        Accessible.onPressAction: TabListNotifier.addTab()
        Keys.onSpacePressed: TabListNotifier.addTab()
        Keys.onReturnPressed: TabListNotifier.addTab()
        Keys.onEnterPressed: TabListNotifier.addTab()

        FocusRing {
            radius: width / 2
        }

        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Qt.rgba(1, 1, 1, 0.08)
            visible: newTabArea.containsMouse
        }
        MaterialIcon {
            anchors.centerIn: parent
            name: "add"
            size: 18
            color: "#94A3B8"
        }
        MouseArea {
            id: newTabArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: TabListNotifier.addTab()
        }

        AppToolTip {
            objectName: "newTabToolTip"
            text: "New Tab (Ctrl+T)"
            visible: newTabArea.containsMouse
        }
    }

    TabCountChip {
        id: chip
        anchors.right: parent.right
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        count: TabListNotifier.count
        onClicked: root.showTabSwitcher()
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 0.8
        color: Qt.rgba(1, 1, 1, 0.1)
    }
}
