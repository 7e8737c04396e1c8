import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets
import Nuvrela.Tabs

// The tab overview laid over the content area: every open tab as a card in a
// grid, a filter, and a card that opens a new tab. Created each time it is
// shown, so each opening starts with an empty filter.
// Not a bound component file: Qt 6.4 refuses to build a bound view footer,
// which the new-tab card is.
Item {
    id: root

    // What lies behind the overview (the shell's tab pages); blurred.
    property Item backdrop: null

    readonly property alias filterField: filterField
    readonly property alias grid: grid
    readonly property alias shownTabs: filter
    // Where the browser's shortcuts find the focus (Escape closes the
    // overview).
    readonly property string shortcutPlace: "TabOverview"

    // Asks the shell to hide the overview.
    signal close()

    // Enter in the filter: the only tab left is opened.
    function openOnlyMatch() {
        if (filter.count !== 1)
            return;
        TabListNotifier.selectTab(filter.idAt(0));
        root.close();
    }

    objectName: "tabSwitcherOverlay"
    // The filter is ready for typing as soon as the overview shows.
    Component.onCompleted: filterField.input.forceActiveFocus()

    NumberAnimation on opacity {
        from: 0
        to: 1
        duration: 250
    }

    Item {
        id: backdropLayer
        objectName: "tabSwitcherBackdrop"
        anchors.fill: parent

        Loader {
            anchors.fill: parent
            active: root.backdrop !== null
            sourceComponent: BackdropBlur {
                backdrop: root.backdrop
                target: backdropLayer
                sigma: 20
            }
        }
        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(0, 0, 0, 0.7)
        }
        // Reached only where nothing above takes the press: the free parts
        // of the header; the grid keeps its own presses for scrolling.
        // Besides the close button and Escape; not a control of its own.
        TapHandler {
            onTapped: root.close()
        }
        Accessible.ignored: true
    }

    Item {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        height: 16 + Math.max(36, titleRow.height) + 16

        Row {
            id: titleRow
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0

            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "grid_view"
                iconStyle: "round"
                size: 24
                color: "#00F2FE"
            }
            Item { width: 12; height: 1 }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Tab Overview"
                font.pixelSize: 20
                font.weight: Font.Bold
                color: "#F8FAFC"
            }
            Item { width: 8; height: 1 }
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: countText.implicitWidth + 20
                height: countText.implicitHeight + 8
                radius: 12
                color: Qt.rgba(0, 0xF2 / 255, 0xFE / 255, 0.2)

                Text {
                    id: countText
                    objectName: "tabSwitcherCount"
                    anchors.centerIn: parent
                    text: TabListNotifier.count
                    textFormat: Text.PlainText
                    font.pixelSize: 12
                    font.weight: Font.Bold
                    color: "#00F2FE"
                }
            }
        }

        TabFilterField {
            id: filterField
            anchors.right: closeButton.left
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 240
            height: 36
            onAccepted: root.openOnlyMatch()
        }

        MaterialIcon {
            id: closeButton
            objectName: "tabSwitcherCloseButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            name: "close"
            size: 24
            color: "#F8FAFC"
            activeFocusOnTab: true

            Accessible.role: Accessible.Button
            Accessible.name: "Close Tab Overview"
            Accessible.onPressAction: root.close()
            Keys.onSpacePressed: root.close()
            Keys.onReturnPressed: root.close()
            Keys.onEnterPressed: root.close()

            FocusRing {
                gap: 4
                radius: width / 2
            }

            MouseArea {
                anchors.fill: parent
                anchors.margins: -8
                cursorShape: Qt.PointingHandCursor
                onClicked: root.close()
            }
        }
    }

    // Tabs are open, but the filter leaves none: said under the row that
    // holds only the new-tab card.
    Text {
        objectName: "tabFilterNoMatch"
        anchors.top: header.bottom
        anchors.topMargin: grid.cellHeight + 24
        anchors.horizontalCenter: parent.horizontalCenter
        visible: filter.count === 0 && filterField.text.length > 0 && TabListNotifier.count > 0
        text: "No open tabs match"
        textFormat: Text.PlainText
        font.pixelSize: 14
        color: "#94A3B8"
    }

    GridView {
        id: grid

        readonly property real spacing: 20
        readonly property real available: Math.max(0, root.width - 48)
        // As many columns as fit, none wider than 320.
        readonly property int columns: Math.max(1, Math.ceil(available / (320 + spacing)))
        readonly property real itemWidth: (available - spacing * (columns - 1)) / columns
        readonly property real itemHeight: 220
        // The new-tab card takes the cell after the last tab's card.
        readonly property int newTabColumn: count % columns

        objectName: "tabCardGrid"
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.leftMargin: 24
        // The cell of the last column carries a trailing gap; it falls into
        // the right-hand margin.
        width: available + spacing
        cellWidth: itemWidth + spacing
        cellHeight: itemHeight + spacing
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // Cards are tilted, so give them a little room at the top.
        topMargin: 4
        bottomMargin: 24

        model: TabFilterModel {
            id: filter
            query: filterField.text
        }

        delegate: TabCard {
            width: grid.itemWidth
            height: grid.itemHeight
            backdrop: backdropLayer
            onSelect: {
                TabListNotifier.selectTab(tabId);
                root.close();
            }
            onClose: TabListNotifier.closeTab(tabId)
        }

        footer: Item {
            width: grid.width
            // A row of its own only when the last row of tab cards is full;
            // otherwise the card reaches up into that row.
            height: grid.newTabColumn === 0 ? grid.cellHeight : 0

            NewTabCard {
                x: grid.newTabColumn * grid.cellWidth
                y: grid.newTabColumn === 0 ? 0 : -grid.cellHeight
                width: grid.itemWidth
                height: grid.itemHeight
                backdrop: backdropLayer
                onOpen: {
                    TabListNotifier.addTab();
                    root.close();
                }
            }
        }
    }
}
