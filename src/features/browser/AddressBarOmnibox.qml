import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Nuvrela.Browser
import Nuvrela.Theme
import Nuvrela.Widgets

// The address field of the toolbar: security glyph, editable address, star,
// and the history suggestions hanging below it.
Item {
    id: root

    required property string currentUrl
    required property bool isBookmarked
    // The padlock is earned by a finished https load without a certificate
    // error, not by the address alone: error pages have https addresses too.
    property bool isSecure: false
    property bool popupsBlocked: false

    readonly property alias field: field
    readonly property alias controller: omnibox
    readonly property bool suggestionsShown: suggestionList.visible

    signal navigate(string text)
    signal toggleBookmark()

    function submit() {
        field.focus = false;
        omnibox.hideSuggestions();
        root.navigate(field.text);
    }

    implicitHeight: 36
    implicitWidth: 320

    // Text being typed is never replaced by a page load.
    onCurrentUrlChanged: {
        if (!field.activeFocus)
            field.text = omnibox.textForAddress(currentUrl);
    }
    Component.onCompleted: field.text = omnibox.textForAddress(currentUrl)

    OmniboxController {
        id: omnibox
        objectName: "omniboxController"
    }

    RectangularGlow {
        anchors.fill: box
        glowRadius: 8
        spread: 0
        cornerRadius: box.radius + glowRadius
        color: Qt.rgba(AppTheme.cyan.r, AppTheme.cyan.g, AppTheme.cyan.b, 0.2)
        opacity: field.activeFocus ? 1 : 0
        visible: opacity > 0

        Behavior on opacity {
            NumberAnimation { duration: 200 }
        }
    }

    Rectangle {
        id: box
        objectName: "omniboxFrame"
        anchors.fill: parent
        radius: 20
        color: AppTheme.titleBarBackground
        border.width: field.activeFocus ? 1.2 : 0.8
        border.color: field.activeFocus ? AppTheme.cyan : AppTheme.glassBorder

        Behavior on border.width {
            NumberAnimation { duration: 200 }
        }
        Behavior on border.color {
            ColorAnimation { duration: 200 }
        }

        MaterialIcon {
            id: securityGlyph
            readonly property bool secure: root.isSecure && omnibox.isSecureAddress(root.currentUrl)

            objectName: "securityGlyph"
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            name: secure ? "lock" : "info_outline"
            size: 14
            color: secure ? AppTheme.green : AppTheme.dimText
        }

        TextField {
            id: field
            objectName: "addressField"
            anchors.left: securityGlyph.right
            anchors.leftMargin: 8
            anchors.right: popupGlyph.visible ? popupGlyph.left : star.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            padding: 0
            topInset: 0
            bottomInset: 0
            background: null
            color: AppTheme.text
            font.pixelSize: 13
            placeholderText: qsTr("Search or enter address...")
            placeholderTextColor: AppTheme.dimText
            selectionColor: Qt.rgba(AppTheme.cyan.r, AppTheme.cyan.g, AppTheme.cyan.b, 0.35)
            selectedTextColor: AppTheme.text
            selectByMouse: true
            verticalAlignment: TextInput.AlignVCenter

            // A press that gives the focus goes on to place the cursor,
            // which drops the selection: select again when it is released.
            property bool selectAllOnRelease: false

            onPressed: selectAllOnRelease = !activeFocus
            onReleased: {
                if (selectAllOnRelease)
                    selectAll();
                selectAllOnRelease = false;
            }
            onActiveFocusChanged: {
                if (activeFocus) {
                    selectAll();
                    omnibox.focusGained(text);
                } else {
                    omnibox.focusLost();
                }
            }
            onTextEdited: omnibox.fetchSuggestions(text)
            onAccepted: root.submit()
        }

        // Shown once per page that tried to open pop-ups without a click.
        MaterialIcon {
            id: popupGlyph
            objectName: "popupBlockedGlyph"
            anchors.right: star.left
            anchors.rightMargin: 2
            anchors.verticalCenter: parent.verticalCenter
            visible: root.popupsBlocked
            name: "block"
            size: 16
            color: AppTheme.amber

            HoverHandler {
                id: popupHover
            }
            ToolTip.visible: popupHover.hovered
            ToolTip.text: qsTr("Pop-ups blocked on this page")
            ToolTip.delay: 300
        }

        ToolbarIconButton {
            id: star
            objectName: "bookmarkStar"
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            implicitWidth: 32
            implicitHeight: 32
            iconName: root.isBookmarked ? "star" : "star_border"
            iconSize: 16
            iconColor: root.isBookmarked ? AppTheme.amber : AppTheme.dimText
            onClicked: root.toggleBookmark()
        }
    }

    OmniboxSuggestionList {
        id: suggestionList
        y: 42
        width: root.width
        model: omnibox.suggestions
        visible: omnibox.showSuggestions && field.activeFocus
        onPicked: url => {
            field.text = url;
            root.submit();
        }
    }
}
