import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets
import Nuvrela.Settings

// Rewards and Web3: the balance card, the provider and the rewards switch.
SettingsSection {
    id: root

    required property SettingsModalState settings

    heading: "Brave Rewards & Web3 Crypto"
    glowColor: AppTheme.amber

    Rectangle {
        objectName: "rewardsCard"
        width: parent.width
        height: cardRow.implicitHeight + 32
        radius: 16
        color: Qt.rgba(1, 0xB3 / 255, 0, 0.08)
        border.width: 1
        border.color: Qt.rgba(1, 0xB3 / 255, 0, 0.3)

        Row {
            id: cardRow
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 14

            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "token"
                size: 32
                color: AppTheme.amber
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4

                Text {
                    text: "NUVREL BAT REWARDS"
                    color: AppTheme.amber
                    font.pixelSize: 10
                    font.weight: Font.Bold
                }
                Text {
                    objectName: "rewardsBalanceLine"
                    text: root.settings.rewardsBalanceLine
                    textFormat: Text.PlainText
                    color: AppTheme.text
                    font.pixelSize: 20
                    font.weight: Font.Bold
                }
            }
        }
    }
    Item { width: 1; height: 16 }
    DropdownSetting {
        objectName: "web3Provider"
        width: parent.width
        label: "Default Web3 Provider & IPFS Node"
        value: root.settings.web3Provider
        options: root.settings.web3Providers
        onChosen: option => root.settings.web3Provider = option
    }
    SwitchSetting {
        objectName: "rewards"
        width: parent.width
        label: "Enable Brave Rewards & Auto-Contribute"
        checked: root.settings.rewards
        accent: AppTheme.amber
        onToggled: on => root.settings.rewards = on
    }
}
