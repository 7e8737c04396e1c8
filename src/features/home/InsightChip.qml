import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material.impl
import Nuvrela.Theme
import Nuvrela.Widgets

// A ready-made prompt of the insight card; a press ripples and hands its
// label on as the prompt.
AbstractButton {
    id: root

    required property string label

    // The label is to be asked.
    signal ask(string prompt)

    objectName: "insightChip:" + label
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    leftPadding: 10
    rightPadding: 10
    topPadding: 4
    bottomPadding: 4
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    onClicked: root.ask(root.label)

    Accessible.role: Accessible.Button
    Accessible.name: root.label

    FocusRing {
        radius: 12 + gap + border.width
    }

    background: Rectangle {
        radius: 12
        color: Qt.rgba(1, 1, 1, 0.06)
        border.width: 1
        border.color: "#1FFFFFFF"

        Ripple {
            width: parent.width
            height: parent.height
            clipRadius: 12
            pressed: root.pressed
            anchor: root
            active: root.down
            color: "#33FFFFFF"
        }
    }
    contentItem: Text {
        text: root.label
        textFormat: Text.PlainText
        color: AppTheme.mutedText
        font.pixelSize: 11
        verticalAlignment: Text.AlignVCenter
    }
}
