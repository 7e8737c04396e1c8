pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// A drop-down without underline in a faint rounded box: shows `value`,
// lists `options` as plain texts on a dark surface, and reports a choice
// through `chosen`. The caller keeps the value.
Rectangle {
    id: root

    required property var options
    required property string value
    property color arrowColor: "#94A3B8"
    property color textColor: "#F8FAFC"
    property real fontSize: 13
    // What assistive technology calls the drop-down (the setting it sets).
    property string accessibleName
    readonly property alias comboBox: box

    // The user picked `option` from the list.
    signal chosen(string option)

    implicitWidth: 240
    implicitHeight: 48
    radius: 12
    color: Qt.rgba(1, 1, 1, 0.06)
    border.width: 1
    border.color: "#1FFFFFFF"

    ComboBox {
        id: box
        objectName: root.objectName + "Box"
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        anchors.topMargin: 4
        anchors.bottomMargin: 4
        model: root.options
        currentIndex: root.options.indexOf(root.value)
        onActivated: index => root.chosen(root.options[index])
        Accessible.role: Accessible.ComboBox
        Accessible.name: root.accessibleName

        // Around the whole box, not only the drop-down inside its margins;
        // shown for keyboard focus (a click focuses the drop-down too).
        FocusRing {
            anchors.fill: undefined
            x: -box.anchors.leftMargin - gap - border.width
            y: -box.anchors.topMargin - gap - border.width
            width: root.width + 2 * (gap + border.width)
            height: root.height + 2 * (gap + border.width)
            shown: box.visualFocus
            radius: root.radius + gap + border.width
        }

        background: Item {}
        contentItem: Text {
            rightPadding: box.indicator.width + 8
            text: root.value
            textFormat: Text.PlainText
            color: root.textColor
            font.pixelSize: root.fontSize
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        indicator: MaterialIcon {
            x: box.width - width
            y: (box.height - height) / 2
            name: "keyboard_arrow_down"
            size: 20
            color: root.arrowColor
        }
        delegate: ItemDelegate {
            id: option

            required property int index
            required property string modelData

            width: box.width
            highlighted: box.highlightedIndex === index
            text: option.modelData
            contentItem: Text {
                text: option.modelData
                textFormat: Text.PlainText
                color: root.textColor
                font.pixelSize: root.fontSize
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
            background: Rectangle {
                color: option.highlighted ? Qt.rgba(1, 1, 1, 0.08) : "transparent"
            }
        }
        popup: Popup {
            y: box.height + 4
            x: -14
            width: box.width + 28
            implicitHeight: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, 320)
            padding: 4

            contentItem: ListView {
                clip: true
                implicitHeight: contentHeight
                model: box.popup.visible ? box.delegateModel : null
                currentIndex: box.highlightedIndex
                boundsBehavior: Flickable.StopAtBounds
            }
            background: Rectangle {
                color: "#0F172A"
                radius: 8
                border.width: 1
                border.color: "#1FFFFFFF"
            }
        }
    }
}
