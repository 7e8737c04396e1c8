import QtQuick
import QtQuick.Controls
import Nuvrela.Theme
import Nuvrela.Settings

// Looks: glow and particle switches and the particle density.
SettingsSection {
    id: root

    required property SettingsModalState settings

    heading: "Aesthetics & Glow Effects"
    glowColor: AppTheme.cyan

    SwitchSetting {
        objectName: "neonGlow"
        width: parent.width
        label: "Neon Text Glow Effects"
        detail: "Render glowing shadows on headers & titles"
        checked: root.settings.neonGlow
        onToggled: on => root.settings.neonGlow = on
    }
    SwitchSetting {
        objectName: "particleCanvas"
        width: parent.width
        label: "Ambient Particle Canvas"
        checked: root.settings.particleCanvas
        onToggled: on => root.settings.particleCanvas = on
    }
    Item { width: 1; height: 10 }
    Text {
        text: "Particle Constellation Density"
        color: AppTheme.text
        font.pixelSize: 13
    }
    Slider {
        id: density
        objectName: "particleDensity"
        width: parent.width
        from: 10
        to: 80
        stepSize: 0
        value: root.settings.particleDensity
        Accessible.name: "Particle Constellation Density"
        onMoved: root.settings.particleDensity = value

        background: Rectangle {
            x: density.leftPadding
            y: density.topPadding + density.availableHeight / 2 - height / 2
            width: density.availableWidth
            height: 4
            radius: 2
            color: Qt.rgba(1, 1, 1, 0.12)

            Rectangle {
                width: density.visualPosition * parent.width
                height: parent.height
                radius: 2
                color: AppTheme.cyan
            }
        }
        handle: Rectangle {
            x: density.leftPadding + density.visualPosition * (density.availableWidth - width)
            y: density.topPadding + density.availableHeight / 2 - height / 2
            width: 16
            height: 16
            radius: 8
            color: AppTheme.cyan
        }
    }
}
