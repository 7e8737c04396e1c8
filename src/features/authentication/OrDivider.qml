import QtQuick
import Nuvrela.Theme

// A thin line on each side of "OR".
Item {
    implicitHeight: label.implicitHeight

    Rectangle {
        anchors.left: parent.left
        anchors.right: label.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        height: 1
        color: "#2BFFFFFF"
    }

    Text {
        id: label
        anchors.centerIn: parent
        text: "OR"
        color: AppTheme.mutedText
        font.pixelSize: 12
        font.weight: Font.Bold
    }

    Rectangle {
        anchors.left: label.right
        anchors.leftMargin: 12
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        height: 1
        color: "#2BFFFFFF"
    }
}
