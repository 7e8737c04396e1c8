import QtQuick
import Nuvrela.Theme
import Nuvrela.Settings

// Privacy shields: blocking modes, cookie policy and three switches.
SettingsSection {
    id: root

    required property SettingsModalState settings

    heading: "Brave Shields & Privacy Controls"
    glowColor: AppTheme.green

    DropdownSetting {
        objectName: "trackerBlockingMode"
        width: parent.width
        label: "Trackers & Ad Blocking Mode"
        value: root.settings.trackerBlockingMode
        options: root.settings.trackerBlockingModes
        onChosen: option => root.settings.trackerBlockingMode = option
    }
    DropdownSetting {
        objectName: "fingerprintingProtection"
        width: parent.width
        label: "Fingerprinting Protection"
        value: root.settings.fingerprintingProtection
        options: root.settings.fingerprintingProtections
        onChosen: option => root.settings.fingerprintingProtection = option
    }
    DropdownSetting {
        objectName: "cookiePolicy"
        width: parent.width
        label: "Cookie Policy"
        value: root.settings.cookiePolicy
        options: root.settings.cookiePolicies
        onChosen: option => root.settings.cookiePolicy = option
    }
    SwitchSetting {
        objectName: "httpsUpgrade"
        width: parent.width
        label: "Upgrade Connections to HTTPS (HTTPS-Only)"
        checked: root.settings.httpsUpgrade
        accent: AppTheme.green
        onToggled: on => root.settings.httpsUpgrade = on
    }
    SwitchSetting {
        objectName: "scriptBlocking"
        width: parent.width
        label: "Block Scripts & Tracking Pixels"
        checked: root.settings.scriptBlocking
        accent: AppTheme.green
        onToggled: on => root.settings.scriptBlocking = on
    }
    SwitchSetting {
        objectName: "doNotTrack"
        width: parent.width
        label: "Send \"Do Not Track\" Header"
        checked: root.settings.doNotTrack
        accent: AppTheme.green
        onToggled: on => root.settings.doNotTrack = on
    }
}
