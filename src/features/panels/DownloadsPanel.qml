pragma ComponentBehavior: Bound
import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets
import Nuvrela.Panels

// The recorded downloads, latest start first, with the amount received and
// the state of each; rows of running downloads follow their progress.
LibraryPanelFrame {
    id: root

    readonly property alias model: downloadsModel

    objectName: "downloadsPanel"
    iconName: "download"
    title: "Downloads"

    DownloadsPanelModel {
        id: downloadsModel
    }

    ListView {
        id: list
        objectName: "downloadsList"
        anchors.fill: parent
        clip: true
        model: downloadsModel
        boundsBehavior: Flickable.StopAtBounds

        delegate: LibraryRow {
            required property string fileName
            required property string subtitle

            width: ListView.view.width
            iconName: "insert_drive_file"
            firstLine: fileName
            secondLine: subtitle
            tappable: false

            trailing: MaterialIcon {
                name: "folder_open"
                size: 20
            }
        }
    }

    PanelEmptyState {
        objectName: "downloadsEmpty"
        anchors.centerIn: parent
        visible: downloadsModel.count === 0
        iconName: "download_done"
        text: "No recent downloads"
    }
}
