import QtQuick
import Nuvrela.Theme
import Nuvrela.Widgets

// A frosted-glass panel: blurs what lies behind it (the `backdrop` item),
// lays a faint white fill, a thin border and a soft shadow over it, and
// lifts and glows while the pointer is over it.
Item {
    id: root

    // Content shown inside the panel, inset by the padding.
    default property alias child: content.data
    // Gaussian sigma of the backdrop blur.
    property real blur: 16
    // Opacity of the white fill (the item's own `opacity` stays for fading).
    property real fillOpacity: 0.1
    property real borderRadius: 16
    property real padding: 0
    property real leftPadding: padding
    property real topPadding: padding
    property real rightPadding: padding
    property real bottomPadding: padding
    property real margin: 0
    property real leftMargin: margin
    property real topMargin: margin
    property real rightMargin: margin
    property real bottomMargin: margin
    // Fixed border colour; when unset the border follows the hover state.
    property var borderColor: undefined
    // Whether the panel reacts to clicks (hand cursor, `tapped`).
    property bool tappable: false
    // How assistive technology sees a tappable panel (set `Accessible.name`
    // where it is used); a plain panel is only a group.
    property int accessibleRole: Accessible.Button
    // The item that lies behind the panel; its pixels are blurred. When
    // null the panel draws only its fill.
    property Item backdrop: null
    // Keeps the finished glass (blur, shadow, rounded clip, fill and border)
    // in one texture, redrawn only when one of them changes, so a frame that
    // changes nothing of it draws one textured rectangle instead of running
    // the clip's shader and blending the fill again. Costs a texture of the
    // panel's size and an extra pass whenever the glass changes: leave it off
    // for a panel over a backdrop that keeps moving. On by default when there
    // is no backdrop, as nothing behind can then change the glass.
    property bool cached: backdrop === null
    // With `cached`, also keeps the content in that texture: a frame then
    // draws the whole panel as one textured rectangle. For a panel whose
    // content is mostly still (a form: a blinking cursor redraws it twice a
    // second). Anything that moves all the time belongs in `overlay`.
    property bool cacheContent: false
    // Drawn over the content, inset like it, never kept in the texture.
    property alias overlay: overlayContent.data

    readonly property bool hovered: hoverHandler.hovered
    readonly property bool hasBorderColor: borderColor !== undefined && borderColor !== null
    readonly property color currentFill: Qt.rgba(1, 1, 1, fillOpacity + (hovered ? 0.04 : 0))
    readonly property real currentBorderWidth: hovered ? 1.2 : 0.8
    readonly property color currentBorderColor: hasBorderColor ? borderColor
                                                               : (hovered ? Qt.rgba(0, 0.949, 0.996, 0.5) : "#2BFFFFFF")
    readonly property color currentShadowColor: hovered ? Qt.rgba(0, 0.949, 0.996, 0.15) : Qt.rgba(0, 0, 0, 0.2)
    readonly property real currentShadowRadius: hovered ? 16 : 10
    readonly property real currentShadowSpread: hovered ? 1 : 0
    readonly property alias panelScale: lift.scale
    readonly property alias cursorShape: hoverHandler.cursorShape
    // The colours and widths currently drawn (mid-animation values included).
    readonly property alias shownFill: fill.color
    readonly property alias shownBorderWidth: fill.border.width
    readonly property alias shownBorderColor: fill.border.color
    readonly property color shownShadowColor: underlay.item ? underlay.item.shownShadowColor : currentShadowColor

    signal tapped()

    activeFocusOnTab: tappable

    Accessible.role: tappable ? accessibleRole : Accessible.Grouping
    Accessible.focusable: tappable
    Accessible.onPressAction: if (tappable) tapped()
    Keys.onSpacePressed: event => { event.accepted = tappable; if (tappable) tapped(); }
    Keys.onReturnPressed: event => { event.accepted = tappable; if (tappable) tapped(); }
    Keys.onEnterPressed: event => { event.accepted = tappable; if (tappable) tapped(); }

    implicitWidth: leftMargin + leftPadding + content.childrenRect.width + rightPadding + rightMargin
    implicitHeight: topMargin + topPadding + content.childrenRect.height + bottomPadding + bottomMargin

    HoverHandler {
        id: hoverHandler
        cursorShape: root.tappable ? Qt.PointingHandCursor : Qt.ArrowCursor
    }

    TapHandler {
        enabled: root.tappable
        onTapped: root.tapped()
    }

    Item {
        id: lift
        anchors.fill: parent
        scale: root.hovered ? 1.015 : 1.0

        Behavior on scale {
            NumberAnimation {
                duration: 180
                easing.type: Easing.Bezier
                easing.bezierCurve: [0.215, 0.61, 0.355, 1.0, 1.0, 1.0]
            }
        }

        Item {
            id: panel
            anchors.fill: parent
            anchors.leftMargin: root.leftMargin
            anchors.topMargin: root.topMargin
            anchors.rightMargin: root.rightMargin
            anchors.bottomMargin: root.bottomMargin

            Item {
                id: surface
                anchors.fill: parent
                layer.enabled: root.cached && root.cacheContent
                // Drawn one texel per pixel unless the panel is lifted, so
                // sampling it needs no filtering.
                layer.smooth: lift.scale !== 1

                Item {
                    id: glass
                    anchors.fill: parent
                    layer.enabled: root.cached && !root.cacheContent && FirstPaint.done
                    layer.smooth: true

                    // Backdrop blur and shadow, clipped to the rounded rectangle.
                    // They join once the window's first screen is on show (see
                    // FirstPaint), from a file of their own.
                    Loader {
                        id: underlay

                        function make() {
                            if (FirstPaint.done && status === Loader.Null)
                                setSource(Qt.resolvedUrl("GlassUnderlay.qml"), {
                                    backdrop: root.backdrop,
                                    target: panel,
                                    blur: root.blur,
                                    borderRadius: root.borderRadius,
                                    shadowColor: root.currentShadowColor,
                                    shadowRadius: root.currentShadowRadius,
                                    shadowSpread: root.currentShadowSpread
                                });
                        }

                        anchors.fill: parent
                        onLoaded: {
                            item.backdrop = Qt.binding(() => root.backdrop);
                            item.blur = Qt.binding(() => root.blur);
                            item.borderRadius = Qt.binding(() => root.borderRadius);
                            item.shadowColor = Qt.binding(() => root.currentShadowColor);
                            item.shadowRadius = Qt.binding(() => root.currentShadowRadius);
                            item.shadowSpread = Qt.binding(() => root.currentShadowSpread);
                        }
                        Component.onCompleted: make()
                    }

                    // The glass's own body over the blur and the shadow:
                    // what lies behind (a white page, a teal wallpaper, the
                    // cyan of the hovered shadow) shows only faintly, so the
                    // panel keeps one tint and its texts their contrast.
                    Rectangle {
                        objectName: "glassBody"
                        anchors.fill: parent
                        radius: root.borderRadius
                        color: AppTheme.glassTint
                    }

                    Rectangle {
                        id: fill
                        anchors.fill: parent
                        radius: root.borderRadius
                        color: root.currentFill
                        border.width: root.currentBorderWidth
                        border.color: root.currentBorderColor

                        Behavior on color { ColorAnimation { duration: 200 } }
                        Behavior on border.width { NumberAnimation { duration: 200 } }
                        Behavior on border.color { ColorAnimation { duration: 200 } }
                    }
                }

                Item {
                    id: content
                    anchors.fill: parent
                    anchors.leftMargin: root.leftPadding
                    anchors.topMargin: root.topPadding
                    anchors.rightMargin: root.rightPadding
                    anchors.bottomMargin: root.bottomPadding
                }
            }

            Item {
                id: overlayContent
                anchors.fill: parent
                anchors.leftMargin: root.leftPadding
                anchors.topMargin: root.topPadding
                anchors.rightMargin: root.rightPadding
                anchors.bottomMargin: root.bottomPadding
            }
        }
    }

    FocusRing {
        anchors.fill: lift
        anchors.leftMargin: root.leftMargin - gap - border.width
        anchors.topMargin: root.topMargin - gap - border.width
        anchors.rightMargin: root.rightMargin - gap - border.width
        anchors.bottomMargin: root.bottomMargin - gap - border.width
        radius: root.borderRadius + gap + border.width
    }

    Connections {
        target: FirstPaint
        function onDoneChanged() {
            underlay.make();
        }
    }
}
