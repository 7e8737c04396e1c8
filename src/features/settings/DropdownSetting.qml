import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets

// One labelled drop-down of the settings dialog: the label, and below it the
// current value in a faint box listing the options. Choosing one reports it.
Column {
    id: root

    required property string label
    required property string value
    required property var options
    readonly property alias dropdown: dropdown

    // The user chose `option`.
    signal chosen(string option)

    spacing: 8
    bottomPadding: 14

    Text {
        text: root.label
        textFormat: Text.PlainText
        color: AppTheme.text
        font.pixelSize: 13
    }
    DropdownBox {
        id: dropdown
        objectName: root.objectName + "Dropdown"
        width: root.width
        options: root.options
        value: root.value
        accessibleName: root.label
        onChosen: option => root.chosen(option)
    }
}
