import QtQuick
import Nuvrela.Theme
import Nuvrela.Settings

// The search engine choice; it changes no search anywhere.
SettingsSection {
    id: root

    required property SettingsModalState settings

    heading: "Search Engine & Neural AI Settings"
    glowColor: AppTheme.cyan

    DropdownSetting {
        objectName: "searchEngine"
        width: parent.width
        label: "Default Search Engine"
        value: root.settings.searchEngine
        options: root.settings.searchEngines
        onChosen: option => root.settings.searchEngine = option
    }
}
