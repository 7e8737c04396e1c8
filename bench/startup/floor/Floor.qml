import QtQuick

// A row of coloured rectangles and a text: enough distinct colours for the
// benchmark's "painted" test, and nothing more.
Window {
    width: 1366
    height: 768
    visible: true
    color: "#090D16"

    Row {
        x: 40
        y: 40
        spacing: 8

        Repeater {
            model: ["#00F2FE", "#7F00FF", "#FF007F", "#4FACFE", "#00FF87", "#FFB300", "#F8FAFC", "#94A3B8",
                    "#64748B", "#0F172A", "#CF6679", "#1D3557", "#E9C46A", "#2A9D8F"]
            Rectangle {
                required property string modelData
                width: 80
                height: 80
                color: modelData
            }
        }
    }

    Text {
        x: 40
        y: 160
        text: "The floor: a bare Qt Quick window"
        color: "#F8FAFC"
        font.pixelSize: 24
    }
}
