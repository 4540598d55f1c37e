import QtQuick
import Brizzolan

// The ring around a custom control that has the keyboard focus. A list can
// share one among its rows by moving it to the row that has the focus.
Rectangle {
    anchors.fill: parent
    visible: parent !== null && parent.activeFocus
    radius: width / 2
    color: "transparent"
    border.width: 2
    border.color: Style.focusFrame
}
