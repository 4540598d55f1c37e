import QtQuick
import Brizzolan

// Over the whole screen while a room change connects (chRoomBG): half
// white, takes every touch, a spinner in the middle.
Rectangle {
    // Only the white is half transparent; the spinner shows in full.
    color: Style.roomChangeVeil
    objectName: "roomChangeCover"
    Accessible.role: Accessible.Pane
    Accessible.name: "Changing room"

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        preventStealing: true
        onWheel: wheel => wheel.accepted = true
    }

    Spinner {
        anchors.centerIn: parent
        color: Style.roomChangeSpinner
        running: parent.visible
    }
}
