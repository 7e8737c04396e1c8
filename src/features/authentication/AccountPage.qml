import QtQuick
import QtQuick.Controls
import Nuvrela.Platform
import Nuvrela.Widgets

// The frame both account screens share: the particle backdrop filling the
// page and, centred on it (scrollable when the window is too low), a glass
// panel 440 wide holding the form.
Rectangle {
    id: root

    default property alias form: formColumn.data
    // Drawn over the form's top, outside the panel's kept texture: for
    // something that moves all the time (the animated logo), with room left
    // for it in the form.
    property alias formOverlay: panel.overlay
    readonly property alias backdrop: background
    // Everything of the page below its overlay, for a window that blurs it.
    readonly property alias content: content
    // A window laid over the whole page (the Google sign-in), made while
    // `overlayActive` is true.
    property alias overlay: overlayLoader.sourceComponent
    property alias overlayActive: overlayLoader.active
    readonly property alias overlayItem: overlayLoader.item

    // Only where the backdrop does not already cover the page.
    color: background.opaque ? "transparent" : "#090D16"

    Item {
        id: content
        anchors.fill: parent

        ParticleBackground {
            id: background
            anchors.fill: parent
            particleCount: 45
            // Beneath the Google window the page is shown blurred and
            // darkened: still dots look the same there and cost nothing.
            paused: overlayLoader.active
        }

        // Ends above a message bar, so the bar never lies over the card.
        Flickable {
            id: scroller
            anchors.fill: parent
            anchors.bottomMargin: MessageBar.coveredHeight
            contentWidth: width
            contentHeight: Math.max(height, panel.height + 48)
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            GlassContainer {
                id: panel
                objectName: "accountPanel"
                x: (scroller.width - width) / 2
                y: Math.max(24, (scroller.height - height) / 2)
                width: 440
                height: implicitHeight
                // Over the backdrop's still layers, the glass never needs
                // re-blurring: glass and form are kept as one texture,
                // redrawn only when the form changes. Not before the
                // entrance has played: the form changes in every frame until
                // then, and drawing it to a texture in the very first frame
                // would hold that frame back (a CPU renderer prepares its
                // drawing code for the texture's pass anew).
                backdrop: background.stillLayer
                cached: true
                cacheContent: !formSettled.running
                fillOpacity: 0.1
                borderRadius: 24
                padding: 40
                borderColor: Qt.rgba(0, 0.949, 0.996, 0.4)

                Column {
                    id: formColumn
                    width: 440 - 80
                    spacing: 0
                }
            }
        }
    }

    // The staggered entrance of the forms ends about 1.1 s after the page
    // appears.
    Timer {
        id: formSettled
        interval: 1500
        running: true
    }

    Loader {
        id: overlayLoader
        anchors.fill: parent
        active: false
    }
}
