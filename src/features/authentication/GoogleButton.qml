import QtQuick
import Nuvrela.Widgets

// The outlined "Continue with Google (In-App)" button. Ignores clicks while
// `busy`.
Rectangle {
    id: root

    property bool busy: false

    signal clicked()

    implicitHeight: 50
    radius: 14
    color: area.containsMouse && !busy ? Qt.rgba(1, 1, 1, 0.06) : "transparent"
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.2)
    opacity: busy ? 0.6 : 1
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: "Continue with Google (In-App)"
    Accessible.onPressAction: press()
    Keys.onSpacePressed: press()
    Keys.onReturnPressed: press()
    Keys.onEnterPressed: press()

    function press() {
        if (!busy)
            clicked();
    }

    Row {
        anchors.centerIn: parent
        spacing: 10

        // The Google "G".
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "G"
            color: "#4285F4"
            font.pixelSize: 20
            font.weight: Font.Bold
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Continue with Google (In-App)"
            color: "#F8FAFC"
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
    }

    FocusRing {
        radius: root.radius + gap + border.width
    }

    MouseArea {
        id: area
        objectName: "googleButtonArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: root.busy ? Qt.ArrowCursor : Qt.PointingHandCursor
        onClicked: {
            if (!root.busy)
                root.clicked();
        }
    }
}
