import QtQuick
import Brizzolan

// The ring around a custom control that has the keyboard focus.
Rectangle {
    anchors.fill: parent
    visible: parent.activeFocus
    radius: width / 2
    color: "transparent"
    border.width: 2
    border.color: Style.focusFrame
}
