import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets

// A settings line with a switch at its right: a label, an optional second
// line, and the switch in the section's accent colour.
Item {
    id: root

    required property string label
    property string detail: ""
    required property bool checked
    property color accent: AppTheme.cyan
    readonly property alias control: control

    // The user flipped the switch to `on`.
    signal toggled(bool on)

    implicitHeight: Math.max(texts.implicitHeight, control.implicitHeight) + 12

    Column {
        id: texts
        anchors.left: parent.left
        anchors.right: control.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Text {
            width: parent.width
            text: root.label
            textFormat: Text.PlainText
            color: AppTheme.text
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }
        Text {
            width: parent.width
            visible: root.detail.length > 0
            text: root.detail
            textFormat: Text.PlainText
            color: AppTheme.mutedText
            font.pixelSize: 11
            wrapMode: Text.Wrap
        }
    }

    // A drawn switch rather than the style's, so its size and colours do
    // not depend on the style in use.
    Item {
        id: control

        readonly property bool checked: root.checked

        objectName: root.objectName + "Switch"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 40
        implicitHeight: 22
        width: implicitWidth
        height: implicitHeight
        activeFocusOnTab: true

        Accessible.role: Accessible.CheckBox
        Accessible.name: root.label
        Accessible.description: root.detail
        Accessible.checkable: true
        Accessible.checked: control.checked
        Accessible.onPressAction: root.toggled(!root.checked)
        Accessible.onToggleAction: root.toggled(!root.checked)
        Keys.onSpacePressed: root.toggled(!root.checked)
        Keys.onReturnPressed: root.toggled(!root.checked)
        Keys.onEnterPressed: root.toggled(!root.checked)

        FocusRing {
            radius: 11 + gap + border.width
        }

        Rectangle {
            anchors.fill: parent
            radius: 11
            color: control.checked ? Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.45) : Qt.rgba(1, 1, 1, 0.12)
            border.width: 1
            border.color: control.checked ? root.accent : "#1FFFFFFF"

            Rectangle {
                x: control.checked ? parent.width - width - 3 : 3
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                radius: 8
                color: control.checked ? root.accent : AppTheme.mutedText

                Behavior on x { NumberAnimation { duration: 120 } }
            }
        }

        MouseArea {
            anchors.fill: parent
            anchors.margins: -6
            cursorShape: Qt.PointingHandCursor
            onClicked: root.toggled(!root.checked)
        }
    }
}
