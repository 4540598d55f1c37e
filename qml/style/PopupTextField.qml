import QtQuick
import QtQuick.Controls

// A text field of a pop-up: dark Roboto on a rounded box.
TextField {
    id: field

    property color fieldColor: "#F0F0F5"

    font.family: "Roboto"
    font.pixelSize: 16
    color: "#3C3C3C"
    placeholderTextColor: "#9A9AA0"
    leftPadding: 14
    rightPadding: 14
    topPadding: 10
    bottomPadding: 10
    topInset: 0
    bottomInset: 0
    verticalAlignment: TextInput.AlignVCenter
    selectByMouse: true
    Accessible.name: placeholderText

    background: RoundedBackground {
        implicitWidth: 240
        implicitHeight: 44
        color: field.fieldColor
    }
}
