import QtQuick
import QtQuick.Controls
import Nuvrela.Theme

// A tool tip in the theme's look (dark glass, thin light border, small
// light text) instead of the style's stock one. Its text is drawn plainly.
ToolTip {
    id: root

    readonly property var theme: AppTheme.darkTheme

    delay: 500
    leftPadding: 10
    rightPadding: 10
    topPadding: 6
    bottomPadding: 6

    contentItem: Text {
        objectName: "toolTipText"
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        color: root.theme.tooltipText
        font.family: AppTheme.fontFamily
        font.pixelSize: root.theme.tooltipFontSize
    }

    background: Rectangle {
        objectName: "toolTipBackground"
        color: root.theme.tooltipBackground
        border.width: 1
        border.color: root.theme.tooltipBorder
        radius: root.theme.tooltipRadius
    }
}
