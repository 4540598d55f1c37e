pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls
import Brizzolan

// The pop-up pattern: a fixed-size light panel, modal and centred over a
// dimmed overlay. `open` drives it, so the state lives in C++. It takes the
// keyboard as it opens; a panel with a way out sets `escapable` and does
// in `escaped` what that way out does, which Escape then runs.
Popup {
    id: panel

    property bool escapable: false
    signal escaped()

    property bool open: false
    property real overlayOpacity: 0.5
    property color overlayColor: Style.modalOverlay
    property color panelColor: Style.panelBackground

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    visible: open
    focus: true
    padding: 20
    // A panel comes and goes at once, in every style.
    enter: null
    exit: null

    background: RoundedBackground {
        color: panel.panelColor
    }

    Shortcut {
        sequence: "Esc"
        enabled: panel.visible && panel.escapable
        onActivated: panel.escaped()
    }

    Overlay.modal: Rectangle {
        color: Qt.rgba(panel.overlayColor.r, panel.overlayColor.g, panel.overlayColor.b,
                       panel.overlayOpacity)
    }
}
