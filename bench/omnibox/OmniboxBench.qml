import QtQuick
import Nuvrela.Browser

// The address bar alone, at the width it has in a maximised window.
Rectangle {
    width: 1000
    height: 420
    // Changed by the harness with each answer, so every answer leads to a
    // frame that really draws something.
    property int answers: 0

    color: "#090D16"

    Rectangle {
        width: 1
        height: 1
        color: parent.answers % 2 ? "#0A0E17" : "#090D16"
    }

    AddressBarOmnibox {
        objectName: "benchBar"
        x: 20
        y: 20
        width: 960
        height: 36
        currentUrl: "about:blank"
        isBookmarked: false
    }
}
