import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Nuvrela.Home
import Nuvrela.Platform
import Nuvrela.Theme
import Nuvrela.Widgets

// The dashboard's large search field: an engine menu, the text field, a
// microphone button and the round arrow. Enter or the arrow hands the
// trimmed text and the engine's name to `submitted`; the text stays.
GlassContainer {
    id: root

    readonly property alias searchState: searchState
    readonly property alias field: field
    readonly property alias engineMenu: engineMenu

    // The trimmed, non-empty text and the name of the chosen engine.
    signal submitted(string text, string engine)

    objectName: "homeSearchBar"
    width: 680
    fillOpacity: 0.12
    borderRadius: 28
    leftPadding: 16
    rightPadding: 16
    topPadding: 4
    bottomPadding: 4
    borderColor: field.activeFocus ? AppTheme.cyan : AppTheme.glassBorder

    HomeSearchBarState {
        id: searchState
        onSubmitted: (text, engine) => root.submitted(text, engine)
    }

    RowLayout {
        width: parent.width
        spacing: 0

        AbstractButton {
            id: engineButton
            objectName: "engineButton"
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            implicitHeight: implicitContentHeight + topPadding + bottomPadding
            leftPadding: 10
            rightPadding: 10
            topPadding: 6
            bottomPadding: 6
            hoverEnabled: true
            focusPolicy: Qt.TabFocus
            onClicked: engineMenu.opened ? engineMenu.close() : engineMenu.open()

            Accessible.role: Accessible.ButtonMenu
            Accessible.name: "Search engine: " + searchState.selectedEngine

            FocusRing {
                radius: 20 + gap + border.width
            }

            ToolTip {
                id: hint
                text: "Switch Search Engine"
                visible: engineButton.hovered && !engineMenu.opened
                delay: 500
                contentItem: Text {
                    text: hint.text
                    textFormat: Text.PlainText
                    font: hint.font
                    color: AppTheme.text
                }
            }

            background: Rectangle {
                radius: 20
                color: Qt.rgba(1, 1, 1, 0.06)
            }
            contentItem: Row {
                spacing: 6

                MaterialIcon {
                    objectName: "engineIcon"
                    anchors.verticalCenter: parent.verticalCenter
                    name: searchState.engineIcon
                    // DuckDuckGo's shield is the outlined one.
                    iconStyle: name === "shield" ? "outlined" : "filled"
                    size: 18
                    color: searchState.aiSelected ? AppTheme.cyan : AppTheme.text
                }
                Text {
                    objectName: "engineName"
                    anchors.verticalCenter: parent.verticalCenter
                    text: searchState.selectedEngine
                    textFormat: Text.PlainText
                    color: AppTheme.text
                    font.pixelSize: 13
                    font.weight: Font.Medium
                }
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "arrow_drop_down"
                    size: 18
                    color: AppTheme.mutedText
                }
            }

            HomeMenu {
                id: engineMenu
                objectName: "engineMenu"
                y: engineButton.height + 6
                width: 220
                cornerRadius: 14
                selectedIndex: searchState.engines.indexOf(searchState.selectedEngine)
                entries: searchState.engines.map(name => ({
                    icon: searchState.iconFor(name),
                    iconStyle: searchState.iconFor(name) === "shield" ? "outlined" : "filled",
                    color: searchState.isAiEngine(name) ? AppTheme.cyan : AppTheme.mutedText,
                    label: name
                }))
                onChosen: index => searchState.selectedEngine = searchState.engines[index]
            }
        }

        Item { implicitWidth: 12 }

        TextField {
            id: field
            objectName: "homeSearchField"
            cursorDelegate: RestingCursor {}
            Layout.fillWidth: true
            implicitHeight: 48
            leftPadding: 0
            rightPadding: 8
            color: AppTheme.text
            font.pixelSize: 15
            selectByMouse: true
            background: Item {}
            onAccepted: searchState.submit(text)
            Accessible.name: "Search"

            // The field's own placeholder would take the text's size.
            Text {
                objectName: "homeSearchPlaceholder"
                anchors.verticalCenter: parent.verticalCenter
                visible: field.text.length === 0 && field.preeditText.length === 0
                text: searchState.placeholder
                textFormat: Text.PlainText
                color: AppTheme.mutedText
                font.pixelSize: 14
            }
        }

        AbstractButton {
            objectName: "micButton"
            implicitWidth: 36
            implicitHeight: 36
            focusPolicy: Qt.TabFocus
            onClicked: MessageBar.show("Listening for voice input...", 1000)
            Accessible.role: Accessible.Button
            Accessible.name: "Voice search"

            FocusRing {
                radius: width / 2
            }
            contentItem: MaterialIcon {
                name: "mic"
                iconStyle: "outlined"
                size: 20
                color: AppTheme.mutedText
            }
        }

        AbstractButton {
            objectName: "homeSearchSubmit"
            implicitWidth: implicitContentWidth + leftPadding + rightPadding
            implicitHeight: implicitContentHeight + topPadding + bottomPadding
            padding: 8
            focusPolicy: Qt.TabFocus
            onClicked: searchState.submit(field.text)
            Accessible.role: Accessible.Button
            Accessible.name: "Submit search"

            FocusRing {
                radius: width / 2
            }
            background: Rectangle {
                radius: width / 2
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: AppTheme.cyan }
                    GradientStop { position: 1; color: AppTheme.blue }
                }
                // Top-left to bottom-right.
                rotation: 45
            }
            contentItem: MaterialIcon {
                name: "arrow_forward"
                size: 16
                color: "black"
            }
        }
    }
}
