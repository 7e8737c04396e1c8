import QtQuick
import QtQuick.Controls
import Nuvrela.Widgets

// The small rounded text button of the dashboard's bottom cards.
AbstractButton {
    id: root

    property color fill: "#1FFFFFFF"
    property color textColor: "#F8FAFC"
    property int textWeight: Font.Normal

    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    leftPadding: 12
    rightPadding: 12
    topPadding: 8
    bottomPadding: 8
    hoverEnabled: true
    focusPolicy: Qt.TabFocus

    Accessible.role: Accessible.Button
    Accessible.name: root.text

    FocusRing {
        radius: 16 + gap + border.width
    }

    background: Rectangle {
        radius: 16
        color: root.fill
        opacity: root.pressed ? 0.8 : 1
    }
    contentItem: Text {
        text: root.text
        textFormat: Text.PlainText
        color: root.textColor
        font.pixelSize: 11
        font.weight: root.textWeight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
