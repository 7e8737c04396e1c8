import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Nuvrela.Theme

// What the blocked-pop-up glyph offers: the refused window's address, to
// open it in a tab, or to let the site open pop-ups until the browser quits.
Popup {
    id: root

    // Untrusted: the page chose both.
    required property string popupUrl
    required property string site

    signal openPopup()
    signal allowSite()

    objectName: "popupBlockedOffer"
    width: 340
    padding: 14
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent

    background: Rectangle {
        radius: 14
        color: AppTheme.raisedSurface
        border.width: 1
        border.color: AppTheme.glassBorder
    }

    contentItem: ColumnLayout {
        spacing: 8

        Text {
            Layout.fillWidth: true
            text: qsTr("Pop-up blocked")
            textFormat: Text.PlainText
            color: AppTheme.text
            font.pixelSize: 14
            font.weight: Font.Bold
        }

        Text {
            objectName: "popupBlockedAddress"
            Layout.fillWidth: true
            visible: root.popupUrl.length > 0
            // Bounded: a page may ask for an address of any length.
            text: root.popupUrl.length > 300 ? root.popupUrl.slice(0, 300) + "…" : root.popupUrl
            textFormat: Text.PlainText
            elide: Text.ElideMiddle
            color: AppTheme.mutedText
            font.pixelSize: 12
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 8

            PageDialogButton {
                objectName: "openBlockedPopupButton"
                Layout.fillWidth: true
                primary: true
                visible: root.popupUrl.length > 0
                text: qsTr("Open pop-up")
                onClicked: {
                    root.close();
                    root.openPopup();
                }
            }

            PageDialogButton {
                objectName: "allowPopupsButton"
                Layout.fillWidth: true
                visible: root.site.length > 0
                text: qsTr("Allow on %1 until quit").arg(root.site.length > 40 ? root.site.slice(0, 40) + "…"
                                                                                : root.site)
                onClicked: {
                    root.close();
                    root.allowSite();
                }
            }
        }
    }
}
