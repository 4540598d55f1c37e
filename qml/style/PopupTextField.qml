import QtQuick
import QtQuick.Controls
import Brizzolan

// A text field of a pop-up: dark text on a rounded box.
TextField {
    id: field

    property color fieldColor: Style.popupFieldBackground

    font.pixelSize: 16
    color: Style.panelText
    placeholderTextColor: Style.popupFieldPrompt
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
        implicitHeight: Style.controlHeight
        color: field.fieldColor
    }
}
