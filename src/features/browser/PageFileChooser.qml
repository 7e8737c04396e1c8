pragma ComponentBehavior: Bound
import QtQuick
import Qt.labs.folderlistmodel
import Nuvrela.Browser
import Nuvrela.Theme
import Nuvrela.Widgets

// The browser's file chooser, in the theme's look: one file, several files
// (Ctrl and Shift add to the choice) or a folder to upload for a page, or
// where to save something, with its name and kind. It lies over its own
// page and holds the page's input while open. File names are drawn as plain
// text.
Item {
    id: root

    // "open", "openMultiple", "folder" or "save".
    property string mode: "open"
    // Saving: the kinds of file offered, as { label, suffix }, and the one
    // chosen; the name typed; whether replacing the file there was asked.
    property var kinds: []
    property int kindIndex: 0
    property bool replaceAsked: false
    readonly property alias fileName: nameField.text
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
        replaceAsked = false;
        folder = startFolder;
        visible = true;
        panel.forceActiveFocus();
    }

    // Asks where to save `proposedName`, starting in `startFolder`.
    function openForSaving(startFolder, proposedName, newKinds) {
        kinds = newKinds || [];
        kindIndex = 0;
        nameField.text = proposedName;
        open("save", startFolder);
        nameField.focusField();
    }

    function chooseKind(index) {
        kindIndex = index;
        replaceAsked = false;
        const suffix = kinds[index].suffix;
        const name = nameField.text;
        const dot = name.lastIndexOf(".");
        nameField.text = (dot > 0 ? name.substring(0, dot) : name) + "." + suffix;
    }

    function savedUrl() {
        const base = root.folder.toString().replace(/\/$/, "");
        return base + "/" + encodeURIComponent(nameField.text.trim());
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
        if (mode === "save") {
            nameField.text = folderModel.get(row, "fileName");
            replaceAsked = false;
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
        if (accept && mode === "save") {
            const name = nameField.text.trim();
            if (name.length === 0 || name.indexOf("/") >= 0 || name === "." || name === "..")
                return;
            // A file of that name is replaced only once the user says so.
            if (FileChooserFolders.exists(savedUrl()) && !replaceAsked) {
                replaceAsked = true;
                return;
            }
            chosen = [savedUrl()];
        }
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
    onFileNameChanged: replaceAsked = false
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

        Keys.onEscapePressed: root.finish(false)
        Keys.onReturnPressed: root.finish(true)
        Keys.onEnterPressed: root.finish(true)

        Text {
            id: heading
            x: 20
            y: 18
            text: root.mode === "folder" ? qsTr("Choose a folder to upload")
                : root.mode === "openMultiple" ? qsTr("Choose files")
                : root.mode === "save" ? qsTr("Save as") : qsTr("Choose a file")
            color: AppTheme.text
            font.pixelSize: 16
            font.weight: Font.DemiBold
            textFormat: Text.PlainText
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
            anchors.bottom: saveRow.visible ? saveRow.top : footer.top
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
                    Accessible.role: Accessible.ListItem
                    Accessible.name: fileName
                    Accessible.selected: selected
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
                        textFormat: Text.PlainText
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
                textFormat: Text.PlainText
            }
        }

        Row {
            id: saveRow
            anchors.bottom: footer.top
            anchors.bottomMargin: 12
            x: 12
            width: parent.width - 24
            spacing: 10
            visible: root.mode === "save"

            PageDialogField {
                id: nameField
                objectName: "fileChooserName"
                width: root.kinds.length > 1 ? parent.width - kindBox.width - 10 : parent.width
                placeholder: qsTr("File name")
                onSubmitted: root.finish(true)
                Keys.onEscapePressed: root.finish(false)
            }
            DropdownBox {
                id: kindBox
                objectName: "fileChooserKind"
                visible: root.kinds.length > 1
                width: 220
                height: 36
                accessibleName: qsTr("Save as type")
                options: root.kinds.map(kind => kind.label)
                value: root.kinds.length > 0 ? root.kinds[root.kindIndex].label : ""
                onChosen: option => root.chooseKind(options.indexOf(option))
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
                text: root.replaceAsked ? qsTr("A file of that name is there already. Replace it?")
                    : root.chosen.length > 1 ? qsTr("%1 files chosen").arg(root.chosen.length) : ""
                color: AppTheme.mutedText
                font.pixelSize: 12
                textFormat: Text.PlainText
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
                    opacity: root.mode === "folder" || root.chosen.length > 0
                             || (root.mode === "save" && root.fileName.trim().length > 0) ? 1 : 0.5
                    text: root.mode === "folder" ? qsTr("Upload")
                        : root.mode === "save" ? (root.replaceAsked ? qsTr("Replace") : qsTr("Save")) : qsTr("Open")
                    onClicked: root.finish(true)
                }
            }
        }
    }
}
