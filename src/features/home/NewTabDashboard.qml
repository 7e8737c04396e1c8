import QtQuick
import QtQuick.Window
import Nuvrela.Home
import Nuvrela.Platform
import Nuvrela.Widgets

// The page of a blank tab: clock and greeting, the search bar, the speed
// dials, the insight card and the bottom cards, over the chosen wallpaper
// and a field of drifting dots. Everything that leaves the page goes out
// through its three signals. While the page is hidden or its window
// minimised, the clock and the dots stop and nothing is drawn.
Item {
    id: root

    readonly property alias dashboardState: homeState
    readonly property alias searchBar: searchBar
    readonly property alias clock: clockWidget.clock
    readonly property alias particles: particles
    readonly property alias wallpaper: wallpaper
    readonly property alias wallpaperButton: wallpaperButton
    // Shown on screen: visible, in a window that is not minimised.
    readonly property bool shown: visible && Window.window !== null && Window.visibility !== Window.Minimized
                                  && Window.visibility !== Window.Hidden
    // All entrance animations have finished.
    readonly property bool entered: bottomEntrance.done
    // The page paints every pixel of its area with opaque colour (each
    // wallpaper, and the backdrop's own base, is opaque).
    readonly property bool opaque: true
    // Each part of the content is kept drawn in a texture of its own, redrawn
    // only when something in it changes (the clock's second, a hovered
    // tile): every frame of the moving dots draws the still content over
    // them, and one texture per part costs a renderer that draws on the CPU
    // far less than the panels, icons, glows and texts it holds. Not while
    // the entrance plays (every part changes in every frame then, and the
    // first frame of a new tab should not wait for textures), nor while the
    // page is hidden.
    readonly property bool partsKept: shown && entered

    // Open the text (an address or search words) in the tab.
    signal navigate(string text)
    // Open the assistant with this prompt.
    signal askAi(string prompt)
    // Show the shield and VPN dialog.
    signal openVpn()

    function playEntrance() {
        clockEntrance.play();
        searchEntrance.play();
        dialsEntrance.play();
        insightEntrance.play();
        bottomEntrance.play();
    }

    objectName: "newTabDashboard"
    onShownChanged: if (shown) playEntrance()
    Component.onCompleted: if (shown) playEntrance()

    DashboardState {
        id: homeState
        onNavigateRequested: text => root.navigate(text)
        onAskAiRequested: text => root.askAi(text)
    }

    // The default wallpaper is the particle backdrop's own base gradient,
    // drawn below with the glows as geometry: a renderer that draws on the
    // CPU spends less on it than on the wallpaper's full-window texture, in
    // every frame the dots move.
    WallpaperBackground {
        id: wallpaper
        objectName: "dashboardWallpaper"
        anchors.fill: parent
        visible: homeState.wallpaper !== DashboardState.ParticleCanvas
        wallpaper: homeState.wallpaper
    }

    // The particle backdrop over the chosen wallpaper: the cyan and purple
    // corner glows, then the field.
    BackdropGradient {
        objectName: "dashboardGlows"
        anchors.fill: parent
        baseShown: !wallpaper.visible
    }

    ParticleLayer {
        id: particles
        objectName: "dashboardParticles"
        anchors.fill: parent
        particleCount: 40
    }

    Flickable {
        id: scroller
        objectName: "dashboardScroller"
        anchors.fill: parent
        // Ends above a message bar, so the bar never lies over a card.
        anchors.bottomMargin: MessageBar.coveredHeight
        contentWidth: width
        contentHeight: content.height + 60
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: content
            x: 24
            y: 30
            width: scroller.width - 48

            DashboardEntrance {
                kept: root.partsKept
                id: clockEntrance
                anchors.horizontalCenter: parent.horizontalCenter
                duration: 500
                fromShift: -0.2

                DigitalClockWidget {
                    id: clockWidget
                    active: root.shown
                }
            }
            Item { width: 1; height: 24 }
            DashboardEntrance {
                kept: root.partsKept
                id: searchEntrance
                anchors.horizontalCenter: parent.horizontalCenter
                delay: 200
                fromScale: 0.95

                HomeSearchBar {
                    id: searchBar
                    width: Math.min(680, content.width)
                    onSubmitted: (text, engine) => homeState.submitSearch(text, engine)
                }
            }
            Item { width: 1; height: 24 }
            DashboardEntrance {
                kept: root.partsKept
                id: dialsEntrance
                anchors.horizontalCenter: parent.horizontalCenter
                delay: 350
                fromShift: 0.1

                SpeedDialsGrid {
                    width: Math.min(680, content.width)
                    onNavigate: url => root.navigate(url)
                }
            }
            Item { width: 1; height: 24 }
            DashboardEntrance {
                kept: root.partsKept
                id: insightEntrance
                anchors.horizontalCenter: parent.horizontalCenter
                delay: 450

                AiInsightWidget {
                    onAskAi: prompt => root.askAi(prompt)
                }
            }
            Item { width: 1; height: 36 }
            DashboardEntrance {
                kept: root.partsKept
                id: bottomEntrance
                anchors.horizontalCenter: parent.horizontalCenter
                delay: 550
                fromShift: 0.15

                DashboardBottomRow {
                    width: Math.min(960, content.width)
                    dashboardState: homeState
                    onOpenVpn: root.openVpn()
                }
            }
        }
    }

    WallpaperMenuButton {
        id: wallpaperButton
        anchors.top: parent.top
        anchors.topMargin: 16
        anchors.right: parent.right
        anchors.rightMargin: 20
        wallpapers: homeState.wallpapers
        onChosen: value => homeState.wallpaper = value
    }
}
