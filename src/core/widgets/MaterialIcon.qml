import QtQuick
import Nuvrela.Theme

// One Material Design icon, named by its ligature ("arrow_back_ios_new"),
// in one of the set's styles: "filled" (the regular one), "outlined",
// "round" or "sharp".
Text {
    property string name
    property real size: 18
    property string iconStyle: "filled"

    text: name
    textFormat: Text.PlainText
    font.family: {
        switch (iconStyle) {
        case "outlined": return AppTheme.outlinedIconFontFamily;
        case "round": return AppTheme.roundIconFontFamily;
        case "sharp": return AppTheme.sharpIconFontFamily;
        default: return AppTheme.iconFontFamily;
        }
    }
    font.pixelSize: size
    color: AppTheme.mutedText
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
}
