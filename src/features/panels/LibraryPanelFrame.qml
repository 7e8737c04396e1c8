import QtQuick
import Qt5Compat.GraphicalEffects
import Nuvrela.Theme
import Nuvrela.Widgets

// The column every library panel is drawn in: 340 wide over the full height
// at the right edge, darker than the page behind it (which shows through
// blurred), a thin light line on its left edge and a soft shadow. It slides
// in from the right over 250 ms when created; removing it is instant.
Item {
    id: root

    // What lies behind the panel (the tab pages); blurred under the fill.
    property Item backdrop: null
    property string iconName
    property string title
    // Header buttons, placed left of the close button.
    property alias actions: actionRow.data
    // The body under the header.
    default property alias body: bodyArea.data
    readonly property alias slideOffset: slider.x

    signal close()

    width: 340

    Item {
        id: slider
        objectName: "panelSlider"
        width: root.width
        height: root.height

        NumberAnimation on x {
            from: root.width
            to: 0
            duration: 250
            easing.type: Easing.OutCubic
        }

        RectangularGlow {
            anchors.fill: parent
            glowRadius: 18
            spread: 0
            color: Qt.rgba(0, 0, 0, 0.45)
            cornerRadius: glowRadius
        }

        Item {
            id: glass
            objectName: "panelGlass"
            anchors.fill: parent
            clip: true

            Loader {
                anchors.fill: parent
                active: root.backdrop !== null
                sourceComponent: BackdropBlur {
                    objectName: "panelBlur"
                    backdrop: root.backdrop
                    target: glass
                    sigma: 20
                }
            }
        }

        Rectangle {
            objectName: "panelFill"
            anchors.fill: parent
            color: AppTheme.panelFill
        }

        Rectangle {
            width: 1
            height: parent.height
            color: "#33FFFFFF"
        }

        // Clicks on the panel stay on the panel.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            onWheel: wheel => wheel.accepted = true
            Accessible.ignored: true
        }

        Row {
            id: header
            x: 16
            y: 16
            width: parent.width - 24
            height: 40
            spacing: 6

            MaterialIcon {
                name: root.iconName
                size: 22
                color: AppTheme.cyan
                height: header.height
            }

            // What the icon and the buttons leave; a font wider than the
            // title was laid out for shrinks it a little before any of it
            // is cut.
            Text {
                objectName: "panelTitle"
                text: root.title
                textFormat: Text.PlainText
                color: AppTheme.text
                font.pixelSize: 17
                font.weight: Font.DemiBold
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 14
                height: header.height
                width: header.width - x - actionRow.width - closeButton.width - 2 * header.spacing
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }

            Row {
                id: actionRow
                height: header.height
                spacing: 4
            }

            PanelHeaderButton {
                id: closeButton
                objectName: "panelCloseButton"
                iconName: "close"
                accessibleName: "Close " + root.title
                anchors.verticalCenter: parent.verticalCenter
                onClicked: root.close()
            }
        }

        Item {
            id: bodyArea
            anchors.top: header.bottom
            anchors.topMargin: 12
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
        }
    }
}
