pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Nuvrela.Browser
import Nuvrela.Theme
import Nuvrela.Widgets

// The address bar's suggestion panel. A popup, so it lies above the pages
// under the toolbar; it never takes the focus from the field.
Popup {
    id: root

    required property OmniboxSuggestionModel model
    // The row Up and Down have highlighted, -1 for none.
    property int highlight: -1

    signal picked(string url)

    objectName: "omniboxSuggestions"
    padding: 1
    focus: false
    modal: false
    closePolicy: Popup.NoAutoClose
    enter: null
    exit: null

    background: Item {
        DropShadow {
            anchors.fill: panel
            source: panel
            radius: 20
            samples: 41
            verticalOffset: 6
            color: "#66000000"
            transparentBorder: true
            cached: true
        }

        Rectangle {
            id: panel
            anchors.fill: parent
            radius: 14
            color: AppTheme.raisedSurface
            border.width: 1
            border.color: Qt.rgba(AppTheme.cyan.r, AppTheme.cyan.g, AppTheme.cyan.b, 0.4)
        }
    }

    contentItem: Column {
        topPadding: 6
        bottomPadding: 6

        Repeater {
            model: root.model
            delegate: OmniboxSuggestionRow {
                width: root.availableWidth
                highlighted: index === root.highlight
                onClicked: url => root.picked(url)
            }
        }
    }
}
