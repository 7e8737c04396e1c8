import QtQuick
import Nuvrela.Theme

// One Material Design icon, named by its ligature ("arrow_back_ios_new").
Text {
    property string name
    property real size: 18

    text: name
    textFormat: Text.PlainText
    font.family: AppTheme.iconFontFamily
    font.pixelSize: size
    color: AppTheme.mutedText
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
}
