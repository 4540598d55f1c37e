import QtQuick
import QtQuick.Controls

// An underlined text that acts as a button.
AbstractButton {
    id: link

    property color color: "#0099FF"

    Accessible.role: Accessible.Link
    Accessible.name: text
    contentItem: Text {
        text: link.text
        textFormat: Text.PlainText
        font.family: "Roboto"
        font.pixelSize: 15
        font.underline: true
        color: link.down ? Qt.darker(link.color, 1.3) : link.color
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }
    background: null
}
