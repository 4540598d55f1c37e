import QtQuick
import QtQuick.Controls

// A text field of the sign-in panels, on the light rounded pop-up skin. The
// controller owns the text: the field shows it and reports every edit.
TextField {
    id: field

    property string value

    signal edited(string text)

    text: value
    onTextEdited: edited(text)
    font.family: "Roboto"
    font.pixelSize: 16
    color: "#3C3C3C"
    leftPadding: 12
    rightPadding: 12
    implicitHeight: 44
    Accessible.name: placeholderText
    background: Rectangle {
        radius: 12
        color: "#F0F0F5"
        border.width: field.activeFocus ? 1 : 0
        border.color: "#0099FF"
    }
}
