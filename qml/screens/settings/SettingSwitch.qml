import QtQuick
import QtQuick.Controls

// A preference of the settings screen: the label after a switch drawn the
// same on every renderer (the style's knob needs shader effects).
Switch {
    id: control

    width: parent ? parent.width : implicitWidth
    font.family: "Roboto"
    font.pixelSize: 16

    indicator: Rectangle {
        x: control.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        implicitWidth: 44
        implicitHeight: 24
        radius: 12
        color: control.checked ? "#4DC9D9" : "#BDBDBD"

        Rectangle {
            x: control.checked ? parent.width - width - 2 : 2
            anchors.verticalCenter: parent.verticalCenter
            width: 20
            height: 20
            radius: 10
            color: control.checked ? "#00A5BD" : "#FFFFFF"
            border.color: "#9E9E9E"
            border.width: control.checked ? 0 : 1
        }
    }

    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        verticalAlignment: Text.AlignVCenter
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: "#3C3C3C"
        wrapMode: Text.WordWrap
    }
}
