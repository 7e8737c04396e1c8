import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets

// Printing a page: where it goes, the paper and the layout. The page goes
// to a PDF file through the engine's own printing; the file is chosen next.
// Lies over its own page and holds the page's input while open.
Item {
    id: root

    readonly property var paperSizes: ["A4", "Letter", "Legal", "A3", "A5"]
    readonly property var layouts: [qsTr("Portrait"), qsTr("Landscape")]
    property string paperSize: "A4"
    property bool landscape: false
    // Where the browser's shortcuts find the focus while the dialog has it.
    readonly property string shortcutPlace: "Dialog"

    // `paperSize` is one of paperSizes.
    signal accepted(string paperSize, bool landscape)
    signal rejected()

    function open() {
        visible = true;
        panel.forceActiveFocus();
    }

    function finish(accept) {
        if (!visible)
            return;
        visible = false;
        if (accept)
            accepted(paperSize, landscape);
        else
            rejected();
    }

    objectName: "printDialog"
    visible: false
    z: 100

    Rectangle {
        anchors.fill: parent
        color: "#99000000"

        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: wheel => wheel.accepted = true
        }
    }

    Rectangle {
        id: panel
        anchors.centerIn: parent
        width: Math.min(420, root.width - 48)
        height: column.implicitHeight + 48
        radius: 16
        color: "#F20F172A"
        border.width: 1
        border.color: AppTheme.glassBorder

        Keys.onEscapePressed: root.finish(false)
        Keys.onReturnPressed: root.finish(true)
        Keys.onEnterPressed: root.finish(true)

        Column {
            id: column
            anchors.fill: parent
            anchors.margins: 24
            spacing: 14

            Text {
                text: qsTr("Print")
                color: AppTheme.text
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }

            Text {
                text: qsTr("Destination")
                color: AppTheme.mutedText
                font.pixelSize: 12
            }
            DropdownBox {
                objectName: "printDestination"
                accessibleName: qsTr("Destination")
                width: parent.width
                options: [qsTr("Save as PDF")]
                value: qsTr("Save as PDF")
            }

            Text {
                text: qsTr("Paper size")
                color: AppTheme.mutedText
                font.pixelSize: 12
            }
            DropdownBox {
                objectName: "printPaperSize"
                accessibleName: qsTr("Paper size")
                width: parent.width
                options: root.paperSizes
                value: root.paperSize
                onChosen: option => root.paperSize = option
            }

            Text {
                text: qsTr("Layout")
                color: AppTheme.mutedText
                font.pixelSize: 12
            }
            DropdownBox {
                objectName: "printLayout"
                accessibleName: qsTr("Layout")
                width: parent.width
                options: root.layouts
                value: root.layouts[root.landscape ? 1 : 0]
                onChosen: option => root.landscape = option === root.layouts[1]
            }

            Row {
                anchors.right: parent.right
                spacing: 10

                PageDialogButton {
                    objectName: "printCancel"
                    text: qsTr("Cancel")
                    onClicked: root.finish(false)
                }
                PageDialogButton {
                    objectName: "printSave"
                    primary: true
                    text: qsTr("Save")
                    onClicked: root.finish(true)
                }
            }
        }
    }
}
