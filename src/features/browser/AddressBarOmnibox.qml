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
    // The refused pop-up's address and the page's site, for the glyph's offer.
    property string blockedPopupUrl: ""
    property string blockedPopupSite: ""

    readonly property alias field: field
    readonly property alias controller: omnibox
    readonly property bool suggestionsShown: suggestionList.visible

    signal navigate(string text)
    signal toggleBookmark()
    signal openBlockedPopup()
    signal allowPopups()

    // Set while the bar opens its text: the field loses the focus then, and
    // must not take the page's address back before the new one arrives.
    property bool submitting: false
    // Set while the bar takes the focus for the keyboard (a shortcut, a new
    // tab): the suggestions then wait for the first key.
    property bool quietFocus: false
    // The user has changed the text since the field took the focus.
    property bool edited: false

    function submit() {
        submitting = true;
        field.focus = false;
        omnibox.hideSuggestions();
        root.navigate(field.text);
        submitting = false;
    }

    // Puts the focus in the field with its whole text selected.
    function focusAddress() {
        if (!field.activeFocus) {
            quietFocus = true;
            field.forceActiveFocus();
            quietFocus = false;
        }
        field.selectAll();
    }

    // Runs Up, Down, Enter or Escape through the controller; false when the
    // key is not the bar's.
    function pressKey(key: int): bool {
        const next = omnibox.pressKey(key, field.text, omnibox.textForAddress(root.currentUrl));
        if (!next.handled)
            return false;
        if (field.text !== next.text)
            field.text = next.text;
        if (next.navigate) {
            root.submit();
        } else if (next.selectAll) {
            // The page's address is back: it follows the page again.
            edited = false;
            field.selectAll();
        }
        else
            field.cursorPosition = field.text.length;
        return true;
    }

    // Once the field has lost the focus and its list is gone, it shows the
    // page's address again instead of text nobody opened.
    function restoreAddress() {
        if (!field.activeFocus && !omnibox.showSuggestions && !submitting)
            field.text = omnibox.textForAddress(currentUrl);
    }

    // Another tab is shown: what was typed for the last one is dropped.
    function showPageAddress() {
        edited = false;
        omnibox.hideSuggestions();
        field.text = omnibox.textForAddress(currentUrl);
        if (field.activeFocus)
            field.selectAll();
    }

    implicitHeight: 36
    implicitWidth: 320

    // Text being typed is never replaced by a page load; a focused field
    // nobody has typed in follows the page.
    onCurrentUrlChanged: {
        if (!field.activeFocus) {
            field.text = omnibox.textForAddress(currentUrl);
        } else if (!edited) {
            field.text = omnibox.textForAddress(currentUrl);
            field.selectAll();
        }
    }
    Component.onCompleted: field.text = omnibox.textForAddress(currentUrl)

    OmniboxController {
        id: omnibox
        objectName: "omniboxController"
        onShowSuggestionsChanged: root.restoreAddress()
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
            cursorDelegate: RestingCursor {}
            anchors.left: securityGlyph.right
            anchors.leftMargin: 8
            anchors.right: mediaInUse.visible ? mediaInUse.left : popupGlyph.visible ? popupGlyph.left : star.left
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            padding: 0
            topInset: 0
            bottomInset: 0
            background: null
            color: AppTheme.text
            font.pixelSize: 13
            placeholderText: qsTr("Search or enter address...")
            Accessible.name: "Address and search bar"
            placeholderTextColor: AppTheme.subtleText
            selectionColor: Qt.rgba(AppTheme.cyan.r, AppTheme.cyan.g, AppTheme.cyan.b, 0.35)
            selectedTextColor: AppTheme.text
            selectByMouse: true
            verticalAlignment: TextInput.AlignVCenter

            // A press that gives the focus goes on to place the cursor,
            // which drops the selection: select again when it is released.
            property bool selectAllOnRelease: false

            // Where the browser's shortcuts find the focus.
            readonly property string shortcutPlace: "AddressBar"

            onPressed: {
                selectAllOnRelease = !activeFocus;
                // A field given the focus by the keyboard has no list yet.
                if (activeFocus && !omnibox.showSuggestions)
                    omnibox.fetchSuggestions(text);
            }
            onReleased: {
                if (selectAllOnRelease)
                    selectAll();
                selectAllOnRelease = false;
            }
            onActiveFocusChanged: {
                if (activeFocus) {
                    root.edited = false;
                    selectAll();
                    omnibox.focusGained(text, !root.quietFocus);
                } else {
                    omnibox.focusLost();
                    root.restoreAddress();
                }
            }
            onTextEdited: {
                root.edited = true;
                omnibox.textEdited(text);
            }
            onAccepted: root.pressKey(Qt.Key_Return)
            Keys.onPressed: event => {
                const plain = event.modifiers === Qt.NoModifier || event.modifiers === Qt.KeypadModifier;
                if (plain && (event.key === Qt.Key_Up || event.key === Qt.Key_Down || event.key === Qt.Key_Escape))
                    event.accepted = root.pressKey(event.key);
            }
        }

        // The camera, microphone or screen the active tab's site is using.
        MediaInUseIndicator {
            id: mediaInUse
            anchors.right: popupGlyph.visible ? popupGlyph.left : star.left
            anchors.verticalCenter: parent.verticalCenter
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
                cursorShape: Qt.PointingHandCursor
            }
            TapHandler {
                onTapped: popupOffer.open()
            }
            // In the theme's look, like the tool tips of the buttons beside it.
            AppToolTip {
                objectName: "popupBlockedToolTip"
                text: qsTr("Pop-ups blocked on this page")
                visible: popupHover.hovered && !popupOffer.visible
            }

            PopupBlockedOffer {
                id: popupOffer
                x: popupGlyph.width - width
                y: popupGlyph.height + 12
                popupUrl: root.blockedPopupUrl
                site: root.blockedPopupSite
                onOpenPopup: root.openBlockedPopup()
                onAllowSite: root.allowPopups()
            }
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
            accessibleName: root.isBookmarked ? "Remove bookmark" : "Bookmark this page"
            onClicked: root.toggleBookmark()
        }
    }

    OmniboxSuggestionList {
        id: suggestionList
        y: 42
        width: root.width
        model: omnibox.suggestions
        highlight: omnibox.highlight
        visible: omnibox.showSuggestions && field.activeFocus
        onPicked: url => {
            field.text = url;
            root.submit();
        }
    }
}
