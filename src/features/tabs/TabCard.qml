import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets

// One open tab in the overview: a slightly tilted glass card with the tab's
// title, a close cross and its address.
GlassContainer {
    id: root

    required property string tabId
    required property string title
    required property string url
    required property bool isActive

    readonly property string shownTitle: title === "" ? "New Tab" : title
    readonly property bool blank: url === "about:blank"
    readonly property alias titleItem: titleText
    readonly property alias closeButton: closeButton
    readonly property alias pageIcon: pageIcon

    signal select()
    signal close()

    // Perspective 0.001, then 0.04 rad about the horizontal axis and -0.04
    // rad about the vertical one, all about the card's centre.
    function tilt(width, height) {
        const ca = Math.cos(0.04), sa = Math.sin(0.04);
        const cb = Math.cos(-0.04), sb = Math.sin(-0.04);
        const p = 0.001;
        const rotation = Qt.matrix4x4(cb, 0, sb, 0,
                                      sa * sb, ca, -sa * cb, 0,
                                      -ca * sb, sa, ca * cb, 0,
                                      -p * ca * sb, p * sa, p * ca * cb, 1);
        const toCentre = Qt.matrix4x4(1, 0, 0, width / 2, 0, 1, 0, height / 2, 0, 0, 1, 0, 0, 0, 0, 1);
        const fromCentre = Qt.matrix4x4(1, 0, 0, -width / 2, 0, 1, 0, -height / 2, 0, 0, 1, 0, 0, 0, 0, 1);
        const m = toCentre.times(rotation).times(fromCentre);
        // The scene graph draws flat: depth is dropped, the perspective
        // divide (last row) is kept.
        return Qt.matrix4x4(m.m11, m.m12, m.m13, m.m14,
                            m.m21, m.m22, m.m23, m.m24,
                            0, 0, 1, 0,
                            m.m41, m.m42, m.m43, m.m44);
    }

    objectName: "tabCard:" + tabId
    blur: 16
    fillOpacity: isActive ? 0.16 : 0.08
    borderRadius: 16
    padding: 0
    margin: 0
    borderColor: isActive ? "#00F2FE" : "#2BFFFFFF"
    tappable: true
    accessibleRole: Accessible.ListItem
    onTapped: root.select()

    Accessible.name: root.shownTitle
    Accessible.description: root.url
    Accessible.selected: root.isActive
    transform: Matrix4x4 {
        matrix: root.tilt(root.width, root.height)
    }

    Item {
        id: strip
        anchors.left: parent.left
        anchors.right: parent.right
        height: 32
        clip: true

        Rectangle {
            width: parent.width
            height: parent.height + radius
            radius: 16
            color: root.isActive ? Qt.rgba(0, 0xF2 / 255, 0xFE / 255, 0.15) : Qt.rgba(1, 1, 1, 0.04)
        }

        MaterialIcon {
            id: globe
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            name: "public"
            size: 14
            color: "#00F2FE"
        }
        Text {
            id: titleText
            objectName: "tabCardTitle"
            anchors.left: globe.right
            anchors.leftMargin: 8
            anchors.right: closeButton.left
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            text: root.shownTitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 12
            font.weight: root.isActive ? Font.Bold : Font.Normal
            color: "#F8FAFC"
        }
        MaterialIcon {
            id: closeButton
            objectName: "tabCardCloseButton"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            name: "close"
            size: 16
            color: "#64748B"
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

            // Takes the press, so the card underneath is not selected.
            MouseArea {
                anchors.fill: parent
                anchors.margins: -4
                cursorShape: Qt.PointingHandCursor
                onClicked: root.close()
            }
        }
    }

    Item {
        id: body
        anchors.top: strip.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true

        Rectangle {
            y: -radius
            width: parent.width
            height: parent.height + radius
            radius: 16
            color: Qt.rgba(0, 0, 0, 0.12)
        }

        Column {
            anchors.centerIn: parent
            width: parent.width - 24
            spacing: 8

            MaterialIcon {
                id: pageIcon
                anchors.horizontalCenter: parent.horizontalCenter
                name: root.blank ? "space_dashboard" : "language"
                size: 36
                color: Qt.rgba(0x94 / 255, 0xA3 / 255, 0xB8 / 255, 0.5)
            }
            Text {
                objectName: "tabCardUrl"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: root.url
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 11
                color: AppTheme.subtleText
            }
        }
    }
}
