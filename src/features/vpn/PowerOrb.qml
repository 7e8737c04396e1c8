import QtQuick
import Qt5Compat.GraphicalEffects
import Nuvrela.Widgets

// The shield dialog's switch: a gradient core with a lock and a soft
// shadow; while on, a green halo behind it pulses. The halo's animation runs
// only while `animating` is true, and pauses while the user is away.
Item {
    id: root

    property bool connected: false
    property bool animating: true
    readonly property bool haloRunning: pulse.running
    readonly property Item haloItem: halo

    signal clicked()

    // Only as large as what it shows: the halo is absent while off.
    implicitWidth: connected ? 110 : 90
    implicitHeight: connected ? 110 : 90
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: "VPN"
    Accessible.description: root.connected ? "Connected" : "Disconnected"
    Accessible.checkable: true
    Accessible.checked: root.connected
    Accessible.onPressAction: root.clicked()
    Accessible.onToggleAction: root.clicked()
    Keys.onSpacePressed: root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    FocusRing {
        width: 90 + 2 * (gap + border.width)
        height: width
        anchors.fill: undefined
        anchors.centerIn: parent
        radius: width / 2
    }

    Rectangle {
        id: halo
        objectName: "vpnHalo"
        anchors.centerIn: parent
        width: 110
        height: 110
        radius: 55
        visible: root.connected
        color: Qt.rgba(0, 1, 0x87 / 255, 0.2)

        SequentialAnimation on scale {
            id: pulse
            running: root.connected && root.animating
            // A decoration: it holds still while nobody uses the program.
            paused: running && AmbientActivity.resting
            loops: Animation.Infinite

            NumberAnimation { from: 1; to: 1.25; duration: 1200 }
            NumberAnimation { from: 1.25; to: 1; duration: 1200 }
        }
    }

    Item {
        id: core
        objectName: "vpnOrbCore"
        anchors.centerIn: parent
        width: 90
        height: 90

        RectangularGlow {
            anchors.fill: parent
            glowRadius: 20
            cornerRadius: 45 + glowRadius
            spread: 0
            color: root.connected ? Qt.rgba(0, 1, 0x87 / 255, 0.4) : Qt.rgba(0x9E / 255, 0x9E / 255, 0x9E / 255, 0.4)
        }

        Rectangle {
            id: disc
            anchors.fill: parent
            radius: 45
            visible: false
        }

        LinearGradient {
            objectName: "vpnOrbFill"
            anchors.fill: parent
            source: disc
            start: root.connected ? Qt.point(0, 0) : Qt.point(0, 45)
            end: root.connected ? Qt.point(90, 90) : Qt.point(90, 45)
            gradient: Gradient {
                GradientStop { position: 0; color: root.connected ? "#00FF87" : "#9E9E9E" }
                GradientStop { position: 1; color: root.connected ? "#60EFFF" : "#607D8B" }
            }
        }

        MaterialIcon {
            objectName: "vpnLockIcon"
            anchors.centerIn: parent
            name: root.connected ? "lock" : "lock_open"
            iconStyle: "round"
            size: 40
            color: "black"
        }
    }

    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.clicked()
    }
}
