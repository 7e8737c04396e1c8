import QtQuick
import QtQuick.Shapes
import Nuvrela.Theme
import Nuvrela.Widgets

// One tab in the tab strip: its icon or loading spinner, its title and, while
// hovered or active, its close button.
Item {
    id: root

    required property string tabId
    required property string title
    required property string url
    required property bool isLoading
    required property bool isActive
    required property int index

    readonly property bool isHovered: hoverHandler.hovered
    readonly property bool closeButtonShown: isHovered || isActive
    readonly property string shownTitle: title === "" ? "New Tab" : title
    readonly property color backgroundColor: isActive ? "#1E293B" : (isHovered ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(1, 1, 1, 0))
    readonly property alias shownBackground: background.color
    readonly property alias borderShown: border.visible
    readonly property alias titleItem: titleText
    readonly property alias closeButton: closeButton
    // The tile follows the pointer along the strip while dragged; the
    // strip's layout still places it by its place in the list.
    readonly property bool dragging: tileDrag.active
    property real dragStartX: 0
    readonly property real dragOffset: dragging ? dragStartX + tileDrag.translation.x - x : 0

    signal select()
    signal close()
    // The dragged tile passed the middle of another place.
    signal moveTo(int place)

    objectName: "tabTile:" + tabId
    // The 200 px tile plus its 4 px left and 2 px right margins.
    implicitWidth: 206
    implicitHeight: 40
    activeFocusOnTab: true

    Accessible.role: Accessible.PageTab
    Accessible.name: root.shownTitle
    Accessible.selected: root.isActive
    Accessible.onPressAction: root.select()
    Keys.onSpacePressed: root.select()
    Keys.onReturnPressed: root.select()
    Keys.onEnterPressed: root.select()

    HoverHandler {
        id: hoverHandler
    }

    TapHandler {
        onTapped: root.select()
    }
    // A middle click closes the tab, as in other desktop browsers.
    TapHandler {
        acceptedButtons: Qt.MiddleButton
        onTapped: root.close()
    }
    // Sideways drags reorder the tabs; the strip's own handler moves the
    // window for drags that start beside the tiles or go mostly up or down.
    DragHandler {
        id: tileDrag
        objectName: "tileDrag"
        target: null
        yAxis.enabled: false
        onActiveChanged: {
            if (active)
                root.dragStartX = root.x;
        }
        onTranslationChanged: {
            if (!active)
                return;
            const centre = root.dragStartX + translation.x + root.width / 2;
            // Past the last place the list keeps the tab last.
            const place = Math.max(0, Math.floor(centre / root.width));
            if (place !== root.index)
                root.moveTo(place);
        }
    }

    z: dragging ? 2 : 0
    transform: Translate { x: root.dragOffset }

    AppToolTip {
        objectName: "tabToolTip"
        // Below the strip: above it there is no room, and over the tile it
        // would take the clicks meant for the tile and its close button.
        y: root.height + 4
        // The full title and address, which the tile cuts short.
        text: (root.shownTitle + "\n" + (root.url === "about:blank" ? "" : root.url)).trim().substring(0, 2048)
        visible: root.isHovered && !root.dragging
    }

    FocusRing {
        anchors.fill: box
        gap: -2
        radius: 8
    }

    Item {
        id: box
        x: 4
        y: 4
        width: 200
        height: root.height - 4
        clip: true

        Behavior on width { NumberAnimation { duration: 180 } }

        // Taller than the box so that only the top corners show rounded.
        Rectangle {
            id: background
            width: parent.width
            height: parent.height + radius
            radius: 10
            color: root.backgroundColor

            Behavior on color { ColorAnimation { duration: 180 } }
        }

        // Cyan top edge and faint sides of the active tile, open at the bottom.
        Shape {
            id: border
            anchors.fill: parent
            opacity: root.isActive ? 1 : 0
            visible: opacity > 0

            Behavior on opacity { NumberAnimation { duration: 180 } }

            ShapePath {
                strokeColor: Qt.rgba(1, 1, 1, 0.1)
                strokeWidth: 1
                fillColor: "transparent"
                startX: 0.5
                startY: border.height
                PathLine { x: 0.5; y: 10 }
                PathMove { x: border.width - 0.5; y: 10 }
                PathLine { x: border.width - 0.5; y: border.height }
            }
            ShapePath {
                strokeColor: "#00F2FE"
                strokeWidth: 2
                fillColor: "transparent"
                startX: 1
                startY: 10
                PathArc { x: 10; y: 1; radiusX: 9; radiusY: 9 }
                PathLine { x: border.width - 10; y: 1 }
                PathArc { x: border.width - 1; y: 10; radiusX: 9; radiusY: 9 }
            }
        }

        Item {
            id: leading
            x: 10
            width: 14
            height: 14
            anchors.verticalCenter: parent.verticalCenter

            LoadingSpinner {
                objectName: "tabSpinner"
                anchors.fill: parent
                visible: root.isLoading
            }
            MaterialIcon {
                objectName: "tabGlobe"
                anchors.centerIn: parent
                visible: !root.isLoading
                name: "public"
                size: 14
                color: "#94A3B8"
            }
        }

        Text {
            id: titleText
            objectName: "tabTitle"
            anchors.left: leading.right
            anchors.leftMargin: 8
            anchors.right: closeButton.visible ? closeButton.left : parent.right
            anchors.rightMargin: closeButton.visible ? 0 : 10
            anchors.verticalCenter: parent.verticalCenter
            text: root.shownTitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 12
            font.weight: root.isActive ? Font.DemiBold : Font.Normal
            color: root.isActive ? "#F8FAFC" : "#94A3B8"
        }

        Item {
            id: closeButton
            objectName: "tabCloseButton"
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            visible: root.closeButtonShown || activeFocus
            activeFocusOnTab: true

            Accessible.role: Accessible.Button
            Accessible.name: "Close " + root.shownTitle
            Accessible.onPressAction: root.close()
            Keys.onSpacePressed: root.close()
            Keys.onReturnPressed: root.close()
            Keys.onEnterPressed: root.close()

            FocusRing {
                radius: width / 2
            }

            Rectangle {
                anchors.centerIn: parent
                width: 24
                height: 24
                radius: 12
                color: Qt.rgba(1, 1, 1, 0.08)
                visible: closeArea.containsMouse
            }
            MaterialIcon {
                anchors.centerIn: parent
                name: "close"
                size: 14
                color: "#64748B"
            }
            // Takes the press, so closing neither selects the tab nor starts
            // a window drag.
            MouseArea {
                id: closeArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.close()
            }
        }
    }
}
