pragma ComponentBehavior: Bound
import QtQuick
import Qt.labs.folderlistmodel
import Nuvrela.Theme
import Nuvrela.Widgets

// The chooser a page's file input opens: one file, several files (Ctrl and
// Shift add to the choice) or a folder to upload, in the theme's look. It
// lies over its own page and holds the page's input while open. File names
// are drawn as plain text.
Item {
    id: root

    // "open", "openMultiple" or "folder".
    property string mode: "open"
    // The chosen entries' URLs.
    property var chosen: []
    property int anchorRow: -1
    // The folder listed.
    property url folder
    readonly property alias model: folderModel
    // Where the browser's shortcuts find the focus while the chooser has it.
    readonly property string shortcutPlace: "Dialog"

    signal accepted(var urls)
    signal rejected()

    function open(newMode, startFolder) {
        mode = newMode;
        chosen = [];
        anchorRow = -1;
        folder = startFolder;
        visible = true;
        panel.forceActiveFocus();
    }

    function enter(folderUrl) {
        chosen = [];
        anchorRow = -1;
        folder = folderUrl;
    }

    function isChosen(url) {
        const text = url.toString();
        return chosen.some(u => u.toString() === text);
    }

    // A click on row `row`; `modifiers` as the mouse reports them.
    function pick(row, modifiers) {
        const url = folderModel.get(row, "fileUrl");
        const isDir = folderModel.get(row, "fileIsDir");
        if (mode !== "folder" && isDir) {
            enter(url);
            return;
        }
        if (mode === "openMultiple" && (modifiers & Qt.ShiftModifier) && anchorRow >= 0) {
            const list = [];
            for (let i = Math.min(anchorRow, row); i <= Math.max(anchorRow, row); ++i) {
                if (!folderModel.get(i, "fileIsDir"))
                    list.push(folderModel.get(i, "fileUrl"));
            }
            chosen = list;
            return;
        }
        if (mode === "openMultiple" && (modifiers & Qt.ControlModifier)) {
            chosen = isChosen(url) ? chosen.filter(u => u.toString() !== url.toString()) : chosen.concat([url]);
        } else {
            chosen = [url];
        }
        anchorRow = row;
    }

    function finish(accept) {
        if (!visible)
            return;
        if (accept && mode === "folder" && chosen.length === 0)
            chosen = [root.folder];
        if (accept && chosen.length === 0)
            return;
        visible = false;
        if (accept)
            accepted(chosen);
        else
            rejected();
    }

    function sizeText(bytes) {
        if (bytes < 1024)
            return qsTr("%1 B").arg(bytes);
        if (bytes < 1024 * 1024)
            return qsTr("%1 KB").arg((bytes / 1024).toFixed(1));
        return qsTr("%1 MB").arg((bytes / 1024 / 1024).toFixed(1));
    }

    objectName: "pageFileChooser"
    visible: false
    z: 100

    FolderListModel {
        id: folderModel
        folder: root.folder
        showDirsFirst: true
        showDotAndDotDot: false
        showFiles: root.mode !== "folder"
        sortCaseSensitive: false
    }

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
        width: Math.min(640, root.width - 48)
        height: Math.min(480, root.height - 48)
        radius: 16
        color: "#F20F172A"
        border.width: 1
        border.color: AppTheme.glassBorder
        focus: true

        Keys.onEscapePressed: root.finish(false)
        Keys.onReturnPressed: root.finish(true)
        Keys.onEnterPressed: root.finish(true)

        Text {
            id: heading
            x: 20
            y: 18
            text: root.mode === "folder" ? qsTr("Choose a folder to upload")
                : root.mode === "openMultiple" ? qsTr("Choose files") : qsTr("Choose a file")
            color: AppTheme.text
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }

        Row {
            id: pathRow
            x: 12
            anchors.top: heading.bottom
            anchors.topMargin: 10
            width: parent.width - 24
            spacing: 6

            ToolbarIconButton {
                objectName: "fileChooserUp"
                iconName: "arrow_upward"
                iconSize: 18
                iconColor: AppTheme.text
                tooltip: qsTr("Up")
                enabled: folderModel.parentFolder.toString().length > 0
                onClicked: root.enter(folderModel.parentFolder)
            }
            Text {
                objectName: "fileChooserPath"
                width: pathRow.width - 42
                anchors.verticalCenter: parent.verticalCenter
                text: decodeURIComponent(root.folder.toString().replace(/^file:\/\//, ""))
                textFormat: Text.PlainText
                elide: Text.ElideMiddle
                color: AppTheme.mutedText
                font.pixelSize: 13
            }
        }

        Rectangle {
            id: listFrame
            anchors.top: pathRow.bottom
            anchors.topMargin: 8
            anchors.bottom: footer.top
            anchors.bottomMargin: 12
            x: 12
            width: parent.width - 24
            radius: 10
            color: AppTheme.windowBackground
            border.width: 1
            border.color: AppTheme.glassBorder
            clip: true

            ListView {
                id: list
                objectName: "fileChooserList"
                anchors.fill: parent
                anchors.margins: 4
                model: folderModel
                boundsBehavior: Flickable.StopAtBounds

                delegate: Rectangle {
                    id: entry

                    required property int index
                    required property string fileName
                    required property url fileUrl
                    required property bool fileIsDir
                    required property var fileSize
                    readonly property bool selected: root.isChosen(fileUrl)

                    objectName: "fileEntry:" + fileName
                    width: ListView.view.width
                    height: 34
                    radius: 8
                    color: selected ? Qt.rgba(AppTheme.cyan.r, AppTheme.cyan.g, AppTheme.cyan.b, 0.22)
                                    : hover.hovered ? "#14FFFFFF" : "transparent"

                    MaterialIcon {
                        id: glyph
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        name: entry.fileIsDir ? "folder" : "description"
                        size: 18
                        color: entry.fileIsDir ? AppTheme.amber : AppTheme.mutedText
                    }
                    Text {
                        anchors.left: glyph.right
                        anchors.leftMargin: 10
                        anchors.right: sizeLabel.left
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.fileName
                        textFormat: Text.PlainText
                        elide: Text.ElideMiddle
                        color: AppTheme.text
                        font.pixelSize: 13
                    }
                    Text {
                        id: sizeLabel
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !entry.fileIsDir
                        text: root.sizeText(entry.fileSize)
                        color: AppTheme.dimText
                        font.pixelSize: 12
                    }
                    HoverHandler {
                        id: hover
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: mouse => root.pick(entry.index, mouse.modifiers)
                        onDoubleClicked: {
                            if (entry.fileIsDir)
                                root.enter(entry.fileUrl);
                            else
                                root.finish(true);
                        }
                    }
                }
            }

            Text {
                anchors.centerIn: parent
                visible: list.count === 0
                text: root.mode === "folder" ? qsTr("No folders here") : qsTr("This folder is empty")
                color: AppTheme.dimText
                font.pixelSize: 13
            }
        }

        Item {
            id: footer
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            x: 20
            width: parent.width - 40
            height: 34

            Text {
                objectName: "fileChooserSelection"
                anchors.left: parent.left
                anchors.right: buttons.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                text: root.chosen.length > 1 ? qsTr("%1 files chosen").arg(root.chosen.length) : ""
                color: AppTheme.mutedText
                font.pixelSize: 12
            }
            Row {
                id: buttons
                anchors.right: parent.right
                spacing: 10

                PageDialogButton {
                    objectName: "fileChooserCancel"
                    text: qsTr("Cancel")
                    onClicked: root.finish(false)
                }
                PageDialogButton {
                    objectName: "fileChooserOpen"
                    primary: true
                    opacity: root.mode === "folder" || root.chosen.length > 0 ? 1 : 0.5
                    text: root.mode === "folder" ? qsTr("Upload") : qsTr("Open")
                    onClicked: root.finish(true)
                }
            }
        }
    }
}
