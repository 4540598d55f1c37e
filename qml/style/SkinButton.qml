import QtQuick
import QtQuick.Controls

// A pop-up button: bold white Roboto on a rounded skin, darker when pressed.
Button {
    id: button

    property color skinColor: "#FF0000"
    property color pressedColor: Qt.darker(skinColor, 1.2)

    font.family: "Roboto"
    font.bold: true
    Accessible.name: text

    contentItem: Text {
        text: button.text
        font: button.font
        color: "#FFFFFF"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 120
        implicitHeight: 44
        radius: 12
        color: button.down ? button.pressedColor : button.skinColor
    }
}
