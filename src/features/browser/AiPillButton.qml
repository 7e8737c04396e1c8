import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Nuvrela.Theme
import Nuvrela.Widgets

// The toolbar's "Nuvrel AI" pill; its gradient tells whether the drawer is open.
AbstractButton {
    id: root

    required property bool isAiOpen

    // The closed look has two colours; a middle stop halfway between them
    // draws the same gradient and lets each stop animate on its own.
    readonly property color middleStop: isAiOpen ? AppTheme.purple : Qt.rgba((AppTheme.cyan.r + AppTheme.blue.r) / 2,
                                                                               (AppTheme.cyan.g + AppTheme.blue.g) / 2,
                                                                               (AppTheme.cyan.b + AppTheme.blue.b) / 2, 1)
    readonly property color endStop: isAiOpen ? AppTheme.pink : AppTheme.blue

    implicitHeight: 32
    implicitWidth: content.implicitWidth + 28
    padding: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus

    Accessible.role: Accessible.Button
    Accessible.name: "Nuvrel AI"
    Accessible.checkable: true
    Accessible.checked: root.isAiOpen

    FocusRing {
        radius: height / 2 + gap + border.width
    }

    background: Item {
        RectangularGlow {
            anchors.fill: pill
            glowRadius: 6
            spread: 0
            cornerRadius: pill.radius + glowRadius
            color: Qt.rgba(AppTheme.cyan.r, AppTheme.cyan.g, AppTheme.cyan.b, 0.3)
        }

        Rectangle {
            id: pill
            anchors.fill: parent
            radius: 16
            visible: false
        }

        LinearGradient {
            objectName: "aiPillGradient"
            anchors.fill: parent
            source: pill
            start: Qt.point(0, 0)
            end: Qt.point(width, height)
            gradient: Gradient {
                GradientStop {
                    position: 0
                    color: AppTheme.cyan
                }
                GradientStop {
                    position: 0.5
                    color: root.middleStop

                    Behavior on color {
                        ColorAnimation { duration: 200 }
                    }
                }
                GradientStop {
                    position: 1
                    color: root.endStop

                    Behavior on color {
                        ColorAnimation { duration: 200 }
                    }
                }
            }
        }
    }

    contentItem: Item {
        Row {
            id: content
            anchors.centerIn: parent
            spacing: 6

            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "auto_awesome"
                size: 14
                color: "black"
            }

            GlowText {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Nuvrel AI")
                fontSize: 12
                fontWeight: Font.Bold
                color: "black"
                glowColor: "white"
                glowRadius: 4
            }
        }
    }
}
