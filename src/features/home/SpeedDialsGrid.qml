import QtQuick
import Nuvrela.Home

// The speed-dial tiles and the add tile, left to right in rows that wrap
// within the grid's width, each row centred. (Not a bound component file:
// Qt 6.4 cannot load a bound inline component through a Loader.)
Item {
    id: root

    readonly property var entries: SpeedDials.sites.concat([{ add: true }])
    readonly property real tileWidth: 132
    readonly property real gap: 16
    readonly property int perRow: Math.max(1, Math.floor((width + gap) / (tileWidth + gap)))
    readonly property int rowCount: Math.ceil(entries.length / perRow)

    // A tile asks for its address.
    signal navigate(string url)

    objectName: "speedDialsGrid"
    implicitWidth: 680
    implicitHeight: rows.implicitHeight

    Column {
        id: rows
        width: parent.width
        spacing: root.gap

        Repeater {
            model: root.rowCount

            delegate: Row {
                id: row

                required property int index

                objectName: "speedDialRow:" + index
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: root.gap

                Repeater {
                    model: root.entries.slice(row.index * root.perRow, (row.index + 1) * root.perRow)

                    delegate: Loader {
                        id: cell

                        required property var modelData

                        sourceComponent: modelData.add ? addTile : siteTile

                        Component {
                            id: siteTile
                            SpeedDialTile {
                                name: cell.modelData.name
                                url: cell.modelData.url
                                icon: cell.modelData.icon
                                accent: cell.modelData.color
                                onOpen: url => root.navigate(url)
                            }
                        }
                        Component {
                            id: addTile
                            AddSiteTile {}
                        }
                    }
                }
            }
        }
    }
}
