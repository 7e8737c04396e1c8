import QtQuick
import QtQuick.Controls
import Nuvrela.Browser
import Nuvrela.Theme
import Nuvrela.Widgets

// Finds text in the active page: the search field, which match is current
// out of how many, previous and next, and a close button. The page's web
// view does the search and highlights the matches; it is reached through its
// own methods and signal, so this file does not load the web engine.
Rectangle {
    id: root

    // The web view searched; set by the shell when the bar opens.
    property Item view: null
    // From the view's last answer.
    property int matches: 0
    property int activeMatch: 0

    readonly property alias field: field
    // Where the browser's shortcuts find the focus (Escape closes the bar).
    readonly property string shortcutPlace: "FindBar"

    signal close()

    // The bar takes the focus; what it holds is searched again.
    function start() {
        field.forceActiveFocus();
        field.selectAll();
        if (field.text.length > 0)
            search(false);
    }

    // The next or previous match; an empty bar only takes the focus.
    function step(backwards: bool) {
        if (field.text.length === 0)
            start();
        else
            search(backwards);
    }

    function search(backwards: bool) {
        if (!view)
            return;
        if (field.text.length === 0) {
            clear();
            return;
        }
        // 1 is the engine's FindBackward flag.
        view.findText(field.text, backwards ? 1 : 0);
    }

    // Drops the highlights from the page.
    function clear() {
        if (view)
            view.findText("");
        matches = 0;
        activeMatch = 0;
    }

    objectName: "findBar"
    width: 380
    height: 44
    radius: 12
    color: AppTheme.raisedSurface
    border.width: 1
    border.color: Qt.rgba(AppTheme.cyan.r, AppTheme.cyan.g, AppTheme.cyan.b, 0.4)

    // A view replaced while the bar is open starts with no answer.
    onViewChanged: {
        matches = 0;
        activeMatch = 0;
    }

    Connections {
        target: root.view
        ignoreUnknownSignals: true
        function onFindTextFinished(result) {
            root.matches = result.numberOfMatches;
            root.activeMatch = result.activeMatch;
        }
    }

    // Clicks on the bar stay off the page below it.
    MouseArea {
        anchors.fill: parent
        Accessible.ignored: true
    }

    MaterialIcon {
        id: glyph
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        name: "search"
        size: 16
        color: AppTheme.dimText
    }

    TextField {
        id: field
        objectName: "findField"
        cursorDelegate: RestingCursor {}
        anchors.left: glyph.right
        anchors.leftMargin: 8
        anchors.right: count.left
        anchors.rightMargin: 8
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        verticalAlignment: TextInput.AlignVCenter
        padding: 0
        topInset: 0
        bottomInset: 0
        background: null
        color: AppTheme.text
        font.pixelSize: 13
        placeholderText: qsTr("Find in page")
        Accessible.name: qsTr("Find in page")
        placeholderTextColor: AppTheme.subtleText
        selectionColor: Qt.rgba(AppTheme.cyan.r, AppTheme.cyan.g, AppTheme.cyan.b, 0.35)
        selectedTextColor: AppTheme.text
        selectByMouse: true

        onTextEdited: root.search(false)
        Keys.onReturnPressed: event => root.search((event.modifiers & Qt.ShiftModifier) !== 0)
        Keys.onEnterPressed: event => root.search((event.modifiers & Qt.ShiftModifier) !== 0)
    }

    Text {
        id: count
        objectName: "findCount"
        anchors.right: previous.left
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        visible: field.text.length > 0
        text: qsTr("%1/%2").arg(root.activeMatch).arg(root.matches)
        textFormat: Text.PlainText
        font.pixelSize: 12
        color: root.matches > 0 ? AppTheme.mutedText : AppTheme.pink
    }

    ToolbarIconButton {
        id: previous
        objectName: "findPreviousButton"
        anchors.right: next.left
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 30
        implicitHeight: 30
        iconName: "keyboard_arrow_up"
        iconSize: 18
        tooltip: qsTr("Previous match")
        onClicked: root.step(true)
    }

    ToolbarIconButton {
        id: next
        objectName: "findNextButton"
        anchors.right: closeButton.left
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 30
        implicitHeight: 30
        iconName: "keyboard_arrow_down"
        iconSize: 18
        tooltip: qsTr("Next match")
        onClicked: root.step(false)
    }

    ToolbarIconButton {
        id: closeButton
        objectName: "findCloseButton"
        anchors.right: parent.right
        anchors.rightMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 30
        implicitHeight: 30
        iconName: "close"
        iconSize: 16
        tooltip: qsTr("Close")
        onClicked: root.close()
    }
}
