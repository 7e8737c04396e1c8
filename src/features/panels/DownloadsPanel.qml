pragma ComponentBehavior: Bound
import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets
import Nuvrela.Panels

// The recorded downloads, latest start first, with the amount received and
// the state of each; rows of running downloads follow their progress and
// offer what can be done with each download. The foot says where files go.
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
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: foot.top
        clip: true
        model: downloadsModel
        boundsBehavior: Flickable.StopAtBounds

        delegate: DownloadRow {
            width: ListView.view.width
            onPause: downloadsModel.pause(uuid)
            onResume: downloadsModel.resume(uuid)
            onCancel: downloadsModel.cancel(uuid)
            onRetry: downloadsModel.retry(uuid)
            onRemove: downloadsModel.remove(uuid)
            onOpen: downloadsModel.open(uuid)
            onShowInFolder: downloadsModel.showInFolder(uuid)
        }
    }

    PanelEmptyState {
        objectName: "downloadsEmpty"
        anchors.centerIn: parent
        visible: downloadsModel.count === 0
        iconName: "download_done"
        text: "No recent downloads"
    }

    Text {
        id: foot
        objectName: "downloadsFolder"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        leftPadding: 20
        rightPadding: 20
        topPadding: 10
        bottomPadding: 14
        text: qsTr("Files are saved in %1").arg(downloadsModel.downloadDirectory)
        textFormat: Text.PlainText
        color: AppTheme.dimText
        font.pixelSize: 11
        elide: Text.ElideMiddle
        maximumLineCount: 1
    }
}
